"""add_constraints_csr: rows in compressed sparse row form, with the block COPT receives."""

from __future__ import annotations

import array
import math

import numpy as np
import pytest
import scipy.sparse

import quorlix_highs
from quorlix_copt import Model

# Three rows over three variables, the middle one empty and the last one ranged.
INDPTR = [0, 2, 2, 3]
INDICES = [0, 2, 1]
VALUES = [1.0, -2.0, 0.5]
LBS = [-math.inf, 0.0, -1.0]
UBS = [4.0, math.inf, 1.0]
EXPECTED = {"n": 3, "beg": [0, 2, 2], "cnt": [2, 0, 1], "idx": [0, 2, 1], "val": [1.0, -2.0, 0.5], "senses": None,
            "lb": [-1e30, 0.0, -1.0], "ub": [4.0, 1e30, 1.0]}


@pytest.fixture
def model3(model):
    model.add_variables(3)
    return model


def rows(fake):
    return fake.calls_of("COPT_AddRows")


@pytest.mark.parametrize("names", [None, "omitted"])
def test_rows_reach_copt_as_one_block_without_names(model3, fake, names):
    assert model3.add_constraint([0], [1.0], 0.0, "<", 1.0) == 0
    given = {} if names == "omitted" else {"names": names}
    assert model3.add_constraints_csr(INDPTR, INDICES, VALUES, LBS, UBS, **given) == range(1, 4)
    record = rows(fake)[-1]
    assert record == {**record, **EXPECTED, "names": None}
    assert model3.add_constraint([0], [1.0], 0.0, "<", 1.0) == 4
    assert rows(fake)[-1]["names"] == ["c4"]


def test_a_scipy_matrix_passes_as_it_is(model3, fake):
    matrix = scipy.sparse.csr_array(np.array([[1.0, 0.0, -2.0], [0.0, 0.0, 0.0], [0.0, 0.5, 0.0]]))
    model3.add_constraints_csr(matrix.indptr, matrix.indices, matrix.data, np.array(LBS), np.array(UBS),
                               names=["a", "b", "c"])
    record = rows(fake)[-1]
    assert record == {**record, **EXPECTED, "names": ["a", "b", "c"]}


def _strided(values, dtype):
    wide = np.zeros(2 * len(values), dtype=dtype)
    wide[::2] = values
    return wide[::2]


# Each way of giving the integer arrays and the real arrays: the same block reaches COPT.
INTEGER_FORMS = [
    pytest.param(lambda v: np.array(v, dtype=dtype), id=np.dtype(dtype).name)
    for dtype in (np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64)
] + [
    pytest.param(tuple, id="tuple"),
    pytest.param(lambda v: [np.int64(k) for k in v], id="list-of-numpy-ints"),
    pytest.param(lambda v: array.array("i", v), id="array-i"),
    pytest.param(lambda v: memoryview(array.array("q", v)), id="memoryview-q"),
    pytest.param(lambda v: _strided(v, np.int32), id="strided-int32"),
    pytest.param(lambda v: np.array(v, dtype=np.int64).astype(">i8"), id="big-endian-int64"),
]
REAL_FORMS = [
    pytest.param(lambda v: np.array(v, dtype=np.float64), id="float64"),
    pytest.param(lambda v: np.array(v, dtype=np.float32), id="float32"),
    pytest.param(lambda v: np.array(v, dtype=np.float16), id="float16"),
    pytest.param(tuple, id="tuple"),
    pytest.param(lambda v: array.array("d", v), id="array-d"),
    pytest.param(lambda v: _strided(v, np.float64), id="strided-float64"),
]


@pytest.mark.parametrize("integers", INTEGER_FORMS)
def test_every_integer_form_gives_the_same_block(model3, fake, integers):
    model3.add_constraints_csr(integers(INDPTR), integers(INDICES), VALUES, LBS, UBS)
    record = rows(fake)[-1]
    assert record == {**record, **EXPECTED}


@pytest.mark.parametrize("reals", REAL_FORMS)
def test_every_real_form_gives_the_same_block(model3, fake, reals):
    model3.add_constraints_csr(INDPTR, INDICES, reals(VALUES), reals(LBS), reals(UBS))
    record = rows(fake)[-1]
    assert record == {**record, **EXPECTED}


