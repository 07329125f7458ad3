"""Reading back and deleting, on the double's variant with the optional entry points: the exact COPT
calls, what the getters make of COPT's answers, the renumbering after a deletion, the refusals
(nothing reaches COPT, nothing changes), scripted failures, and what a library without the entry points
still serves (its refusals: test_missing_entry_points.py)."""

from __future__ import annotations

import math

import pytest

from fakecopt import variant_home
from quorlix_copt import Model

INF = math.inf


@pytest.fixture
def solved(optional_fake):
    """x0 in [-inf, 10] named "a", x1 binary, x2 integer in [0, inf); c0: x0 + 2 x1 <= 4 named "cap",
    c1: x1 - x2 + 3 >= 1 (bounds [-2, inf)); objective maximize 1.5 x0 - x2 + 7; solved on the double
    (problem 1), the log emptied afterwards."""
    model = Model(dll_path=str(variant_home("optional")))
    model.add_variables(3, names=["a", "x1", "x2"], vtypes=["C", "B", "I"], lbs=[-INF, 0.0, 0.0], ubs=[10.0, 1.0, INF])
    model.add_constraints([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 3.0], ["<", ">"], [4.0, 1.0],
                          ["cap", "c1"])
    model.set_objective([0, 2], [1.5, -1.0], 7.0, 1)
    optional_fake.set_solution([1.0, 2.0, 3.0])
    assert model.optimize() == 1
    optional_fake.reset()
    return model


def read_back_calls(fake):
    return [{k: v for k, v in c.items() if k not in ("prob", "rc")} for c in fake.calls()
            if not c["fn"].startswith("COPT_Delete")]


def name_calls(fn, index, name):
    """The two calls a name takes: its size, then the name into a buffer of that size."""
    size = len(name.encode()) + 1
    return [{"fn": fn, "index": index, "buff_null": True, "size": 0, "name": name},
            {"fn": fn, "index": index, "buff_null": False, "size": size, "name": name}]


def info_call(fn, name, idx, val):
    return {"fn": fn, "name": name, "n": len(idx), "idx": idx, "val": val}


READS = [
    pytest.param(lambda m: m.get_var_names(), name_calls("COPT_GetColName", 0, "a") +
                 name_calls("COPT_GetColName", 1, "x1") + name_calls("COPT_GetColName", 2, "x2"),
                 ["a", "x1", "x2"], id="var-names"),
    pytest.param(lambda m: m.get_var_name(2), name_calls("COPT_GetColName", 2, "x2"), "x2", id="var-name"),
    pytest.param(lambda m: m.get_constraint_names((1, 1)), name_calls("COPT_GetRowName", 1, "c1") * 2,
                 ["c1", "c1"], id="constraint-names-repeated"),
    pytest.param(lambda m: m.get_constraint_name(0), name_calls("COPT_GetRowName", 0, "cap"), "cap",
                 id="constraint-name"),
    pytest.param(lambda m: m.get_var_bounds(), [info_call("COPT_GetColInfo", "LB", [0, 1, 2], [-1e30, 0.0, 0.0]),
                                                 info_call("COPT_GetColInfo", "UB", [0, 1, 2], [10.0, 1.0, 1e30])],
                 ([-INF, 0.0, 0.0], [10.0, 1.0, INF]), id="var-bounds-infinite-sides"),
    pytest.param(lambda m: m.get_var_bounds([2]), [info_call("COPT_GetColInfo", "LB", [2], [0.0]),
                                                   info_call("COPT_GetColInfo", "UB", [2], [1e30])],
                 ([0.0], [INF]), id="var-bounds-listed"),
    pytest.param(lambda m: m.get_constraint_bounds(), [info_call("COPT_GetRowInfo", "LB", [0, 1], [-1e30, -2.0]),
                                                       info_call("COPT_GetRowInfo", "UB", [0, 1], [4.0, 1e30])],
                 ([-INF, -2.0], [4.0, INF]), id="constraint-bounds-constant-moved"),
    pytest.param(lambda m: m.get_var_types([2, 0, 1]), [{"fn": "COPT_GetColType", "n": 3, "idx": [2, 0, 1],
                                                         "types": "ICB"}],
                 ["I", "C", "B"], id="types"),
    pytest.param(lambda m: m.get_objective_coefficients(), [info_call("COPT_GetColInfo", "Obj", [0, 1, 2],
                                                                      [1.5, 0.0, -1.0])],
                 [1.5, 0.0, -1.0], id="objective-coefficients"),
    pytest.param(lambda m: m.get_coefficient(0, 1), [{"fn": "COPT_GetElem", "col": 1, "row": 0, "value": 2.0}], 2.0,
                 id="coefficient"),
    pytest.param(lambda m: m.get_coefficient(1, 0), [{"fn": "COPT_GetElem", "col": 0, "row": 1, "value": 0.0}], 0.0,
                 id="coefficient-absent"),
    pytest.param(lambda m: m.get_row(1), [
        {"fn": "COPT_GetRows", "n": 1, "idx": [1], "entries_null": True, "size": 0, "req": 2},
        {"fn": "COPT_GetRows", "n": 1, "idx": [1], "entries_null": False, "size": 2, "req": 2},
    ], ([1, 2], [1.0, -1.0]), id="row"),
    pytest.param(lambda m: m.get_objective_sense(), [
        {"fn": "COPT_GetIntAttr", "name": "ObjSense", "initial": 0, "value": -1}], 1, id="sense"),
    pytest.param(lambda m: m.get_objective_constant(), [
        {"fn": "COPT_GetDblAttr", "name": "ObjConst", "initial": 0.0, "value": 7.0}], 7.0, id="constant"),
    pytest.param(lambda m: m.get_model_attr("Elems"), [
        {"fn": "COPT_GetIntAttr", "name": "Elems", "initial": 0, "value": 4}], 4, id="elems"),
    pytest.param(lambda m: m.get_var_names([]), [], [], id="no-ids-no-call"),
]


