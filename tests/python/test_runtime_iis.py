"""compute_iis on the HiGHS runtime: the IIS of random infeasible LPs is infeasible and becomes feasible
when any one member is dropped (checked with the runtime itself); feasible models, MIPs, models without
rows or columns, and an IIS retired by a change."""

from __future__ import annotations

import random

import pytest

import quorlix_highs
from quorlix_copt import Model
from test_threads import run_in_thread

INF = float("inf")


def new_model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


def random_lp(rng: random.Random):
    """Bounds, sparse rows (coefficient lists) and ranged sides, with an objective of its own."""
    n, m = rng.randint(2, 8), rng.randint(2, 9)
    lbs = [rng.choice([-INF, 0.0, -2.0]) for _ in range(n)]
    ubs = [rng.choice([INF, 1.0, 3.0]) for _ in range(n)]
    rows = [[rng.choice([0.0, 0.0, 1.0, -1.0, 2.0, -3.0]) for _ in range(n)] for _ in range(m)]
    sides = []
    for _ in range(m):
        low = rng.choice([-INF, rng.randint(-4, 6)])
        high = rng.choice([INF, low + rng.randint(0, 3) if low > -INF else rng.randint(-6, 4)])
        sides.append((float(low), float(high)))
    objective = [rng.uniform(-1, 1) for _ in range(n)]
    return lbs, ubs, rows, sides, objective


def solve(lbs, ubs, rows, sides, objective=None) -> int:
    m = new_model()
    x = m.add_variables(len(lbs), lbs=lbs, ubs=ubs)
    for row, (low, high) in zip(rows, sides):
        if low == -INF and high == INF:
            continue
        con = m.add_constraint(x, row, 0.0, "<", 0.0)
        m.set_constraint_bounds(con, lb=low, ub=high)
    m.set_objective(x, objective or [0.0] * len(lbs), 0.0, 0)
    return m.optimize()


def build(lbs, ubs, rows, sides, objective) -> Model:
    m = new_model()
    x = m.add_variables(len(lbs), lbs=lbs, ubs=ubs)
    for row, (low, high) in zip(rows, sides):
        con = m.add_constraint(x, row, 0.0, "<", 0.0)
        m.set_constraint_bounds(con, lb=low, ub=high)
    m.set_objective(x, objective, 0.0, 0)
    return m


def infeasible_lps(count: int):
    rng = random.Random(20)
    found = []
    while len(found) < count:
        lp = random_lp(rng)
        if solve(*lp[:4]) == 2:
            found.append(lp)
    return found


@pytest.mark.parametrize("lp", infeasible_lps(15))
def test_the_iis_is_infeasible_and_each_member_is_needed(lp):
    lbs, ubs, rows, sides, objective = lp
    iis = build(*lp).compute_iis()
    members = [("var", "lower", j) for j in iis.var_lower] + [("var", "upper", j) for j in iis.var_upper]
    members += [("con", "lower", i) for i in iis.con_lower] + [("con", "upper", i) for i in iis.con_upper]
    assert members

    def subsystem(dropped=None):
        """Only the members' bounds and sides, less `dropped`."""
        kept = set(members) - {dropped}
        sub_lbs = [lbs[j] if ("var", "lower", j) in kept else -INF for j in range(len(lbs))]
        sub_ubs = [ubs[j] if ("var", "upper", j) in kept else INF for j in range(len(ubs))]
        sub_sides = [(low if ("con", "lower", i) in kept else -INF, high if ("con", "upper", i) in kept else INF)
                     for i, (low, high) in enumerate(sides)]
        return solve(sub_lbs, sub_ubs, rows, sub_sides)

    assert subsystem() == 2
    for member in members:
        assert subsystem(member) == 1, member


def test_a_crossing_bound_and_a_row_that_excludes_zero_are_found():
    m = new_model()
    x, y = m.add_variables(2, ubs=[5.0, 5.0])
    m.set_var_bounds(y, lb=6.0)  # a single side may cross the other
    assert (m.compute_iis().var_lower, m.compute_iis().var_upper) == ([y], [y])
    empty = new_model()
    empty.add_constraint([], [], 0.0, ">", 1.0)
    iis = empty.compute_iis()
    assert (iis.var_lower, iis.var_upper, iis.con_lower, iis.con_upper) == ([], [], [0], [])


@pytest.mark.parametrize("rows", [0, 1], ids=["without-rows", "with-a-row"])
@pytest.mark.parametrize("cols", [0, 2], ids=["without-columns", "with-columns"])
def test_a_feasible_model_raises(rows, cols):
    m = new_model()
    x = m.add_variables(cols, ubs=[1.0] * cols)
    for _ in range(rows):
        m.add_constraint(x, [1.0] * cols, 0.0, "<", 4.0)
    with pytest.raises(RuntimeError, match="^compute_iis: the model is feasible, so it has no irreducible"):
        m.compute_iis()


def test_the_solution_and_the_objective_stay_and_a_change_retires_the_iis():
    m = new_model()
    x, y = m.add_variables(2, ubs=[1.0, 1.0])
    m.add_constraint([x, y], [1.0, 1.0], 0.0, ">", 3.0)
    assert m.optimize() == 2
    m.set_quadratic_objective([x], [x], [1.0])  # the objective takes no part
    iis = m.compute_iis()
    assert (iis.var_upper, iis.con_lower) == ([x, y], [0])
    assert m.get_model_attr("HasIIS") == 1
    m.set_objective([x], [1.0], 0.0, 1)
    assert m.get_model_attr("HasIIS") == 1
    m.set_var_bounds(x, ub=2.0)
    assert m.get_model_attr("HasIIS") == 0
    with pytest.raises(RuntimeError, match="^compute_iis: the model is feasible"):
        m.compute_iis()


def test_a_mip_is_refused():
    m = new_model()
    x, y = m.add_variables(2, vtypes=["I", "C"], ubs=[1.0, 1.0])
    m.add_constraint([x, y], [1.0, 1.0], 0.0, ">", 3.0)
    with pytest.raises(RuntimeError, match="code 12: the model has integer columns: the HiGHS runtime finds"):
        m.compute_iis()


@pytest.mark.parametrize("threads", [1, 2])
def test_solves_after_the_search_keep_their_thread_count(threads):
    """The search runs in the thread's worker pool as the problem's solves do, so that a first IIS on a
    thread leaves no pool of another size behind (HiGHS would refuse the next solve)."""

    def search_then_solve():
        m = new_model()
        x, y = m.add_variables(2, ubs=[1.0, 1.0])
        m.add_constraint([x, y], [1.0, 1.0], 0.0, ">", 3.0)
        assert m.compute_iis().con_lower == [0]
        m.set_optimizer_attr("Threads", threads)
        m.set_constraint_bounds(0, lb=1.0)
        assert m.optimize() == 1
        m.set_constraint_bounds(0, lb=3.0)
        m.set_optimizer_attr("Threads", 3 - threads)
        assert m.compute_iis().con_lower == [0]

    assert run_in_thread(search_then_solve) is None
