"""compute_iis on the double's variant with the optional entry points: the exact COPT calls, the IIS
object, a feasible model, failures, and a library without the entry points."""

from __future__ import annotations

import pytest

from fakecopt import variant_home
from quorlix_copt import Model

IIS_CALLS = ("COPT_ComputeIIS", "COPT_GetColLowerIIS", "COPT_GetColUpperIIS", "COPT_GetRowLowerIIS",
             "COPT_GetRowUpperIIS")


@pytest.fixture
def solved(optional_fake):
    """Three variables and two rows solved on the double; the log is emptied afterwards."""
    model = Model(dll_path=str(variant_home("optional")))
    model.add_variables(3)
    model.add_constraints([[0, 1], [1, 2]], [[1.0, 1.0], [1.0, 1.0]], [0.0, 0.0], ["<", ">"], [1.0, 3.0])
    optional_fake.set_dbl_attr("ObjVal", 2.5)
    assert model.optimize() == 1
    optional_fake.reset()
    return model


def test_members_are_read_for_every_column_and_row(solved, optional_fake):
    optional_fake.set_iis(0, [0, 1, 0])
    optional_fake.set_iis(1, [0, 0, 1])
    optional_fake.set_iis(2, [0, 1])
    optional_fake.set_iis(3, [1, 0])
    iis = solved.compute_iis()
    assert (iis.var_lower, iis.var_upper, iis.con_lower, iis.con_upper) == ([1], [2], [1], [0])
    assert repr(iis) == "IIS(var_lower=[1], var_upper=[2], con_lower=[1], con_upper=[0])"
    calls = [{k: v for k, v in c.items() if k not in ("prob", "rc")} for c in optional_fake.calls()
             if c["fn"] in IIS_CALLS or c.get("name") == "HasIIS"]
    assert calls == [
        {"fn": "COPT_ComputeIIS"},
        {"fn": "COPT_GetIntAttr", "name": "HasIIS", "initial": 0, "value": 1},
        {"fn": "COPT_GetColLowerIIS", "n": 3, "idx": [0, 1, 2]},
        {"fn": "COPT_GetColUpperIIS", "n": 3, "idx": [0, 1, 2]},
        {"fn": "COPT_GetRowLowerIIS", "n": 2, "idx": [0, 1]},
        {"fn": "COPT_GetRowUpperIIS", "n": 2, "idx": [0, 1]},
    ]
    assert solved.get_objective_value() == 2.5  # the model is unchanged, and so is its solution


def test_the_object_is_read_only_and_made_only_by_compute_iis(solved, optional_fake):
    optional_fake.set_iis(3, [1])
    iis = solved.compute_iis()
    with pytest.raises(AttributeError):
        iis.con_upper = []  # type: ignore[misc]
    with pytest.raises(TypeError, match="made by Model.compute_iis"):
        type(iis)()
    assert type(iis).__name__ == "IIS" and type(iis).__module__ == "builtins"


def test_a_feasible_model_raises(solved, optional_fake):
    with pytest.raises(RuntimeError, match="^compute_iis: the model is feasible, so it has no irreducible"):
        solved.compute_iis()
    assert [c["fn"] for c in optional_fake.calls() if c["fn"] in IIS_CALLS] == ["COPT_ComputeIIS"]


@pytest.mark.parametrize("failing", IIS_CALLS)
def test_a_failing_call_raises_with_copt_text(solved, optional_fake, failing):
    optional_fake.set_iis(0, [1])
    optional_fake.fail(failing, 6, 1)
    with pytest.raises(RuntimeError, match=f"^COPT error in {failing}: code 6$"):
        solved.compute_iis()
    assert solved.get_objective_value() == 2.5


def test_a_library_without_the_entry_points_calls_nothing(model, fake):
    model.add_variables(2)
    with pytest.raises(RuntimeError, match="does not provide COPT_ComputeIIS$"):
        model.compute_iis()
    assert fake.calls_of("COPT_GetIntAttr") == []
