"""Real models solved end to end by quorlix_copt on the installed HiGHS runtime."""

from __future__ import annotations

import math
import os
import random
import subprocess
import sys
from pathlib import Path

import pytest

import quorlix_highs
from quorlix_copt import Env, Model
from runtime_support import Problem, load_runtime

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


@pytest.fixture(scope="module")
def home() -> str:
    return quorlix_highs.home()


@pytest.fixture
def model(home: str) -> Model:
    m = Model(dll_path=home)
    m.set_optimizer_attr("Silent", True)
    return m


def values(m: Model, variables: list[int]) -> list[float]:
    return [m.get_var_value(v) for v in variables]


def test_module_entry_point_prints_the_home_that_solves_a_mip():
    printed = subprocess.run([sys.executable, "-m", "quorlix_highs"], check=True, capture_output=True, text=True)
    home = printed.stdout.strip()
    assert home == quorlix_highs.home()
    assert (Path(home) / "lib" / "libcopt.so").is_file()
    m = Model(dll_path=home)
    m.set_optimizer_attr("Silent", True)
    x, y = m.add_variables(2, vtypes=["I", "I"])
    m.add_constraint([x, y], [2.0, 2.0], 0.0, "<", 7.0)  # x + y <= 3.5: at most 3 in integers
    m.add_constraint([x, y], [1.0, -1.0], 0.0, "=", 1.0)
    m.set_objective([x, y], [3.0, 1.0], 0.0, 1)
    assert m.optimize() == 1
    assert values(m, [x, y]) == pytest.approx([2.0, 1.0])
    assert m.get_objective_value() == pytest.approx(7.0)


# --- known optima --------------------------------------------------------------------------------------


def production_lp(m: Model) -> list[int]:
    """max 3x + 5y  s.t.  x <= 4, 2y <= 12, 3x + 2y <= 18: (2, 6) with 36."""
    x, y = m.add_variables(2)
    m.add_constraints([[x], [y], [x, y]], [[1.0], [2.0], [3.0, 2.0]], [0.0, 0.0, 0.0], ["<", "<", "<"],
                      [4.0, 12.0, 18.0])
    m.set_objective([x, y], [3.0, 5.0], 0.0, 1)
    return [x, y]


def constants_lp(m: Model) -> list[int]:
    """min 2a + 3b + 10  s.t.  a + b >= 4, a - b + 1 = 2, b <= 2: a = b + 1 and b >= 1.5, so (2.5, 1.5) with 19.5."""
    a = m.add_variable(name="a")
    b = m.add_variable(name="b", ub=2.0)
    m.add_constraint([a, b], [1.0, 1.0], 0.0, ">", 4.0)
    m.add_constraint([a, b], [1.0, -1.0], 1.0, "=", 2.0)
    m.set_objective([a, b], [2.0, 3.0], 10.0, 0)
    return [a, b]


def free_variable_lp(m: Model) -> list[int]:
    """min x + y + 0.001x (x given twice)  s.t.  x - y >= -3, x + y >= -1, x free, y in [-2, 5]: x + y = -1 with
    the smallest x that x >= y - 3 allows, so (-2, 1) with -1.002."""
    x = m.add_variable(lb=-float("inf"))
    y = m.add_variable(lb=-2.0, ub=5.0)
    m.add_constraints([[x, y], [x, y]], [[1.0, -1.0], [1.0, 1.0]], [0.0, 0.0], [">", ">"], [-3.0, -1.0])
    m.set_objective([x, y, x], [1.0, 1.0, 0.001], 0.0, 0)
    return [x, y]


def knapsack_mip(m: Model) -> list[int]:
    """Values 10, 13, 7, 8 and weights 4, 6, 3, 5 with capacity 10: items 0 and 1, value 23."""
    take = m.add_variables(4, vtypes=["B"] * 4)
    m.add_constraint(take, [4.0, 6.0, 3.0, 5.0], 0.0, "<", 10.0)
    m.set_objective(take, [10.0, 13.0, 7.0, 8.0], 0.0, 1)
    return take


