"""Changing real models on the HiGHS runtime and solving again, MIP starts, and writing models that HiGHS's
own reader reads back."""

from __future__ import annotations

import copy
import math
import random

import highspy
import pytest

import quorlix_highs
from quorlix_copt import Model

INF = math.inf


def new_model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


def random_model(seed: int, integer: bool) -> dict:
    """max c.x over 14 variables in [0, ub] and 9 rows of four terms, each in [lb, ub] (some ranged)."""
    rng = random.Random(seed)
    n, m = 14, 9
    rows = [{j: float(rng.randint(1, 9)) for j in rng.sample(range(n), 4)} for _ in range(m)]
    upper = [float(rng.randint(15, 45)) for _ in range(m)]
    return {
        "vtypes": ["I" if integer and j % 2 == 0 else "C" for j in range(n)],
        "lbs": [0.0] * n,
        "ubs": [float(rng.randint(2, 7)) for _ in range(n)],
        "rows": rows,
        "row_lbs": [-INF if i % 3 else u / 4 for i, u in enumerate(upper)],
        "row_ubs": upper,
        "costs": [float(rng.randint(1, 10)) for _ in range(n)],
    }


def build(data: dict, ranged: bool = False) -> Model:
    """The model from scratch: a row with two finite sides becomes two rows, or with `ranged` one row
    given its lower side afterwards, so that constraint i is row i of `data`."""
    m = new_model()
    n = len(data["vtypes"])
    m.add_variables(n, vtypes=data["vtypes"], lbs=data["lbs"], ubs=data["ubs"])
    for row, lb, ub in zip(data["rows"], data["row_lbs"], data["row_ubs"]):
        con = m.add_constraint(list(row), list(row.values()), 0.0, "<", ub)
        if lb > -INF and ranged:
            m.set_constraint_bounds(con, lb=lb)
        elif lb > -INF:
            m.add_constraint(list(row), list(row.values()), 0.0, ">", lb)
    m.set_objective(list(range(n)), data["costs"], 0.0, 1)
    return m


def change_in_place(m: Model, data: dict, seed: int) -> dict:
    """Random changes of every kind, made on `m` and recorded in a changed copy of `data`."""
    rng = random.Random(seed)
    changed = copy.deepcopy(data)
    n, rows = len(data["vtypes"]), len(data["rows"])
    j = rng.randrange(n)
    changed["lbs"][j], changed["ubs"][j] = 1.0, 2.5
    m.set_var_bounds(j, 1.0, 2.5)
    some = rng.sample(range(n), 4)
    new_ubs = [float(rng.randint(1, 9)) for _ in some]
    for k, ub in zip(some, new_ubs):
        changed["ubs"][k] = ub
    m.set_vars_bounds(some, None, new_ubs)
    i = rng.randrange(rows)
    changed["row_ubs"][i] = data["row_ubs"][i] + 7.0
    m.set_constraint_bounds(i, None, changed["row_ubs"][i])
    i = rng.randrange(rows)
    changed["row_lbs"][i], changed["row_ubs"][i] = 3.0, 20.0
    m.set_constraint_bounds(i, 3.0, 20.0)
    i, j = rng.randrange(rows), rng.randrange(n)
    changed["rows"][i][j] = 2.5  # new or replaced
    m.set_coefficient(i, j, 2.5)
    i = rng.randrange(rows)
    gone = next(iter(changed["rows"][i]))
    del changed["rows"][i][gone]
    m.set_coefficient(i, gone, 0.0)
    j = rng.randrange(n)
    changed["costs"][j] = -3.0
    m.set_objective_coefficient(j, -3.0)
    if "I" in data["vtypes"]:
        j = rng.randrange(n)
        changed["vtypes"][j] = "C" if data["vtypes"][j] == "I" else "I"
        m.set_var_type(j, changed["vtypes"][j])
    return changed


@pytest.mark.parametrize("integer", [False, True], ids=["lp", "mip"])
@pytest.mark.parametrize("seed", range(4))
def test_a_changed_model_solves_to_the_optimum_of_the_same_model_built_afresh(seed, integer):
    data = random_model(seed, integer)
    m = build(data, ranged=True)
    assert m.optimize() == 1
    first = m.get_objective_value()
    changed = change_in_place(m, data, seed + 100)
    assert m.get_objective_value() is None
    assert m.optimize() == 1
    fresh = build(changed)
    assert fresh.optimize() == 1
    assert m.get_objective_value() == pytest.approx(fresh.get_objective_value(), abs=1e-6)
    assert first == pytest.approx(build_and_solve(data), abs=1e-6)


def build_and_solve(data: dict) -> float:
    m = build(data)
    assert m.optimize() == 1
    return m.get_objective_value()


