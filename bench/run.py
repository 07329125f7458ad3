"""quorlix_copt benchmarks: ratios measured side by side in one run.

    python3 bench/run.py                       # default sizes, a few minutes
    python3 bench/run.py --lp 300 --queens 300 --peers highspy-arrays --json out.json

Needs the module and the HiGHS runtime installed (pip install .) and the peers of the
`bench` extra (pip install ".[bench]"). Builds its helpers (the C++ baseline, the bare
conversion loop, the test double) with CMake into build/bench, runs every measurement
in a fresh process, prints the table and, with --json, writes it with the raw results.
Nothing here is a test: a missed target is reported, never raised.
"""

from __future__ import annotations

import argparse
import json
import subprocess
import sys
import time
from pathlib import Path

import machine
import targets
from report import Row, as_json, markdown_table, text_table

REPO = Path(__file__).resolve().parent.parent
BENCH = REPO / "bench"
PEERS = ("highspy-arrays", "highspy-expr", "pulp", "ortools")
FAKE_TARGET = "fakecopt_ok"
FAKE_LIBRARY = Path("fakecopt") / "ok" / "lib" / "libcopt.so"


def parse_args(argv: list[str]) -> argparse.Namespace:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--lp", type=int, nargs="*", default=[300, 1000], help="sizes N of the LP (2N^2 columns and rows)")
    p.add_argument("--queens", type=int, nargs="*", default=[1000], help="sizes N of the n-Queens model")
    p.add_argument("--scaling", type=int, default=500, help="the LP is also built at this N and 2N")
    p.add_argument("--solve-lp", type=int, default=300, help="N of the LP solved by both optimize() and run()")
    p.add_argument("--solve-repeat", type=int, default=3, help="solves by each side, the fastest kept")
    p.add_argument("--peers", nargs="*", default=list(PEERS), choices=PEERS)
    p.add_argument("--peer-timeout", type=float, default=180.0, help="seconds before a peer's build is given up")
    p.add_argument("--repeat", type=int, default=3, help="builds per process for our module and the baseline")
    p.add_argument("--rounds-build", type=int, default=2,
                   help="processes, alternating, for our module and the baseline (the fastest is kept)")
    p.add_argument("--loop-calls", type=int, default=100_000)
    p.add_argument("--loop-chunk", type=int, default=10_000)
    p.add_argument("--calls", type=int, default=1_000_000, help="calls per round of the per-call loops")
    p.add_argument("--add-calls", type=int, default=100_000, help="add_variable calls per round")
    p.add_argument("--readout", type=int, default=1_000_000, help="variables read at once by get_var_values()")
    p.add_argument("--elements", type=int, default=1_000_000, help="list length of the conversion runs")
    p.add_argument("--rounds", type=int, default=5, help="rounds of the per-call and conversion runs (best kept)")
    p.add_argument("--build-dir", type=Path, default=REPO / "build" / "bench")
    p.add_argument("--skip-build", action="store_true", help="use the helpers already in --build-dir")
    p.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    p.add_argument("--json", type=Path, help="also write the table and the raw results here")
    p.add_argument("--render", type=Path, help="only print the table of a run saved with --json")
    return p.parse_args(argv)


def build_helpers(build_dir: Path) -> None:
    """Configures with the test double when its build needs are met (else without it)."""

    def configure(with_double: bool) -> bool:
        command = [
            "cmake", "-S", str(REPO), "-B", str(build_dir), "-G", "Ninja", "-DQUORLIX_BENCH=ON",
            f"-DQUORLIX_TESTS={'ON' if with_double else 'OFF'}", "-DQUORLIX_MODULE=OFF", "-DQUORLIX_RUNTIME=OFF",
        ]
        return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    with_double = configure(True)
    if not with_double and not configure(False):
        raise SystemExit(f"cmake could not configure {build_dir}")
    targets_to_build = ["bench_native_build", "bare_loop"] + ([FAKE_TARGET] if with_double else [])
    subprocess.run(["cmake", "--build", str(build_dir), "--target", *targets_to_build], check=True,
                   stdout=subprocess.DEVNULL)


