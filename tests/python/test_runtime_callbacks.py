"""The HiGHS runtime's MIP callback, lazy constraints, handed-in solutions and solution pool through
its entry points: what each context sees (checked against the model, and against brute force), the
restart scheme behind lazy constraints, and the calls refused where the runtime cannot serve them."""

from __future__ import annotations

import ctypes
import itertools
import math
import random
import threading
import time
from collections.abc import Callable

import highspy
import numpy as np
import pytest

from entry_point_list import SOLVE_CALLBACK
from runtime_support import Problem, doubles, ints

MIPRELAX, MIPSOL, MIPNODE, INCUMBENT = 0x1, 0x2, 0x4, 0x8
NULL, INVALID, UNKNOWN_NAME, NOT_AVAILABLE = 2, 3, 4, 7
OPTIMAL, INTERRUPTED = 1, 10
INF = 1e30
NAN = float("nan")


class Callback:
    """A Python function as the solve's callback, kept alive while installed; it gets (cbdata, context)."""

    def __init__(self, prob: Problem, body: Callable[[int, int], int | None], contexts: int) -> None:
        self.prob = prob
        self.function = SOLVE_CALLBACK(lambda _prob, cbdata, context, _user: body(cbdata, context) or 0)
        code = prob.lib.COPT_SetCallback(prob.handle, self.function, contexts, None)
        assert code == 0, prob.message(code)
        prob.callback = self  # alive as long as the problem


def real_info(prob: Problem, cbdata: int, name: str) -> float:
    value = ctypes.c_double(-12345.0)
    code = prob.lib.COPT_GetCallbackInfo(cbdata, name.encode(), ctypes.byref(value))
    assert code == 0, prob.message(code)
    return value.value


def int_info(prob: Problem, cbdata: int, name: str) -> int:
    value = ctypes.c_int(-12345)
    code = prob.lib.COPT_GetCallbackInfo(cbdata, name.encode(), ctypes.byref(value))
    assert code == 0, prob.message(code)
    return value.value


def column_info(prob: Problem, cbdata: int, name: str, n: int) -> list[float]:
    values = (ctypes.c_double * n)()
    code = prob.lib.COPT_GetCallbackInfo(cbdata, name.encode(), values)
    assert code == 0, prob.message(code)
    return list(values)


def hand_in(prob: Problem, cbdata: int, values: list[float]) -> float:
    objective = ctypes.c_double(-12345.0)
    code = prob.lib.COPT_AddCallbackSolution(cbdata, doubles(values), ctypes.byref(objective))
    assert code == 0, prob.message(code)
    return objective.value


def add_lazy(prob: Problem, cbdata: int, row: list[tuple[int, float]], sense: bytes, rhs: float) -> int:
    return prob.lib.COPT_AddCallbackLazyConstr(cbdata, len(row), ints([j for j, _ in row]),
                                               doubles([a for _, a in row]), sense, rhs)


def pool(prob: Problem) -> list[tuple[float, list[float]]]:
    n = prob.int_attr("Cols")
    solutions = []
    for k in range(prob.int_attr("PoolSols")):
        objective = ctypes.c_double()
        assert prob.lib.COPT_GetPoolObjVal(prob.handle, k, ctypes.byref(objective)) == 0
        values = (ctypes.c_double * n)()
        assert prob.lib.COPT_GetPoolSolution(prob.handle, k, n, None, values) == 0
        solutions.append((objective.value, list(values)))
    return solutions


# A 0-1 knapsack: small enough for brute force, big enough that HiGHS meets several candidates.
WEIGHTS = [23, 31, 29, 44, 53, 38, 63, 85, 89, 82, 12, 17, 41, 56]
PROFITS = [92, 57, 49, 68, 60, 43, 67, 84, 87, 72, 21, 30, 50, 66]
CAPACITY = 250


