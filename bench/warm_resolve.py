"""A warm re-solve after a change against solving the changed model built afresh, on the HiGHS runtime.

    python3 bench/warm_resolve.py [--n 150] [--fraction 0.01] [--rounds 3]

The benchmark LP (models.lp_model(n): 2n^2 columns and rows) is solved once; then 1% of its right-hand
sides (every hundredth row, each raised by 0.5) are changed with set_constraint_bounds and it is solved
again, starting from the last basis. The baseline builds the changed model from scratch and solves it.
Both give the same optimum; the figure is the re-solve's time (the changes included) against the fresh
build and solve; the target is a ratio below 1. Each side is the fastest of `rounds`.
"""

from __future__ import annotations

import argparse
import copy
import time

from builders import quorlix
from models import lp_model


def changed_rows(rows: int, fraction: float) -> list[int]:
    step = max(1, round(1 / fraction))
    return list(range(0, rows, step))


def with_changed_rhs(data, rows: list[int]):
    changed = copy.copy(data)
    changed.rhss = list(data.rhss)
    for i in rows:
        changed.rhss[i] += 0.5
    return changed


def warm(data, rows: list[int]) -> tuple[float, float]:
    model, _ = quorlix.build(data)
    model.optimize()
    start = time.perf_counter()
    for i in rows:
        # ">" rows keep their lower side as the right-hand side, "<" rows their upper one
        if data.senses[i] == ">":
            model.set_constraint_bounds(i, lb=data.rhss[i] + 0.5)
        else:
            model.set_constraint_bounds(i, ub=data.rhss[i] + 0.5)
    model.optimize()
    return time.perf_counter() - start, model.get_objective_value()


def fresh(changed) -> tuple[float, float]:
    start = time.perf_counter()
    model, _ = quorlix.build(changed)
    model.optimize()
    return time.perf_counter() - start, model.get_objective_value()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--n", type=int, default=150)
    parser.add_argument("--fraction", type=float, default=0.01)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    data = lp_model(args.n)
    rows = changed_rows(data.n_rows, args.fraction)
    changed = with_changed_rhs(data, rows)
    warm_runs = [warm(data, rows) for _ in range(args.rounds)]
    fresh_runs = [fresh(changed) for _ in range(args.rounds)]
    warm_seconds = min(seconds for seconds, _ in warm_runs)
    fresh_seconds = min(seconds for seconds, _ in fresh_runs)
    objectives = {round(value, 6) for _, value in warm_runs + fresh_runs}
    print(f"lp n={args.n}: {data.n_vars} columns, {data.n_rows} rows, {len(rows)} right-hand sides changed")
    print(f"objective: {sorted(objectives)} ({'same' if len(objectives) == 1 else 'DIFFERENT'})")
    print(f"warm re-solve (changes + optimize): {warm_seconds:.3f} s")
    print(f"fresh build + optimize:             {fresh_seconds:.3f} s")
    ratio = warm_seconds / fresh_seconds
    print(f"ratio {ratio:.3f} (target < 1: {'met' if ratio < 1 else 'NOT met'})")


if __name__ == "__main__":
    main()
