"""Solve control on the HiGHS runtime: solves side by side in threads, how fast Ctrl-C stops a solve,
what optimize() costs beyond the solve, that no Ctrl-C is lost and that exit never aborts; how fast an
interrupter and a cancelled task stop a solve, and solves side by side with asyncio.gather.

    python3 bench/solve_control.py [--threads 8] [--per-thread 4] [--signals 5] [--lost-runs 60]
                                   [--exit-runs 1000] [--at-once 6] [--interrupts 10] [--gather 16]
                                   [--cancels 10]

Threads: 8 threads each solve 4 small MIPs (about 0.3 s each with "Threads" 1) against one thread
solving the same 32 models; the target is a speed-up of at least 0.6 x min(8, cores). Ctrl-C: a child
process solves a long MIP and SIGINT is sent to it after a second; the delay is the time from the
signal to the KeyboardInterrupt raised by optimize() (both read CLOCK_MONOTONIC); the target is 1 s.
Fixed cost: optimize() of a 10-row LP in the main thread, with Python's SIGINT handler (Ctrl-C
forwarded) and with SIGINT ignored (nothing forwarded); the best of 5 rounds of 2000 calls.
Lost Ctrl-C: each run is a child looping over optimize() and a change, sent one SIGINT at a random
moment; it is lost when no KeyboardInterrupt comes within 5 s (target: none lost). Exit: each run is
a child whose 4 daemon threads loop over optimize() and a change while the main thread exits after
1 s (target: no run aborts). Every child starts with SIGINT's default disposition, so that its
interpreter handles SIGINT even when this script runs as a background job.
Interrupter: a long MIP solved in the main thread, interrupter().interrupt() called from a second
thread after a second; the delay runs from that call to optimize()'s return; the targets are 100 ms
with "Threads" 1 and 300 ms with the default number of threads (slowest of --interrupts runs), with
status 10 and the incumbent readable. Gather: --gather small MIPs ("Threads" 1) solved with
asyncio.gather against one after another; the target is a speed-up of at least 0.6 x min(n, cores).
It is judged on copies of one knapsack, equal work each, so that it measures the module's
concurrency; --gather different knapsacks are measured too, with the ceiling their spread sets (no
schedule beats the total over the longest solve).
Cancel: a task awaiting optimize_async() of a long MIP is cancelled after a second; the delay runs
from cancel() to the task's CancelledError (target 100 ms, slowest of --cancels runs), and the model
then solves again.
"""

from __future__ import annotations

import argparse
import asyncio
import os
import random
import signal
import subprocess
import sys
import textwrap
import threading
import time
from collections.abc import Callable
from typing import Any

import quorlix_highs
from quorlix_copt import Model


def knapsack(seed: int, items: int, dimensions: int = 5, threads: int | None = 1) -> Model:
    """A multi-dimensional 0-1 knapsack; 20 items take HiGHS about 0.3 s, 60 items many seconds."""
    rng = random.Random(seed)
    weights = [[float(rng.randint(1, 1000)) for _ in range(items)] for _ in range(dimensions)]
    profits = [sum(row[j] for row in weights) / dimensions + rng.randint(0, 100) for j in range(items)]
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    if threads is not None:
        m.set_optimizer_attr("Threads", threads)
    take = m.add_variables(items, vtypes=["B"] * items)
    for row in weights:
        m.add_constraint(take, row, 0.0, "<", sum(row) / 2)
    m.set_objective(take, profits, 0.0, 1)
    return m


def solve_all(seeds: list[int], objectives: dict[int, float]) -> None:
    for seed in seeds:
        m = knapsack(seed, 20)  # made on the solving thread: a model belongs to its thread
        assert m.optimize() == 1
        objectives[seed] = m.get_objective_value()