def mixed_mip(m: Model) -> list[int]:
    """max x + 2n  s.t.  x + n <= 4.5, n - x <= 1.2, n integer in [0, 10]: n = 2 (n = 3 needs x >= 1.8, then
    x + n > 4.5), x = 2.5, value 6.5."""
    x = m.add_variable()
    n = m.add_variable(vtype="I", ub=10.0)
    m.add_constraint([x, n], [1.0, 1.0], 0.0, "<", 4.5)
    m.add_constraint([n, x], [1.0, -1.0], 0.0, "<", 1.2)
    m.set_objective([x, n], [1.0, 2.0], 0.0, 1)
    return [x, n]


@pytest.mark.parametrize(
    ("build", "expected_values", "expected_objective"),
    [
        pytest.param(production_lp, [2.0, 6.0], 36.0, id="production-lp"),
        pytest.param(constants_lp, [2.5, 1.5], 19.5, id="constants-lp"),
        pytest.param(free_variable_lp, [-2.0, 1.0], -1.002, id="free-variable-lp"),
        pytest.param(knapsack_mip, [1.0, 1.0, 0.0, 0.0], 23.0, id="knapsack-mip"),
        pytest.param(mixed_mip, [2.5, 2.0], 6.5, id="mixed-mip"),
    ],
)
def test_models_reach_their_known_optimum(model, build, expected_values, expected_objective):
    variables = build(model)
    assert model.optimize() == 1
    assert values(model, variables) == pytest.approx(expected_values, abs=1e-6)
    assert model.get_objective_value() == pytest.approx(expected_objective, abs=1e-6)


def test_a_changed_model_is_solved_again(model):
    x, y = production_lp(model)
    assert model.optimize() == 1
    model.add_constraint([x, y], [1.0, 1.0], 0.0, "<", 5.0)  # now 3x + 5y with x + y <= 5: (0, 5) gives 25
    assert model.get_objective_value() is None
    assert model.optimize() == 1
    assert values(model, [x, y]) == pytest.approx([0.0, 5.0], abs=1e-6)
    assert model.get_objective_value() == pytest.approx(25.0)


# --- duals, reduced costs and activities --------------------------------------------------------------


def two_row_lp(m: Model) -> list[int]:
    """The README's example: max 3x + 5y + 2z  s.t.  x + y + z <= 4, x + 3y + z <= 6: (3, 1, 0) with 14."""
    x, y, z = m.add_variables(3)
    m.add_constraint([x, y, z], [1.0, 1.0, 1.0], 0.0, "<", 4.0)
    m.add_constraint([x, y, z], [1.0, 3.0, 1.0], 0.0, "<", 6.0)
    m.set_objective([x, y, z], [3.0, 5.0, 2.0], 0.0, 1)
    return [x, y, z]


def ranged_lp(m: Model) -> list[int]:
    """min -x - y + 2z  s.t.  x + z >= 1, x - y - 1 = -1, x + 2y + z <= 6, x <= 2.5, y in [-1, 2.5], z in [0, 4]:
    (2, 2, 0) with -4, the last row and z's lower bound active."""
    x = m.add_variable(ub=2.5)
    y = m.add_variable(lb=-1.0, ub=2.5)
    z = m.add_variable(ub=4.0)
    m.add_constraints([[x, z], [x, y], [x, y, z]], [[1.0, 1.0], [1.0, -1.0], [1.0, 2.0, 1.0]], [0.0, -1.0, 0.0],
                      [">", "=", "<"], [1.0, -1.0, 6.0])
    m.set_objective([x, y, z], [-1.0, -1.0, 2.0], 0.0, 0)
    return [x, y, z]


