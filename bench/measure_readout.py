"""Reading a whole solution at once: get_var_values() against array.array('d').tolist().

Both build a new list of n new floats from n stored doubles; the array's tolist is the
least a list of floats can cost, so the ratio is what the module adds. The model is n
bounded variables without rows, solved on the HiGHS runtime (presolve settles it). Best
of several rounds; the lists are released between rounds, so each round allocates alike.
"""

from __future__ import annotations

import array
import time

from builders.quorlix import new_model


def _best(rounds: int, read) -> float:
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter_ns()
        values = read()
        elapsed = time.perf_counter_ns() - start
        del values
        best = min(best, elapsed)
    return best


def run(n: int, rounds: int) -> dict:
    model = new_model()
    model.add_variables(n, ubs=[1.0] * n)
    model.set_objective(list(range(n)), [1.0] * n, 0.0, 1)
    model.optimize()
    values = model.get_var_values()
    assert values is not None and len(values) == n
    stored = array.array("d", values)
    ids = list(range(n))
    return {
        "n": n,
        "all_ns": _best(rounds, model.get_var_values) / n,
        "listed_ns": _best(rounds, lambda: model.get_var_values(ids)) / n,
        "tolist_ns": _best(rounds, stored.tolist) / n,
    }
