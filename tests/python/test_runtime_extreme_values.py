"""Models with values HiGHS is not built for (matrix entries from 1e15, bounds and costs from 1e20,
below COPT's infinity of 1e30) and the solves that end wrong from an earlier basis, on the HiGHS
runtime: no crash, every solve stops at its limit and on an interrupt, a re-solve gives what a fresh
build gives, and a solve leaves the model as it was."""

from __future__ import annotations

import math
import random
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import quorlix_highs
from quorlix_copt import Model
from runtime_support import Problem, doubles, ints

OPTIMAL, INFEASIBLE, UNBOUNDED, NUMERICAL, TIME_LIMIT, INTERRUPTED = 1, 2, 3, 5, 8, 10


@pytest.fixture
def model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


# Integers x in [1, 3], y >= 0, z = 1 and a free w, with an equality whose right-hand side is 3e25:
# HiGHS's MIP search read an LP solution that was not there (RENS, one thread) or cut rows that were
# not there (spreading the search over more workers) and died.
CRASHING_MIP = textwrap.dedent("""
    import sys
    import quorlix_highs
    from quorlix_copt import Model
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("Threads", int(sys.argv[1]))
    m.set_optimizer_attr("TimeLimit", 20.0)
    x = m.add_variables(4, vtypes=["I", "I", "I", "C"], lbs=[1.0, 0.0, 1.0, -1e30], ubs=[3.0, 1e30, 1.0, 1e30])
    m.add_constraint([x[3], x[0], x[1]], [-1.0, -1.0, -3.0], 0.0, "<", 2.0)
    m.add_constraint([x[1], x[0], x[2]], [-1.0, -6.924, 2.0], 0.0, "=", -3e25)
    m.optimize()
    print(m.get_model_attr("Status"))
""")


# Integers x >= 6 and z in [-4, 0], a continuous y in [-2, 3.5], -5 <= 3x + 999999999999995 z <= 0,
# max -3.75x - 2y: values within HiGHS's defaults but far apart; RENS died on it as well.
CRASHING_FAR_APART_MIP = textwrap.dedent("""
    import sys
    import quorlix_highs
    from quorlix_copt import Model
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("Threads", int(sys.argv[1]))
    m.set_optimizer_attr("TimeLimit", 20.0)
    x, y, z = m.add_variables(3, vtypes=["I", "C", "I"], lbs=[6.0, -2.0, -4.0], ubs=[1e30, 3.5, 0.0])
    m.add_constraint([x, z], [3.0, 999999999999995.0], 0.0, "<", 0.0)
    m.set_constraint_bounds(0, -5.0, 0.0)
    m.set_objective([x, y], [-3.75, -2.0], 0.0, 1)
    m.optimize()
    print(m.get_model_attr("Status"))
""")


