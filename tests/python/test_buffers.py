"""Buffer objects (NumPy arrays, array.array, memoryview) give exactly what iterating them gives."""

import array

import numpy as np
import pytest

from quorlix_copt import Model


def iterated(value, depth):
    """The items of `depth` levels of iteration, as plain Python lists."""
    if depth == 1:
        return list(value)
    return [iterated(item, depth - 1) for item in value]


def outcome(fake, home, call, argument):
    model = Model(dll_path=home)
    model.add_variables(3)
    start = len(fake.calls())
    try:
        call(model, argument)
    except Exception as error:  # compared field by field below
        return ("raised", type(error), str(error), getattr(error, "__notes__", None))
    return ("returned", [{k: v for k, v in c.items() if k != "prob"} for c in fake.calls()[start:]])


class ReversedArray(array.array):
    """A Python subclass iterates by its own __iter__, whatever its buffer holds."""

    def __iter__(self):
        return reversed(list(super().__iter__()))


CALLS = {
    "vars": lambda m, a: m.add_constraint(a, [1.0] * len(a), 0.0, "<", 1.0),
    "coeffs": lambda m, a: m.set_objective([0, 1, 2][: len(a)], a, 0.0, 0),
    "lbs": lambda m, a: m.add_variables(len(a), lbs=a),
    "rhss": lambda m, a: m.add_constraints([[0]] * len(a), [[1.0]] * len(a), [0.0] * len(a), ["<"] * len(a), a),
    "fs_vars": lambda m, a: m.add_constraints(a, [[1.0] * len(row) for row in a], [0.0] * len(a), ["<"] * len(a), [1.0] * len(a)),
    "fs_coeffs": lambda m, a: m.add_constraints([[0, 1, 2][: len(row)] for row in a], a, [0.0] * len(a), ["<"] * len(a), [1.0] * len(a)),
}

ARRAYS = [
    ("coeffs", np.array([1.5, -0.0, 2.0])),
    ("coeffs", np.array([np.nan, 1.0, 2.0])),
    ("coeffs", np.array([2**53 + 1, -(2**63), 7], dtype=np.int64)),
    ("coeffs", np.array([1.0, 2.0], dtype=np.float32)),
    ("coeffs", np.array([True, False])),
    ("coeffs", np.arange(6, dtype=np.float64)[::2]),
    ("coeffs", np.array([1.0, 2.0], dtype=">f8")),
    ("coeffs", array.array("d", [0.5, 0.25])),
    ("coeffs", array.array("q", [3, -4])),
    ("coeffs", array.array("l", [3, -4])),
    ("coeffs", memoryview(array.array("d", [0.5, 1e300]))),
    ("lbs", np.array([-np.inf, 1e40, 0.0])),
    ("lbs", np.array([], dtype=np.float64)),
    ("rhss", np.array([1.0, np.inf])),
    ("vars", np.array([0, 2, 1], dtype=np.int64)),
    ("vars", np.array([0, -1], dtype=np.int64)),
    ("vars", np.array([0.0, 1.0])),
    ("vars", np.array([0, 1], dtype=np.int32)),
    ("vars", np.array([0, 1], dtype=np.uint64)),
    ("vars", np.array([[0, 1]], dtype=np.int64)),
    ("vars", array.array("q", [2, 0])),
    ("vars", array.array("q", [-5])),
    ("vars", np.array([0, 1, -1], dtype=np.int64)),
    ("vars", np.array([-(2**63), 0], dtype=np.int64)),
    ("coeffs", ReversedArray("d", [0.5, 0.25])),
    ("vars", ReversedArray("q", [2, 0])),
    ("vars", memoryview(array.array("l", [1, 2]))),
    ("vars", np.array([0, 5], dtype=np.int64)),
    ("fs_vars", np.array([[0, 1], [2, 0]], dtype=np.int64)),
    ("fs_vars", np.array([[0, -1]], dtype=np.int64)),
    ("fs_coeffs", np.array([[1.0, 2.0], [3.0, np.nan]])),
    ("fs_coeffs", np.array([[1, 2]], dtype=np.int64)),
]


@pytest.mark.parametrize(("target", "argument"), ARRAYS, ids=lambda v: v if isinstance(v, str) else repr(v)[:40])
def test_buffer_gives_the_same_outcome_as_its_items(fake, fake_home, target, argument):
    call = CALLS[target]
    depth = 2 if target.startswith("fs_") else 1
    assert outcome(fake, fake_home, call, argument) == outcome(fake, fake_home, call, iterated(argument, depth))


def test_float64_array_reaches_copt_unchanged(model, fake):
    model.add_variables(3, lbs=np.array([-1.5, 0.0, 2.0]), ubs=array.array("d", [1.0, 2.0, 3.0]))
    record = fake.calls_of("COPT_AddCols")[-1]
    assert (record["lb"], record["ub"]) == ([-1.5, 0.0, 2.0], [1.0, 2.0, 3.0])


def test_negative_index_in_an_int64_array_is_the_items_overflow(model):
    model.add_variables(2)
    with pytest.raises(OverflowError) as raised:
        model.add_constraint(np.array([1, -1]), [1.0, 1.0], 0.0, "<", 1.0)
    assert str(raised.value) == "can't convert negative int to unsigned"
    assert raised.value.__notes__ == ["while processing 'vars'"]
