"""Changing a model, its MIP start and writing it, on the double's variant with the optional entry points:
the exact COPT calls, the refusals (nothing changed), scripted failures, and what a library without these
entry points still serves (its refusals: test_missing_entry_points.py)."""

from __future__ import annotations

import json
import math

import pytest

from fakecopt import variant_home
from quorlix_copt import Model
from test_reentrancy import CallsBack
from test_threads import run_in_thread

INF = math.inf


@pytest.fixture
def solved(optional_fake):
    """Three variables x0..x2 in [0, 10], rows c0: x0 + 2 x1 <= 4 and c1: x1 - x2 >= 1, solved on the
    double (its problem is number 1); the log is emptied afterwards."""
    model = Model(dll_path=str(variant_home("optional")))
    model.add_variables(3, ubs=[10.0, 10.0, 10.0])
    model.add_constraints([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 0.0], ["<", ">"], [4.0, 1.0])
    optional_fake.set_solution([1.0, 2.0, 3.0])
    assert model.optimize() == 1
    optional_fake.reset()
    return model


def change_calls(fake):
    return [{k: v for k, v in c.items() if k not in ("prob", "rc")} for c in fake.calls()
            if not c["fn"].startswith("COPT_Delete")]


def cols(fake):
    return fake.prob(1)["cols"]


def rows(fake):
    return fake.prob(1)["rows"]


