"""set_quadratic_objective and set_objective's clearing of it, on the double's variant with the optional
entry points: the exact COPT calls, refusals that change nothing, and a library without the entry points."""

from __future__ import annotations

import math

import pytest

from fakecopt import variant_home
from quorlix_copt import Model

OBJECTIVE_CALLS = ("COPT_SetQuadObj", "COPT_DelQuadObj", "COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense")


@pytest.fixture
def solved(optional_fake):
    """Three variables solved on the double (problem 1); the log is emptied afterwards."""
    model = Model(dll_path=str(variant_home("optional")))
    model.add_variables(3)
    optional_fake.set_dbl_attr("ObjVal", 2.5)
    assert model.optimize() == 1
    optional_fake.reset()
    return model


def objective_calls(fake):
    return [{k: v for k, v in c.items() if k not in ("prob", "rc")} for c in fake.calls()
            if c["fn"] in OBJECTIVE_CALLS]


def test_terms_reach_copt_as_given_and_discard_the_solution(solved, optional_fake):
    assert solved.set_quadratic_objective([0, 2, 1], [0, 1, 2], [1.5, -2.0, 4.0]) is None
    assert objective_calls(optional_fake) == [
        {"fn": "COPT_SetQuadObj", "n": 3, "rows": [0, 2, 1], "cols": [0, 1, 2], "val": [1.5, -2.0, 4.0]}]
    assert optional_fake.prob(1)["quad_terms"] == [[0, 0, 1.5], [2, 1, -2.0], [1, 2, 4.0]]
    assert solved.get_objective_value() is None
    assert solved.get_model_attr("HasQObj") == 1


def test_set_objective_keeps_its_calls_without_a_quadratic_part(solved, optional_fake):
    solved.set_objective([0], [1.0], 2.0, 1)
    assert [c["fn"] for c in objective_calls(optional_fake)] == ["COPT_SetColObj", "COPT_SetObjConst",
                                                                 "COPT_SetObjSense"]


def test_set_objective_clears_a_quadratic_part_first_and_once(solved, optional_fake):
    solved.set_quadratic_objective([0], [1], [3.0])
    optional_fake.reset()
    solved.set_objective([0], [1.0], 2.0, 1)
    solved.set_objective([1], [1.0], 0.0, 0)
    assert [c["fn"] for c in objective_calls(optional_fake)] == [
        "COPT_DelQuadObj", "COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense",
        "COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense"]
    assert solved.get_model_attr("HasQObj") == 0


def test_empty_terms_set_no_quadratic_part_to_clear(solved, optional_fake):
    solved.set_quadratic_objective([0], [0], [1.0])
    solved.set_quadratic_objective([], [], [])
    optional_fake.reset()
    solved.set_objective([0], [1.0], 0.0, 0)
    assert [c["fn"] for c in objective_calls(optional_fake)][0] == "COPT_SetColObj"


def test_a_failed_set_still_leaves_a_part_to_clear(solved, optional_fake):
    optional_fake.fail("COPT_SetQuadObj", 3, 1)
    with pytest.raises(RuntimeError, match="^COPT error in COPT_SetQuadObj: code 3$"):
        solved.set_quadratic_objective([0], [1], [3.0])
    assert solved.get_objective_value() == 2.5  # a refused call keeps the solution
    solved.set_objective([0], [1.0], 0.0, 0)
    assert optional_fake.calls_of("COPT_DelQuadObj")


def test_a_failed_clear_stops_set_objective_before_the_linear_part(solved, optional_fake):
    solved.set_quadratic_objective([0], [1], [3.0])
    optional_fake.reset()
    optional_fake.fail("COPT_DelQuadObj", 4, 1)
    with pytest.raises(RuntimeError, match="^COPT error in COPT_DelQuadObj: code 4$"):
        solved.set_objective([0], [1.0], 0.0, 0)
    assert [c["fn"] for c in objective_calls(optional_fake)] == ["COPT_DelQuadObj"]
    solved.set_objective([0], [1.0], 0.0, 0)  # still there, so cleared now
    assert len(optional_fake.calls_of("COPT_DelQuadObj")) == 2


@pytest.mark.parametrize(
    ("args", "error", "message", "note"),
    [
        (([0, 1], [0], [1.0, 1.0]), ValueError, "var2s has length 1, expected 2", "var2s"),
        (([0], [0], []), ValueError, "coeffs has length 0, expected 1", "coeffs"),
        (([0], [3], [1.0]), RuntimeError, "Invalid variable index: 3", None),
        (([5], [0], [1.0]), RuntimeError, "Invalid variable index: 5", None),
        (([0], [1], [math.nan]), RuntimeError,
         "Invalid input: quadratic objective coefficient must be finite, got NaN", None),
        (([0], [1], [-math.inf]), RuntimeError,
         "Invalid input: quadratic objective coefficient must be finite, got -inf", None),
        (([0], [1], [1e30]), RuntimeError,
         "Invalid input: quadratic objective coefficient must be below 1e30 in magnitude, got "
         "1000000000000000000000000000000", None),
    ],
)
def test_refused_terms_change_nothing(solved, optional_fake, args, error, message, note):
    with pytest.raises(error) as raised:
        solved.set_quadratic_objective(*args)
    assert str(raised.value) == message
    assert getattr(raised.value, "__notes__", [None]) == ([f"while processing '{note}'"] if note else [None])
    assert objective_calls(optional_fake) == []
    assert solved.get_objective_value() == 2.5
    solved.set_objective([0], [1.0], 0.0, 0)
    assert optional_fake.calls_of("COPT_DelQuadObj") == []


@pytest.mark.parametrize("arg", [[-1], [2**64], ["0"], [0.5]])
def test_ids_of_another_type_are_refused_by_conversion(solved, optional_fake, arg):
    with pytest.raises((TypeError, OverflowError)):
        solved.set_quadratic_objective(arg, [0], [1.0])
    assert objective_calls(optional_fake) == []


def test_a_library_without_the_entry_points_changes_nothing(model, fake):
    model.add_variables(2)
    with pytest.raises(RuntimeError, match="does not provide COPT_SetQuadObj$"):
        model.set_quadratic_objective([0], [1], [1.0])
    model.set_objective([0], [1.0], 0.0, 0)
    assert [c["fn"] for c in fake.calls() if c["fn"].startswith("COPT_Set")] == [
        "COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense"]