def test_integer_values_are_taken_as_reals(model3, fake):
    model3.add_constraints_csr(INDPTR, INDICES, np.array([1, -2, 3]), np.array([0, 0, 0]), [1, 2, 2**53 + 1])
    record = rows(fake)[-1]
    assert (record["val"], record["lb"], record["ub"]) == ([1.0, -2.0, 3.0], [0.0] * 3, [1.0, 2.0, float(2**53)])


def test_bounds_beyond_copt_infinity_are_clamped_and_the_inputs_kept(model3, fake):
    lbs = np.array([-math.inf, -5e30, 2.0])
    ubs = np.array([7e30, math.inf, 2.0])
    model3.add_constraints_csr(INDPTR, INDICES, VALUES, lbs, ubs)
    record = rows(fake)[-1]
    assert (record["lb"], record["ub"]) == ([-1e30, -1e30, 2.0], [1e30, 1e30, 2.0])
    assert lbs[0] == -math.inf and ubs[1] == math.inf


def test_no_rows_make_no_copt_call(model3, fake):
    assert model3.add_constraints_csr(np.zeros(1, dtype=np.int32), [], [], [], []) == range(0, 0)
    assert rows(fake) == []
    assert model3.add_constraint([0], [1.0], 0.0, "<", 1.0) == 0


# (arguments replacing the good ones, exception type, message, note or None)
REFUSED = [
    ({"indptr": []}, ValueError, "indptr has length 0, expected at least 1", "indptr"),
    ({"indptr": [1, 2, 2, 3]}, ValueError, "indptr starts at 1, expected 0", "indptr"),
    ({"indptr": [0, 2, 1, 3]}, ValueError, "indptr decreases at entry 2, from 2 to 1", "indptr"),
    ({"indptr": [0, 2, 2, 2]}, ValueError, "indptr ends at 2, expected 3, the length of indices", "indptr"),
    ({"indptr": np.array([0, 2**31, 2, 3])}, ValueError, "indptr has the entry 2147483648, beyond COPT's int range",
     "indptr"),
    ({"values": [1.0, 2.0]}, ValueError, "values has length 2, expected 3", "values"),
    ({"lbs": [0.0] * 4}, ValueError, "lbs has length 4, expected 3", "lbs"),
    ({"ubs": [0.0]}, ValueError, "ubs has length 1, expected 3", "ubs"),
    ({"names": ["a"]}, ValueError, "names has length 1, expected 3", "names"),
    ({"indices": [0, -1, 1]}, OverflowError, "can't convert negative int to unsigned", "indices"),
    ({"indices": np.array([0, -1, 1], dtype=np.int32)}, OverflowError, "can't convert negative int to unsigned",
     "indices"),
    ({"indices": [0, 1.0, 1]}, TypeError, "'float' object cannot be interpreted as an integer", "indices"),
    ({"indices": np.array([0.0, 2.0, 1.0])}, TypeError, "'numpy.float64' object cannot be interpreted as an integer",
     "indices"),
    ({"indices": "012"}, TypeError, "a string cannot be converted into a list", "indices"),
    ({"values": [1.0, None, 0.5]}, TypeError, "must be real number, not NoneType", "values"),
    ({"indices": [0, 3, 1]}, RuntimeError, "Invalid variable index: 3", None),
    ({"indices": np.array([0, 2**40, 1])}, RuntimeError, "Invalid variable index: 1099511627776", None),
    ({"indices": [0, 2**70, 1]}, OverflowError, "int too big to convert", "indices"),
    ({"values": [1.0, math.nan, 0.5]}, RuntimeError, "Invalid input: constraint coefficient must be finite, got NaN",
     None),
    ({"lbs": [0.0, 0.0, 2.0]}, RuntimeError, "Invalid input: constraint 2 has invalid bounds [2, 1]", None),
    ({"ubs": [4.0, math.nan, 1.0]}, RuntimeError, "Invalid input: constraint 1 has invalid bounds [0, NaN]", None),
    ({"names": ["a", "b\0", "c"]}, RuntimeError, "Invalid name: constraint name contains an embedded NUL byte", None),
]


