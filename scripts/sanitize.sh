#!/usr/bin/env bash
# Our own code (module, runtime, test double, C++ tests) built with AddressSanitizer and
# UndefinedBehaviorSanitizer, HiGHS left uninstrumented, and both suites run under them.
# LeakSanitizer reports every leak but the interpreter's own (scripts/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD/build/sanitize"

python3 -m venv "$root/venv"
. "$root/venv/bin/activate"
python -m pip install -q --config-settings=cmake.define.QUORLIX_SANITIZE=ON \
    --config-settings=install.strip=false --config-settings=build-dir="$root/wheel" ".[test]"

cmake -S . -B "$root/tests" -G Ninja -DQUORLIX_TESTS=ON -DQUORLIX_MODULE=OFF -DQUORLIX_RUNTIME=OFF \
    -DQUORLIX_SANITIZE=ON
cmake --build "$root/tests" --parallel

# Allocation failure is an answer to test (std::bad_alloc, a null malloc), not a fault.
# LeakSanitizer's tracking of dynamic TLS misreads glibc's layout now and then and the
# leak check dies on a bogus range (about one exit in twenty once highspy's extension
# is loaded); without it, leaks are still found, and a block held only by another
# module's thread_local would be reported, never hidden.
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
ctest --test-dir "$root/tests" --output-on-failure --parallel "$(nproc)"

# The interpreter is not instrumented: the sanitizers' runtime comes first, with
# libstdc++ beside it so that its exception interceptor finds __cxa_throw, and
# Python objects come from malloc, so that misuse of them is seen too. Tests that
# cannot run under a sanitizer (QUORLIX_SANITIZED) skip themselves.
export LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libstdc++.so.6)"
export PYTHONMALLOC=malloc
export QUORLIX_SANITIZED=1
export QUORLIX_FAKECOPT_DIR="$root/tests/fakecopt"
python -m pytest -q -p no:cacheprovider tests/python
