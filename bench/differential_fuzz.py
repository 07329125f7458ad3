"""Differential fuzzer: random building and changing sequences on the HiGHS runtime, each solve
checked against the same model built afresh and, where highspy can take it, against highspy
(fuzz_sequences.py says how).

    python bench/differential_fuzz.py --sequences 200000 --processes 10 --seed 1
    python bench/differential_fuzz.py --replay SEED      # the calls of one sequence, run here
    python bench/differential_fuzz.py --shrink SEED      # the fewest calls that still fail

Sequence i uses seed SEED + i, so every fault is replayed by its seed (which also picks the
HiGHS threads: 1, 2 or 4). The sequences run in
worker processes; a worker that dies is a crash (its signal is reported), one that does not
answer within every solve's time limit plus a margin is a hang (it is killed), and a solve
that returns later than its limit plus the margin is a hang as well. Prints a summary and
exits 1 when anything was found.
"""

from __future__ import annotations

import argparse
import functools
import json
import os
import select
import signal
import subprocess
import sys
import time
from dataclasses import asdict, dataclass, field
from pathlib import Path
from typing import Any

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import fuzz_sequences  # noqa: E402

RESULT = "@@fuzz "


THREADS = (1, 2, 4)


def threads_of(seed: int) -> int:
    """The HiGHS threads of a sequence's models: some of HiGHS's faults show with more than one."""
    return THREADS[seed % len(THREADS)]


@functools.lru_cache(maxsize=None)
def model_opener(time_limit: float, threads: int) -> Any:
    import quorlix_highs
    from quorlix_copt import Env, Model

    env = Env(dll_path=quorlix_highs.home())

    def open_model() -> Any:
        model = Model(env=env)
        model.set_optimizer_attr("Silent", True)
        model.set_optimizer_attr("TimeLimit", float(time_limit))
        model.set_optimizer_attr("Threads", threads)
        return model

    return open_model


def run_calls(calls: list[Any], seed: int, time_limit: float, margin: float) -> fuzz_sequences.Outcome:
    threads = threads_of(seed)
    return fuzz_sequences.run_sequence([tuple(c) for c in calls], model_opener(time_limit, threads),
                                       time_limit, margin, highspy_threads=threads)


def worker(time_limit: float, margin: float) -> None:
    """Reads seeds (with their calls, for shrinking) as JSON from stdin; answers each on a line of its own."""
    for line in sys.stdin:
        request = json.loads(line)
        seed = request["seed"]
        calls = request["calls"] if "calls" in request else fuzz_sequences.draw_sequence(seed)
        outcome = run_calls(calls, seed, time_limit, margin)
        sys.stdout.write(RESULT + json.dumps(asdict(outcome)) + "\n")
        sys.stdout.flush()


@dataclass
class Summary:
    sequences: int = 0
    solves: int = 0
    refused_calls: int = 0
    crashes: list[dict[str, Any]] = field(default_factory=list)
    hangs: list[dict[str, Any]] = field(default_factory=list)
    disagreements: list[dict[str, Any]] = field(default_factory=list)
    slowest_solve: float = 0.0
    seconds: float = 0.0

    def faults(self) -> int:
        return len(self.crashes) + len(self.hangs) + len(self.disagreements)


