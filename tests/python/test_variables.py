"""add_variable and add_variables as users call them, with what COPT receives."""

import math

import pytest


def cols(fake):
    return fake.calls_of("COPT_AddCols")


def test_defaults_and_names_continue_across_batches(model, fake):
    assert model.add_variable() == 0
    assert model.add_variables(2) == [1, 2]
    first, batch = cols(fake)
    assert (first["n"], first["names"], first["types"], first["lb"], first["ub"]) == (1, ["x0"], "C", [0.0], [1e30])
    assert (batch["n"], batch["names"], batch["types"], batch["lb"], batch["ub"]) == (
        2, ["x1", "x2"], "CC", [0.0, 0.0], [1e30, 1e30])
    assert all(batch[k] is None for k in ("obj", "beg", "cnt", "idx", "val"))


def test_given_name_type_and_bounds_are_passed_unchanged(model, fake):
    assert model.add_variable("y", "B", 0, 1) == 0
    assert model.add_variables(2, names=("a", ""), vtypes=["I", "C"], lbs=(0, 1), ubs=[1.0, 2.0]) == [1, 2]
    single, batch = cols(fake)
    assert (single["names"], single["types"], single["lb"], single["ub"]) == (["y"], "B", [0.0], [1.0])
    assert (batch["names"], batch["types"], batch["lb"], batch["ub"]) == (["a", ""], "IC", [0.0, 1.0], [1.0, 2.0])


def test_none_is_the_same_as_omitting(model, fake):
    model.add_variables(2, names=None, vtypes=None, lbs=None, ubs=None)
    model.add_variable(None, None, None, None)
    assert [c["names"] for c in cols(fake)] == [["x0", "x1"], ["x2"]]


def test_infinite_and_huge_bounds_are_clamped(model, fake):
    model.add_variable(lb=-math.inf, ub=math.inf)
    model.add_variables(2, lbs=[1e40, -5e30], ubs=[math.inf, 0.0])
    single, batch = cols(fake)
    assert (single["lb"], single["ub"]) == ([-1e30], [1e30])
    assert (batch["lb"], batch["ub"]) == ([1e30, -1e30], [1e30, 0.0])


def test_empty_batch_makes_no_copt_call(model, fake):
    assert model.add_variables(0) == []
    assert cols(fake) == []
    assert model.add_variable() == 0


# (call on a model with three variables, exact RuntimeError text)
REFUSED = [
    (lambda m: m.add_variables(2, names=["a"]), "Invalid input: variable names has length 1, expected 2"),
    (lambda m: m.add_variables(0, names=["a"]), "Invalid input: variable names has length 1, expected 0"),
    (lambda m: m.add_variables(2, vtypes=["C", "X"]),
     "Invalid input: unsupported COPT variable type 'X'; expected 'C', 'B', or 'I'"),
    (lambda m: m.add_variable(vtype="b"), "Invalid input: unsupported COPT variable type 'b'; expected 'C', 'B', or 'I'"),
    (lambda m: m.add_variable(vtype="\u00e9"),
     "Invalid input: unsupported COPT variable type '\u00e9'; expected 'C', 'B', or 'I'"),
    (lambda m: m.add_variable(lb=2, ub=1), "Invalid input: variable 3 has lower bound 2 greater than upper bound 1"),
    (lambda m: m.add_variable(lb=1.5, ub=1), "Invalid input: variable 3 has lower bound 1.5 greater than upper bound 1"),
    (lambda m: m.add_variable(lb=math.nan), "Invalid input: lower bounds cannot contain NaN, got NaN"),
    (lambda m: m.add_variable(vtype="X", ub=math.nan), "Invalid input: upper bounds cannot contain NaN, got NaN"),
    (lambda m: m.add_variables(2, lbs=[0.0]), "Invalid input: lower bounds has length 1, expected 2"),
    (lambda m: m.add_variables(2**31), "Invalid input: variable count exceeds COPT's c_int range"),
    (lambda m: m.add_variable(name="a\0b"), "Invalid name: variable name contains an embedded NUL byte"),
]


@pytest.mark.parametrize(("call", "message"), REFUSED)
def test_refused_batch_adds_nothing(model, fake, call, message):
    model.add_variables(3)
    with pytest.raises(RuntimeError) as raised:
        call(model)
    assert str(raised.value) == message
    assert len(cols(fake)) == 1
    assert model.add_variable() == 3


def test_failed_copt_call_keeps_the_count_and_the_solution(model, fake):
    fake.set_solution([4.0])
    model.add_variable()
    assert model.optimize() == 1
    fake.fail("COPT_AddCols", 7, 1)
    fake.set_message(7, "bad columns")
    with pytest.raises(RuntimeError, match="^COPT error in COPT_AddCols: code 7: bad columns$"):
        model.add_variables(2)
    assert model.get_var_value(0) == 4.0
    assert model.add_variable() == 1


def test_successful_batch_discards_the_solution(model, fake):
    model.add_variable()
    model.optimize()
    assert model.get_objective_value() is not None
    model.add_variable()
    assert (model.get_var_value(0), model.get_objective_value()) == (None, None)