@pytest.mark.parametrize("program", [CRASHING_MIP, CRASHING_FAR_APART_MIP], ids=["beyond-defaults", "far-apart"])
@pytest.mark.parametrize("threads", [1, 4])
def test_a_mip_with_values_beyond_highs_defaults_does_not_crash(program, threads):
    done = subprocess.run([sys.executable, "-c", program, str(threads)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    # HiGHS ends without a trustworthy answer for it; what matters is that it ends with a status.
    assert int(done.stdout.split()[-1]) in (OPTIMAL, NUMERICAL, 9)


# Integers x <= 0.5 and y >= -9.999e29, a binary z, 0 <= 1e29 x - y - 6z <= 1: presolve merged x and y
# (duplicate columns), and its postsolve stepped through y's values one at a time from -9.999e29,
# where a step of 1 does not move, ignoring the time limit.
MERGED_COLUMNS = textwrap.dedent("""
    import quorlix_highs
    from quorlix_copt import Model
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("TimeLimit", 1.0)
    x = m.add_variable(vtype="I", lb=-1e30, ub=0.5)
    y = m.add_variable(vtype="I", lb=-9.999e29)
    z = m.add_variable(vtype="B")
    m.add_constraint([x, y, z], [1e29, -1.0, -6.0], 0.0, "<", 1.0)
    m.set_constraint_bounds(0, 0.0, 1.0)
    print(m.optimize(), m.get_var_value(x), m.get_var_value(y), m.get_var_value(z))
""")


def test_merged_integer_columns_with_a_far_bound_end_within_the_time_limit():
    try:
        done = subprocess.run([sys.executable, "-c", MERGED_COLUMNS], capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        pytest.fail("the solve ran far past its time limit of 1 s")
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["1", "0.0", "0.0", "0.0"]


def endless_search(prob: Problem, extreme: bool) -> None:
    """x - sqrt(2) y = 0.5 in free integers: no solution, and HiGHS's search never proves it.
    The extreme form bounds both by 1e25 instead, values HiGHS would take as infinite itself."""
    bound = 1e25 if extreme else 1e30
    assert prob.add_cols([-bound, -bound], [bound, bound], types="II") == 0
    assert prob.add_rows([[(0, 1.0), (1, -math.sqrt(2.0))]], [0.5], [0.5]) == 0


@pytest.mark.parametrize("extreme", [False, True], ids=["ordinary", "extreme"])
def test_an_endless_search_stops_at_its_time_limit(prob, extreme):
    endless_search(prob, extreme)
    assert prob.lib.COPT_SetDblParam(prob.handle, b"TimeLimit", 0.5) == 0
    start = time.monotonic()
    assert prob.solve() == TIME_LIMIT
    assert time.monotonic() - start < 5.0


@pytest.mark.parametrize("extreme", [False, True], ids=["ordinary", "extreme"])
def test_an_endless_search_stops_on_an_interrupt(prob, extreme):
    endless_search(prob, extreme)
    timer = threading.Timer(0.5, lambda: prob.lib.COPT_Interrupt(prob.handle))
    start = time.monotonic()
    timer.start()
    status = prob.solve()
    timer.join()
    assert status == INTERRUPTED
    assert time.monotonic() - start < 5.0


def test_a_resolve_of_an_unbounded_lp_is_unbounded_again(model):
    # max 2x with -1e10 x <= 1: from the basis of the first solve HiGHS's simplex found "optimal" x = -1e-10.
    x = model.add_variable(lb=-math.inf)
    model.add_constraint([x], [-1e10], 0.0, "<", 1.0)
    model.set_objective([x], [2.0], 0.0, 1)
    assert [model.optimize() for _ in range(3)] == [UNBOUNDED] * 3


def test_a_row_added_after_an_optimal_solve_is_not_hidden_by_its_large_coefficient(model):
    # max 2x with -1e8 x <= 1 added after a solve: from the last basis HiGHS's simplex found "optimal",
    # the dual infeasibility 2e-8 being within its tolerance.
    x = model.add_variable(lb=-math.inf)
    assert model.optimize() == OPTIMAL
    model.add_constraint([x], [-1e8], 0.0, "<", 1.0)
    model.set_objective([x], [2.0], 0.0, 1)
    assert model.optimize() == UNBOUNDED


def test_a_bound_change_with_a_large_cost_is_concluded(model):
    # min -2.36e17 x with x <= -9 and 0.219 x <= -1; the bounds then moved to [0.961, 6.961]: from the
    # last basis HiGHS's simplex ended in numerical trouble.
    x = model.add_variable(lb=-math.inf, ub=-9.0)
    model.add_constraint([x, x], [4.0, -3.781], 0.0, "<", -1.0)
    model.set_objective([x], [-2.362829607308126e17], 0.0, 0)
    assert model.optimize() == OPTIMAL
    model.set_var_bounds(x, 0.961, 6.961)
    assert model.optimize() == INFEASIBLE
    assert model.get_model_attr("Status") == INFEASIBLE


def test_a_resolve_with_values_beyond_highs_defaults_solves_what_a_fresh_build_solves(model):
    # x >= -3, -5.793 x <= -4.96e29, min -3x: the second solve of the unchanged model failed without a status.
    x = model.add_variable(lb=-3.0)
    model.set_objective([x], [-3.0], 8.411615997747723e53, 0)
    model.add_constraint([x], [-5.793], 0.0, "<", -4.9612749694121304e29)
    assert [model.optimize() for _ in range(2)] == [UNBOUNDED] * 2


def test_an_objective_change_with_values_beyond_highs_defaults_moves_the_optimum(model):
    # x in [-1, 5] with 2.49e17 x <= -7.431 (x <= about 0); from the last basis max -x stayed at x = 0.
    x = model.add_variable(lb=-1.0, ub=5.0)
    model.add_constraint([x], [2.4931616624617667e17], 0.0, "<", -7.431)
    model.set_objective([x], [4.0], -4.0, 1)
    assert model.optimize() == OPTIMAL
    assert model.get_objective_value() == pytest.approx(-4.0)
    model.set_objective_coefficient(x, -1.0)
    assert model.optimize() == OPTIMAL
    assert model.get_objective_value() == pytest.approx(-3.0)
    assert model.get_var_value(x) == pytest.approx(-1.0)


@pytest.mark.parametrize("cost", [1e30, -1e30, 5e300])
def test_a_refused_cost_leaves_a_column_as_it_was_for_later_solves(model, cost):
    # Taken as infinite, such a cost made HiGHS fix the integer column at its rounded bound, and the
    # bound stayed fixed after the solve.
    x = model.add_variable(vtype="I", lb=0.5, ub=1.5)
    with pytest.raises(RuntimeError, match="below 1e30 in magnitude"):
        model.set_objective_coefficient(x, cost)
    with pytest.raises(RuntimeError, match=r"COPT error in COPT_SetColObj: .*must be below 1e30 in magnitude"):
        model.set_objective([x], [cost], 0.0, 0)
    assert model.optimize() == OPTIMAL
    model.set_var_type(x, "C")
    model.set_objective_coefficient(x, 1.0)
    assert model.optimize() == OPTIMAL
    assert model.get_objective_value() == pytest.approx(0.5)


def far_value(where: str):
    """max x + y over x + 2y <= 4, 3x + y <= 6 (optimum x = 1.6, y = 1.2), with one value 1e10 in
    magnitude placed where it does not move the optimum; "none" has infinite bounds only."""

    def build(m: Model) -> None:
        x = m.add_variable(ub=1e10 if where == "column-bound" else math.inf)
        y = m.add_variable(lb=-math.inf if where == "none" else 0.0, ub=10.0)
        z = m.add_variable(ub=1.0)
        m.add_constraint([x, y], [1.0, 2.0], 0.0, "<", 4.0)
        m.add_constraint([x, y], [3.0, 1.0], 0.0, ">" if where == "row-bound" else "<",
                         -1e10 if where == "row-bound" else 6.0)
        if where == "row-bound":
            m.add_constraint([x, y], [3.0, 1.0], 0.0, "<", 6.0)
        m.add_constraint([y, z], [-1.0, 1e8 if where == "matrix" else 1.0], 0.0, "<", 1e8)
        m.set_objective([x, y, z], [1.0, 1.0, -1e10 if where == "cost" else -1.0], 0.0, 1)

    return build


@pytest.mark.parametrize("where", ["none", "column-bound", "row-bound", "cost", "matrix"])
def test_an_unchanged_model_is_solved_again_from_its_basis_unless_its_values_are_far_apart(model, where):
    # A re-solve from the last basis takes no iteration; a fresh one (presolve off) takes some.
    model.set_optimizer_attr("Presolve", 0)
    far_value(where)(model)
    assert model.optimize() == OPTIMAL
    assert model.get_model_attr("SimplexIter") > 0
    assert model.optimize() == OPTIMAL
    assert model.get_objective_value() == pytest.approx(2.8)
    assert (model.get_model_attr("SimplexIter") == 0) == (where == "none")


# Far apart by every threshold above (matrix from 1e7, costs and bounds from about 4.5e8); ordinary
# values stay below 10.
FAR_ENTRY, FAR_BOUND_OR_COST = 1e8, 1e9


class MirroredLp:
    """max c x over -1 < lb <= x <= ub < inf, row_lb <= A x <= row_ub with x = 0 feasible, and costs
    positive: every solve ends optimal. Column 0 in [0, 2] and row 0, x0 <= 1, stay as they are: a
    fresh start (the dual simplex's, x0 at 2) then takes iterations. The rest is changed at random on
    the runtime and in this mirror alike; the mirror says what a scan of the whole model finds."""

    def __init__(self, prob: Problem, rng: random.Random) -> None:
        self.prob, self.rng = prob, rng
        self.drawn_far = False  # by the change being made
        assert prob.lib.COPT_SetObjSense(prob.handle, -1) == 0
        assert prob.add_cols([0.0], [2.0], objective=[1.0]) == 0
        assert prob.add_rows([[(0, 1.0)]], [-math.inf], [1.0]) == 0
        self.lower, self.upper, self.cost = [0.0], [2.0], [1.0]
        self.row_lower, self.row_upper, self.matrix = [-math.inf], [1.0], [[1.0]]
        for _ in range(3):
            self.add_column()
        for _ in range(3):
            self.add_row()

    def far_apart(self) -> bool:
        entries = [abs(a) for row in self.matrix for a in row]
        sides = [abs(b) for b in self.lower + self.upper + self.row_lower + self.row_upper if math.isfinite(b)]
        return max(entries, default=0.0) >= 1e7 or max(sides + self.cost) >= 4.5e8

    def value(self, far: float, low: float, high: float) -> float:
        # One far value at a time: HiGHS does not always conclude on several.
        if not self.drawn_far and not self.far_apart() and self.rng.random() < 0.3:
            self.drawn_far = True
            return far
        return low if low == high else self.rng.uniform(low, high)

    def add_column(self) -> None:
        cost, upper = self.value(FAR_BOUND_OR_COST, 1.0, 3.0), self.value(FAR_BOUND_OR_COST, 1.0, 5.0)
        assert self.prob.add_cols([0.0], [upper], objective=[cost]) == 0
        self.lower.append(0.0)
        self.upper.append(upper)
        self.cost.append(cost)
        for row in self.matrix:
            row.append(0.0)  # row 0 keeps x0 alone

    def add_row(self) -> None:
        row = [self.value(FAR_ENTRY, 0.5, 2.0) for _ in self.cost]
        upper = self.value(FAR_BOUND_OR_COST, 1.0, 10.0)
        assert self.prob.add_rows([list(enumerate(row))], [-math.inf], [upper]) == 0
        self.matrix.append(row)
        self.row_lower.append(-math.inf)
        self.row_upper.append(upper)

    def set_side(self, setter: str, sides: list[float], value: float, at: int | None = None) -> None:
        at = self.rng.randrange(1, len(sides)) if at is None else at
        assert getattr(self.prob.lib, setter)(self.prob.handle, 1, ints([at]), doubles([value])) == 0
        sides[at] = value

    def make_ordinary(self) -> None:
        """The far value, if any, made ordinary again: the kept largest value is then stale."""
        sides = (("COPT_SetColUpper", self.upper, 3.0), ("COPT_SetColObj", self.cost, 2.0),
                 ("COPT_SetRowLower", self.row_lower, -math.inf), ("COPT_SetRowUpper", self.row_upper, 5.0))
        for setter, values, ordinary in sides:
            for at, value in enumerate(values):
                if math.isfinite(value) and abs(value) >= FAR_ENTRY:
                    self.set_side(setter, values, ordinary, at)
        for i, row in enumerate(self.matrix):
            for j, value in enumerate(row):
                if value >= FAR_ENTRY:
                    assert self.prob.lib.COPT_SetElem(self.prob.handle, j, i, 1.0) == 0
                    row[j] = 1.0

    def change(self) -> None:
        self.drawn_far = False
        kind = self.rng.choice(["col-lower", "col-upper", "row-lower", "row-upper", "cost", "entry", "entry-zero",
                                "add-col", "add-row", "del-col", "del-row", "ordinary"])
        prob, rng = self.prob, self.rng
        if kind == "col-lower":
            self.set_side("COPT_SetColLower", self.lower, -rng.uniform(0.0, 0.5))
        elif kind == "col-upper":
            self.set_side("COPT_SetColUpper", self.upper, self.value(FAR_BOUND_OR_COST, 1.0, 5.0))
        elif kind == "row-lower":
            # A far lower side, or none.
            self.set_side("COPT_SetRowLower", self.row_lower, -self.value(FAR_BOUND_OR_COST, math.inf, math.inf))
        elif kind == "row-upper":
            self.set_side("COPT_SetRowUpper", self.row_upper, self.value(FAR_BOUND_OR_COST, 1.0, 10.0))
        elif kind == "cost":
            self.set_side("COPT_SetColObj", self.cost, self.value(FAR_BOUND_OR_COST, 1.0, 3.0))
        elif kind in ("entry", "entry-zero"):
            i, j = rng.randrange(1, len(self.matrix)), rng.randrange(len(self.cost))
            value = 0.0 if kind == "entry-zero" else self.value(FAR_ENTRY, 0.5, 2.0)
            assert prob.lib.COPT_SetElem(prob.handle, j, i, value) == 0
            self.matrix[i][j] = value
        elif kind == "ordinary":
            self.make_ordinary()
        elif kind == "add-col":
            self.add_column()
        elif kind == "add-row":
            self.add_row()
        elif kind == "del-col" and len(self.cost) > 2:
            j = rng.randrange(1, len(self.cost))
            assert prob.lib.COPT_DelCols(prob.handle, 1, ints([j])) == 0
            for side in (self.lower, self.upper, self.cost, *self.matrix):
                del side[j]
        elif kind == "del-row" and len(self.matrix) > 2:
            i = rng.randrange(1, len(self.matrix))
            assert prob.lib.COPT_DelRows(prob.handle, 1, ints([i])) == 0
            for side in (self.row_lower, self.row_upper, self.matrix):
                del side[i]


@pytest.mark.parametrize("seed", range(6))
def test_a_resolve_starts_from_the_last_basis_exactly_when_a_scan_of_the_whole_model_allows_it(prob, seed):
    # Solves keep the model's largest values through changes instead of scanning the model again; a
    # value raised, or lowered from the largest, must leave the same decision as a full scan.
    assert prob.lib.COPT_SetIntParam(prob.handle, b"Presolve", 0) == 0
    lp = MirroredLp(prob, random.Random(seed))
    far_seen = near_seen = 0
    for step in range(40):
        lp.change()
        far = lp.far_apart()
        assert prob.solve() == OPTIMAL, step
        assert prob.solve() == OPTIMAL, step
        # From its own basis an unchanged model takes no iteration; a fresh start (presolve off) takes some.
        assert (prob.int_attr("SimplexIter") > 0) == far, (step, lp.__dict__)
        far_seen += far
        near_seen += not far
    assert far_seen and near_seen  # both decisions were made