def knapsack(prob: Problem, weights=WEIGHTS, profits=PROFITS, capacity=CAPACITY) -> None:
    n = len(weights)
    assert prob.add_cols([0.0] * n, [1.0] * n, types="B" * n) == 0
    assert prob.add_rows([list(enumerate(map(float, weights)))], [-INF], [float(capacity)]) == 0
    prob.set_objective([float(p) for p in profits], -1)
    # Presolve alone would solve it: no search, no candidates to watch.
    assert prob.lib.COPT_SetIntParam(prob.handle, b"Presolve", 0) in (0, UNKNOWN_NAME)


def knapsack_feasible(values: list[float], weights=WEIGHTS, capacity=CAPACITY) -> bool:
    return (all(abs(v - round(v)) <= 1e-6 and -1e-6 <= v <= 1 + 1e-6 for v in values)
            and sum(w * v for w, v in zip(weights, values)) <= capacity + 1e-6)


def knapsack_optimum(weights=WEIGHTS, profits=PROFITS, capacity=CAPACITY) -> float:
    best = 0
    for picks in itertools.product((0, 1), repeat=len(weights)):
        if sum(w * x for w, x in zip(weights, picks)) <= capacity:
            best = max(best, sum(p * x for p, x in zip(profits, picks)))
    return float(best)


@pytest.mark.parametrize("contexts", [MIPSOL | INCUMBENT, INCUMBENT], ids=["candidates", "incumbents-alone"])
def test_candidates_are_feasible_and_incumbents_improve_up_to_the_optimum(prob, contexts):
    knapsack(prob)
    n = len(WEIGHTS)
    candidates: list[tuple[float, list[float]]] = []
    incumbents: list[tuple[float, list[float]]] = []

    def body(cbdata, context):
        if context == MIPSOL:
            candidates.append((real_info(prob, cbdata, "MipCandObj"), column_info(prob, cbdata, "MipCandidate", n)))
        else:
            assert int_info(prob, cbdata, "HasIncumbent") == 1
            incumbents.append((real_info(prob, cbdata, "BestObj"), column_info(prob, cbdata, "Incumbent", n)))
            assert real_info(prob, cbdata, "BestBnd") >= incumbents[-1][0] - 1e-6  # maximizing: the bound is above

    Callback(prob, body, contexts)
    assert prob.solve() == OPTIMAL
    optimum = knapsack_optimum()
    assert prob.dbl_attr("ObjVal") == pytest.approx(optimum)
    assert incumbents and bool(candidates) == bool(contexts & MIPSOL)
    for objective, values in candidates + incumbents:
        assert knapsack_feasible(values)
        assert objective == pytest.approx(sum(p * v for p, v in zip(PROFITS, values)))
    objectives = [objective for objective, _ in incumbents]
    assert objectives == sorted(set(objectives))  # strictly improving
    assert objectives[-1] == pytest.approx(optimum)
    assert incumbents[-1][1] == pytest.approx(prob.solution())
    # Each incumbent was a candidate first.
    assert not candidates or all(any(values == c for _, c in candidates) for _, values in incumbents)


