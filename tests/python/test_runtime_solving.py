"""Solving on the HiGHS runtime through the module: Ctrl-C stops a long MIP, the log goes to Python's
sys.stdout, models solve side by side in threads, and exit with a solve in a daemon thread is clean."""

from __future__ import annotations

import asyncio
import contextlib
import io
import os
import random
import select
import signal
import subprocess
import sys
import textwrap
import threading
import time
from typing import IO

import pytest

import quorlix_highs
import sigint_children
from conftest import SANITIZED
from quorlix_copt import Env, Model

TESTS = os.path.dirname(__file__)

KNAPSACK = """
    import random
    import quorlix_highs
    from quorlix_copt import Model

    def knapsack(seed, items, threads=1, silent=True, env=None):
        '''A multi-dimensional 0-1 knapsack: 20 items solve in a fraction of a second, 60 take minutes.'''
        rng = random.Random(seed)
        weights = [[float(rng.randint(1, 1000)) for _ in range(items)] for _ in range(5)]
        profits = [sum(row[j] for row in weights) / 5 + rng.randint(0, 100) for j in range(items)]
        m = Model(env=env) if env is not None else Model(dll_path=quorlix_highs.home())
        m.set_optimizer_attr("Silent", silent)
        m.set_optimizer_attr("Threads", threads)
        take = m.add_variables(items, vtypes=["B"] * items)
        for row in weights:
            m.add_constraint(take, row, 0.0, "<", sum(row) / 2)
        m.set_objective(take, profits, 0.0, 1)
        return m, take
"""
exec(textwrap.dedent(KNAPSACK))  # knapsack() for the tests in this process too


def run_python(script: str, timeout: float = 120) -> subprocess.CompletedProcess[str]:
    return sigint_children.run([sys.executable, "-c", textwrap.dedent(KNAPSACK) + textwrap.dedent(script)],
                               capture_output=True, timeout=timeout, cwd=TESTS)


def test_ctrl_c_stops_a_long_mip_within_a_second_and_the_model_solves_again():
    done = run_python("""
        import os, signal, threading, time
        m, take = knapsack(7, 60)
        sent = []
        def interrupt():
            sent.append(time.monotonic())
            os.kill(os.getpid(), signal.SIGINT)
        threading.Timer(1.0, interrupt).start()
        try:
            m.optimize()
            print("finished")
        except KeyboardInterrupt:
            print("delay", time.monotonic() - sent[0])
        values = [m.get_var_value(j) for j in take]
        print("incumbent", all(v is not None and abs(v - round(v)) < 1e-6 for v in values))
        print("status", m.get_model_attr("Status"))
        m.set_optimizer_attr("TimeLimit", 0.5)
        print("again", m.optimize(), m.get_model_attr("Status"))
    """)
    assert done.returncode == 0, done.stderr
    out = dict(line.split(" ", 1) for line in done.stdout.splitlines())
    assert float(out["delay"]) < 1.0
    assert out["incumbent"] == "True"
    assert out["status"] == "10"  # interrupted
    assert out["again"] == "4 8"  # stopped by its time limit, with a solution


SMALL_LP = """
    def small_lp():
        '''A 10-row LP that solves in microseconds, and a change to make between its solves.'''
        m = Model(dll_path=quorlix_highs.home())
        m.set_optimizer_attr("Silent", True)
        x = m.add_variables(10, lbs=[0.0] * 10, ubs=[10.0] * 10)
        for i in range(10):
            m.add_constraint([x[i], x[(i + 1) % 10]], [1.0, 2.0], 0.0, "<", 5.0 + i)
        m.set_objective(x, [1.0] * 10, 0.0, 1)
        def change(k):
            m.set_var_bounds(x[k % 10], 0.0, 10.0 + k % 3)
        return m, change
"""

