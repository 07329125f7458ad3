"""What a MIP callback costs on the HiGHS runtime: an empty callback against none, in instructions,
and how fast Ctrl-C stops a solve with an idle callback against one without.

    python3 bench/callbacks.py [--items 20] [--seeds 1 2 3] [--signals 5]

Instructions: callgrind counts the instructions of COPT_Solve alone (--toggle-collect, the
callback's Python code and the interpreter lock included, since they run inside it) for a
multi-dimensional 0-1 knapsack ("Threads" 1, so that the counts repeat), solved once with no
callback and once with `lambda ctx: None` on every context the runtime serves ("mip_solution",
"mip_node", "incumbent"; it refuses "mip_relaxation"), each in a fresh process; the target is at
most 5% more. The number of calls of each context is counted in a separate run outside callgrind
(where "mip_node", throttled by time, comes more often). Ctrl-C: a child solves a long knapsack
and SIGINT is sent after a second; the delay runs from the signal to optimize()'s
KeyboardInterrupt (CLOCK_MONOTONIC), the slowest of --signals runs, with and without an empty
callback on those contexts.
"""

from __future__ import annotations

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
import textwrap

from solve_control import sigint_delay

BENCH = os.path.dirname(os.path.abspath(__file__))
CONTEXTS = ["mip_solution", "mip_node", "incumbent"]

SOLVE_CHILD = """
    import collections, sys
    sys.path.insert(0, sys.argv[1])
    from solve_control import knapsack
    seed, items, mode = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    m = knapsack(seed, items)
    calls = collections.Counter()
    if mode == "empty":
        m.set_callback(lambda ctx: None, {contexts!r})
    elif mode == "counting":
        m.set_callback(lambda ctx: calls.update([ctx.context]), {contexts!r})
    assert m.optimize() == 1
    print(m.get_objective_value(), dict(calls))
"""


def solve_instructions(seed: int, items: int, mode: str) -> tuple[int, str]:
    """The instructions callgrind counts inside COPT_Solve, and the child's line."""
    script = textwrap.dedent(SOLVE_CHILD.format(contexts=CONTEXTS))
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--toggle-collect=COPT_Solve",
             sys.executable, "-c", script, BENCH, str(seed), str(items), mode],
            capture_output=True, text=True, check=True)
        with open(out) as counts:
            totals = re.search(r"^totals: (\d+)", counts.read(), re.MULTILINE)
    assert totals, "callgrind wrote no totals"
    return int(totals.group(1)), run.stdout.strip()


def context_calls(seed: int, items: int) -> str:
    script = textwrap.dedent(SOLVE_CHILD.format(contexts=CONTEXTS))
    run = subprocess.run([sys.executable, "-c", script, BENCH, str(seed), str(items), "counting"],
                         capture_output=True, text=True, check=True)
    return run.stdout.strip().split(" ", 1)[1]


CTRL_C_CHILD = """
    import sys, time
    sys.path.insert(0, sys.argv[1])
    from solve_control import knapsack
    m = knapsack(7, 60)
    if sys.argv[2] == "empty":
        m.set_callback(lambda ctx: None, {contexts!r})
    print("solving", flush=True)
    try:
        m.optimize()
        print("finished", time.monotonic(), flush=True)
    except KeyboardInterrupt:
        print("interrupted", time.monotonic(), m.get_objective_value() is not None, flush=True)
"""


def ctrl_c_delay(mode: str) -> tuple[float, bool]:
    return sigint_delay(subprocess.Popen([sys.executable, "-c", textwrap.dedent(CTRL_C_CHILD.format(contexts=CONTEXTS)),
                                          BENCH, mode], stdout=subprocess.PIPE, text=True,
                                         preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL)))


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--items", type=int, default=20)
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--signals", type=int, default=5)
    args = parser.parse_args()

    print(f"instructions inside COPT_Solve, knapsack of {args.items} items, 'Threads' 1:")
    for seed in args.seeds:
        none, none_line = solve_instructions(seed, args.items, "none")
        empty, empty_line = solve_instructions(seed, args.items, "empty")
        assert none_line.split()[0] == empty_line.split()[0], "both solves must reach the same optimum"
        print(f"  seed {seed}: none {none:,}  empty callback {empty:,}  ratio {empty / none:.4f}"
              f"  (calls outside callgrind: {context_calls(seed, args.items)})")

    print(f"Ctrl-C delay, slowest of {args.signals} runs:")
    for mode in ("none", "empty"):
        delays = [ctrl_c_delay(mode) for _ in range(args.signals)]
        kept = all(incumbent for _, incumbent in delays)
        print(f"  {mode:>5} callback: {max(d for d, _ in delays) * 1000:.0f} ms"
              f" (median {sorted(d for d, _ in delays)[len(delays) // 2] * 1000:.0f} ms), incumbent kept: {kept}")


if __name__ == "__main__":
    main()