@pytest.mark.parametrize("judged", [False, True], ids=["improving-solutions", "every-candidate"])
def test_the_pool_holds_distinct_feasible_solutions_best_first(prob, judged):
    # Items 0-2 are worth 5, items 3-5 worth 4, two fit: three optima worth 10, handed in at the
    # first node with a repeat and a worse one. Judged by a mip_solution callback, a lazy
    # constraint x1 + x2 <= 1 cuts one optimum off: it never enters the pool.
    weights, profits, capacity = [1] * 6, [5, 5, 5, 4, 4, 4], 2
    knapsack(prob, weights, profits, capacity)
    handed = [[1, 1, 0, 0, 0, 0], [1, 0, 1, 0, 0, 0], [1, 1, 0, 0, 0, 0], [0, 0, 0, 1, 1, 0], [0, 1, 1, 0, 0, 0]]
    returned = []

    def body(cbdata, context):
        if context == MIPNODE and not returned:
            returned.extend(hand_in(prob, cbdata, [float(v) for v in values]) for values in handed)
        elif context == MIPSOL:
            values = column_info(prob, cbdata, "MipCandidate", 6)
            if values[1] + values[2] > 1.5:
                assert add_lazy(prob, cbdata, [(1, 1.0), (2, 1.0)], b"L", 1.0) == 0

    Callback(prob, body, MIPNODE | (MIPSOL if judged else 0))
    assert prob.solve() == OPTIMAL
    assert returned == [10.0, 10.0, 10.0, 8.0, 10.0]  # the runtime's own check, before any callback
    solutions = pool(prob)
    assert 2 <= len(solutions) <= 10
    objectives = [objective for objective, _ in solutions]
    assert objectives == sorted(objectives, reverse=True)
    assert objectives[0] == prob.dbl_attr("ObjVal") == 10.0
    keys = [tuple(round(v) for v in values) for _, values in solutions]
    assert len(set(keys)) == len(keys)
    for objective, values in solutions:
        assert knapsack_feasible(values, weights, capacity)
        assert objective == pytest.approx(sum(p * v for p, v in zip(profits, values)))
    assert {(1, 1, 0, 0, 0, 0), (1, 0, 1, 0, 0, 0)} <= set(keys)
    assert ((0, 1, 1, 0, 0, 0) in keys) is not judged
    objective = ctypes.c_double()
    assert prob.lib.COPT_GetPoolObjVal(prob.handle, len(solutions), ctypes.byref(objective)) == INVALID
    assert prob.message(INVALID) == f"pool solution {len(solutions)} does not exist: the pool holds " \
                                    f"{len(solutions)} solutions"
    one = (ctypes.c_double * 1)()
    assert prob.lib.COPT_GetPoolSolution(prob.handle, 0, 1, ctypes.pointer(ctypes.c_int(3)), one) == 0
    assert one[0] == solutions[0][1][3]


def test_an_lp_or_an_unsolved_model_has_an_empty_or_single_pool(prob):
    assert prob.int_attr("PoolSols") == 0
    assert prob.add_cols([0.0], [4.0], objective=[1.0]) == 0
    assert prob.solve() == OPTIMAL
    assert pool(prob) == [(0.0, [0.0])]
    assert prob.lib.COPT_SetColLower(prob.handle, 1, ints([0]), doubles([1.0])) == 0
    assert prob.int_attr("PoolSols") == 0  # the change drops the solve's result, pool included
    objective = ctypes.c_double()
    assert prob.lib.COPT_GetPoolObjVal(prob.handle, 0, ctypes.byref(objective)) == INVALID
    assert prob.message(INVALID) == "pool solution 0 does not exist: the pool holds 0 solutions"


def test_a_solution_handed_in_at_the_first_node_becomes_the_incumbent(prob):
    knapsack(prob)
    optimum = knapsack_optimum()
    best = next(list(map(float, picks)) for picks in itertools.product((0, 1), repeat=len(WEIGHTS))
                if knapsack_feasible(list(picks)) and sum(p * x for p, x in zip(PROFITS, picks)) == optimum)
    events: list[tuple[str, float]] = []

    def body(cbdata, context):
        if context == MIPNODE and not events:
            assert int_info(prob, cbdata, "HasIncumbent") == 0
            assert real_info(prob, cbdata, "BestObj") == -INF  # maximizing, nothing found yet
            events.append(("handed", hand_in(prob, cbdata, best)))
        elif context == INCUMBENT:
            events.append(("incumbent", real_info(prob, cbdata, "BestObj")))
            assert column_info(prob, cbdata, "Incumbent", len(best)) == best

    Callback(prob, body, MIPNODE | INCUMBENT)
    assert prob.solve() == OPTIMAL
    assert events[:2] == [("handed", optimum), ("incumbent", optimum)]
    assert len(events) == 2  # nothing better comes after it
    assert prob.dbl_attr("ObjVal") == optimum