# The child reports each loop it enters; the parent sends one SIGINT at a random moment within it and
# waits for that loop's KeyboardInterrupt.
CTRL_C_LOOPS = """
    import sys
    m, change = small_lp()
    for i in range(int(sys.argv[1])):
        try:
            print("looping", i, flush=True)
            k = 0
            while True:
                m.optimize()
                change(k)
                k += 1
        except KeyboardInterrupt:
            print("caught", i, flush=True)
"""


class LineReader:
    """The lines of a child's output, each waited for at most a given time (no thread: this process's
    garbage collections stay in the thread that made the models)."""

    def __init__(self, stream: IO[str]) -> None:
        self.fd = stream.fileno()
        self.pending = b""

    def next(self, timeout: float) -> str | None:
        deadline = time.monotonic() + timeout
        while b"\n" not in self.pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            chunk = os.read(self.fd, 4096)
            if not chunk:
                return None
            self.pending += chunk
        line, _, self.pending = self.pending.partition(b"\n")
        return line.decode()


def test_every_ctrl_c_sent_to_a_loop_of_solves_and_changes_raises_keyboard_interrupt():
    signals = 200
    rng = random.Random(3)
    script = textwrap.dedent(KNAPSACK) + textwrap.dedent(SMALL_LP) + textwrap.dedent(CTRL_C_LOOPS)
    child = sigint_children.popen([sys.executable, "-c", script, str(signals)], stdout=subprocess.PIPE, cwd=TESTS)
    assert child.stdout is not None
    lines = LineReader(child.stdout)
    try:
        for i in range(signals):
            assert lines.next(timeout=30) == f"looping {i}"
            time.sleep(rng.uniform(0.0, 0.004))
            child.send_signal(signal.SIGINT)
            assert lines.next(timeout=10) == f"caught {i}", f"Ctrl-C number {i + 1} was lost: the loop went on"
        assert child.wait(timeout=30) == 0
    finally:
        child.kill()
        child.wait()


def test_exit_while_daemon_threads_loop_over_solves_and_changes_never_aborts():
    script = SMALL_LP + """
    import threading, time
    def loop():
        m, change = small_lp()
        k = 0
        while True:
            m.optimize()
            change(k)
            k += 1
    for _ in range(4):
        threading.Thread(target=loop, daemon=True).start()
    time.sleep(0.2)
    print("main exits")
"""
    env = dict(os.environ)
    if SANITIZED:  # the exiting interpreter ends daemon threads without freeing their objects
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    runs = []
    for _ in range(5):  # 30 runs, 6 at a time; no threads here, whose garbage collections would drop models
        children = [subprocess.Popen([sys.executable, "-c", textwrap.dedent(KNAPSACK) + textwrap.dedent(script)],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=TESTS, env=env)
                    for _ in range(6)]
        runs += [(child, *child.communicate(timeout=60)) for child in children]
    assert [(child.returncode, err[-500:]) for child, _, err in runs if child.returncode != 0] == []
    assert all(out.rstrip().endswith("main exits") for _, out, _ in runs)


@pytest.mark.parametrize("silent", [False, True])
def test_the_log_goes_to_sys_stdout_and_never_to_file_descriptor_1(capfd, silent):
    m, _ = knapsack(1, 20, silent=silent)
    captured = io.StringIO()
    with contextlib.redirect_stdout(captured):
        assert m.optimize() == 1
    log = captured.getvalue()
    if silent:
        assert log == ""
    else:
        assert "HiGHS" in log and log.endswith("\n")
        assert all(line == line.rstrip("\n") for line in log.splitlines())
    assert capfd.readouterr().out == ""


def test_models_solved_in_many_threads_with_mixed_thread_counts_match_the_serial_answers():
    seeds = list(range(24))
    serial = {}
    for seed in seeds:
        m, _ = knapsack(seed, 14)
        assert m.optimize() == 1
        serial[seed] = m.get_objective_value()
    threaded: dict[int, float | None] = {}
    failures: list[BaseException] = []

    def solve(chunk: list[int]) -> None:
        try:
            for seed in chunk:
                m, _ = knapsack(seed, 14, threads=1 + seed % 4)
                assert m.optimize() == 1
                threaded[seed] = m.get_objective_value()
        except BaseException as error:  # reported below instead of lost in the thread
            failures.append(error)

    pool = [threading.Thread(target=solve, args=(seeds[i::8],)) for i in range(8)]
    for thread in pool:
        thread.start()
    for thread in pool:
        thread.join()
    assert failures == []
    assert threaded == pytest.approx(serial, rel=1e-9)