@pytest.mark.parametrize(("read", "calls", "expected"), READS)
def test_a_getter_makes_its_calls_and_keeps_the_solution(solved, optional_fake, read, calls, expected):
    result = read(solved)
    assert result == expected and type(result) is type(expected)
    assert read_back_calls(optional_fake) == calls
    assert solved.get_var_value(0) == 1.0


def test_objective_sense_and_constant_before_any_objective(optional_fake):
    model = Model(dll_path=str(variant_home("optional")))
    assert (model.get_objective_sense(), model.get_objective_constant()) == (0, 0.0)
    model.set_objective([], [], -2.5, 0)
    assert (model.get_objective_sense(), model.get_objective_constant()) == (0, -2.5)


def test_names_keep_their_bytes_and_show_undecodable_ones_replaced(optional_fake):
    model = Model(dll_path=str(variant_home("optional")))
    model.add_variables(2, names=["wärme €", ""])
    assert model.get_var_names() == ["wärme €", ""]
    assert [c["size"] for c in optional_fake.calls_of("COPT_GetColName")] == [0, len("wärme €".encode()) + 1, 0, 1]


# --- deleting ---------------------------------------------------------------------------------------------

DELETIONS = [
    pytest.param(lambda m: m.delete_vars([2, 0]), [{"fn": "COPT_DelCols", "n": 2, "idx": [0, 2]}],
                 lambda f: [c["name"] for c in f.prob(1)["cols"]] == ["x1"] and
                 [r["entries"] for r in f.prob(1)["rows"]] == [[[0, 2.0]], [[0, 1.0]]], (1, 2), id="vars"),
    pytest.param(lambda m: m.delete_vars(range(3)), [{"fn": "COPT_DelCols", "n": 3, "idx": [0, 1, 2]}],
                 lambda f: f.prob(1)["cols"] == [], (0, 2), id="all-vars"),
    pytest.param(lambda m: m.delete_constraints((0,)), [{"fn": "COPT_DelRows", "n": 1, "idx": [0]}],
                 lambda f: [r["name"] for r in f.prob(1)["rows"]] == ["c1"], (3, 1), id="constraint"),
]


@pytest.mark.parametrize(("delete", "calls", "applied", "next_ids"), DELETIONS)
def test_a_deletion_renumbers_and_discards_the_solution(solved, optional_fake, delete, calls, applied, next_ids):
    assert delete(solved) is None
    assert read_back_calls(optional_fake) == calls
    assert applied(optional_fake)
    assert solved.get_var_value(0) is None and solved.get_objective_value() is None
    # the next new ids are the new counts, and the ids up to them are accepted again
    assert solved.add_variable() == next_ids[0]
    assert solved.add_constraint([next_ids[0]], [1.0], 0.0, "<", 1.0) == next_ids[1]
    assert solved.get_var_names()[-1] == f"x{next_ids[0]}"


def test_an_empty_deletion_makes_no_call_and_keeps_the_solution(solved, optional_fake):
    solved.delete_vars([])
    solved.delete_constraints(())
    assert read_back_calls(optional_fake) == []
    assert solved.get_var_value(0) == 1.0


# --- refusals: nothing reaches COPT, nothing changes ------------------------------------------------------