class Recorder:
    """A model that remembers what it was given: bounds, rows (terms, constant, sense, rhs) and objective."""

    def __init__(self, m: Model) -> None:
        self.model = m
        self.lower: list[float] = []
        self.upper: list[float] = []
        self.rows: list[tuple[dict[int, float], float, str, float]] = []
        self.objective: dict[int, float] = {}

    def __getattr__(self, name: str):
        return getattr(self.model, name)

    def add_variable(self, name=None, vtype=None, lb=None, ub=None) -> int:
        self.lower.append(0.0 if lb is None else lb)
        self.upper.append(float("inf") if ub is None else ub)
        return self.model.add_variable(name, vtype, lb, ub)

    def add_variables(self, n, names=None, vtypes=None, lbs=None, ubs=None) -> list[int]:
        self.lower += [0.0] * n if lbs is None else list(lbs)
        self.upper += [float("inf")] * n if ubs is None else list(ubs)
        return self.model.add_variables(n, names, vtypes, lbs, ubs)

    def add_constraint(self, vars, coeffs, constant, sense, rhs, name=None) -> int:
        terms: dict[int, float] = {}
        for v, a in zip(vars, coeffs):
            terms[v] = terms.get(v, 0.0) + a
        self.rows.append((terms, constant, sense, rhs))
        return self.model.add_constraint(vars, coeffs, constant, sense, rhs, name)

    def add_constraints(self, fs_vars, fs_coeffs, fs_consts, senses, rhss, names=None) -> list[int]:
        return [self.add_constraint(*row) for row in zip(fs_vars, fs_coeffs, fs_consts, senses, rhss)]

    def set_objective(self, vars, coeffs, constant, sense) -> None:
        self.objective = {}
        for v, c in zip(vars, coeffs):
            self.objective[v] = self.objective.get(v, 0.0) + c
        self.model.set_objective(vars, coeffs, constant, sense)

    def row_bounds(self, i: int) -> tuple[float, float]:
        _, constant, sense, rhs = self.rows[i]
        bound = rhs - constant
        return {"<": (-float("inf"), bound), ">": (bound, float("inf")), "=": (bound, bound)}[sense]


def close(a: float, b: float) -> bool:
    return abs(a - b) <= 1e-6 * max(1.0, abs(a), abs(b))


def complementary(multiplier: float, value: float, lower: float, upper: float) -> bool:
    """The multiplier is zero unless the value is at one of its bounds (a free one's multiplier is zero)."""
    distance = min(abs(value - lower), abs(upper - value))
    return close(multiplier, 0.0) if distance == float("inf") else close(multiplier * distance, 0.0)


LPS = [production_lp, constants_lp, free_variable_lp, two_row_lp, ranged_lp]
MIPS = [knapsack_mip, mixed_mip]


@pytest.mark.parametrize("build", LPS + MIPS)
def test_activities_are_a_times_x(model, build):
    m = Recorder(model)
    build(m)
    assert m.optimize() == 1
    x = m.get_var_values()
    activities = m.get_constraint_values()
    assert len(activities) == len(m.rows)
    for i, (terms, *_rest) in enumerate(m.rows):
        expected = sum(a * x[v] for v, a in terms.items())
        assert close(activities[i], expected)
        assert m.get_constraint_value(i) == activities[i]


@pytest.mark.parametrize("build", LPS)
def test_duals_meet_the_identity_and_complementary_slackness(model, build):
    m = Recorder(model)
    build(m)
    assert m.optimize() == 1
    x, activities = m.get_var_values(), m.get_constraint_values()
    duals, reduced = m.get_constraint_duals(), m.get_reduced_costs()
    for j in range(len(x)):
        c = m.objective.get(j, 0.0)
        assert close(reduced[j], c - sum(terms.get(j, 0.0) * duals[i] for i, (terms, *_r) in enumerate(m.rows)))
        assert complementary(reduced[j], x[j], m.lower[j], m.upper[j])
        assert m.get_reduced_cost(j) == reduced[j]
    for i in range(len(m.rows)):
        assert complementary(duals[i], activities[i], *m.row_bounds(i))
        assert m.get_constraint_dual(i) == duals[i]


def test_two_row_example_of_the_readme(model):
    two_row_lp(model)
    assert model.optimize() == 1
    assert model.get_var_values() == pytest.approx([3.0, 1.0, 0.0])
    assert model.get_constraint_values() == pytest.approx([4.0, 6.0])
    assert model.get_constraint_duals() == pytest.approx([2.0, 1.0])
    assert model.get_reduced_costs() == pytest.approx([0.0, 0.0, -1.0])