class Worker:
    """One worker process and the request it is busy with."""

    def __init__(self, time_limit: float, margin: float) -> None:
        self.process = subprocess.Popen(
            [sys.executable, str(Path(__file__).resolve()), "--worker", "--time-limit", str(time_limit),
             "--margin", str(margin)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.request: dict[str, Any] | None = None
        self.deadline = 0.0

    def send(self, request: dict[str, Any], allowed: float) -> None:
        self.request = request
        self.deadline = time.monotonic() + allowed
        assert self.process.stdin is not None
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def allowed_seconds(calls: list[Any], time_limit: float, margin: float) -> float:
    solves = 2 * sum(1 for c in calls if c[0] == "solve")
    return solves * (time_limit + margin) + 30.0


def fuzz(first_seed: int, count: int, processes: int, time_limit: float, margin: float,
         progress: bool = False) -> Summary:
    """Runs sequences first_seed .. first_seed + count - 1 on `processes` workers."""
    summary = Summary()
    start = time.monotonic()
    pending = iter(range(first_seed, first_seed + count))
    workers = [Worker(time_limit, margin) for _ in range(max(1, min(processes, count)))]
    idle = list(workers)
    busy: dict[int, Worker] = {}
    done = 0
    last_report = start

    def feed(w: Worker) -> bool:
        seed = next(pending, None)
        if seed is None:
            return False
        calls = fuzz_sequences.draw_sequence(seed)
        w.send({"seed": seed}, allowed_seconds(calls, time_limit, margin))
        assert w.process.stdout is not None
        busy[w.process.stdout.fileno()] = w
        return True

    def replace(w: Worker) -> None:
        assert w.process.stdout is not None
        busy.pop(w.process.stdout.fileno(), None)
        w.stop()
        fresh = Worker(time_limit, margin)
        workers[workers.index(w)] = fresh
        idle.append(fresh)

    try:
        while True:
            while idle:
                w = idle.pop()
                if not feed(w):
                    break
            if not busy:
                break
            ready, _, _ = select.select(list(busy), [], [], 1.0)
            for fd in ready:
                w = busy[fd]
                assert w.process.stdout is not None
                line = w.process.stdout.readline()
                seed = w.request["seed"] if w.request else None
                if not line:
                    code = w.process.wait()
                    reason = f"signal {signal.Signals(-code).name}" if code < 0 else f"exit code {code}"
                    summary.crashes.append({"seed": seed, "reason": reason})
                    summary.sequences += 1
                    done += 1
                    replace(w)
                    continue
                if not line.startswith(RESULT):
                    continue
                outcome = json.loads(line[len(RESULT):])
                summary.sequences += 1
                summary.solves += outcome["solves"]
                summary.refused_calls += outcome["refused"]
                summary.slowest_solve = max(summary.slowest_solve, outcome["slowest"])
                if outcome["fault"] == "hang":
                    summary.hangs.append({"seed": seed, "detail": outcome["detail"]})
                elif outcome["fault"] == "disagreement":
                    summary.disagreements.append({"seed": seed, "detail": outcome["detail"]})
                done += 1
                del busy[fd]
                idle.append(w)
            now = time.monotonic()
            for w in [w for w in busy.values() if now > w.deadline]:
                summary.hangs.append({"seed": w.request["seed"] if w.request else None,
                                      "detail": "the worker did not answer in time and was killed"})
                summary.sequences += 1
                done += 1
                replace(w)
            if progress and now - last_report > 30:
                last_report = now
                print(f"  {done} sequences, {summary.solves} solves, {summary.faults()} faults, "
                      f"{now - start:.0f} s", file=sys.stderr, flush=True)
    finally:
        for w in workers:
            w.stop()
    summary.seconds = time.monotonic() - start
    return summary


def shrink(seed: int, time_limit: float, margin: float) -> list[Any]:
    """Drops calls one at a time while the sequence still fails the same way, each try in a fresh process."""
    calls: list[Any] = [list(c) for c in fuzz_sequences.draw_sequence(seed)]

    def fault(candidate: list[Any]) -> str | None:
        process = subprocess.run(
            [sys.executable, str(Path(__file__).resolve()), "--worker", "--time-limit", str(time_limit),
             "--margin", str(margin)],
            input=json.dumps({"seed": seed, "calls": candidate}) + "\n", capture_output=True, text=True,
            timeout=allowed_seconds(candidate, time_limit, margin))
        if process.returncode != 0:
            return f"crash {process.returncode}"
        for line in process.stdout.splitlines():
            if line.startswith(RESULT):
                return json.loads(line[len(RESULT):])["fault"]
        return None

    wanted = fault(calls)
    if wanted is None:
        return calls
    changed = True
    while changed:
        changed = False
        for k in range(len(calls) - 1, -1, -1):
            candidate = calls[:k] + calls[k + 1:]
            if any(c[0] == "solve" for c in candidate) and fault(candidate) == wanted:
                calls = candidate
                changed = True
    return calls


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sequences", type=int, default=20000)
    parser.add_argument("--processes", type=int, default=min(10, os.cpu_count() or 1))
    parser.add_argument("--seed", type=int, default=1, help="the first sequence's seed")
    parser.add_argument("--time-limit", type=float, default=1.0, help="every solve's time limit, in seconds")
    parser.add_argument("--margin", type=float, default=5.0, help="seconds past the limit that make a hang")
    parser.add_argument("--replay", type=int, metavar="SEED")
    parser.add_argument("--shrink", type=int, metavar="SEED")
    parser.add_argument("--json", type=Path, help="also write the summary there")
    parser.add_argument("--worker", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()

    if args.worker:
        worker(args.time_limit, args.margin)
        return 0
    if args.replay is not None or args.shrink is not None:
        seed = args.shrink if args.shrink is not None else args.replay
        calls = (shrink(seed, args.time_limit, args.margin) if args.shrink is not None
                 else fuzz_sequences.draw_sequence(seed))
        print(f"threads: {threads_of(seed)}")
        for call in calls:
            print(repr(tuple(call)))
        print(run_calls(calls, seed, args.time_limit, args.margin))
        return 0

    summary = fuzz(args.seed, args.sequences, args.processes, args.time_limit, args.margin, progress=True)
    print(f"{summary.sequences} sequences, {summary.solves} solves, {summary.refused_calls} refused calls "
          f"in {summary.seconds:.0f} s on {args.processes} processes (seeds {args.seed}.."
          f"{args.seed + args.sequences - 1}); slowest solve {summary.slowest_solve:.2f} s "
          f"(time limit {args.time_limit} s)")
    print(f"crashes: {len(summary.crashes)}, hangs: {len(summary.hangs)}, "
          f"disagreements: {len(summary.disagreements)}")
    for kind in ("crashes", "hangs", "disagreements"):
        for fault in getattr(summary, kind)[:20]:
            print(f"  {kind[:-1] if kind != 'crashes' else 'crash'}: {fault}")
    if args.json:
        args.json.write_text(json.dumps(asdict(summary), indent=1))
    return 1 if summary.faults() else 0


if __name__ == "__main__":
    sys.exit(main())
