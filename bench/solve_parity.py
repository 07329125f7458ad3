"""optimize() against highspy's run(), side by side in one process, on the 33 models of solve_models.py,
and a warm re-solve of the bench LP after changing 1% of its right-hand sides on both sides.

    python3 bench/solve_parity.py [--repeat 7] [--only NAME ...] [--json FILE]
    python3 bench/solve_parity.py --count NAME {quorlix,highspy} SOLVES   # for callgrind (below)
    python3 bench/solve_parity.py --warm-only [--warm-n 60 100]          # the warm re-solve rows only
    python3 bench/solve_parity.py --warm-count N {quorlix,highspy}       # for callgrind (below)

Every solve is of a freshly built model (building is not timed); the two sides alternate, each
model `repeat` times, and a model's figure is the ratio of the median times (the spread is the
lowest and highest ratio of the k-th fastest of each side); the ratio of the fastest times, which a
loaded machine disturbs least, is summarized as well. Iteration and node counts must be equal on both
sides, or the model is marked. Geometric means are taken per class: highspy's median below 1 ms,
from 1 ms to 50 ms, above 50 ms.

Instruction counts: `--count` builds the model and solves it SOLVES times (a fresh build each
time); under callgrind the difference between SOLVES=1 and SOLVES=0 is what one solve executes,
wherever it runs, for either side (highspy's library has no symbols to toggle on):

    PYTHONHASHSEED=0 valgrind --tool=callgrind --callgrind-out-file=/tmp/cg.%p \\
        python3 bench/solve_parity.py --count lp-100 quorlix 1

The warm re-solve, part by part: `--warm-count` builds the bench LP of size N and solves it, changes
its right-hand sides and solves it again, calling os.getppid() between the parts, so that callgrind
dumps each part apart (part 2: the changes, part 3: the re-solve; in thread 1, since HiGHS's idle
workers spin a varying number of instructions):

    PYTHONHASHSEED=0 valgrind --tool=callgrind --separate-threads=yes --dump-before=getppid \
        --callgrind-out-file=/tmp/cg python3 bench/solve_parity.py --warm-count 100 quorlix
    grep totals /tmp/cg.2-01 /tmp/cg.3-01

The fixed cost of optimize(): `--native-solve PROGRAM` also times optimize() on the 10-row LP of
solve_control.py (Ctrl-C forwarded, and SIGINT ignored) against PROGRAM, bench_native_solve, the C++
program calling COPT_Solve on the same LP (`cmake --build build/bench --target bench_native_solve`
after bench/run.py has configured build/bench).

QUORLIX_HIGHS_LIB, when set, is the libcopt.so to load instead of the installed runtime's.
"""

from __future__ import annotations

import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
# Before NumPy loads OpenBLAS: its idle worker threads spin after each call, taking cycles from
# whichever side solves next (neither side's solve uses BLAS).
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import highspy  # noqa: E402
import quorlix_highs  # noqa: E402
from quorlix_copt import Model  # noqa: E402

from builders import highspy_arrays, quorlix  # noqa: E402
from models import ModelData, lp_model  # noqa: E402
from solve_models import all_models  # noqa: E402


def runtime_path() -> str:
    return os.environ.get("QUORLIX_HIGHS_LIB") or quorlix_highs.home()


def build_ours(data: ModelData) -> Model:
    model = Model(dll_path=runtime_path())
    model.set_optimizer_attr("Silent", True)
    model.add_variables(data.n_vars, None, data.vtypes, data.lbs, data.ubs)
    model.add_constraints(data.fs_vars, data.fs_coeffs, data.fs_consts, data.senses, data.rhss)
    model.set_objective(data.obj_vars, data.obj_coeffs, data.obj_const, data.obj_sense)
    return model


def solve_ours(data: ModelData) -> tuple[float, tuple[int, int], float | None]:
    model = build_ours(data)
    start = time.perf_counter()
    model.optimize()
    seconds = time.perf_counter() - start
    counts = (model.get_model_attr("SimplexIter"), model.get_model_attr("NodeCnt") if data.vtypes else 0)
    return seconds, counts, model.get_objective_value()


def solve_highspy(data: ModelData) -> tuple[float, tuple[int, int], float | None]:
    h, _ = highspy_arrays.build(data)
    start = time.perf_counter()
    h.run()
    seconds = time.perf_counter() - start
    info = h.getInfo()
    counts = (info.simplex_iteration_count, info.mip_node_count if data.vtypes else 0)
    return seconds, counts, info.objective_function_value