@pytest.mark.parametrize("build", MIPS)
def test_duals_of_a_mip_raise_the_runtime_message(model, build):
    build(model)
    assert model.optimize() == 1
    message = ("COPT error in COPT_GetLpSolution(duals): code 7: dual values are not available for a model with "
               "integer columns")
    for getter in (model.get_constraint_duals, model.get_reduced_costs, lambda: model.get_reduced_cost(0)):
        with pytest.raises(RuntimeError) as raised:
            getter()
        assert str(raised.value) == message
    assert model.get_constraint_values() is not None


def test_a_time_limited_mip_has_activities_of_its_packing(model):
    take, weights, capacities, _ = build_hard_knapsack(model)
    model.set_optimizer_attr("TimeLimit", 0.2)
    if model.optimize() != 4:
        pytest.skip("the solve stopped before a packing was found")
    chosen = model.get_var_values(take)
    for activity, row in zip(model.get_constraint_values(), weights):
        assert close(activity, sum(w * v for w, v in zip(row, chosen)))


# --- attributes ----------------------------------------------------------------------------------------


@pytest.mark.parametrize("build", LPS + MIPS)
def test_objval_attribute_is_the_objective_value(model, build):
    build(model)
    assert model.optimize() == 1
    assert model.get_model_attr("ObjVal") == model.get_objective_value()
    assert (model.get_model_attr("Status"), model.get_model_attr("HasSol")) == (1, 1)
    assert model.get_model_attr("IsMIP") == (build in MIPS)
    assert model.get_model_attr("Cols") == len(model.get_var_values())
    assert isinstance(model.get_model_attr("SolvingTime"), float)


def test_status_attribute_of_infeasible_unbounded_and_time_limited_models(home):
    def solved(build) -> Model:
        m = Model(dll_path=home)
        m.set_optimizer_attr("Silent", True)
        build(m)
        m.optimize()
        return m

    def time_limited(m: Model) -> None:
        build_hard_knapsack(m)
        m.set_optimizer_attr("TimeLimit", 0.2)

    assert [solved(build).get_model_attr("Status") for build in (infeasible_lp, unbounded_lp, time_limited)] == [
        2, 3, 8]


def test_unknown_attribute_raises_the_runtimes_refusal_of_the_real_getter(model):
    production_lp(model)
    with pytest.raises(RuntimeError) as raised:
        model.get_model_attr("Gap")
    assert str(raised.value) == "COPT error in COPT_GetDblAttr(Gap): code 4: unknown attribute 'Gap'"


# --- termination codes ---------------------------------------------------------------------------------


def infeasible_lp(m: Model) -> None:
    x = m.add_variable(ub=1.0)
    m.add_constraint([x], [1.0], 0.0, ">", 2.0)
    m.set_objective([x], [1.0], 0.0, 0)


def infeasible_mip(m: Model) -> None:
    n = m.add_variable(vtype="I", ub=10.0)
    m.add_constraint([n], [2.0], 0.0, "=", 3.0)  # n = 1.5 has no integer solution
    m.set_objective([n], [1.0], 0.0, 0)


def unbounded_lp(m: Model) -> None:
    x, y = m.add_variables(2)
    m.add_constraint([x, y], [1.0, -1.0], 0.0, "<", 1.0)
    m.set_objective([x, y], [1.0, 1.0], 0.0, 1)


@pytest.mark.parametrize(
    ("build", "code"),
    [
        pytest.param(infeasible_lp, 2, id="infeasible-lp"),
        pytest.param(infeasible_mip, 2, id="infeasible-mip"),
        pytest.param(unbounded_lp, 3, id="unbounded-lp"),
    ],
)
def test_infeasible_and_unbounded_models_get_their_codes(model, build, code):
    build(model)
    assert model.optimize() == code
    # Neither has a solution: an unbounded model's last point stands for no optimum.
    assert model.get_objective_value() is None
    assert model.get_var_value(0) is None