@pytest.mark.parametrize(
    "values",
    [
        pytest.param([1.0] * len(WEIGHTS), id="over-capacity"),
        pytest.param([0.5] + [0.0] * (len(WEIGHTS) - 1), id="fractional"),
        pytest.param([2.0] + [0.0] * (len(WEIGHTS) - 1), id="beyond-a-bound"),
        pytest.param([NAN] + [0.0] * (len(WEIGHTS) - 1), id="partial"),
    ],
)
def test_a_solution_that_is_not_feasible_is_refused_with_infinity_and_not_used(prob, values):
    knapsack(prob)
    returned: list[float] = []

    def body(cbdata, context):
        if context == MIPNODE and not returned:
            returned.append(hand_in(prob, cbdata, values))
        elif context == INCUMBENT:
            assert real_info(prob, cbdata, "BestObj") != sum(p * v for p, v in zip(PROFITS, values))

    Callback(prob, body, MIPNODE | INCUMBENT)
    assert prob.solve() == OPTIMAL
    assert returned == [INF]
    assert all(knapsack_feasible(values) for _, values in pool(prob))


def test_calls_outside_their_context_are_refused_and_name_it(prob):
    knapsack(prob)
    n = len(WEIGHTS)
    seen: dict[int, list[tuple[int, str]]] = {}
    stale: list[int] = []

    def body(cbdata, context):
        if context in seen:
            return
        stale.append(cbdata)
        value = (ctypes.c_double * n)()
        objective = ctypes.c_double()
        calls = [
            lambda: prob.lib.COPT_GetCallbackInfo(cbdata, b"RelaxSolution", value),
            lambda: prob.lib.COPT_GetCallbackInfo(cbdata, b"RelaxSolObj", value),
            lambda: prob.lib.COPT_GetCallbackInfo(cbdata, b"Nonsense", value),
            lambda: prob.lib.COPT_GetCallbackInfo(cbdata, None, value),
        ]
        if context == MIPNODE:
            calls.append(lambda: prob.lib.COPT_GetCallbackInfo(cbdata, b"MipCandidate", value))
            calls.append(lambda: add_lazy(prob, cbdata, [(0, 1.0)], b"L", 0.0))
        else:
            calls.append(lambda: prob.lib.COPT_AddCallbackSolution(cbdata, value, ctypes.byref(objective)))
        seen[context] = [(code, prob.message(code)) for code in (call() for call in calls)]

    Callback(prob, body, MIPNODE | MIPSOL)
    assert prob.solve() == OPTIMAL
    relaxation = "belongs to the mip_relaxation (COPT_CBCONTEXT_MIPRELAX) context, which the HiGHS runtime " \
                 "cannot serve: HiGHS hands out no node relaxations"
    common = [(NOT_AVAILABLE, f"RelaxSolution {relaxation}"), (NOT_AVAILABLE, f"RelaxSolObj {relaxation}"),
              (UNKNOWN_NAME, "unknown callback information 'Nonsense'"),
              (NULL, "the callback information name is null")]
    assert seen[MIPNODE] == common + [
        (NOT_AVAILABLE, "MipCandidate is available only in the mip_solution (COPT_CBCONTEXT_MIPSOL) context"),
        (NOT_AVAILABLE,
         "COPT_AddCallbackLazyConstr is available only in the mip_solution (COPT_CBCONTEXT_MIPSOL) context")]
    assert seen[MIPSOL] == common + [
        (NOT_AVAILABLE, "COPT_AddCallbackSolution is available only in the mip_node (COPT_CBCONTEXT_MIPNODE) context")]
    value = ctypes.c_double()
    assert prob.lib.COPT_GetCallbackInfo(stale[0], b"BestObj", ctypes.byref(value)) == INVALID
    assert prob.message(INVALID) == "the callback data is not that of a callback call in progress"
    assert prob.lib.COPT_GetCallbackInfo(None, b"BestObj", ctypes.byref(value)) == NULL
    assert prob.int_attr("Rows") == 1  # the refused lazy constraint was not added


