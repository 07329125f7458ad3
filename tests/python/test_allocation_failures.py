"""Running out of memory at every allocation of every changing call: the interpreter's allocations
failed through _testcapi.set_nomemory, the module's own C++ allocations through the fault-injecting
variant of the module (std::bad_alloc at a chosen operator new). Each call either succeeds or raises
MemoryError with the model unchanged, and leaves no native object behind."""

from __future__ import annotations

import ctypes
import importlib.util
import os
import pathlib
import subprocess
import sys
from collections.abc import Callable, Iterator
from typing import Any

import pytest

import quorlix_copt
from conftest import SANITIZED
from allocation_cases import CASES, CONSTRUCTORS, Case, Sweep, live_natives, method_of
from fakecopt import FakeCopt, variant_home

_testcapi = pytest.importorskip("_testcapi")

_REPO = pathlib.Path(__file__).resolve().parents[2]
# More failure points than any call here has: a sweep that reaches it never ended.
_MAX_POINTS = 5000

FAILED = object()  # the call raised MemoryError


@pytest.fixture(scope="module")
def optional_fake() -> Iterator[FakeCopt]:
    fake = FakeCopt(variant_home("optional") / "lib" / "libcopt.so")
    fake.reset()
    yield fake
    fake.reset()


# --- how a failure is armed --------------------------------------------------------------------------------

def interpreter_failing_from(point: int, call: Callable[[], Any]) -> tuple[Any, bool]:
    """The call with every interpreter allocation from the `point`-th on failing; whether one was
    needed there is told by the call's success (set_nomemory gives no count)."""
    _testcapi.set_nomemory(point, 0)
    try:
        result = call()
    except MemoryError:
        result = FAILED
    finally:
        _testcapi.remove_mem_hooks()
    return result, result is FAILED


class NativeFaults:
    """The fault-injecting variant of the module, loaded under the module's own name but apart from
    the installed one, and its switch."""

    def __init__(self) -> None:
        root = os.environ.get("QUORLIX_FAULT_MODULE_DIR", str(_REPO / "build" / "tests" / "faults"))
        paths = sorted(pathlib.Path(root).glob("quorlix_copt*.so"))
        assert paths, f"no fault-injecting module in {root}; build with -DQUORLIX_FAULT_INJECTION=ON"
        spec = importlib.util.spec_from_file_location("quorlix_copt", paths[0])
        assert spec and spec.loader
        self.module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(self.module)
        self._switch = ctypes.CDLL(str(paths[0]))
        self._switch.quorlix_faults_arm.argtypes = [ctypes.c_longlong]
        self._switch.quorlix_faults_disarm.restype = ctypes.c_int

    def failing_at(self, point: int, call: Callable[[], Any]) -> tuple[Any, bool]:
        """The call with the module's `point`-th C++ allocation throwing std::bad_alloc; whether
        that allocation happened."""
        self._switch.quorlix_faults_arm(point)
        try:
            result = call()
        except MemoryError:
            result = FAILED
        finally:
            fired = bool(self._switch.quorlix_faults_disarm())
        return result, fired


@pytest.fixture(scope="module")
def native_faults() -> NativeFaults:
    if SANITIZED:
        pytest.skip("the sanitizer's operator new cannot be replaced by the fault-injecting one")
    return NativeFaults()


# --- the sweeps -------------------------------------------------------------------------------------------

def sweep_case(sweep: Sweep, case: Case, failing_at: Callable[[int, Callable[[], Any]], tuple[Any, bool]]) -> int:
    """Fails the call at each point in turn until it runs past the last one; returns the number of
    points at which it raised MemoryError."""
    fresh = sweep.model(case.solved)
    method_of(fresh, case)
    reference = sweep.state(fresh)
    del fresh
    failures = 0
    for point in range(_MAX_POINTS):
        model = sweep.model(case.solved)
        before = sweep.state(model)
        assert before == reference
        expected_ids = sweep.next_ids(sweep.model(case.solved))
        model = sweep.model(case.solved)
        args = case.make_args()
        method = method_of(model, case)
        result, hit = failing_at(point, lambda: method(*args))
        if result is FAILED:
            failures += 1
            assert sweep.state(model) == before, f"{case.id}: changed by MemoryError at point {point}"
            assert sweep.next_ids(model) == expected_ids, f"{case.id}: ids moved at point {point}"
        elif not hit:
            return failures
    pytest.fail(f"{case.id}: no end after {_MAX_POINTS} failure points")


@pytest.mark.parametrize("case", CASES, ids=[case.id for case in CASES])
def test_interpreter_out_of_memory_changes_nothing(optional_fake, case):
    sweep = Sweep(quorlix_copt, optional_fake)
    natives = live_natives(optional_fake)
    failures = sweep_case(sweep, case, interpreter_failing_from)
    del sweep
    # Answers of ids past the interpreter's cached small ints are new objects, made before COPT's call.
    if case.id.endswith("-300"):
        assert failures > 0
    assert live_natives(optional_fake) == natives


@pytest.mark.parametrize("case", CASES, ids=[case.id for case in CASES])
def test_native_out_of_memory_changes_nothing(optional_fake, native_faults, case):
    sweep = Sweep(native_faults.module, optional_fake)
    natives = live_natives(optional_fake)
    failures = sweep_case(sweep, case, native_faults.failing_at)
    del sweep
    assert live_natives(optional_fake) == natives
    # Batches copy their arguments into arrays of their own (the others may need no allocation at all,
    # nor does a variable block given no arrays: COPT gets null pointers for them).
    batch = case.method.startswith("add_") and case.id != "add_variable_block"
    if batch or case.method in ("set_objective", "set_vars_bounds", "set_mip_start"):
        assert failures > 0


@pytest.mark.parametrize("name, construct", CONSTRUCTORS, ids=[name for name, _ in CONSTRUCTORS])
@pytest.mark.parametrize("faults", ["interpreter", "native"])
def test_constructors_out_of_memory_leave_nothing(request, optional_fake, faults, name, construct):
    if faults == "interpreter":
        module, failing_at = quorlix_copt, interpreter_failing_from
    else:
        native_faults = request.getfixturevalue("native_faults")
        module, failing_at = native_faults.module, native_faults.failing_at
    home = str(variant_home("optional"))
    env = module.Env(dll_path=home)
    natives = live_natives(optional_fake)
    failures = 0
    for point in range(_MAX_POINTS):
        result, hit = failing_at(point, lambda: construct(module, home, env))
        if result is FAILED:
            failures += 1
            assert live_natives(optional_fake) == natives, f"{name}: left natives at point {point}"
        else:
            del result
            if not hit:
                break
    else:
        pytest.fail(f"{name}: no end after {_MAX_POINTS} failure points")
    # Loading the library allocates; a model on an environment at hand may need nothing.
    if name != "Model-env":
        assert failures > 0
    assert live_natives(optional_fake) == natives
    # A shared environment stays usable after any of these failures.
    assert module.Model(env=env).add_variable() == 0


_HUGE_BATCH = """
import resource, sys
import quorlix_copt
resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
model = quorlix_copt.Model(dll_path=sys.argv[1])
try:
    model.add_variables(10**9)
except MemoryError:
    print("MemoryError", model.add_variable(), model.add_variables(2))
"""


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer needs more address space than the limit leaves")
def test_a_batch_beyond_the_address_space_is_a_memory_error_with_nothing_changed(fake_home):
    done = subprocess.run([sys.executable, "-c", _HUGE_BATCH, fake_home], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["MemoryError", "0", "[1,", "2]"]
