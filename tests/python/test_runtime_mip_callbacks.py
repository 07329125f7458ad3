"""Model.set_callback and the solution pool on the HiGHS runtime: lazy subtour constraints giving the
optimum an independent method finds, incumbents in improving order, solutions handed in, exceptions
from the callback, the pool of a knapsack with several optima, and examples/tsp_lazy.py."""

from __future__ import annotations

import asyncio
import itertools
import math
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import quorlix_copt
import quorlix_highs
import sigint_children

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
sys.path.insert(0, str(EXAMPLES))

import tsp_lazy  # noqa: E402

# A 0-1 knapsack: small enough for brute force, big enough that HiGHS meets several candidates.
WEIGHTS = [23, 31, 29, 44, 53, 38, 63, 85, 89, 82, 12, 17, 41, 56]
PROFITS = [92, 57, 49, 68, 60, 43, 67, 84, 87, 72, 21, 30, 50, 66]
CAPACITY = 250


def knapsack(weights=WEIGHTS, profits=PROFITS, capacity=CAPACITY) -> tuple[quorlix_copt.Model, list[int]]:
    model = quorlix_copt.Model(dll_path=quorlix_highs.home())
    model.set_optimizer_attr("Silent", True)
    model.set_optimizer_attr("Presolve", 0)  # presolve alone would solve it: no search to watch
    take = model.add_variables(len(weights), vtypes=["B"] * len(weights))
    model.add_constraint(take, [float(w) for w in weights], 0.0, "<", float(capacity))
    model.set_objective(take, [float(p) for p in profits], 0.0, 1)
    return model, take


def feasible(values, weights=WEIGHTS, capacity=CAPACITY) -> bool:
    return (all(abs(v - round(v)) <= 1e-6 and -1e-6 <= v <= 1 + 1e-6 for v in values)
            and sum(w * v for w, v in zip(weights, values)) <= capacity + 1e-6)


def worth(values, profits=PROFITS) -> float:
    return sum(p * v for p, v in zip(profits, values))


def brute_force_optimum() -> tuple[float, list[float]]:
    best = max((picks for picks in itertools.product((0, 1), repeat=len(WEIGHTS)) if feasible(picks)), key=worth)
    return worth(best), [float(v) for v in best]


def test_incumbents_come_in_improving_order_and_are_feasible():
    model, take = knapsack()
    incumbents, candidates = [], []

    def watch(ctx):
        if ctx.context == "mip_solution":
            candidates.append((ctx.candidate_objective, ctx.candidate()))
        else:
            incumbents.append((ctx.best_objective, ctx.incumbent(), ctx.best_bound))

    model.set_callback(watch, ["mip_solution", "incumbent"])
    assert model.optimize() == 1
    optimum, _ = brute_force_optimum()
    assert len(incumbents) >= 2
    objectives = [objective for objective, _, _ in incumbents]
    assert objectives == sorted(set(objectives))  # maximizing: each one better than the last
    for objective, values, bound in incumbents:
        assert feasible(values) and objective == pytest.approx(worth(values))
        assert bound >= objective - 1e-6
    assert all(feasible(values) for _, values in candidates)
    assert objectives[-1] == pytest.approx(optimum) == model.get_objective_value()
    assert incumbents[-1][1] == pytest.approx(model.get_var_values(take))


@pytest.mark.parametrize("solve", ["optimize", "optimize_async"])
def test_an_exception_from_the_callback_comes_out_with_the_incumbent_readable_and_no_call_after_it(solve):
    model, take = knapsack()
    calls = []

    def second_incumbent_fails(ctx):
        calls.append(ctx.context)
        if calls.count("incumbent") == 2:
            raise ValueError("enough")

    model.set_callback(second_incumbent_fails, ["mip_solution", "incumbent", "mip_node"])
    with pytest.raises(ValueError, match="enough"):
        model.optimize() if solve == "optimize" else asyncio.run(model.optimize_async())
    assert calls[-1] == "incumbent" and calls.count("incumbent") == 2  # nothing after the one that raised
    values = model.get_var_values()
    assert values is not None and feasible(values)
    assert model.get_objective_value() == pytest.approx(worth(values))
    assert model.get_model_attr("Status") in (1, 10)  # interrupted, unless the search had ended first
    # The model solves again, with the callback, to the end.
    calls.clear()
    model.set_callback(lambda ctx: calls.append(ctx.context), ["incumbent"])
    assert model.optimize() == 1 and calls