REFUSALS = [
    (lambda m: m.get_var_names([0, 3]), IndexError, "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.get_var_name(3), IndexError, "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.get_constraint_names([2]), IndexError,
     "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.get_constraint_name(2), IndexError, "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.get_var_bounds([5]), IndexError, "variable index 5 is out of range (the model has 3 variables)"),
    (lambda m: m.get_var_types([3]), IndexError, "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.get_constraint_bounds([0, 9]), IndexError,
     "constraint index 9 is out of range (the model has 2 constraints)"),
    (lambda m: m.get_objective_coefficients([4]), IndexError,
     "variable index 4 is out of range (the model has 3 variables)"),
    (lambda m: m.get_coefficient(2, 9), IndexError, "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.get_coefficient(0, 3), IndexError, "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.get_row(2), IndexError, "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.delete_vars([1, 3]), IndexError, "variable index 3 is out of range (the model has 3 variables)"),
    (lambda m: m.delete_vars([2, 0, 2]), ValueError, "variable index 2 is listed more than once"),
    (lambda m: m.delete_constraints([0, 2]), IndexError,
     "constraint index 2 is out of range (the model has 2 constraints)"),
    (lambda m: m.delete_constraints([1, 1]), ValueError, "constraint index 1 is listed more than once"),
]


@pytest.mark.parametrize(("call", "error", "message"), REFUSALS)
def test_refused_calls_change_nothing(solved, optional_fake, call, error, message):
    before = optional_fake.prob(1)
    with pytest.raises(error) as raised:
        call(solved)
    assert str(raised.value) == message
    assert read_back_calls(optional_fake) == []
    assert optional_fake.prob(1) == before
    assert solved.get_var_value(0) == 1.0


@pytest.mark.parametrize(
    ("call", "error", "parameter"),
    [(lambda m: m.delete_vars("01"), TypeError, "var_ids"), (lambda m: m.delete_constraints([-1]), OverflowError,
                                                             "con_ids"),
     (lambda m: m.get_var_bounds(0), TypeError, "var_ids"), (lambda m: m.get_row(-1), OverflowError, "con_id")],
)
def test_conversion_refusals_carry_the_parameter_note(solved, optional_fake, call, error, parameter):
    with pytest.raises(error) as raised:
        call(solved)
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert read_back_calls(optional_fake) == []


# --- scripted failures ------------------------------------------------------------------------------------

@pytest.mark.parametrize(
    ("delete", "entry_point"),
    [(lambda m: m.delete_vars([0]), "COPT_DelCols"), (lambda m: m.delete_constraints([0]), "COPT_DelRows")],
)
def test_a_refused_deletion_keeps_the_ids_and_the_solution(solved, optional_fake, delete, entry_point):
    optional_fake.fail(entry_point, 7, times=1)
    optional_fake.set_message(7, "not now")
    with pytest.raises(RuntimeError) as raised:
        delete(solved)
    assert str(raised.value) == f"COPT error in {entry_point}: code 7: not now"
    assert solved.get_var_value(0) == 1.0
    assert (solved.add_variable(), solved.add_constraint([], [], 0.0, "<", 1.0)) == (3, 2)


@pytest.mark.parametrize(
    ("read", "failing", "message"),
    [(lambda m: m.get_var_bounds(), "COPT_GetColInfo(UB)", "COPT error in COPT_GetColInfo(UB): code 6"),
     (lambda m: m.get_var_name(0), "COPT_GetColName", "COPT error in COPT_GetColName: code 6"),
     (lambda m: m.get_row(0), "COPT_GetRows", "COPT error in COPT_GetRows: code 6"),
     (lambda m: m.get_objective_sense(), "COPT_GetIntAttr(ObjSense)", "COPT error in COPT_GetIntAttr(ObjSense): code 6")],
)
def test_a_refused_read_raises_the_solvers_error(solved, optional_fake, read, failing, message):
    optional_fake.fail(failing, 6, times=1)
    with pytest.raises(RuntimeError) as raised:
        read(solved)
    assert str(raised.value) == message
    assert solved.get_var_value(0) == 1.0


def test_reads_take_shared_access_and_deletions_exclusive(solved, optional_fake):
    class ReadingIndex:
        def __index__(self):
            return solved.get_var_name(0) and 0

    assert solved.get_var_names([ReadingIndex()]) == ["a"]
    with pytest.raises(RuntimeError, match="Already mutably borrowed"):
        solved.delete_vars([ReadingIndex()])
    assert optional_fake.calls_of("COPT_DelCols") == []


# --- a library without the optional entry points ------------------------------------------------------------

def test_sense_and_constant_need_only_the_required_attribute_getters(fake, fake_home):
    model = Model(dll_path=fake_home)
    model.set_objective([], [], 1.25, 1)
    assert (model.get_objective_sense(), model.get_objective_constant()) == (1, 1.25)