def test_exit_with_a_daemon_thread_inside_a_logging_solve_neither_crashes_nor_hangs():
    done = run_python("""
        import threading, time
        started = threading.Event()
        def solve():
            m, _ = knapsack(7, 60, silent=False)
            started.set()
            m.optimize()
        threading.Thread(target=solve, daemon=True).start()
        started.wait()
        time.sleep(0.5)
        print("main exits")
    """, timeout=60)
    assert done.returncode == 0, done.stderr[-2000:]
    assert done.stdout.rstrip().endswith("main exits")


@pytest.mark.parametrize("threads", [1, -1])
def test_an_interrupter_in_another_thread_stops_a_long_mip_which_keeps_its_incumbent(threads):
    m, take = knapsack(7, 60, threads=threads)
    interrupter = m.interrupter()
    timer = threading.Timer(0.5, interrupter.interrupt)
    start = time.monotonic()
    timer.start()
    assert m.optimize() == 4  # interrupted, with a solution
    elapsed = time.monotonic() - start
    timer.join()
    assert elapsed < 5.0  # the solve alone takes minutes
    assert m.get_model_attr("Status") == 10
    assert all(v is not None and abs(v - round(v)) < 1e-6 for v in (m.get_var_value(j) for j in take))
    m.set_optimizer_attr("TimeLimit", 0.3)
    assert m.optimize() == 4  # the next solve runs to its time limit: no request was left over
    assert m.get_model_attr("Status") == 8


@pytest.mark.parametrize("shared_env", [True, False], ids=["one-env", "own-envs"])
def test_gather_over_many_models_matches_the_serial_answers(shared_env):
    env = Env(dll_path=quorlix_highs.home()) if shared_env else None
    seeds = range(6)
    serial = []
    for seed in seeds:
        m, _ = knapsack(seed, 20)
        assert m.optimize() == 1
        serial.append(m.get_objective_value())
    models = [knapsack(seed, 20, env=env)[0] for seed in seeds]

    async def main():
        return await asyncio.gather(*(m.optimize_async() for m in models))

    assert asyncio.run(main()) == [1] * len(models)
    assert [m.get_objective_value() for m in models] == pytest.approx(serial)


def test_a_cancelled_task_stops_a_long_mip_keeps_its_incumbent_and_leaves_the_model_usable():
    m, take = knapsack(7, 60)

    async def main():
        task = asyncio.ensure_future(m.optimize_async())
        await asyncio.sleep(0.5)
        with pytest.raises(RuntimeError, match="Already mutably borrowed"):
            m.get_var_value(take[0])
        task.cancel()
        start = time.monotonic()
        with pytest.raises(asyncio.CancelledError):
            await task
        return time.monotonic() - start

    assert asyncio.run(main()) < 5.0  # the solve alone takes minutes
    assert m.get_model_attr("Status") == 10
    assert all(v is not None and abs(v - round(v)) < 1e-6 for v in (m.get_var_value(j) for j in take))
    m.set_optimizer_attr("TimeLimit", 0.3)
    assert asyncio.run(_awaited(m.optimize_async())) == 4  # to its time limit: nothing left over
    assert m.get_model_attr("Status") == 8


async def _awaited(awaitable):
    return await awaitable


def test_an_interrupter_of_a_model_that_is_gone_does_nothing_to_the_next_models_solve():
    m, _ = knapsack(7, 20)
    interrupter = m.interrupter()
    del m
    n, _ = knapsack(7, 20)
    threading.Timer(0.01, interrupter.interrupt).start()
    assert n.optimize() == 1
    assert n.get_model_attr("Status") == 1
