#!/usr/bin/env bash
# Installs everything the tests need, builds the test double and the C++ tests,
# and runs both suites: GoogleTest through ctest, then pytest on the installed module.
#
# Python packages go into a virtual environment, never into the system's Python:
# $QUORLIX_VENV, else the active one ($VIRTUAL_ENV), else .venv in the checkout,
# which is created from $QUORLIX_PYTHON (default python3) when it does not exist.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "test.sh: $*"; }
fail() { echo "test.sh: $*" >&2; exit 1; }
# version_at_least <have> <need>
version_at_least() { [ "$(printf '%s\n%s\n' "$2" "$1" | sort -V | head -n 1)" = "$2" ]; }

venv="${QUORLIX_VENV:-${VIRTUAL_ENV:-$PWD/.venv}}"
if [ ! -x "$venv/bin/python" ]; then
  base="${QUORLIX_PYTHON:-python3}"
  command -v "$base" >/dev/null || fail "no $base on PATH; Python 3.11 or newer is needed"
  "$base" -c 'import sys; sys.exit(sys.version_info < (3, 11))' ||
    fail "$base is Python $("$base" -c 'import platform; print(platform.python_version())'); 3.11 or newer is needed"
  say "creating the virtual environment $venv from $(command -v "$base")"
  if ! "$base" -m venv "$venv"; then
    rm -rf "$venv"
    fail "could not create $venv; on Debian or Ubuntu, install python3-venv"
  fi
fi
export VIRTUAL_ENV="$venv"
export PATH="$venv/bin:$PATH"
hash -r

# Build tools: the system's when recent enough, else from PyPI into the environment.
cmake_have="$(cmake --version 2>/dev/null | head -n 1 | awk '{print $3}')" || true
if [ -z "$cmake_have" ] || ! version_at_least "$cmake_have" 3.26; then
  say "installing CMake from PyPI into $venv (found ${cmake_have:-none}, 3.26 or newer is needed)"
  python -m pip install -q "cmake>=3.26"
fi
if ! command -v ninja >/dev/null; then
  say "installing Ninja from PyPI into $venv (none found)"
  python -m pip install -q ninja
fi
hash -r

if [ ! -f /usr/include/gtest/gtest.h ]; then
  command -v apt-get >/dev/null || fail "GoogleTest is missing; install its development package (headers in /usr/include/gtest)"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  say "GoogleTest is missing; installing the system package libgtest-dev with ${sudo:+sudo }apt-get"
  $sudo apt-get update -q
  $sudo apt-get install -y -q libgtest-dev
fi

# glpsol, another reader of LP files, for the test that our LP files are ones it accepts; that test
# is skipped where glpsol cannot be had.
if ! command -v glpsol >/dev/null && command -v apt-get >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  say "glpsol is missing; installing the system package glpk-utils with ${sudo:+sudo }apt-get"
  { $sudo apt-get update -q && $sudo apt-get install -y -q glpk-utils; } ||
    say "could not install glpk-utils; the glpsol test will be skipped"
fi

# Clang 19 or newer compiles HiGHS to faster code than GCC 12 (copt-highs/cmake/highs_compiler.cmake),
# and with its llvm-profdata and profile runtime trains it first (highs_training.cmake). On Debian 12
# they are installed here, so that every test machine builds the same HiGHS; elsewhere, or if the
# install fails, HiGHS is built by GCC or without the training, which costs only speed.
clang_packages="clang-19 llvm-19 libclang-rt-19-dev"
if { ! command -v clang++-19 >/dev/null || ! command -v llvm-profdata-19 >/dev/null ||
     [ ! -f "/usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.profile-$(uname -m).a" ]; } &&
   command -v apt-get >/dev/null &&
   [ "$( (. /etc/os-release && echo "${VERSION_CODENAME:-}") 2>/dev/null)" = bookworm ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  say "Clang 19 or its profile tools are missing; installing $clang_packages with ${sudo:+sudo }apt-get"
  { $sudo apt-get update -q && $sudo apt-get install -y -q $clang_packages; } ||
    say "could not install $clang_packages; HiGHS is built by $(c++ --version | head -n 1) or untrained"
fi

# Our own sources build with warnings as errors here (third-party sources excepted).
python -m pip install -q --config-settings=cmake.define.QUORLIX_WERROR=ON ".[test]"

cmake -S . -B build/tests -G Ninja -DQUORLIX_TESTS=ON -DQUORLIX_FAULT_INJECTION=ON -DQUORLIX_MODULE=OFF -DQUORLIX_RUNTIME=OFF \
  -DQUORLIX_WERROR=ON
cmake --build build/tests --parallel
ctest --test-dir build/tests --output-on-failure --parallel "$(nproc)"

export QUORLIX_FAKECOPT_DIR="$PWD/build/tests/fakecopt"
python -m pytest -q tests/python