def small_lp() -> tuple[Model, Callable[[int], None]]:
    """A 10-row LP that solves in microseconds, and a change to make between its solves."""
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    x = m.add_variables(10, lbs=[0.0] * 10, ubs=[10.0] * 10)
    for i in range(10):
        m.add_constraint([x[i], x[(i + 1) % 10]], [1.0, 2.0], 0.0, "<", 5.0 + i)
    m.set_objective(x, [1.0] * 10, 0.0, 1)

    def change(k: int) -> None:
        m.set_var_bounds(x[k % 10], 0.0, 10.0 + k % 3)

    return m, change


def default_sigint() -> None:
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def python_child(script: str, **kwargs: Any) -> subprocess.Popen[str]:
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(script), os.path.dirname(__file__)],
                            preexec_fn=default_sigint, text=True, **kwargs)


def threads(count: int, per_thread: int) -> dict[str, float]:
    seeds = list(range(count * per_thread))
    serial: dict[int, float] = {}
    start = time.perf_counter()
    solve_all(seeds, serial)
    one_thread = time.perf_counter() - start

    parallel: dict[int, float] = {}
    pool = [threading.Thread(target=solve_all, args=(seeds[i::count], parallel)) for i in range(count)]
    start = time.perf_counter()
    for thread in pool:
        thread.start()
    for thread in pool:
        thread.join()
    side_by_side = time.perf_counter() - start
    assert parallel == serial, "the threaded solves must find the serial optima"
    return {"one_thread_s": one_thread, "threads_s": side_by_side, "speedup": one_thread / side_by_side}


CHILD = """
    import sys, time
    sys.path.insert(0, sys.argv[1])
    from solve_control import knapsack
    m = knapsack(7, 60)
    print("solving", flush=True)
    try:
        m.optimize()
        print("finished", time.monotonic(), flush=True)
    except KeyboardInterrupt:
        print("interrupted", time.monotonic(), m.get_objective_value() is not None, flush=True)
"""


def interrupt_delay() -> tuple[float, bool]:
    return sigint_delay(python_child(CHILD, stdout=subprocess.PIPE))


def sigint_delay(child: subprocess.Popen[str]) -> tuple[float, bool]:
    """From SIGINT to the child's interrupted solve, and whether its incumbent was readable: the
    child prints "solving", then "interrupted <CLOCK_MONOTONIC> <incumbent readable>"."""
    assert child.stdout is not None
    assert child.stdout.readline().strip() == "solving"
    time.sleep(1.0)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    outcome, when, *rest = child.stdout.readline().split()
    child.wait(timeout=60)
    if outcome != "interrupted":
        raise RuntimeError("the solve ended before the signal was handled: " + outcome)
    return float(when) - sent, rest == ["True"]


def fixed_cost() -> dict[str, float]:
    m, _ = small_lp()
    previous = signal.getsignal(signal.SIGINT)
    costs = {}
    try:
        for name, handler in (("forwarded", signal.default_int_handler), ("ignored", signal.SIG_IGN)):
            signal.signal(signal.SIGINT, handler)
            rounds = []
            for _ in range(5):
                start = time.perf_counter()
                for _ in range(2000):
                    m.optimize()
                rounds.append((time.perf_counter() - start) / 2000)
            costs[name] = min(rounds)
    finally:
        signal.signal(signal.SIGINT, previous)
    return costs


LOOP_CHILD = """
    import sys
    sys.path.insert(0, sys.argv[1])
    from solve_control import small_lp
    m, change = small_lp()
    print("looping", flush=True)
    try:
        k = 0
        while True:
            m.optimize()
            change(k)
            k += 1
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
"""


def lost_ctrl_c(runs: int, seed: int = 1) -> int:
    rng = random.Random(seed)
    lost = 0
    for _ in range(runs):
        child = python_child(LOOP_CHILD, stdout=subprocess.PIPE)
        assert child.stdout is not None
        assert child.stdout.readline().strip() == "looping"
        time.sleep(rng.uniform(0.05, 0.3))
        child.send_signal(signal.SIGINT)
        try:
            out, _ = child.communicate(timeout=5)
            lost += "KeyboardInterrupt" not in out
        except subprocess.TimeoutExpired:
            child.kill()
            child.communicate()
            lost += 1
    return lost