def test_single_sides_may_cross_and_then_the_model_is_infeasible():
    m = new_model()
    x = m.add_variable(ub=2.0)
    m.set_objective([x], [1.0], 0.0, 1)
    m.set_var_bounds(x, lb=5.0)
    assert m.optimize() == 2
    m.set_var_bounds(x, lb=0.0)
    assert m.optimize() == 1 and m.get_objective_value() == pytest.approx(2.0)


def two_rows() -> tuple[Model, tuple[int, int], tuple[int, int]]:
    """min x + 2y, x in [1, 4], y in [0, 5], r0: x + y >= 3, r1: x - y <= 2 (optimum 3.5 at (2.5, 0.5)). Freeing
    r0 gives 1; y with no lower bound gives 2: a side changed alone shows in the optimum."""
    m = new_model()
    x, y = m.add_variables(2, lbs=[1.0, 0.0], ubs=[4.0, 5.0])
    r0 = m.add_constraint([x, y], [1.0, 1.0], 0.0, ">", 3.0)
    r1 = m.add_constraint([x, y], [1.0, -1.0], 0.0, "<", 2.0)
    m.set_objective([x, y], [1.0, 2.0], 0.0, -1)
    return m, (x, y), (r0, r1)


@pytest.mark.parametrize(
    ("change", "message"),
    [
        pytest.param(lambda m, v, r: m.set_constraint_bounds(r[0], -INF, -INF),
                     "constraint 0 has upper bound -inf", id="row-at-minus-infinity"),
        pytest.param(lambda m, v, r: m.set_constraint_bounds(r[1], -INF, -2e30),
                     "constraint 1 has upper bound -2000000000000000000000000000000", id="row-below-minus-infinity"),
        pytest.param(lambda m, v, r: m.set_var_bounds(v[1], -INF, -INF), "variable 1 has upper bound -inf",
                     id="column-at-minus-infinity"),
        pytest.param(lambda m, v, r: m.set_vars_bounds([v[1], v[0]], [-INF, -INF], [5.0, -1e30]),
                     "variable 0 has upper bound -1000000000000000000000000000000", id="columns-one-at-minus-infinity"),
        pytest.param(lambda m, v, r: m.set_constraint_bounds(r[0], lb=INF), "constraint 0 has lower bound inf",
                     id="row-lower-infinite"),
        pytest.param(lambda m, v, r: m.set_var_bounds(v[0], lb=1e30), "variable 0 has lower bound "
                     "1000000000000000000000000000000", id="column-lower-infinite"),
    ],
)
def test_a_side_no_value_meets_is_refused_before_either_side_changes(change, message):
    m, variables, rows = two_rows()
    assert m.optimize() == 1 and m.get_objective_value() == pytest.approx(3.5)
    with pytest.raises(RuntimeError, match="^Invalid input: ") as raised:
        change(m, variables, rows)
    assert message in str(raised.value)
    assert m.get_objective_value() == pytest.approx(3.5)  # nothing changed, so the solution stays
    assert m.optimize() == 1
    assert m.get_objective_value() == pytest.approx(3.5)
    assert m.get_var_values() == pytest.approx([2.5, 0.5])


def test_a_binary_column_stays_within_zero_and_one_and_keeps_those_bounds_when_retyped():
    m = new_model()
    x = m.add_variable(ub=10.0)
    m.set_objective([x], [1.0], 0.0, 1)
    m.set_var_type(x, "B")
    assert m.optimize() == 1 and m.get_var_value(x) == pytest.approx(1.0)
    m.set_var_bounds(x, ub=5.0)
    assert m.optimize() == 1 and m.get_var_value(x) == pytest.approx(1.0)
    m.set_var_type(x, "I")
    assert m.optimize() == 1 and m.get_var_value(x) == pytest.approx(1.0)
    m.set_var_bounds(x, ub=5.0)
    assert m.optimize() == 1 and m.get_var_value(x) == pytest.approx(5.0)
    m.set_var_type(x, "C")
    m.set_var_bounds(x, ub=4.5)
    assert m.optimize() == 1 and m.get_var_value(x) == pytest.approx(4.5)
    assert m.get_model_attr("IsMIP") == 0


# --- MIP start -----------------------------------------------------------------------------------------------


def market_split(m: Model, seed: int) -> tuple[list[int], list[float]]:
    """Four equality rows over 30 binaries whose right-hand sides come from a known point, which is returned:
    finding any feasible point is hard, so one node finds none."""
    rng = random.Random(seed)
    n = 30
    point = [float(rng.randint(0, 1)) for _ in range(n)]
    x = m.add_variables(n, vtypes=["B"] * n)
    for _ in range(4):
        a = [float(rng.randint(0, 99)) for _ in range(n)]
        m.add_constraint(x, a, 0.0, "=", sum(ai * pi for ai, pi in zip(a, point)))
    m.set_objective(x, [float(rng.randint(1, 20)) for _ in range(n)], 0.0, 1)
    m.set_optimizer_attr("NodeLimit", 1)
    return x, point