@pytest.mark.parametrize(
    ("name", "signature"),
    [("set_var_bounds", "($self, var_id, lb=None, ub=None)"),
     ("set_vars_bounds", "($self, var_ids, lbs=None, ubs=None)"),
     ("set_var_type", "($self, var_id, vtype)"),
     ("set_constraint_bounds", "($self, con_id, lb=None, ub=None)"),
     ("set_coefficient", "($self, con_id, var_id, value)"),
     ("set_objective_coefficient", "($self, var_id, value)"),
     ("set_mip_start", "($self, var_ids, values)"),
     ("write", "($self, path)")],
)
def test_method_has_only_its_signature_as_doc(name, signature):
    method = getattr(Model, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ is None


# --- the calls each change makes -------------------------------------------------------------------------

CHANGES = [
    pytest.param(lambda m: m.set_var_bounds(1, -INF, 5), [
        {"fn": "COPT_SetColLower", "n": 1, "idx": [1], "val": [-1e30]},
        {"fn": "COPT_SetColUpper", "n": 1, "idx": [1], "val": [5.0]},
    ], lambda f: cols(f)[1]["lb"] == -1e30 and cols(f)[1]["ub"] == 5.0, id="var-both-sides"),
    pytest.param(lambda m: m.set_var_bounds(2, ub=2e30), [
        {"fn": "COPT_SetColUpper", "n": 1, "idx": [2], "val": [1e30]},
    ], lambda f: (cols(f)[2]["lb"], cols(f)[2]["ub"]) == (0.0, 1e30), id="var-upper-only-clamped"),
    # one side alone may cross the other: the solver decides
    pytest.param(lambda m: m.set_var_bounds(0, lb=20), [
        {"fn": "COPT_SetColLower", "n": 1, "idx": [0], "val": [20.0]},
    ], lambda f: cols(f)[0]["lb"] == 20.0, id="var-lower-crossing"),
    pytest.param(lambda m: m.set_vars_bounds([2, 0], lbs=(1, -2.5)), [
        {"fn": "COPT_SetColLower", "n": 2, "idx": [2, 0], "val": [1.0, -2.5]},
    ], lambda f: [c["lb"] for c in cols(f)] == [-2.5, 0.0, 1.0], id="vars-lower"),
    pytest.param(lambda m: m.set_vars_bounds([0, 1], [1.0, 2.0], [INF, 3.0]), [
        {"fn": "COPT_SetColLower", "n": 2, "idx": [0, 1], "val": [1.0, 2.0]},
        {"fn": "COPT_SetColUpper", "n": 2, "idx": [0, 1], "val": [1e30, 3.0]},
    ], lambda f: [c["ub"] for c in cols(f)] == [1e30, 3.0, 10.0], id="vars-both"),
    pytest.param(lambda m: m.set_var_type(2, "I"), [
        {"fn": "COPT_SetColType", "n": 1, "idx": [2], "types": "I"},
    ], lambda f: cols(f)[2]["type"] == "I" and cols(f)[2]["ub"] == 10.0, id="type"),
    pytest.param(lambda m: m.set_constraint_bounds(0, 1, 3), [
        {"fn": "COPT_SetRowLower", "n": 1, "idx": [0], "val": [1.0]},
        {"fn": "COPT_SetRowUpper", "n": 1, "idx": [0], "val": [3.0]},
    ], lambda f: (rows(f)[0]["lb"], rows(f)[0]["ub"]) == (1.0, 3.0), id="ranged-row"),
    pytest.param(lambda m: m.set_constraint_bounds(1, -INF, INF), [
        {"fn": "COPT_SetRowLower", "n": 1, "idx": [1], "val": [-1e30]},
        {"fn": "COPT_SetRowUpper", "n": 1, "idx": [1], "val": [1e30]},
    ], lambda f: (rows(f)[1]["lb"], rows(f)[1]["ub"]) == (-1e30, 1e30), id="free-row"),
    pytest.param(lambda m: m.set_var_bounds(1, 9.99e29, INF), [
        {"fn": "COPT_SetColLower", "n": 1, "idx": [1], "val": [9.99e29]},
        {"fn": "COPT_SetColUpper", "n": 1, "idx": [1], "val": [1e30]},
    ], lambda f: cols(f)[1]["lb"] == 9.99e29, id="var-lower-just-below-infinity"),
    pytest.param(lambda m: m.set_constraint_bounds(1, ub=INF), [
        {"fn": "COPT_SetRowUpper", "n": 1, "idx": [1], "val": [1e30]},
    ], lambda f: (rows(f)[1]["lb"], rows(f)[1]["ub"]) == (1.0, 1e30), id="row-upper-only"),
    pytest.param(lambda m: m.set_coefficient(1, 0, 4.5), [
        {"fn": "COPT_SetElem", "col": 0, "row": 1, "value": 4.5},
    ], lambda f: rows(f)[1]["entries"] == [[1, 1.0], [2, -1.0], [0, 4.5]], id="new-entry"),
    pytest.param(lambda m: m.set_coefficient(0, 1, 0), [
        {"fn": "COPT_SetElem", "col": 1, "row": 0, "value": 0.0},
    ], lambda f: rows(f)[0]["entries"] == [[0, 1.0]], id="entry-removed"),
    pytest.param(lambda m: m.set_objective_coefficient(1, -3), [
        {"fn": "COPT_SetColObj", "n": 1, "idx": [1], "val": [-3.0]},
    ], lambda f: [c["obj"] for c in cols(f)] == [0.0, -3.0, 0.0], id="objective"),
]


@pytest.mark.parametrize(("change", "calls", "applied"), CHANGES)
def test_a_change_makes_its_calls_and_discards_the_solution(solved, optional_fake, change, calls, applied):
    assert solved.get_var_value(0) == 1.0
    assert change(solved) is None
    assert change_calls(optional_fake) == calls
    assert applied(optional_fake)
    assert solved.get_var_value(0) is None and solved.get_objective_value() is None


@pytest.mark.parametrize(
    "unchanged",
    [lambda m: m.set_var_bounds(0), lambda m: m.set_constraint_bounds(1, None, None),
     lambda m: m.set_vars_bounds([], [], []), lambda m: m.set_vars_bounds([0, 1])],
    ids=["no-side", "no-row-side", "empty-lists", "no-lists"],
)
def test_nothing_to_change_makes_no_call_and_keeps_the_solution(solved, optional_fake, unchanged):
    unchanged(solved)
    assert change_calls(optional_fake) == []
    assert solved.get_var_value(0) == 1.0


def test_mip_start_is_handed_over_clamped_and_keeps_the_solution(solved, optional_fake):
    solved.set_mip_start([2, 0], [1e40, -INF])
    solved.set_mip_start((1,), (0.5,))
    assert change_calls(optional_fake) == [
        {"fn": "COPT_AddMipStart", "n": 2, "idx": [2, 0], "val": [1e30, -1e30]},
        {"fn": "COPT_AddMipStart", "n": 1, "idx": [1], "val": [0.5]},
    ]
    assert optional_fake.prob(1)["mip_starts"] == [[[2, 1e30], [0, -1e30]], [[1, 0.5]]]
    assert solved.get_var_value(0) == 1.0
    solved.set_mip_start([], [])
    assert optional_fake.call_count("COPT_AddMipStart") == 2


@pytest.mark.parametrize(
    ("name", "entry_point"),
    [("model.mps", "COPT_WriteMps"), ("MODEL.MpS", "COPT_WriteMps"), ("m.lp", "COPT_WriteLp"),
     ("m.LP", "COPT_WriteLp"), ("dots.in.name.lp", "COPT_WriteLp")],
)
def test_write_picks_the_format_by_suffix_and_keeps_the_solution(solved, optional_fake, tmp_path, name, entry_point):
    path = tmp_path / name
    solved.write(path if entry_point == "COPT_WriteLp" else str(path))
    assert change_calls(optional_fake) == [{"fn": entry_point, "path": str(path)}]
    assert json.loads(path.read_text())["rows"][0]["name"] == "c0"  # the double writes what it holds
    assert solved.get_var_value(0) == 1.0


def test_write_reports_an_unwritable_path_with_the_solvers_code(solved, optional_fake, tmp_path):
    optional_fake.set_message(5, "cannot open the file")
    with pytest.raises(OSError) as raised:
        solved.write(tmp_path / "missing" / "m.mps")
    # COPT's code and text, not the system's error number, which COPT does not report
    assert str(raised.value) == "COPT error in COPT_WriteMps: code 5: cannot open the file"
    assert raised.value.errno is None
    assert solved.get_var_value(0) == 1.0


# --- refusals: nothing reaches COPT, nothing changes -------------------------------------------------------

REFUSALS = [
    (lambda m: m.set_var_bounds(3, 0, 1), IndexError, "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.set_vars_bounds([0, 7], [1, 1]), IndexError,
     "variable index 7 is out of range (the model has 3 variables)"),
    (lambda m: m.set_var_type(5, "C"), IndexError, "variable index 5 is out of range (the model has 3 variables)"),
    (lambda m: m.set_constraint_bounds(2, 0, 1), IndexError,
     "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.set_coefficient(2, 9, 1.0), IndexError,
     "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.set_coefficient(0, 3, math.nan), IndexError,
     "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.set_objective_coefficient(3, 1.0), IndexError,
     "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.set_mip_start([0, 3], [1.0]), IndexError,
     "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.set_var_bounds(0, math.nan, 1), RuntimeError, "Invalid input: lower bounds cannot contain NaN, got NaN"),
    (lambda m: m.set_var_bounds(0, ub=math.nan), RuntimeError, "Invalid input: upper bounds cannot contain NaN, got NaN"),
    (lambda m: m.set_var_bounds(1, 2, 1.5), RuntimeError,
     "Invalid input: variable 1 has lower bound 2 greater than upper bound 1.5"),
    (lambda m: m.set_vars_bounds([0, 2], [0, 0], [1, -INF]), RuntimeError,
     "Invalid input: variable 2 has lower bound 0 greater than upper bound -inf"),
    (lambda m: m.set_vars_bounds([0, 1], [1.0]), ValueError, "lbs has length 1, expected 2"),
    (lambda m: m.set_vars_bounds([0], None, [1.0, 2.0]), ValueError, "ubs has length 2, expected 1"),
    (lambda m: m.set_vars_bounds([0, 1], [1.0, math.nan], [3.0]), ValueError, "ubs has length 1, expected 2"),
    # a lower bound of +inf or an upper bound of -inf admits no value: refused before either side is set
    (lambda m: m.set_var_bounds(0, INF, INF), RuntimeError,
     "Invalid input: variable 0 has lower bound inf: a lower bound of +infinity (1e30 or more) admits no value"),
    (lambda m: m.set_var_bounds(2, 1.0, -2e30), RuntimeError,
     "Invalid input: variable 2 has lower bound 1 greater than upper bound -2000000000000000000000000000000"),
    (lambda m: m.set_var_bounds(2, ub=-1e30), RuntimeError,
     "Invalid input: variable 2 has upper bound -1000000000000000000000000000000: an upper bound of -infinity "
     "(-1e30 or less) admits no value"),
    (lambda m: m.set_vars_bounds([0, 1], [0.0, 1e30]), RuntimeError,
     "Invalid input: variable 1 has lower bound 1000000000000000000000000000000: a lower bound of +infinity "
     "(1e30 or more) admits no value"),
    (lambda m: m.set_vars_bounds([1, 0], [-INF, -INF], [5.0, -INF]), RuntimeError,
     "Invalid input: variable 0 has upper bound -inf: an upper bound of -infinity (-1e30 or less) admits no value"),
    (lambda m: m.set_constraint_bounds(0, -INF, -INF), RuntimeError,
     "Invalid input: constraint 0 has upper bound -inf: an upper bound of -infinity (-1e30 or less) admits no value"),
    (lambda m: m.set_constraint_bounds(1, lb=INF), RuntimeError,
     "Invalid input: constraint 1 has lower bound inf: a lower bound of +infinity (1e30 or more) admits no value"),
    (lambda m: m.set_constraint_bounds(1, 5e30, INF), RuntimeError,
     "Invalid input: constraint 1 has lower bound 5000000000000000000000000000000: a lower bound of +infinity "
     "(1e30 or more) admits no value"),
    (lambda m: m.set_var_type(0, "b"), RuntimeError,
     "Invalid input: unsupported COPT variable type 'b'; expected 'C', 'B', or 'I'"),
    (lambda m: m.set_constraint_bounds(0, 2, 1), RuntimeError, "Invalid input: constraint 0 has invalid bounds [2, 1]"),
    (lambda m: m.set_constraint_bounds(1, math.nan, 1), RuntimeError,
     "Invalid input: constraint 1 has invalid bounds [NaN, 1]"),
    (lambda m: m.set_constraint_bounds(1, ub=math.nan), RuntimeError, "Invalid input: constraint 1 produces a NaN bound"),
    (lambda m: m.set_coefficient(0, 0, INF), RuntimeError, "Invalid input: constraint coefficient must be finite, got inf"),
    (lambda m: m.set_objective_coefficient(0, math.nan), RuntimeError,
     "Invalid input: objective coefficient must be finite, got NaN"),
    (lambda m: m.set_objective_coefficient(0, 1e30), RuntimeError,
     "Invalid input: objective coefficient must be below 1e30 in magnitude, got 1" + "0" * 30),
    (lambda m: m.set_objective_coefficient(0, -1e31), RuntimeError,
     "Invalid input: objective coefficient must be below 1e30 in magnitude, got -1" + "0" * 31),
    (lambda m: m.set_mip_start([0, 1], [1.0]), ValueError, "values has length 1, expected 2"),
    (lambda m: m.set_mip_start([], [math.nan]), ValueError, "values has length 1, expected 0"),
    (lambda m: m.set_mip_start([0], [math.nan]), RuntimeError, "Invalid input: MIP start values cannot contain NaN, got NaN"),
    (lambda m: m.write("model.txt"), ValueError, "write: the file name must end in .mps or .lp"),
    (lambda m: m.write("model.mps.gz"), ValueError, "write: the file name must end in .mps or .lp"),
    (lambda m: m.write("m\0.mps"), RuntimeError, "Invalid name: file name contains an embedded NUL byte"),
]


@pytest.mark.parametrize(("call", "error", "message"), REFUSALS)
def test_refused_calls_change_nothing(solved, optional_fake, call, error, message):
    before = optional_fake.prob(1)
    with pytest.raises(error) as raised:
        call(solved)
    assert str(raised.value) == message
    assert change_calls(optional_fake) == []
    assert optional_fake.prob(1) == before
    assert solved.get_var_value(0) == 1.0


class BytesPath:
    def __fspath__(self):
        return b"m.mps"


@pytest.mark.parametrize(
    ("call", "error", "message", "parameter"),
    [
        (lambda m: m.set_var_type(0, "CI"), ValueError, "expected a string of length 1", "vtype"),
        (lambda m: m.set_var_bounds(-1), OverflowError, None, "var_id"),
        (lambda m: m.set_vars_bounds("01"), TypeError, None, "var_ids"),
        (lambda m: m.set_coefficient(0, 0, "1"), TypeError, None, "value"),
        (lambda m: m.set_vars_bounds([0, 1], [1.0]), ValueError, "lbs has length 1, expected 2", "lbs"),
        (lambda m: m.set_vars_bounds([0, 1], None, [1.0] * 3), ValueError, "ubs has length 3, expected 2", "ubs"),
        (lambda m: m.set_mip_start([0, 1], [1.0]), ValueError, "values has length 1, expected 2", "values"),
        (lambda m: m.write(None), TypeError, "'None' is not an instance of 'str'", "path"),
        (lambda m: m.write(b"m.mps"), TypeError, "'bytes' object is not an instance of 'str'", "path"),
        (lambda m: m.write(BytesPath()), TypeError, "'BytesPath' object is not an instance of 'str'", "path"),
    ],
)
def test_conversion_refusals_carry_the_parameter_note(solved, optional_fake, call, error, message, parameter):
    with pytest.raises(error) as raised:
        call(solved)
    if message is not None:
        assert str(raised.value) == message
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert change_calls(optional_fake) == []


def test_binding_refusals(solved):
    with pytest.raises(TypeError) as missing:
        solved.set_var_type(0)
    assert str(missing.value) == "Model.set_var_type() missing 1 required positional argument: 'vtype'"
    with pytest.raises(TypeError) as extra:
        solved.set_coefficient(0, 0, 1.0, 2.0)
    assert "Model.set_coefficient() takes" in str(extra.value)


# --- scripted failures -------------------------------------------------------------------------------------

def test_a_refused_change_keeps_the_model_and_the_solution(solved, optional_fake):
    optional_fake.fail("COPT_SetElem", 7, times=1)
    optional_fake.set_message(7, "no such entry")
    with pytest.raises(RuntimeError) as raised:
        solved.set_coefficient(0, 0, 2.0)
    assert str(raised.value) == "COPT error in COPT_SetElem: code 7: no such entry"
    assert rows(optional_fake)[0]["entries"] == [[0, 1.0], [1, 2.0]]
    assert solved.get_var_value(0) == 1.0


@pytest.mark.parametrize(
    ("change", "upper_entry"),
    [(lambda m: m.set_var_bounds(0, 1, 2), "COPT_SetColUpper"),
     (lambda m: m.set_vars_bounds([0], [1], [2]), "COPT_SetColUpper"),
     (lambda m: m.set_constraint_bounds(0, 1, 2), "COPT_SetRowUpper")],
)
def test_when_the_second_side_fails_the_first_stays_and_the_solution_is_gone(solved, optional_fake, change, upper_entry):
    optional_fake.fail(upper_entry, 9, times=1)
    with pytest.raises(RuntimeError) as raised:
        change(solved)
    assert str(raised.value) == f"COPT error in {upper_entry}: code 9"
    items = cols(optional_fake)[0] if "Col" in upper_entry else rows(optional_fake)[0]
    assert items["lb"] == 1.0 and items["ub"] != 2.0
    assert solved.get_var_value(0) is None


def test_a_refused_mip_start_raises_and_keeps_the_solution(solved, optional_fake):
    optional_fake.fail("COPT_AddMipStart", 3, times=1)
    with pytest.raises(RuntimeError, match="COPT error in COPT_AddMipStart: code 3"):
        solved.set_mip_start([0], [1.0])
    assert optional_fake.prob(1)["mip_starts"] == []
    assert solved.get_var_value(0) == 1.0


# --- access and threads ------------------------------------------------------------------------------------

def test_changes_take_exclusive_access_and_write_shared(solved, optional_fake, tmp_path):
    with pytest.raises(RuntimeError) as raised:
        solved.set_var_bounds(0, CallsBack(lambda: solved.get_var_value(0), 1.0))
    assert str(raised.value) == "Already mutably borrowed"
    assert raised.value.__notes__ == ["while processing 'lb'"]
    assert change_calls(optional_fake) == []

    seen = []

    class ReadingPath:
        def __fspath__(self):
            seen.append(solved.get_var_value(1))
            return str(tmp_path / "m.lp")

    solved.write(ReadingPath())
    assert seen == [2.0]
    assert (tmp_path / "m.lp").exists()


def test_changes_refuse_another_thread(solved, optional_fake):
    error = run_in_thread(lambda: solved.set_objective_coefficient(0, 1.0))
    assert type(error).__name__ == "InternalFailure"
    assert change_calls(optional_fake) == []


# --- a library without the optional entry points -------------------------------------------------------------

def test_the_required_objective_setter_serves_without_the_optional_ones(fake, fake_home):
    model = Model(dll_path=fake_home)
    model.add_variables(2)
    model.set_objective_coefficient(1, 2.5)
    assert [c["val"] for c in fake.calls_of("COPT_SetColObj")] == [[2.5]]
    assert fake.prob(1)["cols"][1]["obj"] == 2.5