def compare(data: ModelData, repeat: int) -> dict:
    ours: list[float] = []
    theirs: list[float] = []
    counts: set[tuple[str, tuple[int, int]]] = set()
    objectives: list[float] = []
    for attempt in range(repeat):
        sides = (solve_ours, solve_highspy) if attempt % 2 == 0 else (solve_highspy, solve_ours)
        for solve in sides:
            seconds, count, objective = solve(data)
            (ours if solve is solve_ours else theirs).append(seconds)
            counts.add(("ours" if solve is solve_ours else "highspy", count))
            objectives.append(objective)
    by_side = {side: count for side, count in counts}
    same_counts = len(counts) == 2 and by_side["ours"] == by_side["highspy"]
    found = [x for x in objectives if x is not None]
    same_objective = len(found) == len(objectives) and max(found) - min(found) <= 1e-6 * max(1.0, abs(found[0]))
    pairs = sorted(o / t for o, t in zip(sorted(ours), sorted(theirs)))
    return {
        "model": data.name,
        "mip": data.vtypes is not None,
        "ours_s": statistics.median(ours),
        "highspy_s": statistics.median(theirs),
        "ratio": statistics.median(ours) / statistics.median(theirs),
        "ratio_fastest": pairs[0],
        "ratio_slowest": pairs[-1],
        "ratio_best": min(ours) / min(theirs),
        "counts": sorted(counts),
        "same_counts": same_counts,
        "same_objective": same_objective,
    }


def change_rhs(data: ModelData) -> list[tuple[int, float]]:
    """Every hundredth row raised by 0.5, as warm_resolve.py changes it."""
    return [(i, data.rhss[i] + 0.5) for i in range(0, data.n_rows, 100)]


def change_ours(model: Model, data: ModelData, changes: list[tuple[int, float]]) -> None:
    for i, rhs in changes:
        if data.senses[i] == ">":
            model.set_constraint_bounds(i, lb=rhs)
        else:
            model.set_constraint_bounds(i, ub=rhs)


def change_highspy(h, data: ModelData, changes: list[tuple[int, float]], lower: list[float],
                   upper: list[float]) -> None:
    for i, rhs in changes:
        if data.senses[i] == ">":
            h.changeRowBounds(i, rhs, upper[i])
        else:
            h.changeRowBounds(i, lower[i], rhs)


def warm_ours(data: ModelData, changes: list[tuple[int, float]]) -> tuple[float, int]:
    model = build_ours(data)
    model.optimize()
    start = time.perf_counter()
    change_ours(model, data, changes)
    model.optimize()
    return time.perf_counter() - start, model.get_model_attr("SimplexIter")


def warm_highspy(data: ModelData, changes: list[tuple[int, float]]) -> tuple[float, int]:
    h, _ = highspy_arrays.build(data)
    h.run()
    lp = h.getLp()
    lower, upper = list(lp.row_lower_), list(lp.row_upper_)  # each read of the attribute copies the vector
    start = time.perf_counter()
    change_highspy(h, data, changes, lower, upper)
    h.run()
    return time.perf_counter() - start, h.getInfo().simplex_iteration_count


def compare_warm(n: int, repeat: int) -> dict:
    data = lp_model(n)
    changes = change_rhs(data)
    ours: list[float] = []
    theirs: list[float] = []
    iterations = set()
    for attempt in range(repeat):
        order = (warm_ours, warm_highspy) if attempt % 2 == 0 else (warm_highspy, warm_ours)
        for warm in order:
            seconds, count = warm(data, changes)
            (ours if warm is warm_ours else theirs).append(seconds)
            iterations.add((warm.__name__, count))
    pairs = sorted(o / t for o, t in zip(sorted(ours), sorted(theirs)))
    return {"model": f"warm lp-{n}", "ours_s": statistics.median(ours), "highspy_s": statistics.median(theirs),
            "ratio": statistics.median(ours) / statistics.median(theirs), "ratio_fastest": pairs[0],
            "ratio_slowest": pairs[-1], "counts": sorted(iterations)}


CLASSES = (("below 1 ms", 0.0, 1e-3), ("1 ms to 50 ms", 1e-3, 50e-3), ("above 50 ms", 50e-3, math.inf))


def geometric_mean(values: list[float]) -> float:
    return math.exp(statistics.fmean(math.log(x) for x in values))