def test_a_heuristic_solution_handed_in_at_the_first_node_becomes_the_incumbent():
    model, take = knapsack()
    optimum, best = brute_force_optimum()
    events = []

    def hand_in(ctx):
        if ctx.context == "mip_node" and not events:
            assert not ctx.has_incumbent and ctx.incumbent() is None
            events.append(("handed", ctx.set_solution(take, best)))
        elif ctx.context == "incumbent":
            events.append(("incumbent", ctx.best_objective))
            assert ctx.incumbent() == best

    model.set_callback(hand_in, ["mip_node", "incumbent"])
    assert model.optimize() == 1
    assert events == [("handed", optimum), ("incumbent", optimum)]
    assert model.get_var_values(take) == pytest.approx(best)


@pytest.mark.parametrize(
    "values",
    [
        pytest.param([1.0] * len(WEIGHTS), id="over-capacity"),
        pytest.param([0.5] + [0.0] * (len(WEIGHTS) - 1), id="fractional"),
    ],
)
def test_a_solution_that_is_not_feasible_gives_none(values):
    model, take = knapsack()
    returned = []

    def hand_in(ctx):
        if not returned:
            returned.append(ctx.set_solution(take, values))
            returned.append(ctx.set_solution(take[1:], [0.0] * (len(take) - 1)))  # partial: the first left out

    model.set_callback(hand_in, ["mip_node"])
    assert model.optimize() == 1
    assert returned == [None, None]


def test_the_pool_of_a_knapsack_with_several_optima_holds_distinct_feasible_solutions_best_first():
    # Items 0-2 are worth 5 each, items 3-5 worth 4: three optima of two items worth 10, handed in
    # at the first node with a repeat and a worse one.
    weights, profits, capacity = [1] * 6, [5, 5, 5, 4, 4, 4], 2
    model, take = knapsack(weights, profits, capacity)
    handed = [[1, 1, 0, 0, 0, 0], [1, 0, 1, 0, 0, 0], [1, 1, 0, 0, 0, 0], [0, 0, 0, 1, 1, 0], [0, 1, 1, 0, 0, 0]]
    returned = []

    def hand_in(ctx):
        if not returned:
            returned.extend(ctx.set_solution(take, [float(v) for v in values]) for values in handed)

    model.set_callback(hand_in, ["mip_node"])
    assert model.optimize() == 1
    assert returned == [10.0, 10.0, 10.0, 8.0, 10.0]
    size = model.get_pool_size()
    assert size >= 3
    pool = [(model.get_pool_objective_value(k), model.get_pool_solution(k)) for k in range(size)]
    objectives = [objective for objective, _ in pool]
    assert objectives == sorted(objectives, reverse=True) and objectives[0] == model.get_objective_value() == 10.0
    keys = [tuple(round(v) for v in values) for _, values in pool]
    assert len(set(keys)) == len(keys)
    for objective, values in pool:
        assert feasible(values, weights, capacity) and objective == pytest.approx(worth(values, profits))
    assert {(1, 1, 0, 0, 0, 0), (1, 0, 1, 0, 0, 0), (0, 1, 1, 0, 0, 0)} <= set(keys)
    assert model.get_pool_solution(size - 1, var_ids=[5, 0]) == [pool[-1][1][5], pool[-1][1][0]]
    with pytest.raises(IndexError, match=rf"^pool solution index {size} is out of range \(the model has {size} pool"):
        model.get_pool_objective_value(size)


@pytest.mark.parametrize("change", [
    pytest.param(lambda model: model.delete_vars([0]), id="delete_vars"),
    pytest.param(lambda model: model.delete_constraints([0]), id="delete_constraints"),
])
def test_a_deletion_empties_the_pool(change):
    model, _ = knapsack()
    assert model.optimize() == 1 and model.get_pool_size() >= 1
    change(model)
    assert model.get_pool_size() == model.get_model_attr("PoolSols") == 0
    with pytest.raises(IndexError, match=r"^pool solution index 0 is out of range \(the model has 0 pool"):
        model.get_pool_solution(0)
    with pytest.raises(IndexError, match=r"^pool solution index 0 is out of range"):
        model.get_pool_objective_value(0)
    # The next solve fills it again, in the new numbering.
    assert model.optimize() == 1
    assert model.get_pool_solution(0) == pytest.approx(model.get_var_values())