@pytest.mark.parametrize(
    ("contexts", "code", "message"),
    [
        pytest.param(MIPRELAX, NOT_AVAILABLE, "the HiGHS runtime cannot serve the callback context mip_relaxation "
                     "(COPT_CBCONTEXT_MIPRELAX): HiGHS hands out no node relaxations", id="relaxation"),
        pytest.param(MIPRELAX | MIPSOL, NOT_AVAILABLE, None, id="relaxation-among-others"),
        pytest.param(0x10, INVALID, "callback contexts 16 are not a combination of the COPT_CBCONTEXT_ codes "
                     "1, 2, 4 and 8", id="unknown-bit"),
        pytest.param(0, INVALID, None, id="none"),
    ],
)
def test_set_callback_refuses_contexts_it_cannot_serve_and_changes_nothing(prob, contexts, code, message):
    knapsack(prob)
    calls: list[int] = []
    Callback(prob, lambda cbdata, context: calls.append(context), MIPSOL)
    refused = SOLVE_CALLBACK(lambda *_: 0)
    assert prob.lib.COPT_SetCallback(prob.handle, refused, contexts, None) == code
    if message is not None:
        assert prob.message(code) == message
    assert prob.solve() == OPTIMAL
    assert calls and set(calls) == {MIPSOL}  # the callback set before still runs, in its context only


def test_a_null_callback_removes_it(prob):
    knapsack(prob)
    calls: list[int] = []
    Callback(prob, lambda cbdata, context: calls.append(context), MIPSOL | MIPNODE)
    assert prob.lib.COPT_SetCallback(prob.handle, SOLVE_CALLBACK(), 0, None) == 0
    assert prob.solve() == OPTIMAL
    assert calls == []
    assert prob.lib.COPT_SetCallback(None, SOLVE_CALLBACK(), 0, None) == NULL


def hard_knapsack(prob: Problem, items: int = 60, dimensions: int = 5) -> Callable[[list[float]], bool]:
    """A multi-dimensional 0-1 knapsack that HiGHS needs many seconds to prove optimal; returns its feasibility test."""
    rng = random.Random(7)
    weights = [[float(rng.randint(1, 1000)) for _ in range(items)] for _ in range(dimensions)]
    profits = [sum(row[j] for row in weights) / dimensions + rng.randint(0, 100) for j in range(items)]
    assert prob.add_cols([0.0] * items, [1.0] * items, types="B" * items) == 0
    assert prob.add_rows([list(enumerate(row)) for row in weights], [-INF] * dimensions,
                         [sum(row) / 2 for row in weights]) == 0
    prob.set_objective(profits, -1)
    return lambda values: all(abs(v - round(v)) <= 1e-6 and -1e-6 <= v <= 1 + 1e-6 for v in values) and all(
        sum(w * v for w, v in zip(row, values)) <= sum(row) / 2 + 1e-6 for row in weights)


@pytest.mark.parametrize("how", ["returns-nonzero", "calls-interrupt"])
@pytest.mark.parametrize("context", [MIPSOL, MIPNODE, INCUMBENT])
def test_a_callback_stops_the_solve_keeps_the_incumbent_and_is_not_called_again(prob, how, context):
    feasible = hard_knapsack(prob)
    calls: list[int] = []
    stopped_at: list[int] = []

    def body(cbdata, called):
        calls.append(called)
        if called != context or int_info(prob, cbdata, "HasIncumbent") == 0 or stopped_at:
            return 0
        stopped_at.append(len(calls))
        if how == "returns-nonzero":
            return 1
        assert prob.lib.COPT_Interrupt(prob.handle) == 0
        return 0

    Callback(prob, body, MIPSOL | MIPNODE | INCUMBENT)
    start = time.monotonic()
    assert prob.solve() == INTERRUPTED
    assert time.monotonic() - start < 5.0  # the solve alone takes far longer
    assert prob.int_attr("HasSol") == 1
    assert len(calls) == stopped_at[0]  # nothing was called after the call that stopped it
    assert feasible(prob.solution())


