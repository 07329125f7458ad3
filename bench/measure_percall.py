"""Per-call overhead of three module methods against a plain Python function called alike.

Each callable runs in the same loop function, so the loop costs the same for both; the
figures are net of an empty loop over the same arguments. Best of several rounds. The
floor is bare_loop.value_at(i): a C method that only converts its index and returns a
stored float, the least get_var_value(i) can cost.
"""

from __future__ import annotations

import time

import bare_loop
from builders.quorlix import new_model


def plain(i=0):
    return i


def call_with_index(fn, args) -> int:
    start = time.perf_counter_ns()
    for i in args:
        fn(i)
    return time.perf_counter_ns() - start


def call_without_args(fn, args) -> int:
    start = time.perf_counter_ns()
    for _ in args:
        fn()
    return time.perf_counter_ns() - start


def empty_loop(args) -> int:
    start = time.perf_counter_ns()
    for _ in args:
        pass
    return time.perf_counter_ns() - start


def _best(rounds: int, measure) -> int:
    return min(measure() for _ in range(rounds))


def solved_model(n_vars: int):
    model = new_model()
    model.add_variables(n_vars, ubs=[1.0] * n_vars)
    model.add_constraint(list(range(n_vars)), [1.0] * n_vars, 0.0, "<", 5.0)
    model.set_objective(list(range(n_vars)), [1.0] * n_vars, 0.0, 1)
    model.optimize()
    return model


def run(calls: int, add_calls: int, rounds: int) -> dict:
    model = solved_model(10)
    args = [i % 10 for i in range(calls)]
    empty = _best(rounds, lambda: empty_loop(args))
    results = {"loop_ns": empty / calls}

    def per_call(total: int, count: int, loop: int) -> float:
        return (total - loop) / count

    for name, loop in (("get_var_value", call_with_index), ("get_objective_value", call_without_args)):
        method = getattr(model, name)
        ours = _best(rounds, lambda: loop(method, args))
        theirs = _best(rounds, lambda: loop(plain, args))
        results[name] = {"ours_ns": per_call(ours, calls, empty), "plain_ns": per_call(theirs, calls, empty)}
    floor = _best(rounds, lambda: call_with_index(bare_loop.value_at, args))
    results["get_var_value"]["floor_ns"] = per_call(floor, calls, empty)

    # add_variable grows the model, so each round gets a fresh one; the loop is timed alike.
    add_args = args[:add_calls]
    add_empty = _best(rounds, lambda: empty_loop(add_args))
    ours = min(call_without_args(new_model().add_variable, add_args) for _ in range(rounds))
    theirs = _best(rounds, lambda: call_without_args(plain, add_args))
    results["add_variable"] = {
        "ours_ns": per_call(ours, add_calls, add_empty),
        "plain_ns": per_call(theirs, add_calls, add_empty),
    }
    return results