def summary(rows: list[dict]) -> list[str]:
    lines = []
    classes = (*CLASSES, ("above 1 ms", 1e-3, math.inf))
    for label, low, high in classes:
        chosen = [r for r in rows if low <= r["highspy_s"] < high]
        if chosen:
            lines.append(f"{label}: geometric mean {geometric_mean([r['ratio'] for r in chosen]):.3f}x of the medians, "
                         f"{geometric_mean([r['ratio_best'] for r in chosen]):.3f}x of the fastest, "
                         f"over {len(chosen)} models")
    return lines


def fixed_cost(program: str) -> str:
    from solve_control import fixed_cost as module_fixed_cost

    library = str(Path(quorlix_highs.home()) / "lib" / "libcopt.so")  # the one small_lp() solves on
    native = json.loads(subprocess.run([program, library], capture_output=True, text=True,
                                       check=True).stdout)["seconds_per_solve"]
    ours = module_fixed_cost()
    return (f"optimize() of the 10-row LP: {ours['forwarded'] * 1e6:.1f} us with Ctrl-C forwarded, "
            f"{ours['ignored'] * 1e6:.1f} us with SIGINT ignored; C++ COPT_Solve: {native * 1e6:.1f} us")


def count(name: str, side: str, solves: int) -> None:
    data = next(m for m in all_models() if m.name == name)
    for _ in range(max(solves, 1)):
        if side == "quorlix":
            model = build_ours(data)
            if solves:
                model.optimize()
        else:
            h, _ = highspy_arrays.build(data)
            if solves:
                h.run()


def warm_count(n: int, side: str) -> None:
    data = lp_model(n)
    changes = change_rhs(data)
    if side == "quorlix":
        model = build_ours(data)
        model.optimize()
        os.getppid()
        change_ours(model, data, changes)
        os.getppid()
        model.optimize()
    else:
        h, _ = highspy_arrays.build(data)
        h.run()
        lp = h.getLp()
        lower, upper = list(lp.row_lower_), list(lp.row_upper_)
        os.getppid()
        change_highspy(h, data, changes, lower, upper)
        os.getppid()
        h.run()
    os.getppid()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--only", nargs="*", help="model names")
    parser.add_argument("--warm-n", type=int, nargs="*", default=[60, 100])
    parser.add_argument("--json", help="write the rows to this file")
    parser.add_argument("--count", nargs=3, metavar=("NAME", "SIDE", "SOLVES"))
    parser.add_argument("--warm-only", action="store_true", help="only the warm re-solve rows")
    parser.add_argument("--warm-count", nargs=2, metavar=("N", "SIDE"))
    parser.add_argument("--native-solve", metavar="PROGRAM", help="bench_native_solve, for the fixed cost")
    args = parser.parse_args()
    if args.count:
        count(args.count[0], args.count[1], int(args.count[2]))
        return
    if args.warm_count:
        warm_count(int(args.warm_count[0]), args.warm_count[1])
        return
    print(f"highspy {highspy.__file__}; runtime {runtime_path()}")
    warm_up = lp_model(20)  # the first solve on a thread also starts HiGHS's workers
    solve_ours(warm_up)
    solve_highspy(warm_up)
    rows = []
    for data in [] if args.warm_only else all_models():
        if args.only and data.name not in args.only:
            continue
        row = compare(data, args.repeat)
        rows.append(row)
        mark = "" if row["same_counts"] and row["same_objective"] else "  COUNTS OR OBJECTIVE DIFFER"
        print(f"{row['model']:>22} {'MIP' if row['mip'] else 'LP ':3} ours {row['ours_s'] * 1e3:9.3f} ms  "
              f"highspy {row['highspy_s'] * 1e3:9.3f} ms  {row['ratio']:.3f}x "
              f"[{row['ratio_fastest']:.3f}-{row['ratio_slowest']:.3f}]  {row['counts'][0][1]}{mark}", flush=True)
    for line in summary(rows):
        print(line)
    warm_rows = [] if args.only and not args.warm_only else [compare_warm(n, args.repeat) for n in args.warm_n]
    for row in warm_rows:
        print(f"{row['model']:>22}     ours {row['ours_s'] * 1e3:9.3f} ms  highspy {row['highspy_s'] * 1e3:9.3f} ms  "
              f"{row['ratio']:.3f}x [{row['ratio_fastest']:.3f}-{row['ratio_slowest']:.3f}]  {row['counts']}")
    if args.native_solve:
        print(fixed_cost(args.native_solve))
    if args.json:
        Path(args.json).write_text(json.dumps({"models": rows, "warm": warm_rows}, indent=1))


if __name__ == "__main__":
    main()
