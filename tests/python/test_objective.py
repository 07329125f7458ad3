"""set_objective: the whole objective is replaced, densely, with its constant and sense."""

import math

import pytest


@pytest.fixture
def model_three_vars(model):
    model.add_variables(3)
    return model


def objective_calls(fake):
    names = ("COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense")
    return [{k: v for k, v in c.items() if k not in ("prob", "rc")} for c in fake.calls() if c["fn"] in names]


def test_dense_coefficients_constant_and_sense(model_three_vars, fake):
    assert model_three_vars.set_objective([0, 2], [2.0, 3.0], 5.0, 0) is None
    assert objective_calls(fake) == [
        {"fn": "COPT_SetColObj", "n": 3, "idx": [0, 1, 2], "val": [2.0, 0.0, 3.0]},
        {"fn": "COPT_SetObjConst", "value": 5.0},
        {"fn": "COPT_SetObjSense", "sense": 1},
    ]


def test_repeated_terms_are_summed_and_earlier_coefficients_cleared(model_three_vars, fake):
    model_three_vars.set_objective([1, 1, 0], [1.0, 2.0, 4.0], 0.0, 0)
    model_three_vars.set_objective((0,), (4,), 0, 0)
    first, second = [c["val"] for c in fake.calls_of("COPT_SetColObj")]
    assert (first, second) == ([4.0, 3.0, 0.0], [4.0, 0.0, 0.0])


@pytest.mark.parametrize(("sense", "copt_sense"), [(1, -1), (True, -1), (0, 1), (-1, 1), (2, 1), (False, 1)])
def test_only_one_maximizes(model_three_vars, fake, sense, copt_sense):
    model_three_vars.set_objective([0], [1.0], 0.0, sense)
    assert fake.calls_of("COPT_SetObjSense")[-1]["sense"] == copt_sense


def test_constant_only_objective_zeroes_every_column(model_three_vars, fake):
    model_three_vars.set_objective([], [], 4.0, 0)
    assert fake.calls_of("COPT_SetColObj")[-1]["val"] == [0.0, 0.0, 0.0]
    assert fake.calls_of("COPT_SetObjConst")[-1]["value"] == 4.0


def test_model_without_variables_sets_only_constant_and_sense(model, fake):
    model.set_objective([], [], 7.0, 1)
    assert [c["fn"] for c in objective_calls(fake)] == ["COPT_SetObjConst", "COPT_SetObjSense"]


@pytest.mark.parametrize(
    ("call", "error", "message"),
    [
        (lambda m: m.set_objective([0, 1], [1.0], 0.0, 1), ValueError, "objective coefficients has length 1, expected 2"),
        (lambda m: m.set_objective([3], [1.0], 0.0, 1), RuntimeError, "Invalid variable index: 3"),
        (lambda m: m.set_objective([0, 0], [1e308, 1e308], 0.0, 1), RuntimeError,
         "Invalid input: summed objective coefficient must be finite, got inf"),
        (lambda m: m.set_objective([0], [math.nan], 0.0, 1), RuntimeError,
         "Invalid input: objective coefficient must be finite, got NaN"),
        (lambda m: m.set_objective([], [], -math.inf, 1), RuntimeError,
         "Invalid input: objective constant must be finite, got -inf"),
    ],
)
def test_refused_objective_changes_nothing(model_three_vars, fake, call, error, message):
    model_three_vars.optimize()
    with pytest.raises(error) as raised:
        call(model_three_vars)
    assert str(raised.value) == message
    assert objective_calls(fake) == []
    assert model_three_vars.get_objective_value() == 0.0


@pytest.mark.parametrize("failing", ["COPT_SetColObj", "COPT_SetObjConst", "COPT_SetObjSense"])
def test_failed_copt_call_keeps_the_solution(model_three_vars, fake, failing):
    fake.set_dbl_attr("ObjVal", 2.5)
    model_three_vars.optimize()
    fake.fail(failing, 3, 1)
    with pytest.raises(RuntimeError, match=f"^COPT error in {failing}: code 3$"):
        model_three_vars.set_objective([0], [1.0], 0.0, 1)
    assert model_three_vars.get_objective_value() == 2.5
    model_three_vars.set_objective([0], [1.0], 0.0, 1)
    assert model_three_vars.get_objective_value() is None
