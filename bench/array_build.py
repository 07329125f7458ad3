"""The array build side by side: our block + CSR path against highspy's array calls from the
same prepared NumPy arrays and against the C++ program making our COPT calls (with default
names and without names), the CSR path with add_variables, and the list path; time and peak
memory.

    python3 bench/array_build.py --rounds 5
    python3 bench/array_build.py --base /tmp/old-install   # the same runs for an older install too

Every measurement runs in a fresh process, the builders taking turns round after round so that
all meet the machine in the same moods; the table gives the fastest, the median and the slowest
round, and the memory the build added (peak resident less what the process held before it,
the prepared arrays included in the latter), median of the rounds. With --base DIR, a directory
holding an installed quorlix_copt and quorlix_highs (copied from site-packages), each round runs
every builder of ours on that install as well, named "... (base)".
"""

from __future__ import annotations

import argparse
import json
import statistics
import sys
from pathlib import Path

from run import REPO, Children, build_helpers

PEER = "highspy-prepared"
OURS = ("quorlix-block", "quorlix-csr", "quorlix")


def added_kb(result: dict) -> int:
    if "rss_before_kb" in result:
        return result["peak_kb"] - result["rss_before_kb"]
    return result["peak_kb"] - result["lists_kb"] - result["rss_base_kb"]


def main(argv: list[str]) -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--lp", type=int, nargs="*", default=[1000])
    p.add_argument("--queens", type=int, nargs="*", default=[1000])
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--repeat", type=int, default=1, help="builds per process (the fastest kept)")
    p.add_argument("--base", type=Path, help="an older install to measure in the same rounds")
    p.add_argument("--build-dir", type=Path, default=REPO / "build" / "bench")
    p.add_argument("--skip-build", action="store_true")
    p.add_argument("--json", type=Path)
    args = p.parse_args(argv)
    if not args.skip_build:
        build_helpers(args.build_dir)
    installs = {"": Children(args.build_dir)}
    if args.base:
        base = Children(args.build_dir)
        base.path = [str(args.base), *base.path]
        installs[" (base)"] = base
    models = [("lp", n) for n in args.lp] + [("queens", n) for n in args.queens]
    results: dict[str, list[dict]] = {}

    def keep(label: str, result: dict | None) -> None:
        if result and "seconds" in result:
            results.setdefault(label, []).append(result)
        else:
            print(f"    {label}: {result}", file=sys.stderr)

    for attempt in range(1, args.rounds + 1):
        for kind, n in models:
            model = f"{kind} N={n}"
            for suffix, children in installs.items():
                for names in (True, False):
                    task = {"task": "native", "program": str(args.build_dir / "bench" / "bench_native_build"),
                            "data_dir": str(args.build_dir / "data"), "kind": kind, "n": n,
                            "repeat": args.repeat, "names": names}
                    label = f"{model}: C++ {'names' if names else 'no names'}{suffix}"
                    keep(label, children.run(f"{label} #{attempt}", task))
                for builder in OURS:
                    task = {"task": "build", "builder": builder, "kind": kind, "n": n, "repeat": args.repeat}
                    label = f"{model}: {builder}{suffix}"
                    keep(label, children.run(f"{label} #{attempt}", task))
            task = {"task": "build", "builder": PEER, "kind": kind, "n": n, "repeat": args.repeat}
            label = f"{model}: {PEER}"
            keep(label, installs[""].run(f"{label} #{attempt}", task))

    print("| build | fastest s | median s | slowest s | added MB (median) | time / highspy | memory / highspy |")
    print("|---|---|---|---|---|---|---|")
    for kind, n in models:
        model = f"{kind} N={n}"
        peer = results.get(f"{model}: {PEER}")
        peer_time = min(r["seconds"] for r in peer) if peer else None
        peer_mem = statistics.median(added_kb(r) for r in peer) if peer else None
        for label, runs in results.items():
            if not label.startswith(model + ":"):
                continue
            times = sorted(r["seconds"] for r in runs)
            mem = statistics.median(added_kb(r) for r in runs)
            ratio_t = f"{times[0] / peer_time:.2f}" if peer_time else "-"
            ratio_m = f"{mem / peer_mem:.2f}" if peer_mem else "-"
            print(f"| {label} | {times[0]:.3f} | {statistics.median(times):.3f} | {times[-1]:.3f} | "
                  f"{mem / 1024:.0f} | {ratio_t} | {ratio_m} |")
    if args.json:
        args.json.write_text(json.dumps(results, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