def conversion_library(build_dir: Path) -> tuple[str, str]:
    """The test double when it is built; else the runtime, which serves as well: the
    measured call fails its length check before it reaches the library."""
    fake = build_dir / FAKE_LIBRARY
    if fake.exists():
        return str(fake), "test double"
    import quorlix_highs

    return str(Path(quorlix_highs.home()) / "lib" / "libcopt.so"), "HiGHS runtime"


class Children:
    """Runs measurements in fresh processes and keeps every result by its task."""

    def __init__(self, build_dir: Path):
        self.path = [str(BENCH), str(build_dir / "bench")]
        self.build_dir = build_dir
        self.results: dict[str, dict | None] = {}

    def run(self, key: str, task: dict, timeout: float | None = None) -> dict | None:
        if key in self.results:
            return self.results[key]
        print(f"  {key} ...", end="", file=sys.stderr, flush=True)
        started = time.perf_counter()
        command = [sys.executable, str(BENCH / "child.py"), json.dumps({**task, "path": self.path})]
        try:
            completed = subprocess.run(command, capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            result = {"timeout": timeout}
        else:
            if completed.returncode == 0:
                result = json.loads(completed.stdout.splitlines()[-1])  # solvers may print banners first
            else:
                result = {"error": completed.stderr.strip().splitlines()[-1:] or ["exit status"]}
        print(f" {time.perf_counter() - started:.1f} s", file=sys.stderr)
        if "error" in result:
            print(f"    failed: {result['error'][0]}", file=sys.stderr)
        self.results[key] = result
        return result

    def build(self, builder: str, kind: str, n: int, repeat: int, timeout: float | None = None,
              attempt: int = 1) -> dict:
        task = {"task": "build", "builder": builder, "kind": kind, "n": n, "repeat": repeat}
        return self.run(f"{builder} {kind}-{n} #{attempt}", task, timeout)

    def native(self, kind: str, n: int, repeat: int, attempt: int = 1) -> dict:
        program = str(self.build_dir / "bench" / "bench_native_build")
        data_dir = str(self.build_dir / "data")
        task = {"task": "native", "program": program, "data_dir": data_dir, "kind": kind, "n": n, "repeat": repeat}
        return self.run(f"C++ {kind}-{n} #{attempt}", task)

    def ours_and_native(self, kind: str, n: int, repeat: int, rounds: int,
                        builders: tuple[str, ...] = ("quorlix",)) -> tuple[dict | None, ...]:
        """Alternates the baseline and our builders, so that all meet the machine in the same moods;
        the fastest of each is kept: (native, then one per builder)."""
        results: list[list[dict | None]] = [[] for _ in range(1 + len(builders))]
        for attempt in range(1, rounds + 1):
            results[0].append(self.native(kind, n, repeat, attempt))
            for k, builder in enumerate(builders, start=1):
                results[k].append(self.build(builder, kind, n, repeat, attempt=attempt))
        return tuple(fastest(r) for r in results)


def fastest(results: list[dict | None]) -> dict | None:
    """The fastest usable result, keeping the memory figures of the first (a fresh process each)."""
    usable = [r for r in results if r and "seconds" in r]
    if not usable:
        return results[0] if results else None
    best = dict(min(usable, key=lambda r: r["seconds"]))
    for key in ("peak_kb", "rss_before_kb", "rss_base_kb", "lists_kb"):
        if key in usable[0]:
            best[key] = usable[0][key]
    return best


def render(path: Path, markdown: bool) -> int:
    saved = json.loads(path.read_text())
    rows = [Row(**row) for row in saved["rows"]]
    print(describe_run(saved["machine"], saved["sizes"]))
    print()
    print(markdown_table(rows) if markdown else text_table(rows))
    return 0


def main(argv: list[str]) -> int:
    args = parse_args(argv)
    if args.render:
        return render(args.render, args.markdown)
    if not args.skip_build:
        print("building the helpers into", args.build_dir, file=sys.stderr)
        build_helpers(args.build_dir)
    children = Children(args.build_dir)
    models = [("lp", n) for n in args.lp] + [("queens", n) for n in args.queens]

    print("measuring:", file=sys.stderr)
    percall = children.run("per-call", {"task": "percall", "calls": args.calls, "add_calls": args.add_calls,
                                        "rounds": args.rounds})
    readout = children.run("readout", {"task": "readout", "n": args.readout, "rounds": args.rounds})
    library, library_name = conversion_library(args.build_dir)
    conversion = children.run("conversion", {"task": "conversion", "library": library, "size": args.elements,
                                             "rounds": args.rounds})
    builds = {}
    for kind, n in models:
        native, ours, csr = children.ours_and_native(kind, n, args.repeat, args.rounds_build,
                                                     ("quorlix", "quorlix-csr"))
        peers = {peer: children.build(peer, kind, n, 1, timeout=args.peer_timeout) for peer in args.peers}
        builds[(kind, n)] = (native, ours, csr, peers)
    solves = {"quorlix": [], "highspy-arrays": []}
    for attempt in range(args.solve_repeat):  # alternating, since one solve's time varies by some 10 %
        for builder, results in solves.items():
            task = {"task": "build", "builder": builder, "kind": "lp", "n": args.solve_lp, "solve": True}
            results.append(children.run(f"solve {builder} lp-{args.solve_lp} #{attempt + 1}", task))
    scaling = {n: children.ours_and_native("lp", n, args.repeat, args.rounds_build)
               for n in (args.scaling, 2 * args.scaling)}
    loop = children.run("add_constraint loop", {"task": "loop", "calls": args.loop_calls, "chunk": args.loop_chunk})
    native_loop = children.run("C++ single rows", {
        "task": "single-rows", "program": str(args.build_dir / "bench" / "bench_native_build"),
        "count": args.loop_calls, "chunk": args.loop_chunk,
    })

    rows = []
    rows += targets.percall_rows(percall)
    rows += targets.readout_rows(readout)
    rows += targets.conversion_rows(conversion, library_name)
    for (kind, n), (native, ours, csr, peers) in builds.items():
        rows += targets.build_rows(f"{kind} N={n}", native, ours, csr, peers, conversion)
    rows += targets.scaling_rows(args.scaling, scaling, loop, native_loop)
    for (kind, n), (native, ours, csr, _) in builds.items():
        rows += targets.memory_rows(f"{kind} N={n}", native, ours, csr)
    rows += targets.solve_rows(f"lp N={args.solve_lp}, best of {args.solve_repeat}", solves["quorlix"],
                               solves["highspy-arrays"])

    info = machine.describe()
    sizes = {f"{kind} N={n}": {k: (builds[(kind, n)][1] or {}).get(k) for k in ("cols", "rows", "nnz")}
             for kind, n in models}
    header = describe_run(info, sizes)
    table = markdown_table(rows) if args.markdown else text_table(rows)
    print(header)
    print()
    print(table)
    if args.json:
        raw = {key: value for key, value in children.results.items()}
        args.json.write_text(json.dumps({"machine": info, "sizes": sizes, "rows": as_json(rows), "raw": raw},
                                        indent=1))
    return 0


def describe_run(info: dict, sizes: dict) -> str:
    v = info["versions"]
    lines = [
        f"machine: {info['cpu']}, {info['cores']} cores, {info['memory_gib']} GiB, {info['system']}",
        f"versions: Python {v['python']}, quorlix-copt {v['quorlix-copt']} on its HiGHS runtime, "
        f"highspy {v['highspy']}, PuLP {v['pulp']} (HiGHS through highspy), "
        f"OR-Tools {v['ortools']} (pywraplp, its own HiGHS), numpy {v['numpy']}",
    ]
    for name, size in sizes.items():
        lines.append(f"model {name}: {size['cols']} columns, {size['rows']} rows, {size['nnz']} nonzeros")
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