def maximize_x(m: Model, *, ub: float = math.inf, row_rhs: float | None = None, cost: float = 1.0) -> None:
    x = m.add_variable(ub=ub)
    if row_rhs is not None:
        m.add_constraint([x], [1.0], 0.0, "<", row_rhs)
    m.set_objective([x], [cost], 0.0, 1)


@pytest.mark.parametrize(
    ("build", "code", "objective"),
    [
        pytest.param(lambda m: maximize_x(m, ub=1e25), 1, 1e25, id="column-bound"),
        pytest.param(lambda m: maximize_x(m, row_rhs=1e20), 1, 1e20, id="row-bound"),
        pytest.param(lambda m: maximize_x(m, ub=5.0, cost=1e20), 1, 5e20, id="cost"),
        pytest.param(lambda m: maximize_x(m, ub=9.99e29), 1, 9.99e29, id="just-below-infinity"),
        pytest.param(lambda m: maximize_x(m, ub=1e30), 3, None, id="column-bound-infinite"),
        pytest.param(lambda m: maximize_x(m, row_rhs=1e30), 3, None, id="row-bound-infinite"),
    ],
)
def test_values_below_1e30_are_finite_and_1e30_is_infinite(model, build, code, objective):
    build(model)
    assert model.optimize() == code
    if objective is None:
        assert model.get_objective_value() is None
    else:
        assert model.get_objective_value() == pytest.approx(objective, rel=1e-9)


@pytest.mark.parametrize(
    ("add", "message"),
    [
        pytest.param(lambda m: m.add_variable(lb=math.inf), "COPT error in COPT_AddCols: code 3: column 1 has lower "
                     "bound 1000000000000000000000000000000: a lower bound of +infinity (1e30 or more) admits no value",
                     id="column-lower"),
        pytest.param(lambda m: m.add_variables(2, lbs=[-math.inf, -math.inf], ubs=[0.0, -5e30]),
                     "COPT error in COPT_AddCols: code 3: column 2 has upper bound -1000000000000000000000000000000: "
                     "an upper bound of -infinity (-1e30 or less) admits no value", id="column-upper"),
        pytest.param(lambda m: m.add_constraint([0], [1.0], 0.0, ">", math.inf),
                     "COPT error in COPT_AddRows: code 3: row 1 has lower bound 1000000000000000000000000000000: "
                     "a lower bound of +infinity (1e30 or more) admits no value", id="row-at-least-infinity"),
        pytest.param(lambda m: m.add_constraints([[0], [0]], [[1.0], [1.0]], [0.0, 0.0], ["<", "<"], [1.0, -1e31]),
                     "COPT error in COPT_AddRows: code 3: row 2 has upper bound -1000000000000000000000000000000: "
                     "an upper bound of -infinity (-1e30 or less) admits no value", id="row-at-most-minus-infinity"),
        pytest.param(lambda m: m.add_constraints_csr([0, 1], [0], [1.0], [2e30], [math.inf]),
                     "COPT error in COPT_AddRows: code 3: row 1 has lower bound 1000000000000000000000000000000: "
                     "a lower bound of +infinity (1e30 or more) admits no value", id="csr-row-lower"),
    ],
)
def test_a_side_no_value_meets_is_refused_by_the_runtime_and_adds_nothing(model, add, message):
    maximize_x(model, ub=3.0, row_rhs=2.0)
    assert model.optimize() == 1
    with pytest.raises(RuntimeError) as raised:
        add(model)
    assert str(raised.value) == message
    assert (model.get_model_attr("Cols"), model.get_model_attr("Rows")) == (1, 1)
    assert model.optimize() == 1 and model.get_objective_value() == pytest.approx(2.0)
    assert model.add_variable() == 1 and model.add_constraint([0], [1.0], 0.0, "<", 5.0) == 1


def test_matrix_coefficients_below_1e30_are_taken_and_1e30_is_refused(model):
    x = model.add_variable()
    assert model.add_constraint([x], [1e25], 0.0, "<", 1.0) == 0
    with pytest.raises(RuntimeError, match="coefficient 1000000000000000000000000000000"):
        model.add_constraint([x], [1e30], 0.0, "<", 1.0)
    model.set_objective([x], [1.0], 0.0, 1)
    assert model.optimize() == 1
    assert model.get_var_value(x) == pytest.approx(1e-25, rel=1e-6)