def test_an_interrupt_from_another_thread_stops_a_solve_with_an_idle_callback_within_the_same_time(prob):
    hard_knapsack(prob)
    times: list[float] = []
    Callback(prob, lambda cbdata, context: times.append(time.monotonic()), MIPNODE | MIPSOL | INCUMBENT)
    timer = threading.Timer(0.5, lambda: prob.lib.COPT_Interrupt(prob.handle))
    start = time.monotonic()
    timer.start()
    assert prob.solve() == INTERRUPTED
    elapsed = time.monotonic() - start
    timer.join()
    assert elapsed < 1.5
    # An idle node callback is called at most every 10 ms.
    assert len(times) <= elapsed / 0.010 + 20


def tsp_instance(cities: int, seed: int) -> list[list[float]]:
    rng = random.Random(seed)
    points = [(rng.random(), rng.random()) for _ in range(cities)]
    return [[math.dist(p, q) for q in points] for p in points]


def tsp_brute_force(distance: list[list[float]]) -> float:
    n = len(distance)
    return min(sum(distance[a][b] for a, b in zip((0, *tour), (*tour, 0)))
               for tour in itertools.permutations(range(1, n)) if tour[0] < tour[-1])


def subtours(n: int, edges: list[tuple[int, int]], values: list[float]) -> list[list[int]]:
    neighbours: dict[int, list[int]] = {i: [] for i in range(n)}
    for (a, b), v in zip(edges, values):
        if v > 0.5:
            neighbours[a].append(b)
            neighbours[b].append(a)
    seen, tours = set(), []
    for start in range(n):
        if start in seen:
            continue
        tour, stack = [], [start]
        while stack:
            city = stack.pop()
            if city in seen:
                continue
            seen.add(city)
            tour.append(city)
            stack.extend(neighbours[city])
        tours.append(tour)
    return tours


def degree_only_tsp(prob: Problem, distance: list[list[float]]) -> list[tuple[int, int]]:
    """The travelling-salesman model with its degree rows only (its optimum may have subtours), one
    binary column per edge; returns the edges in column order."""
    n = len(distance)
    edges = [(a, b) for a in range(n) for b in range(a + 1, n)]
    assert prob.add_cols([0.0] * len(edges), [1.0] * len(edges), types="B" * len(edges)) == 0
    assert prob.add_rows([[(e, 1.0) for e, (a, b) in enumerate(edges) if city in (a, b)] for city in range(n)],
                         [2.0] * n, [2.0] * n) == 0
    prob.set_objective([distance[a][b] for a, b in edges])
    return edges


def test_lazy_subtour_constraints_give_the_brute_force_optimum_and_leave_the_model_as_it_was(prob):
    distance = tsp_instance(9, seed=3)
    n = len(distance)
    edges = degree_only_tsp(prob, distance)
    rejected: list[list[float]] = []
    accepted: list[list[float]] = []
    incumbents: list[list[float]] = []

    def body(cbdata, context):
        if context == INCUMBENT:
            incumbents.append(column_info(prob, cbdata, "Incumbent", len(edges)))
            return
        values = column_info(prob, cbdata, "MipCandidate", len(edges))
        tours = subtours(n, edges, values)
        if len(tours) == 1:
            accepted.append(values)
            return
        rejected.append(values)
        for tour in tours:
            inside = set(tour)
            row = [(e, 1.0) for e, (a, b) in enumerate(edges) if a in inside and b in inside]
            assert add_lazy(prob, cbdata, row, b"L", len(tour) - 1.0) == 0

    Callback(prob, body, MIPSOL | INCUMBENT)
    assert prob.solve() == OPTIMAL
    assert rejected  # the degree rows alone allow subtours
    assert prob.dbl_attr("ObjVal") == pytest.approx(tsp_brute_force(distance))
    assert prob.dbl_attr("BestGap") == pytest.approx(0.0, abs=1e-9)
    assert len(subtours(n, edges, prob.solution())) == 1
    assert all(values in accepted for values in incumbents)
    for _, values in pool(prob):
        assert len(subtours(n, edges, values)) == 1
        assert values not in rejected
    # The lazy rows are gone: the model and its rows are the user's.
    assert prob.int_attr("Rows") == n
    slack = (ctypes.c_double * n)()
    assert prob.lib.COPT_GetLpSolution(prob.handle, doubles([0.0] * len(edges)), slack, None, None) == 0
    assert list(slack) == pytest.approx([2.0] * n)
    assert prob.int_attr("NodeCnt") >= 1
    # A change drops the kept result as it drops a solve's result.
    assert prob.lib.COPT_SetColUpper(prob.handle, 1, ints([0]), doubles([1.0])) == 0
    assert prob.int_attr("Status") == 0
    assert prob.int_attr("HasSol") == 0
    # Without the callback the same model is a relaxation.
    assert prob.lib.COPT_SetCallback(prob.handle, SOLVE_CALLBACK(), 0, None) == 0
    assert prob.solve() == OPTIMAL
    assert prob.dbl_attr("ObjVal") <= tsp_brute_force(distance) + 1e-9


