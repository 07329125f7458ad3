"""Solve control on the HiGHS runtime: solves side by side in threads, and how fast Ctrl-C stops a solve.

    python3 bench/solve_control.py [--threads 8] [--per-thread 4] [--signals 5]

Threads: 8 threads each solve 4 small MIPs (about 0.3 s each with "Threads" 1) against one thread
solving the same 32 models; the target is a speed-up of at least 0.6 x min(8, cores). Ctrl-C: a child
process solves a long MIP and SIGINT is sent to it after a second; the delay is the time from the
signal to the KeyboardInterrupt raised by optimize() (both read CLOCK_MONOTONIC); the target is 1 s.
"""

from __future__ import annotations

import argparse
import os
import random
import signal
import subprocess
import sys
import textwrap
import threading
import time

import quorlix_highs
from quorlix_copt import Model


def knapsack(seed: int, items: int, dimensions: int = 5) -> Model:
    """A multi-dimensional 0-1 knapsack; 20 items take HiGHS about 0.3 s, 60 items many seconds."""
    rng = random.Random(seed)
    weights = [[float(rng.randint(1, 1000)) for _ in range(items)] for _ in range(dimensions)]
    profits = [sum(row[j] for row in weights) / dimensions + rng.randint(0, 100) for j in range(items)]
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("Threads", 1)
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
    child = subprocess.Popen([sys.executable, "-c", textwrap.dedent(CHILD), os.path.dirname(__file__)],
                             stdout=subprocess.PIPE, text=True)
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


def main() -> None:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--threads", type=int, default=8)
    p.add_argument("--per-thread", type=int, default=4)
    p.add_argument("--signals", type=int, default=5, help="Ctrl-C measurements (the slowest is reported)")
    args = p.parse_args()

    cores = len(os.sched_getaffinity(0))
    result = threads(args.threads, args.per_thread)
    target = 0.6 * min(args.threads, cores)
    print(f"{args.threads} threads x {args.per_thread} MIPs: {result['threads_s']:.2f} s, one thread: "
          f"{result['one_thread_s']:.2f} s, speed-up {result['speedup']:.2f} (target >= {target:.2f} on "
          f"{cores} cores: {'met' if result['speedup'] >= target else 'missed'})")
    delays = [interrupt_delay() for _ in range(args.signals)]
    worst = max(delay for delay, _ in delays)
    kept = all(incumbent for _, incumbent in delays)
    print(f"Ctrl-C to KeyboardInterrupt: slowest {worst * 1000:.0f} ms of {args.signals} "
          f"(target <= 1000 ms: {'met' if worst <= 1.0 else 'missed'}); incumbent readable after it: {kept}")


if __name__ == "__main__":
    main()