@pytest.mark.parametrize("seed", range(3))
def test_a_mip_start_gives_an_incumbent_the_same_limits_find_none_without(seed):
    without = new_model()
    market_split(without, seed)
    assert without.optimize() == 0
    assert without.get_objective_value() is None

    m = new_model()
    x, point = market_split(m, seed)
    m.set_mip_start(x, point)
    assert m.optimize() == 4  # stopped at the node limit, with the start as incumbent
    values = m.get_var_values()
    assert m.get_objective_value() is not None
    assert all(v == pytest.approx(round(v)) for v in values)


def test_a_partial_mip_start_is_completed_and_a_later_start_replaces_an_earlier_one():
    m = new_model()
    x, point = market_split(m, 0)
    m.set_mip_start(x[:3], [1.0 - v for v in point[:3]])  # replaced below
    m.set_mip_start(x, point)
    assert m.optimize() == 4


# --- writing -------------------------------------------------------------------------------------------------

COLUMN_NAMES = ["good", "has space", "dup", "dup", "x1", "a[1]", "st", "2x", ""]
ROW_NAMES = ["cap", "c0", "cap", "tab\there"]


def named_model() -> Model:
    """max sum (j+1) x_j over nine columns in [0, 3] (one integer), rows of pairs, with awkward names."""
    m = new_model()
    n = len(COLUMN_NAMES)
    m.add_variables(n, names=COLUMN_NAMES, vtypes=["C"] * (n - 1) + ["I"], ubs=[3.0] * n)
    m.add_constraints([[0, 1], [2, 3, 4], [5, 6], [7, 8]], [[1.0, 2.0], [1.0, 1.0, 1.0], [2.0, 1.0], [1.0, 3.0]],
                      [0.0] * 4, ["<", "<", "<", ">"], [4.0, 5.0, 3.5, 1.0], names=ROW_NAMES)
    m.set_objective(list(range(n)), [float(j + 1) for j in range(n)], 0.5, 1)
    return m


def read_back(path) -> highspy.Highs:
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(str(path)) == highspy.HighsStatus.kOk
    h.run()
    assert h.getModelStatus() == highspy.HighsModelStatus.kOptimal
    return h


@pytest.mark.parametrize(
    ("suffix", "columns", "rows"),
    [
        (".mps", ["good", "x1_", "dup", "x3", "x1", "a[1]", "st", "2x", "x8"], ["cap", "c0", "c2", "c3"]),
        (".LP", ["good", "x1_", "dup", "x3", "x1", "x5", "x6", "x7", "x8"], ["cap", "c0", "c2", "c3"]),
    ],
    ids=["mps", "lp"],
)
def test_a_written_model_reads_back_with_the_same_optimum_and_names(tmp_path, suffix, columns, rows):
    m = named_model()
    assert m.optimize() == 1
    optimum = m.get_objective_value()
    path = tmp_path / f"model{suffix}"
    m.write(path)
    h = read_back(path)
    assert h.getInfo().objective_function_value == pytest.approx(optimum)
    lp = h.getLp()
    if suffix == ".mps":
        assert list(lp.col_names_) == columns and list(lp.row_names_) == rows
    else:
        # the LP reader orders columns by first appearance, so compare as sets
        assert set(lp.col_names_) == set(columns) and set(lp.row_names_) == set(rows)
    # writing changed nothing: the solution is kept, and a second write names alike
    assert m.get_objective_value() == optimum
    m.write(tmp_path / f"again{suffix}")
    assert (tmp_path / f"again{suffix}").read_text() == path.read_text()
    assert m.optimize() == 1 and m.get_objective_value() == pytest.approx(optimum)


def test_written_bounds_keep_large_finite_values_and_infinities(tmp_path):
    m = new_model()
    x, y = m.add_variables(2, names=["x", "y"], lbs=[-INF, 0.0], ubs=[1e25, INF])
    m.add_constraint([x, y], [1.0, 1.0], 0.0, "<", 4.0, name="r")
    m.set_objective([x, y], [1.0, -1.0], 0.0, 1)
    m.write(tmp_path / "m.mps")
    text = (tmp_path / "m.mps").read_text()
    assert "1e+25" in text and "1e+30" not in text


def test_an_unwritable_path_is_the_solvers_error_and_changes_nothing(tmp_path):
    m = named_model()
    m.optimize()
    path = tmp_path / "missing" / "m.mps"
    with pytest.raises(OSError) as raised:
        m.write(path)
    assert str(raised.value) == f"COPT error in COPT_WriteMps: code 10: cannot write {path}: No such file or directory"
    assert m.get_objective_value() is not None