EXIT_CHILD = """
    import sys, threading, time
    sys.path.insert(0, sys.argv[1])
    from solve_control import small_lp

    def loop():
        m, change = small_lp()
        k = 0
        while True:
            m.optimize()
            change(k)
            k += 1

    for _ in range(4):
        threading.Thread(target=loop, daemon=True).start()
    time.sleep(1.0)
"""


def exit_aborts(runs: int, at_once: int) -> tuple[int, str]:
    failed, example = 0, ""
    for start in range(0, runs, at_once):
        children = [python_child(EXIT_CHILD, stderr=subprocess.PIPE) for _ in range(min(at_once, runs - start))]
        for child in children:
            _, err = child.communicate(timeout=120)
            if child.returncode != 0:
                failed += 1
                example = example or f"exit code {child.returncode}: {err.strip()[-200:]}"
    return failed, example


def interrupter_delay(threads: int | None) -> tuple[float, bool]:
    m = knapsack(7, 60, threads=threads)
    interrupter = m.interrupter()
    sent: list[float] = []

    def interrupt() -> None:
        sent.append(time.monotonic())
        interrupter.interrupt()

    timer = threading.Timer(1.0, interrupt)
    timer.start()
    code = m.optimize()
    returned = time.monotonic()
    timer.join()
    if not sent or m.get_model_attr("Status") != 10:
        raise RuntimeError(f"the solve was not interrupted (code {code})")
    return returned - sent[0], code == 4 and m.get_objective_value() is not None


# A knapsack of middling work among the first sixteen (about 0.4 s on one thread here).
GATHER_SEED = 8


def gather_speedup(seeds: list[int]) -> dict[str, float]:
    async def solve(models: list[Model]) -> list[int]:
        return await asyncio.gather(*(m.optimize_async() for m in models))

    count = len(seeds)
    serial_models = [knapsack(seed, 20) for seed in seeds]
    longest = 0.0
    start = time.perf_counter()
    for m in serial_models:
        began = time.perf_counter()
        assert m.optimize() == 1
        longest = max(longest, time.perf_counter() - began)
    one_after_another = time.perf_counter() - start
    models = [knapsack(seed, 20) for seed in seeds]
    start = time.perf_counter()
    assert asyncio.run(solve(models)) == [1] * count
    gathered = time.perf_counter() - start
    assert [m.get_objective_value() for m in models] == [m.get_objective_value() for m in serial_models]
    return {"serial_s": one_after_another, "gather_s": gathered, "speedup": one_after_another / gathered,
            "ceiling": one_after_another / longest}


def cancel_delay() -> tuple[float, bool]:
    m = knapsack(7, 60)

    async def cancelled() -> float:
        task = asyncio.ensure_future(m.optimize_async())
        await asyncio.sleep(1.0)
        start = time.monotonic()
        task.cancel()
        try:
            await task
        except asyncio.CancelledError:
            return time.monotonic() - start
        raise RuntimeError("the solve ended before the task was cancelled")

    delay = asyncio.run(cancelled())
    m.set_optimizer_attr("TimeLimit", 0.2)
    usable = m.get_model_attr("Status") == 10 and m.optimize() == 4 and m.get_model_attr("Status") == 8
    return delay, usable