def hard_knapsack(seed: int = 7, items: int = 60, dimensions: int = 5) -> tuple[list[list[float]], list[float],
                                                                                  list[float]]:
    """A multi-dimensional 0-1 knapsack that HiGHS needs many seconds to prove optimal, though it finds
    solutions at once (taking nothing is one)."""
    rng = random.Random(seed)
    weights = [[float(rng.randint(1, 1000)) for _ in range(items)] for _ in range(dimensions)]
    capacities = [sum(row) / 2 for row in weights]
    profits = [sum(row[j] for row in weights) / dimensions + rng.randint(0, 100) for j in range(items)]
    return weights, capacities, profits


def build_hard_knapsack(m: Model) -> tuple[list[int], list[list[float]], list[float], list[float]]:
    weights, capacities, profits = hard_knapsack()
    take = m.add_variables(len(profits), vtypes=["B"] * len(profits))
    for row, capacity in zip(weights, capacities):
        m.add_constraint(take, row, 0.0, "<", capacity)
    m.set_objective(take, profits, 0.0, 1)
    return take, weights, capacities, profits


def assert_feasible_packing(m: Model, take, weights, capacities, profits) -> None:
    chosen = values(m, take)
    assert all(abs(v - round(v)) < 1e-6 for v in chosen)
    for row, capacity in zip(weights, capacities):
        assert sum(w * v for w, v in zip(row, chosen)) <= capacity + 1e-6
    assert m.get_objective_value() == pytest.approx(sum(p * v for p, v in zip(profits, chosen)))


def test_time_limit_stops_a_hard_mip_with_code_4_and_its_solution_or_0_without(model):
    packing = build_hard_knapsack(model)
    model.set_optimizer_attr("TimeLimit", 0.2)
    code = model.optimize()
    assert code in (0, 4)
    if code == 0:
        assert model.get_objective_value() is None
    else:
        assert_feasible_packing(model, *packing)


def test_node_limit_stops_a_hard_mip_with_code_4_and_its_solution(model):
    packing = build_hard_knapsack(model)
    model.set_optimizer_attr("NodeLimit", 1)
    assert model.optimize() == 4
    assert_feasible_packing(model, *packing)


def test_time_limit_is_the_reason_the_hard_mip_stopped():
    weights, capacities, profits = hard_knapsack()
    lib = load_runtime()
    prob = Problem(lib)
    try:
        assert lib.COPT_SetIntParam(prob.handle, b"Logging", 0) == 0
        assert prob.add_cols([0.0] * len(profits), [1.0] * len(profits), types="B" * len(profits)) == 0
        rows = [[(j, w) for j, w in enumerate(row)] for row in weights]
        assert prob.add_rows(rows, [-1e30] * len(rows), capacities) == 0
        prob.set_objective(profits, sense=-1)
        assert lib.COPT_SetDblParam(prob.handle, b"TimeLimit", 0.2) == 0
        assert prob.solve() == 8
        gap = prob.dbl_attr("BestGap") if prob.int_attr("HasSol") else None
        assert gap is None or gap > 0
        assert prob.int_attr("NodeCnt") >= 0
    finally:
        prob.close()


# --- logging -------------------------------------------------------------------------------------------


@pytest.mark.parametrize("silent", [False, True])
def test_logging_prints_the_highs_log_only_while_solving_and_only_when_not_silent(home, capfd, silent):
    m = Model(dll_path=home)
    production_lp(m)
    assert capfd.readouterr().out == ""  # building prints nothing
    m.set_optimizer_attr("Silent", silent)
    assert m.optimize() == 1
    out = capfd.readouterr().out
    if silent:
        assert out == ""
    else:
        assert "HiGHS" in out and "Optimal" in out


def test_logging_parameter_set_by_name_silences_the_solve(home, capfd):
    m = Model(dll_path=home)
    m.set_optimizer_attr("Logging", 0)
    knapsack_mip(m)
    assert m.optimize() == 1
    assert capfd.readouterr().out == ""