def test_a_model_emptied_after_a_solve_reads_a_file_with_an_empty_pool(tmp_path):
    model, _ = knapsack([1, 2, 3], [3, 4, 5], 4)
    model.write(str(tmp_path / "small.mps"))
    model, _ = knapsack()
    assert model.optimize() == 1 and model.get_pool_size() >= 1
    model.delete_constraints([0])
    model.delete_vars(list(range(len(WEIGHTS))))
    model.read(tmp_path / "small.mps")
    assert model.get_pool_size() == model.get_model_attr("PoolSols") == 0
    with pytest.raises(IndexError, match=r"^pool solution index 0 is out of range"):
        model.get_pool_solution(0)
    assert model.optimize() == 1
    assert model.get_var_values() == pytest.approx([1.0, 0.0, 1.0])
    assert model.get_pool_solution(0) == pytest.approx([1.0, 0.0, 1.0])


def test_mip_relaxation_is_refused_by_the_runtime_and_nothing_changes():
    model, _ = knapsack()
    seen = []
    model.set_callback(seen.append, ["incumbent"])
    with pytest.raises(RuntimeError, match="HiGHS hands out no node relaxations"):
        model.set_callback(print, ["mip_relaxation", "incumbent"])
    model.optimize()
    assert seen  # the callback set before stays


CTRL_C_CHILD = """
    import os, random, signal, sys, threading, time
    import quorlix_copt, quorlix_highs

    rng = random.Random(7)
    weights = [[float(rng.randint(1, 1000)) for _ in range(60)] for _ in range(5)]
    m = quorlix_copt.Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("Threads", 1)
    take = m.add_variables(60, vtypes=["B"] * 60)
    for row in weights:
        m.add_constraint(take, row, 0.0, "<", sum(row) / 2)
    m.set_objective(take, [sum(r[j] for r in weights) / 5 + rng.randint(0, 100) for j in range(60)], 0.0, 1)
    calls = []
    def callback(ctx):
        calls.append(ctx.context)
        if sys.argv[1] == "sleeping" and ctx.context == "mip_node":
            time.sleep(0.2)  # the callback's own Python code when Ctrl-C comes
    m.set_callback(callback, ["mip_solution", "mip_node", "incumbent"])
    sent = []
    def interrupt():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)
    threading.Timer(1.0, interrupt).start()
    try:
        m.optimize()
        print("returned")
    except KeyboardInterrupt:
        print("KeyboardInterrupt")
    print(round(time.monotonic() - sent[0], 2), m.get_model_attr("Status"), m.get_objective_value() is not None,
          len(calls) > 0)
"""