def main() -> None:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--threads", type=int, default=8)
    p.add_argument("--per-thread", type=int, default=4)
    p.add_argument("--signals", type=int, default=5, help="Ctrl-C measurements (the slowest is reported)")
    p.add_argument("--lost-runs", type=int, default=60, help="children sent one SIGINT in a loop of solves")
    p.add_argument("--exit-runs", type=int, default=1000, help="children exiting with daemon threads solving")
    p.add_argument("--at-once", type=int, default=6, help="exit runs side by side")
    p.add_argument("--interrupts", type=int, default=10, help="interrupter measurements per thread count")
    p.add_argument("--gather", type=int, default=16, help="models solved with asyncio.gather")
    p.add_argument("--cancels", type=int, default=10, help="cancelled-task measurements")
    args = p.parse_args()

    cores = len(os.sched_getaffinity(0))
    result = threads(args.threads, args.per_thread)
    target = 0.6 * min(args.threads, cores)
    print(f"{args.threads} threads x {args.per_thread} MIPs: {result['threads_s']:.2f} s, one thread: "
          f"{result['one_thread_s']:.2f} s, speed-up {result['speedup']:.2f} (target >= {target:.2f} on "
          f"{cores} cores: {'met' if result['speedup'] >= target else 'missed'})")
    if args.signals:
        delays = [interrupt_delay() for _ in range(args.signals)]
        worst = max(delay for delay, _ in delays)
        kept = all(incumbent for _, incumbent in delays)
        print(f"Ctrl-C to KeyboardInterrupt: slowest {worst * 1000:.0f} ms of {args.signals} "
              f"(target <= 1000 ms: {'met' if worst <= 1.0 else 'missed'}); incumbent readable after it: {kept}")
    for label, count, limit in (("Threads 1", 1, 0.1), ("default Threads", None, 0.3)):
        if not args.interrupts:
            break
        delays = [interrupter_delay(count) for _ in range(args.interrupts)]
        worst = max(delay for delay, _ in delays)
        kept = all(incumbent for _, incumbent in delays)
        print(f"interrupter().interrupt() from a second thread to optimize()'s return, {label}: slowest "
              f"{worst * 1000:.0f} ms of {args.interrupts} (target <= {limit * 1000:.0f} ms: "
              f"{'met' if worst <= limit else 'missed'}); status 10 and incumbent readable: {kept}")
    if args.gather:
        target = 0.6 * min(args.gather, cores)
        same = gather_speedup([GATHER_SEED] * args.gather)
        print(f"asyncio.gather over {args.gather} copies of one MIP: {same['gather_s']:.2f} s, one after another: "
              f"{same['serial_s']:.2f} s, speed-up {same['speedup']:.2f} (target >= {target:.2f} on "
              f"{cores} cores: {'met' if same['speedup'] >= target else 'missed'})")
        mixed = gather_speedup(list(range(args.gather)))
        print(f"asyncio.gather over {args.gather} different MIPs: {mixed['gather_s']:.2f} s, one after another: "
              f"{mixed['serial_s']:.2f} s, speed-up {mixed['speedup']:.2f} (ceiling set by the longest solve: "
              f"{mixed['ceiling']:.2f})")
    if args.cancels:
        cancels = [cancel_delay() for _ in range(args.cancels)]
        worst = max(delay for delay, _ in cancels)
        usable = all(ok for _, ok in cancels)
        print(f"cancel() of a task awaiting optimize_async() to its CancelledError: slowest {worst * 1000:.0f} ms "
              f"of {args.cancels} (target <= 100 ms: {'met' if worst <= 0.1 else 'missed'}); model usable after "
              f"it: {usable}")
    cost = fixed_cost()
    print(f"optimize() of a 10-row LP in the main thread: {cost['forwarded'] * 1e6:.1f} us with Ctrl-C forwarded, "
          f"{cost['ignored'] * 1e6:.1f} us with SIGINT ignored")
    if args.lost_runs:
        lost = lost_ctrl_c(args.lost_runs)
        print(f"Ctrl-C sent to a loop of optimize() and a change: {lost} of {args.lost_runs} lost "
              f"(target: none: {'met' if lost == 0 else 'missed'})")
    if args.exit_runs:
        failed, example = exit_aborts(args.exit_runs, args.at_once)
        print(f"exit after 1 s with 4 daemon threads looping over optimize() and a change: {failed} of "
              f"{args.exit_runs} runs failed (target: none: {'met' if failed == 0 else 'missed'})"
              + (f"; {example}" if example else ""))


if __name__ == "__main__":
    main()
