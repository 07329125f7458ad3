"""The instruction cost of the MIP callback and of the solution pool on the HiGHS runtime.

    python3 bench/callback_cost.py [--build build/bench] [--seeds 1 2 3 4] [--items 20] [--jobs 4]

Counts instructions with callgrind (valgrind) for the bench MIPs of solve_control.py (multi-
dimensional 0-1 knapsacks, one thread) in two programs built from bench/CMakeLists.txt:
bench_callback_cost solves through the runtime (libcopt.so) with no callback against an empty
C callback on each context and on all three; bench_highs_pool_cost solves with HiGHS alone,
without a pool against the runtime's two ways of filling it (HiGHS's MIP solution event, each
candidate copied, with a mip_solution callback; its improving-solution event, each copied,
otherwise) and against HiGHS's own list of improving solutions. Every ratio is against the run without.
"""

from __future__ import annotations

import argparse
import json
import re
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
RUNTIME_MODES = {"none": 0, "mip_solution": 2, "mip_node": 4, "incumbent": 8, "all": 14}
POOL_MODES = ["none", "event", "improving", "saved"]


def instructions(command: list[str]) -> tuple[int, dict]:
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command],
                         capture_output=True, text=True, check=True)
    collected = re.search(r"Collected : (\d+)", run.stderr)
    assert collected, run.stderr
    return int(collected.group(1)), json.loads(run.stdout)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "bench"), help="the CMake build with QUORLIX_BENCH=ON")
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3, 4])
    parser.add_argument("--items", type=int, default=20)
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    build = Path(args.build)
    library = str(build / "copt-highs" / "libcopt.so")
    jobs = {}
    for seed in args.seeds:
        for name, contexts in RUNTIME_MODES.items():
            jobs[("runtime", name, seed)] = [str(build / "bench" / "bench_callback_cost"), library, str(seed),
                                             str(args.items), str(contexts)]
        for mode in POOL_MODES:
            jobs[("highs", mode, seed)] = [str(build / "bench" / "bench_highs_pool_cost"), str(seed), str(args.items),
                                           mode]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = dict(zip(jobs, pool.map(instructions, jobs.values())))
    for program, modes in (("runtime", list(RUNTIME_MODES)), ("highs", POOL_MODES)):
        print(f"{program}: instructions against '{modes[0]}' (seeds {args.seeds}, {args.items} items)")
        for seed in args.seeds:
            base, base_out = results[(program, modes[0], seed)]
            cells = []
            for mode in modes[1:]:
                count, out = results[(program, mode, seed)]
                assert out["nodes"] == base_out["nodes"], (program, mode, seed)  # the same search
                extra = f", {out['calls']} calls" if "calls" in out else ""
                cells.append(f"{mode} {count / base:.4f}{extra}")
            print(f"  seed {seed}: {base_out['nodes']} nodes, {base / 1e9:.2f} G; " + "; ".join(cells))


if __name__ == "__main__":
    main()