@pytest.mark.parametrize("callback", ["idle", "sleeping"])
def test_ctrl_c_stops_a_solve_with_a_callback_and_keeps_the_incumbent(callback):
    done = sigint_children.run([sys.executable, "-c", textwrap.dedent(CTRL_C_CHILD), callback],
                               capture_output=True, timeout=120, env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    outcome, rest = done.stdout.split("\n", 1)
    seconds, status, kept, called = rest.split()
    assert outcome == "KeyboardInterrupt"
    assert float(seconds) < 5.0  # the solve runs far longer
    assert (status, kept, called) == ("10", "True", "True")


# --- travelling salesman ------------------------------------------------------------------------------


def held_karp(points) -> float:
    """The shortest round trip by dynamic programming over subsets (exact, for a few cities)."""
    n = len(points)
    d = [[math.dist(p, q) for q in points] for p in points]
    best = {(1 << k, k): d[0][k] for k in range(1, n)}
    for size in range(2, n):
        for subset in itertools.combinations(range(1, n), size):
            bits = sum(1 << k for k in subset)
            for last in subset:
                rest = bits & ~(1 << last)
                best[bits, last] = min(best[rest, k] + d[k][last] for k in subset if k != last)
    full = (1 << n) - 2
    return min(best[full, k] + d[k][0] for k in range(1, n))


def subtour_loop_optimum(points) -> float:
    """The optimum by another route: highspy solves the degree model again and again, each time with
    every subtour constraint its last solution violated as a plain row, until that solution is a tour."""
    import highspy

    n = len(points)
    pairs = [(i, j) for i in range(n) for j in range(i + 1, n)]
    index = {pair: k for k, pair in enumerate(pairs)}
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.setOptionValue("mip_rel_gap", 0.0)
    h.setOptionValue("mip_abs_gap", 0.0)
    inf = highspy.kHighsInf
    for i, j in pairs:
        h.addCol(math.dist(points[i], points[j]), 0.0, 1.0, 0, [], [])
    h.changeColsIntegrality(len(pairs), list(range(len(pairs))), [highspy.HighsVarType.kInteger] * len(pairs))
    for city in range(n):
        cols = [index[min(city, o), max(city, o)] for o in range(n) if o != city]
        h.addRow(2.0, 2.0, len(cols), cols, [1.0] * len(cols))
    while True:
        h.run()
        assert h.getModelStatus() == highspy.HighsModelStatus.kOptimal
        values = h.getSolution().col_value
        parts = tsp_lazy.loops(n, [pair for pair, v in zip(pairs, values) if v > 0.5])
        if len(parts) == 1:
            return h.getInfo().objective_function_value
        for part in map(set, parts):
            cols = [index[i, j] for i, j in pairs if i in part and j in part]
            h.addRow(-inf, len(part) - 1.0, len(cols), cols, [1.0] * len(cols))


def check_tour(trip, points) -> None:
    assert sorted(trip.tour) == list(range(len(points)))
    length = sum(math.dist(points[a], points[b]) for a, b in zip(trip.tour, trip.tour[1:] + trip.tour[:1]))
    assert length == pytest.approx(trip.length, rel=1e-9)


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_the_example_finds_the_brute_force_optimum_of_a_small_tsp(seed):
    points = tsp_lazy.random_points(9, seed)
    trip = tsp_lazy.solve(points)
    assert trip.status == "optimal"
    check_tour(trip, points)
    assert trip.length == pytest.approx(held_karp(points), rel=1e-9)


def test_a_60_city_tsp_with_lazy_subtours_reaches_the_optimum_of_an_independent_method():
    points = tsp_lazy.random_points(60, 19)
    trip = tsp_lazy.solve(points)
    assert trip.status == "optimal"
    assert trip.lazy_constraints > 0  # the degree model alone has subtours
    check_tour(trip, points)
    assert trip.length == pytest.approx(subtour_loop_optimum(points), rel=1e-9)
    assert trip.incumbents == sorted(set(trip.incumbents), reverse=True)  # minimizing: each one shorter
    assert trip.incumbents[-1] == pytest.approx(trip.length)


def degree_model(cities: int, seed: int):
    """A travelling-salesman model with the degree rows only (its optimum may have subtours): the
    model, the city count, the city pairs and their variables."""
    points = tsp_lazy.random_points(cities, seed)
    model = quorlix_copt.Model(dll_path=quorlix_highs.home())
    model.set_optimizer_attr("Silent", True)
    n = len(points)
    pairs = [(i, j) for i in range(n) for j in range(i + 1, n)]
    x = model.add_variables(len(pairs), vtypes=["B"] * len(pairs))
    for city in range(n):
        touching = [x[k] for k, pair in enumerate(pairs) if city in pair]
        model.add_constraint(touching, [1.0] * len(touching), 0.0, "=", 2.0)
    model.set_objective(x, [math.dist(points[i], points[j]) for i, j in pairs], 0.0, 0)
    return model, n, pairs, x


def test_lazy_constraints_leave_the_model_as_it_was():
    model, n, pairs, x = degree_model(12, 5)
    added = []

    def cut(ctx):
        parts = tsp_lazy.loops(n, [pair for pair, v in zip(pairs, ctx.candidate()) if v > 0.5])
        for part in map(set, parts[1:] if len(parts) > 1 else []):
            inside = [x[k] for k, (i, j) in enumerate(pairs) if i in part and j in part]
            ctx.add_lazy_constraint(inside, [1.0] * len(inside), "<", len(part) - 1)
            added.append(part)

    model.set_callback(cut, ["mip_solution"])
    assert model.optimize() == 1
    assert added
    assert model.get_model_attr("Rows") == n
    assert model.get_constraint_values() == pytest.approx([2.0] * n)


def test_a_candidate_whose_callback_raised_is_not_accepted_and_the_solve_is_interrupted():
    # The exception comes before the subtours are cut off: that candidate was never judged.
    model, n, pairs, x = degree_model(12, 5)
    tours = []

    def fails_on_a_subtour(ctx):
        values = ctx.candidate()
        parts = tsp_lazy.loops(n, [pair for pair, v in zip(pairs, values) if v > 0.5])
        if len(parts) == 1:
            tours.append(values)
            return
        raise ValueError("subtours")

    model.set_callback(fails_on_a_subtour, ["mip_solution"])
    with pytest.raises(ValueError, match="subtours"):
        model.optimize()
    assert model.get_model_attr("Status") == 10
    values = model.get_var_values()
    assert values is None or values in tours
    assert model.get_model_attr("HasSol") == (values is not None)


def test_the_example_prints_its_tour():
    run = subprocess.run([sys.executable, str(EXAMPLES / "tsp_lazy.py"), "--cities", "12", "--seed", "4"],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0] == "status: optimal"
    length = float(lines[1].split(": ")[1])
    assert length == pytest.approx(held_karp(tsp_lazy.random_points(12, 4)), abs=1e-6)
    assert sorted(map(int, lines[2].split(": ")[1].split())) == list(range(12))
