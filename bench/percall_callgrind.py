"""Instructions per call of get_var_value(i) against a plain Python function f(i), by callgrind.

    python3 bench/percall_callgrind.py                  # 100,000 and 600,000 calls of each
    python3 bench/percall_callgrind.py --path DIR       # an install in DIR first on sys.path

Each callable runs in its own process under `valgrind --tool=callgrind` for the two call
counts; the difference of the two totals, divided by the difference of the counts, is the
cost of one pass of the loop; less that of an empty loop over the same list, the cost of
one call.
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys
import tempfile

CHILD = r"""
import sys
sys.path[:0] = {path!r}
from builders.quorlix import new_model
model = new_model()
model.add_variables(10, ubs=[1.0] * 10)
model.add_constraint(list(range(10)), [1.0] * 10, 0.0, "<", 5.0)
model.set_objective(list(range(10)), [1.0] * 10, 0.0, 1)
model.optimize()
def f(i):
    return i
def loop(fn, args):
    for i in args:
        fn(i)
def empty(args):
    for i in args:
        pass
args = list(range(10)) * ({calls} // 10)
if {which!r} == "empty":
    empty(args)
else:
    loop(model.get_var_value if {which!r} == "get_var_value" else f, args)
"""


def instructions(which: str, calls: int, path: list[str]) -> int:
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", sys.executable, "-c",
                   CHILD.format(path=path, which=which, calls=calls)]
        completed = subprocess.run(command, capture_output=True, text=True, check=True)
        match = re.search(r"Collected : (\d+)", completed.stderr)
        return int(match.group(1))


def main(argv: list[str]) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--small", type=int, default=100_000)
    p.add_argument("--large", type=int, default=600_000)
    p.add_argument("--path", action="append", default=[], help="directories put first on sys.path")
    args = p.parse_args(argv)
    path = [*args.path, os.path.dirname(os.path.abspath(__file__))]
    per_call = {}
    for which in ("empty", "f", "get_var_value"):
        small, large = (instructions(which, n, path) for n in (args.small, args.large))
        per_call[which] = (large - small) / (args.large - args.small)
        if which != "empty":
            per_call[which] -= per_call["empty"]
        print(f"{which}(i): {per_call[which]:.1f} instructions per pass" + (" (the loop)" if which == "empty" else
              " net of the loop"), flush=True)
    print(f"ratio: {per_call['get_var_value'] / per_call['f']:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
