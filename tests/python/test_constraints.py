"""add_constraint and add_constraints as users call them, with the rows COPT receives."""

import math

import pytest


@pytest.fixture
def model_two_vars(model):
    model.add_variables(2)
    return model


def rows(fake):
    return fake.calls_of("COPT_AddRows")


def test_single_constraint_row_with_default_names(model_two_vars, fake):
    m = model_two_vars
    assert m.add_constraint([0, 1], [1.0, 2.0], 0.0, "<", 5.0) == 0
    assert m.add_constraint([1], [1.0], 0.0, ">", 1.0) == 1
    first, second = rows(fake)
    assert first == {**first, "n": 1, "beg": [0], "cnt": [2], "idx": [0, 1], "val": [1.0, 2.0], "senses": None,
                     "lb": [-1e30], "ub": [5.0], "names": ["c0"]}
    assert (second["lb"], second["ub"], second["names"]) == ([1.0], [1e30], ["c1"])


@pytest.mark.parametrize(
    ("sense", "bounds"),
    [("<", ([-1e30], [2.0])), (">", ([2.0], [1e30])), ("=", ([2.0], [2.0]))],
)
def test_constant_moves_to_the_right_hand_side(model_two_vars, fake, sense, bounds):
    model_two_vars.add_constraint([0, 1], [1.0, 2.0], 3.0, sense, 5.0)
    record = rows(fake)[-1]
    assert (record["lb"], record["ub"]) == bounds


def test_name_is_passed_and_none_means_default(model_two_vars, fake):
    model_two_vars.add_constraint([0], [1.0], 0.0, "=", 1.0, name="cap")
    model_two_vars.add_constraint([0], [1.0], 0.0, "=", 1.0, name=None)
    assert [r["names"] for r in rows(fake)] == [["cap"], ["c1"]]


def test_batch_continues_the_numbering(model_two_vars, fake):
    m = model_two_vars
    assert m.add_constraints([[0]] * 5, [[1.0]] * 5, [0.0] * 5, ["<"] * 5, [1.0] * 5) == [0, 1, 2, 3, 4]
    ids = m.add_constraints([[0, 1], [], [1, 1]], [[1.0, -1.0], [], [2.0, 3.0]], [1.0, 0.0, -1.0], ["<", "=", ">"],
                            [4.0, 0.0, math.inf])
    assert ids == [5, 6, 7]
    record = rows(fake)[-1]
    assert record == {**record, "n": 3, "beg": [0, 2, 2], "cnt": [2, 0, 2], "idx": [0, 1, 1, 1],
                      "val": [1.0, -1.0, 2.0, 3.0], "lb": [-1e30, 0.0, 1e30], "ub": [3.0, 0.0, 1e30],
                      "names": ["c5", "c6", "c7"]}


def test_repeated_variable_gives_two_entries(model_two_vars, fake):
    model_two_vars.add_constraints([[0, 0]], [[1.0, 1.0]], [0.0], ["<"], [1.0], names=["twice"])
    record = rows(fake)[-1]
    assert (record["idx"], record["val"], record["names"]) == ([0, 0], [1.0, 1.0], ["twice"])


def test_rows_without_terms_pass_null_entries(model_two_vars, fake):
    model_two_vars.add_constraints([[], []], [[], []], [0.0, 0.0], ["<", ">"], [1.0, -1.0])
    record = rows(fake)[-1]
    assert (record["cnt"], record["idx"], record["val"]) == ([0, 0], None, None)


def test_empty_batch_makes_no_copt_call(model_two_vars, fake):
    assert model_two_vars.add_constraints([], [], [], [], []) == []
    assert rows(fake) == []


# (call on a model with two variables, exception type, exact message)
REFUSED = [
    (lambda m: m.add_constraint([0], [1.0, 2.0], 0.0, "<", 1.0), ValueError, "coefficients has length 2, expected 1"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, "L", 1.0), ValueError, "invalid sense character: L"),
    (lambda m: m.add_constraint([0, 1], [1.0], 0.0, "!", 1.0), ValueError, "coefficients has length 1, expected 2"),
    (lambda m: m.add_constraints([[0], [1]], [[1.0]], [0.0, 0.0], ["<", "<"], [1.0, 2.0]), ValueError,
     "constraint coefficient rows has length 1, expected 2"),
    (lambda m: m.add_constraints([[0], [1]], [[1.0], [1.0]], [0.0], ["<", "<"], [1.0, 2.0]), ValueError,
     "constraint constants has length 1, expected 2"),
    (lambda m: m.add_constraints([[0]], [[1.0]], [0.0], [], [1.0]), ValueError,
     "constraint senses has length 0, expected 1"),
    (lambda m: m.add_constraints([[0]], [[1.0]], [0.0], ["<"], [1.0, 2.0]), ValueError,
     "constraint right-hand sides has length 2, expected 1"),
    (lambda m: m.add_constraints([[0]], [[1.0]], [0.0], ["<"], [1.0], names=["a", "b"]), ValueError,
     "constraint names has length 2, expected 1"),
    (lambda m: m.add_constraints([[0], [1]], [[1.0], [1.0, 2.0]], [0.0, 0.0], ["?", "<"], [1.0, 2.0]), ValueError,
     "constraint coefficients has length 2, expected 1"),
    (lambda m: m.add_constraints([[0], [1]], [[1.0], [1.0]], [0.0, 0.0], ["<", "\u2264"], [1.0, 2.0]), ValueError,
     "invalid sense character: \u2264"),
    (lambda m: m.add_constraint([5], [1.0], 0.0, ">", 1.0), RuntimeError, "Invalid variable index: 5"),
    (lambda m: m.add_constraints([[0], [2]], [[1.0], [1.0]], [0.0, 0.0], ["<", "<"], [1.0, 1.0]), RuntimeError,
     "Invalid variable index: 2"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, "=", math.nan), RuntimeError,
     "Invalid input: constraint 0 has invalid bounds [NaN, NaN]"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, "<", math.nan), RuntimeError,
     "Invalid input: constraint 0 produces a NaN bound"),
    (lambda m: m.add_constraint([0], [1.0], math.inf, "<", 1.0), RuntimeError,
     "Invalid input: constraint constant must be finite, got inf"),
    (lambda m: m.add_constraint([0], [math.nan], 0.0, "<", 1.0), RuntimeError,
     "Invalid input: constraint coefficient must be finite, got NaN"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, "<", 1.0, name="a\0"), RuntimeError,
     "Invalid name: constraint name contains an embedded NUL byte"),
]


@pytest.mark.parametrize(("call", "error", "message"), REFUSED)
def test_refused_constraints_leave_the_model_as_it_was(model_two_vars, fake, call, error, message):
    with pytest.raises(error) as raised:
        call(model_two_vars)
    assert type(raised.value) is error
    assert str(raised.value) == message
    assert rows(fake) == []
    assert model_two_vars.add_constraint([0], [1.0], 0.0, "<", 1.0) == 0


def test_failed_copt_call_keeps_the_count_and_the_solution(model_two_vars, fake):
    m = model_two_vars
    m.optimize()
    fake.fail("COPT_AddRows", 9, 1)
    with pytest.raises(RuntimeError, match="^COPT error in COPT_AddRows: code 9$"):
        m.add_constraint([0], [1.0], 0.0, "<", 1.0)
    assert m.get_objective_value() == 0.0
    assert m.add_constraint([0], [1.0], 0.0, "<", 1.0) == 0
    assert m.get_objective_value() is None  # a successful batch discards the solution