# --- parameters ----------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("name", "value", "message"),
    [
        pytest.param("RelGap", 0, "COPT error in COPT_SetIntParam(Raw): code 5: RelGap is a real-valued parameter; "
                     "pass a float such as 0.0", id="int-for-double"),
        pytest.param("Threads", 2.0, "COPT error in COPT_SetDblParam(Raw): code 5: Threads is an integer parameter; "
                     "pass an int such as 2", id="double-for-int"),
        pytest.param("Gap", 0.1, "COPT error in COPT_SetDblParam(Raw): code 4: unknown parameter 'Gap'; did you mean "
                     "'RelGap' or 'AbsGap'?", id="unknown"),
        pytest.param("TimeLimt", 1.0, "COPT error in COPT_SetDblParam(Raw): code 4: unknown parameter 'TimeLimt'; "
                     "did you mean 'TimeLimit'?", id="misspelt"),
        pytest.param("Nonsense", 1, "COPT error in COPT_SetIntParam(Raw): code 4: unknown parameter 'Nonsense'",
                     id="nothing-close"),
        pytest.param("Logging", 3, "COPT error in COPT_SetIntParam(Raw): code 6: parameter 'Logging' takes a value "
                     "in [0, 1], got 3", id="out-of-range"),
    ],
)
def test_bad_parameter_raises_runtime_error_with_the_runtime_message(model, name, value, message):
    with pytest.raises(RuntimeError) as raised:
        model.set_optimizer_attr(name, value)
    assert str(raised.value) == message


def test_models_asking_for_different_thread_counts_solve_one_after_another(home):
    for threads in (1, 2, -1, 1):
        m = Model(dll_path=home)
        m.set_optimizer_attr("Silent", True)
        m.set_optimizer_attr("Threads", threads)
        knapsack_mip(m)
        assert m.optimize() == 1
        assert m.get_objective_value() == pytest.approx(23.0)


# --- environments --------------------------------------------------------------------------------------


def test_several_models_share_one_env_and_stay_independent(home):
    env = Env(dll_path=home)
    first, second, third = Model(env=env), Model(env=env), Model(env=env)
    for m in (first, second, third):
        m.set_optimizer_attr("Silent", True)
    production_lp(first)
    knapsack_mip(second)
    infeasible_lp(third)
    assert [second.optimize(), first.optimize(), third.optimize()] == [1, 1, 2]
    del env
    assert first.get_objective_value() == pytest.approx(36.0)
    assert second.get_objective_value() == pytest.approx(23.0)
    assert third.get_objective_value() is None
    del first
    assert second.optimize() == 1


# --- examples ------------------------------------------------------------------------------------------


@pytest.mark.parametrize(
    ("script", "expected_lines"),
    [
        pytest.param("production_plan.py", ["status: optimal", "make   5.00 tables", "make  40.00 chairs",
                                            "make  30.00 shelves", "weekly profit: 1925.00"], id="production-plan"),
        pytest.param("knapsack.py", ["status: optimal", "pack: tent, sleeping bag, stove, camera, book",
                                     "water bottles: 3", "total value: 32.5"], id="knapsack"),
    ],
)
@pytest.mark.parametrize("copt_home", [False, True], ids=["bundled", "copt-home"])
def test_examples_print_their_optimal_solution(home, script, expected_lines, copt_home):
    env = {k: v for k, v in os.environ.items() if k != "COPT_HOME"}
    if copt_home:
        env["COPT_HOME"] = home
    run = subprocess.run([sys.executable, str(EXAMPLES / script)], env=env, check=True, capture_output=True,
                         text=True)
    assert [line.strip() for line in run.stdout.splitlines()] == expected_lines


def test_copt_home_pointing_elsewhere_is_used_by_the_examples(tmp_path):
    env = {**os.environ, "COPT_HOME": str(tmp_path)}
    run = subprocess.run([sys.executable, str(EXAMPLES / "knapsack.py")], env=env, capture_output=True, text=True)
    assert run.returncode != 0
    assert str(tmp_path / "lib" / "libcopt.so") in run.stderr
