"""The HiGHS runtime's solve control through its entry points: COPT_Interrupt stops a running solve
from another thread, COPT_SetLogCallback receives the solve's log line by line, and COPT_SetLogFile
writes it to a file."""

from __future__ import annotations

import ctypes
import errno
import os
import random
import threading
import time

import pytest

from runtime_support import LOG_CALLBACK, Problem

INTERRUPTED = 10


@pytest.fixture
def prob(lib):
    problem = Problem(lib)
    yield problem
    problem.close()


def quiet(prob: Problem) -> Problem:
    assert prob.lib.COPT_SetIntParam(prob.handle, b"Logging", 0) == 0
    return prob


def hard_knapsack(prob: Problem, items: int = 60, dimensions: int = 5) -> None:
    """A multi-dimensional 0-1 knapsack that HiGHS needs many seconds to prove optimal."""
    rng = random.Random(7)
    weights = [[float(rng.randint(1, 1000)) for _ in range(items)] for _ in range(dimensions)]
    profits = [sum(row[j] for row in weights) / dimensions + rng.randint(0, 100) for j in range(items)]
    assert prob.add_cols([0.0] * items, [1.0] * items, types="B" * items) == 0
    assert prob.add_rows([list(enumerate(row)) for row in weights], [-1e30] * dimensions,
                         [sum(row) / 2 for row in weights]) == 0
    prob.set_objective(profits, -1)


def small_lp(prob: Problem) -> None:
    """max x + y with x + 2y <= 4, 3x + y <= 6: optimum 2.8."""
    assert prob.add_cols([0.0, 0.0], [1e30, 1e30]) == 0
    assert prob.add_rows([[(0, 1.0), (1, 2.0)], [(0, 3.0), (1, 1.0)]], [-1e30, -1e30], [4.0, 6.0]) == 0
    prob.set_objective([1.0, 1.0], -1)


def test_interrupt_from_another_thread_stops_the_solve_with_status_10_and_its_incumbent(prob):
    hard_knapsack(quiet(prob))
    timer = threading.Timer(0.5, lambda: prob.lib.COPT_Interrupt(prob.handle))
    start = time.monotonic()
    timer.start()
    status = prob.solve()
    elapsed = time.monotonic() - start
    timer.join()
    assert status == INTERRUPTED
    assert elapsed < 5.0  # the solve alone takes far longer
    assert prob.int_attr("HasSol") == 1  # HiGHS finds packings at once; the best is kept
    assert all(v in (0.0, 1.0) or abs(v - round(v)) < 1e-6 for v in prob.solution())


def wide_packing(prob: Problem, cols: int = 3000, rows: int = 2000) -> tuple[list[list[tuple[int, float]]], list[float]]:
    """A 0-1 packing MIP whose root LP takes HiGHS's simplex thousands of iterations; all zeros is
    feasible, so HiGHS has an incumbent before that LP. Returns its rows and right-hand sides."""
    rng = random.Random(3)
    matrix = [[(j, float(rng.randint(1, 100))) for j in rng.sample(range(cols), 10)] for _ in range(rows)]
    rhs = [float(rng.randint(100, 300)) for _ in range(rows)]
    assert prob.add_cols([0.0] * cols, [1.0] * cols, types="B" * cols) == 0
    assert prob.add_rows(matrix, [-1e30] * rows, rhs) == 0
    prob.set_objective([float(rng.randint(1, 100)) for _ in range(cols)], -1)
    return matrix, rhs


def test_an_interrupt_before_the_root_lp_stops_that_lp(prob):
    """Asked for from the log callback at HiGHS's first incumbent (after its last limit check
    before the root node), the interrupt must stop the root LP itself: HiGHS's simplex checks every
    100 iterations, where this LP needs thousands, and the solve then ends interrupted with the
    incumbent, before any bound of the LP."""
    matrix, rhs = wide_packing(prob)
    asked: list[bool] = []

    def on_line(message: bytes, _) -> None:
        if not asked and message[:4].strip() in (b"z", b"J"):  # a display line: trivial zero, feasibility jump
            asked.append(prob.lib.COPT_Interrupt(prob.handle) == 0)

    callback = LOG_CALLBACK(on_line)
    assert prob.lib.COPT_SetLogCallback(prob.handle, callback, None) == 0
    assert prob.lib.COPT_SetIntParam(prob.handle, b"LogToConsole", 0) == 0
    assert prob.lib.COPT_SetIntParam(prob.handle, b"Logging", 1) == 0
    assert prob.solve() == INTERRUPTED
    assert asked == [True]
    assert prob.int_attr("SimplexIter") < 100
    assert prob.int_attr("HasSol") == 1
    values = prob.solution()
    assert all(v in (0.0, 1.0) for v in values)
    assert all(sum(a * values[j] for j, a in row) <= bound + 1e-6 for row, bound in zip(matrix, rhs))


def test_an_interrupt_is_spent_by_the_solve_it_stopped(prob):
    small_lp(quiet(prob))
    assert prob.lib.COPT_Interrupt(prob.handle) == 0  # before the solve: it stops at its first check
    prob.solve()
    assert prob.solve() == 1  # the next solve runs to its end
    assert prob.dbl_attr("ObjVal") == pytest.approx(2.8)


def test_interrupt_checks_its_handle(lib, prob):
    assert lib.COPT_Interrupt(None) == 2
    env = ctypes.c_void_p()
    assert lib.COPT_CreateEnv(ctypes.byref(env)) == 0
    assert lib.COPT_Interrupt(env) == 3  # an environment is no problem
    assert lib.COPT_DeleteEnv(ctypes.byref(env)) == 0


