#!/usr/bin/env bash
# Installs everything the tests need, builds the test double and the C++ tests,
# and runs both suites: GoogleTest through ctest, then pytest on the installed module.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f /usr/include/gtest/gtest.h ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  $sudo apt-get install -y -q libgtest-dev
fi

# Our own sources build with warnings as errors here (third-party sources excepted).
python3 -m pip install -q --config-settings=cmake.define.QUORLIX_WERROR=ON ".[test]"

cmake -S . -B build/tests -G Ninja -DQUORLIX_TESTS=ON -DQUORLIX_MODULE=OFF -DQUORLIX_RUNTIME=OFF -DQUORLIX_WERROR=ON
cmake --build build/tests --parallel
ctest --test-dir build/tests --output-on-failure --parallel "$(nproc)"

export QUORLIX_FAKECOPT_DIR="$PWD/build/tests/fakecopt"
python3 -m pytest -q tests/python