@pytest.mark.parametrize("how", ["returns-nonzero", "calls-interrupt"])
def test_a_candidate_whose_callback_stopped_the_solve_is_rejected(prob, how):
    # Stopping before the subtours are cut off leaves the candidate unjudged: never accepted, never optimal.
    distance = tsp_instance(12, seed=3)
    n = len(distance)
    edges = degree_only_tsp(prob, distance)
    tours: list[list[float]] = []

    def body(cbdata, context):
        values = column_info(prob, cbdata, "MipCandidate", len(edges))
        if len(subtours(n, edges, values)) == 1:
            tours.append(values)
            return 0
        if how == "returns-nonzero":
            return 1
        assert prob.lib.COPT_Interrupt(prob.handle) == 0
        return 0

    Callback(prob, body, MIPSOL)
    assert prob.solve() == INTERRUPTED
    assert prob.int_attr("Status") == INTERRUPTED
    if prob.int_attr("HasSol"):
        assert prob.solution() in tours
    for _, values in pool(prob):
        assert values in tours


@pytest.mark.parametrize(
    ("row", "sense", "rhs", "code", "message"),
    [
        pytest.param([(99, 1.0)], b"L", 1.0, INVALID, "row 1 refers to column 99, but the problem has 14 columns",
                     id="column-out-of-range"),
        pytest.param([(0, NAN)], b"L", 1.0, INVALID, "row 1 has coefficient NaN for column 0", id="nan-coefficient"),
        pytest.param([(0, 1.0)], b"R", 1.0, INVALID, "row 1 has unknown sense 'R'; expected 'L', 'G' or 'E'",
                     id="sense"),
        pytest.param([(0, 1.0)], b"L", NAN, INVALID, "row 1 has a NaN bound", id="nan-rhs"),
        pytest.param([(0, 1.0)], b"G", INF, INVALID,
                     "row 1 has lower bound 1000000000000000000000000000000: a lower bound of +infinity "
                     "(1e30 or more) admits no value",
                     id="infinite-lower"),
    ],
)
def test_a_lazy_constraint_is_checked_as_a_row_and_a_refused_one_changes_nothing(prob, row, sense, rhs, code,
                                                                                   message):
    knapsack(prob)
    codes: list[tuple[int, str]] = []

    def body(cbdata, context):
        if not codes:
            got = add_lazy(prob, cbdata, row, sense, rhs)
            codes.append((got, prob.message(got)))

    Callback(prob, body, MIPSOL)
    assert prob.solve() == OPTIMAL
    assert codes[0][0] == code
    assert codes[0][1] == message
    assert prob.dbl_attr("ObjVal") == knapsack_optimum()  # nothing was cut off