@pytest.mark.parametrize("to_console", [0, 1])
def test_log_callback_receives_each_line_and_the_console_only_when_asked(prob, capfd, to_console):
    lines: list[bytes] = []
    callback = LOG_CALLBACK(lambda message, _: lines.append(message))
    assert prob.lib.COPT_SetLogCallback(prob.handle, callback, None) == 0
    assert prob.lib.COPT_SetIntParam(prob.handle, b"LogToConsole", to_console) == 0
    small_lp(prob)
    assert prob.solve() == 1
    console = capfd.readouterr().out
    assert any(b"HiGHS" in line for line in lines)
    assert all(b"\n" not in line for line in lines)
    assert any(line.startswith(b"Objective value") for line in lines)
    if to_console:
        assert "Objective value" in console
    else:
        assert console == ""


def test_log_callback_is_silent_without_logging_and_removed_by_null(prob, capfd):
    lines: list[bytes] = []
    callback = LOG_CALLBACK(lambda message, _: lines.append(message))
    assert prob.lib.COPT_SetLogCallback(prob.handle, callback, None) == 0
    small_lp(quiet(prob))
    assert prob.solve() == 1
    assert lines == []
    assert prob.lib.COPT_SetIntParam(prob.handle, b"Logging", 1) == 0
    assert prob.lib.COPT_SetLogCallback(prob.handle, LOG_CALLBACK(), None) == 0
    assert prob.solve() == 1
    assert lines == []
    assert "HiGHS" in capfd.readouterr().out  # back on the console


def test_log_callback_checks_its_handle(lib):
    assert lib.COPT_SetLogCallback(None, LOG_CALLBACK(), None) == 2


CANNOT_OPEN = 11


@pytest.fixture
def errno_prob():
    """A problem whose calls keep errno for ctypes.get_errno()."""
    from runtime_support import load_runtime

    problem = Problem(load_runtime(use_errno=True))
    yield problem
    problem.close()


def test_log_file_gets_the_log_the_callback_gets_and_appends(prob, tmp_path):
    lines: list[bytes] = []
    callback = LOG_CALLBACK(lambda message, _: lines.append(message))
    assert prob.lib.COPT_SetLogCallback(prob.handle, callback, None) == 0
    assert prob.lib.COPT_SetIntParam(prob.handle, b"LogToConsole", 0) == 0
    path = tmp_path / "solve.log"
    path.write_bytes(b"kept\n")
    assert prob.lib.COPT_SetLogFile(prob.handle, str(path).encode()) == 0
    small_lp(prob)
    assert prob.solve() == 1
    assert path.read_bytes() == b"kept\n" + b"".join(line + b"\n" for line in lines)
    assert any(line.startswith(b"Objective value") for line in lines)


def test_log_file_null_stops_it_and_a_new_file_replaces_the_old(prob, tmp_path, capfd):
    first, second = tmp_path / "first.log", tmp_path / "second.log"
    small_lp(prob)
    assert prob.lib.COPT_SetLogFile(prob.handle, str(first).encode()) == 0
    assert prob.lib.COPT_SetLogFile(prob.handle, str(second).encode()) == 0
    assert prob.solve() == 1
    assert first.read_bytes() == b""
    solved_once = second.read_bytes()
    assert b"Objective value" in solved_once
    assert prob.lib.COPT_SetLogFile(prob.handle, None) == 0
    assert prob.solve() == 1
    assert second.read_bytes() == solved_once
    assert "Objective value" in capfd.readouterr().out  # the console keeps its log throughout


def test_log_file_is_silent_without_logging(prob, tmp_path):
    path = tmp_path / "quiet.log"
    assert prob.lib.COPT_SetLogFile(prob.handle, str(path).encode()) == 0
    small_lp(quiet(prob))
    assert prob.solve() == 1
    assert path.read_bytes() == b""


@pytest.mark.parametrize(
    ("name", "reason"),
    [
        pytest.param("missing/solve.log", errno.ENOENT, id="missing-directory"),
        pytest.param(".", errno.EISDIR, id="a-directory"),
    ],
)
def test_a_log_file_that_cannot_be_opened_changes_nothing_and_leaves_errno(errno_prob, tmp_path, capfd, name, reason):
    prob = errno_prob
    old = tmp_path / "old.log"
    assert prob.lib.COPT_SetLogFile(prob.handle, str(old).encode()) == 0
    bad = str(tmp_path / name)
    assert prob.lib.COPT_SetLogFile(prob.handle, bad.encode()) == CANNOT_OPEN
    assert ctypes.get_errno() == reason
    assert prob.message(CANNOT_OPEN) == f"cannot open log file {bad}: {os.strerror(reason)}"
    small_lp(prob)
    assert prob.solve() == 1
    assert b"Objective value" in old.read_bytes()  # the old file is still the log file


def test_set_log_file_leaves_errno_clear_on_other_failures_and_checks_its_handle(errno_prob):
    ctypes.set_errno(errno.EBADF)
    assert errno_prob.lib.COPT_SetLogFile(None, b"x.log") == 2
    assert ctypes.get_errno() == 0
    assert errno_prob.message(CANNOT_OPEN) == "the file cannot be opened"


def test_an_interrupt_after_the_solve_returned_is_spent_with_it(prob):
    hard_knapsack(quiet(prob), items=20)  # solved in a fraction of a second, each time with interrupt checks
    assert prob.lib.COPT_Solve(prob.handle) == 0
    assert prob.lib.COPT_Interrupt(prob.handle) == 0  # as late as a request during the solve's last steps
    assert prob.solve() == 1


def test_an_interrupt_after_the_problem_was_used_again_stops_the_next_solve(prob):
    hard_knapsack(quiet(prob), items=20)
    assert prob.solve() == 1
    assert prob.lib.COPT_Interrupt(prob.handle) == 0
    assert prob.solve() == INTERRUPTED
