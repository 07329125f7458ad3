"""The HiGHS runtime keeps its own HiGHS: it exports the COPT entry points only, solves right beside
another HiGHS in the process, solves from many threads at once, and reports running out of memory."""

from __future__ import annotations

import ctypes
import random
import shutil
import subprocess
import sys
import textwrap
import threading
from itertools import product
from pathlib import Path

import pytest

import quorlix_highs
from conftest import SANITIZED
from entry_point_list import ENTRY_POINTS
from runtime_support import Problem, load_runtime

LIBRARY = Path(quorlix_highs.home()) / "lib" / "libcopt.so"
TESTS = Path(__file__).resolve().parent


def run_python(script: str, *args: str) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, "-c", textwrap.dedent(script), *args], capture_output=True, text=True,
                          timeout=120, cwd=TESTS)


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm from binutils")
def test_the_library_exports_the_copt_entry_points_and_nothing_else():
    listing = subprocess.run(["nm", "-D", "--defined-only", str(LIBRARY)], check=True, capture_output=True,
                             text=True).stdout
    exported = {line.split()[-1] for line in listing.splitlines() if line.strip()}
    assert exported == {entry_point.name for entry_point in ENTRY_POINTS}


# A small LP with a known optimum (x, y) = (2, 6), objective 36, and a HiGHS of another origin in the
# process: highsbox's shared libhighs loaded into the global namespace before or after the model is
# built, or the highspy extension imported first and used.
ANOTHER_HIGHS = """
    import ctypes, os, sys
    import quorlix_highs
    from quorlix_copt import Model

    def load_global_highs():
        import highsbox
        ctypes.CDLL(os.path.join(highsbox.highs_dist_dir(), "lib", "libhighs.so"), mode=ctypes.RTLD_GLOBAL)

    when = sys.argv[1]
    if when == "loaded-before":
        load_global_highs()
    if when == "extension-first":
        import highspy
        other = highspy.Highs()
        other.setOptionValue("output_flag", False)
        other.addVar(0.0, 3.0)
        other.changeColCost(0, -1.0)
        other.run()
        assert other.getInfo().objective_function_value == -3.0
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    x, y = m.add_variables(2)
    m.add_constraints([[x], [y], [x, y]], [[1.0], [2.0], [3.0, 2.0]], [0.0] * 3, ["<"] * 3, [4.0, 12.0, 18.0])
    m.set_objective([x, y], [3.0, 5.0], 0.0, 1)
    if when == "loaded-after":
        load_global_highs()
    print(m.optimize(), m.get_objective_value(), m.get_var_value(x), m.get_var_value(y))
"""


@pytest.mark.parametrize("when", ["loaded-before", "loaded-after", "extension-first"])
def test_another_highs_in_the_process_does_not_change_the_answer(when):
    pytest.importorskip("highsbox")
    pytest.importorskip("highspy")
    done = run_python(ANOTHER_HIGHS, when)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["1", "36.0", "2.0", "6.0"]


def knapsack(rng: random.Random, items: int = 8) -> tuple[list[float], list[float], float, float]:
    """A 0-1 knapsack and its optimum, found by trying every packing."""
    weights = [float(rng.randint(1, 20)) for _ in range(items)]
    profits = [float(rng.randint(1, 30)) for _ in range(items)]
    capacity = float(sum(weights) // 2)
    best = max(sum(p for p, t in zip(profits, take) if t)
               for take in product((0, 1), repeat=items)
               if sum(w for w, t in zip(weights, take) if t) <= capacity)
    return weights, profits, capacity, best


def test_problems_solved_from_16_threads_with_mixed_thread_counts_all_get_their_optimum():
    # ctypes releases the interpreter during each call, so the solves really run side by side.
    lib = load_runtime()
    threads, solves = 16, 50
    failures: list[str] = []

    def worker(index: int) -> None:
        rng = random.Random(index)
        try:
            for solve in range(solves):
                weights, profits, capacity, best = knapsack(rng)
                prob = Problem(lib)
                try:
                    assert lib.COPT_SetIntParam(prob.handle, b"Logging", 0) == 0
                    assert lib.COPT_SetIntParam(prob.handle, b"Threads", 1 + (index + solve) % 4) == 0
                    assert prob.add_cols([0.0] * len(weights), [1.0] * len(weights), types="B" * len(weights)) == 0
                    assert prob.add_rows([list(enumerate(weights))], [-1e30], [capacity]) == 0
                    prob.set_objective(profits, -1)
                    status = prob.solve()
                    objective = prob.dbl_attr("ObjVal")
                    if status != 1 or abs(objective - best) > 1e-6:
                        failures.append(f"thread {index} solve {solve}: status {status}, {objective} != {best}")
                finally:
                    prob.close()
        except AssertionError as error:  # a failed call inside the thread must fail the test too
            failures.append(f"thread {index}: {error!r}")

    pool = [threading.Thread(target=worker, args=(i,)) for i in range(threads)]
    for thread in pool:
        thread.start()
    for thread in pool:
        thread.join()
    assert failures == []


# Under an address-space limit just above what the process holds, HiGHS cannot allocate what the
# solve needs. The worker pool exists before the limit is set, so the failure is an allocation's.
OUT_OF_MEMORY = """
    import ctypes, random, resource
    from runtime_support import Problem, load_runtime

    lib = load_runtime()
    def quiet_problem():
        prob = Problem(lib)
        assert lib.COPT_SetIntParam(prob.handle, b"Logging", 0) == 0
        assert lib.COPT_SetIntParam(prob.handle, b"Threads", 1) == 0
        return prob
    warm = quiet_problem()
    assert warm.add_cols([0.0], [1.0]) == 0 and warm.solve() == 1
    prob = quiet_problem()
    n, rng = 20000, random.Random(1)
    assert prob.add_cols([0.0] * n, [1.0] * n) == 0
    rows = [[(j, rng.random()) for j in rng.sample(range(n), 20)] for _ in range(n)]
    assert prob.add_rows(rows, [-1e30] * n, [1.0] * n) == 0
    prob.set_objective([1.0] * n, -1)
    size = next(int(line.split()[1]) for line in open("/proc/self/status") if line.startswith("VmSize"))
    limit = size * 1024 + 20 * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    code = lib.COPT_Solve(prob.handle)
    print(code, prob.message(code), sep="|")
"""


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's own allocator reserves memory differently")
def test_running_out_of_memory_in_a_solve_is_return_code_1_with_a_message():
    done = run_python(OUT_OF_MEMORY)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip().splitlines()[-1] == "1|HiGHS ran out of memory while solving"