def test_lazy_constraints_with_a_time_limit_report_only_an_accepted_solution(prob):
    # Each candidate is cut off one at a time until the time runs out: what comes out was accepted.
    feasible = hard_knapsack(prob, items=40)
    assert prob.lib.COPT_SetDblParam(prob.handle, b"TimeLimit", 1.0) == 0
    accepted: list[list[float]] = []

    def body(cbdata, context):
        values = column_info(prob, cbdata, "MipCandidate", 40)
        if len(accepted) < 1:
            accepted.append(values)
            return
        # Cut this candidate off: the sum of its chosen items is at most their number less one.
        chosen = [j for j, v in enumerate(values) if v > 0.5]
        assert add_lazy(prob, cbdata, [(j, 1.0) for j in chosen], b"L", len(chosen) - 1.0) == 0

    Callback(prob, body, MIPSOL)
    start = time.monotonic()
    assert prob.solve() == 8  # every run ends with a candidate cut off, until the time is up
    assert time.monotonic() - start < 10.0
    assert prob.int_attr("HasSol") == 1
    assert prob.solution() in accepted
    assert feasible(prob.solution())
    assert prob.int_attr("Rows") == 5


def test_inside_the_callback_solve_is_refused_and_set_callback_serves_the_next_solve(prob):
    knapsack(prob)
    answers: list[tuple[int, str]] = []
    second: list[int] = []
    replacement = SOLVE_CALLBACK(lambda _prob, _cbdata, context, _user: second.append(context) or 0)

    def first(cbdata, context):
        if not answers:
            code = prob.lib.COPT_Solve(prob.handle)
            answers.append((code, prob.message(code)))
            answers.append((prob.lib.COPT_SetCallback(prob.handle, replacement, MIPSOL, None), ""))

    Callback(prob, first, MIPSOL)
    assert prob.solve() == OPTIMAL
    assert answers == [(INVALID, "the problem is being solved: its callback cannot solve it again"), (0, "")]
    assert second == []  # the running solve kept its callback
    assert prob.solve() == OPTIMAL
    assert second and set(second) == {MIPSOL}


def tsp_by_row_generation(distance: list[list[float]], edges: list[tuple[int, int]]) -> float:
    """The optimum found another way: highspy solving to a zero gap, the subtours of each optimum added as rows."""
    n = len(distance)
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.setOptionValue("mip_rel_gap", 0.0)
    h.addVars(len(edges), np.zeros(len(edges)), np.ones(len(edges)))
    everything = np.arange(len(edges), dtype=np.int32)
    h.changeColsIntegrality(len(edges), everything, np.array([highspy.HighsVarType.kInteger] * len(edges)))
    h.changeColsCost(len(edges), everything, np.array([distance[a][b] for a, b in edges]))
    for city in range(n):
        touching = [e for e, (a, b) in enumerate(edges) if city in (a, b)]
        h.addRow(2, 2, len(touching), np.array(touching, dtype=np.int32), np.ones(len(touching)))
    while True:
        h.run()
        tours = subtours(n, edges, list(h.getSolution().col_value))
        if len(tours) == 1:
            return h.getInfo().objective_function_value
        for tour in tours:
            inside = [e for e, (a, b) in enumerate(edges) if a in tour and b in tour]
            h.addRow(-highspy.kHighsInf, len(tour) - 1, len(inside), np.array(inside, dtype=np.int32),
                     np.ones(len(inside)))


def test_a_40_city_tour_with_lazy_subtour_constraints_matches_highspy_by_row_generation(prob):
    distance = tsp_instance(40, seed=11)
    n = len(distance)
    edges = degree_only_tsp(prob, distance)
    assert prob.lib.COPT_SetDblParam(prob.handle, b"RelGap", 0.0) == 0

    def body(cbdata, context):
        tours = subtours(n, edges, column_info(prob, cbdata, "MipCandidate", len(edges)))
        for tour in tours if len(tours) > 1 else []:
            row = [(e, 1.0) for e, (a, b) in enumerate(edges) if a in tour and b in tour]
            assert add_lazy(prob, cbdata, row, b"L", len(tour) - 1.0) == 0

    Callback(prob, body, MIPSOL)
    assert prob.solve() == OPTIMAL
    assert len(subtours(n, edges, prob.solution())) == 1
    assert prob.dbl_attr("ObjVal") == pytest.approx(tsp_by_row_generation(distance, edges), rel=1e-9)
    assert prob.int_attr("Rows") == n