@pytest.mark.parametrize(("changes", "error", "message", "note"), REFUSED)
def test_refused_rows_leave_the_model_as_it_was(model3, fake, changes, error, message, note):
    arguments = {"indptr": INDPTR, "indices": INDICES, "values": VALUES, "lbs": LBS, "ubs": UBS, **changes}
    with pytest.raises(error) as raised:
        model3.add_constraints_csr(**arguments)
    assert type(raised.value) is error
    assert str(raised.value) == message
    assert getattr(raised.value, "__notes__", None) == (None if note is None else [f"while processing '{note}'"])
    assert rows(fake) == []
    assert model3.add_constraints_csr(INDPTR, INDICES, VALUES, LBS, UBS) == range(0, 3)


def test_failed_copt_call_keeps_the_count(model3, fake):
    fake.fail("COPT_AddRows", 9, 1)
    with pytest.raises(RuntimeError, match="^COPT error in COPT_AddRows: code 9$"):
        model3.add_constraints_csr(INDPTR, INDICES, VALUES, LBS, UBS)
    assert model3.add_constraints_csr(INDPTR, INDICES, VALUES, LBS, UBS) == range(0, 3)


def test_arrays_changed_after_the_call_do_not_reach_copt_later(model3, fake):
    indices = np.array(INDICES, dtype=np.int32)
    values = np.array(VALUES)
    model3.add_constraints_csr(np.array(INDPTR, dtype=np.int32), indices, values, LBS, UBS)
    indices[:] = 9
    values[:] = math.nan
    model3.add_constraint([0], [1.0], 0.0, "<", 1.0)
    assert [r["n"] for r in rows(fake)] == [3, 1]


# --- on the HiGHS runtime -------------------------------------------------------------------------


def runtime_model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


def test_a_scipy_lp_solves_to_the_same_optimum_as_the_list_form():
    """max 3x + 5y + z  s.t.  x <= 4, 2y <= 12, 3x + 2y <= 18, 1 <= x + z <= 5, bounds 0..10."""
    dense = np.array([[1.0, 0.0, 0.0], [0.0, 2.0, 0.0], [3.0, 2.0, 0.0], [1.0, 0.0, 1.0]])
    lbs = np.array([-np.inf, -np.inf, -np.inf, 1.0])
    ubs = np.array([4.0, 12.0, 18.0, 5.0])
    matrix = scipy.sparse.csr_array(dense)

    by_csr = runtime_model()
    by_csr.add_variables(3, ubs=[10.0] * 3)
    assert by_csr.add_constraints_csr(matrix.indptr, matrix.indices, matrix.data, lbs, ubs) == range(0, 4)
    by_csr.set_objective([0, 1, 2], [3.0, 5.0, 1.0], 0.0, 1)
    assert by_csr.optimize() == 1

    by_lists = runtime_model()
    by_lists.add_variables(3, ubs=[10.0] * 3)
    by_lists.add_constraints([[0], [1], [0, 1]], [[1.0], [2.0], [3.0, 2.0]], [0.0] * 3, ["<"] * 3, [4.0, 12.0, 18.0])
    by_lists.add_constraints([[0, 2], [0, 2]], [[1.0, 1.0], [1.0, 1.0]], [0.0, 0.0], [">", "<"], [1.0, 5.0])
    by_lists.set_objective([0, 1, 2], [3.0, 5.0, 1.0], 0.0, 1)
    assert by_lists.optimize() == 1

    assert by_csr.get_objective_value() == pytest.approx(by_lists.get_objective_value())
    assert by_csr.get_objective_value() == pytest.approx(39.0)  # (2, 6) and z = 3
    assert by_csr.get_constraint_values() == pytest.approx([2.0, 12.0, 18.0, 5.0])


def test_a_ranged_row_binds_at_either_end():
    m = runtime_model()
    m.add_variables(1, ubs=[100.0])
    m.add_constraints_csr([0, 1], [0], [2.0], [3.0], [8.0])  # 1.5 <= x <= 4
    m.set_objective([0], [1.0], 0.0, 1)
    assert m.optimize() == 1
    assert m.get_var_value(0) == pytest.approx(4.0)
    m.set_objective([0], [1.0], 0.0, 0)
    assert m.optimize() == 1
    assert m.get_var_value(0) == pytest.approx(1.5)
