"""add_variable_block: columns from arrays, with the calls COPT receives."""

from __future__ import annotations

import array
import math

import numpy as np
import pytest

import quorlix_highs
from quorlix_copt import Model

# The adapter's chunk for blocks whose bounds need clamping (CoptOptimizer::kClampChunk).
CHUNK = 1 << 16


def cols(fake):
    return fake.calls_of("COPT_AddCols")


def test_block_reaches_copt_in_one_call_and_numbering_goes_on(model, fake):
    model.add_variable()
    block = model.add_variable_block(3, lbs=np.array([0.0, -1.0, 2.0]), ubs=[1.0, 1.0, 5.0], vtypes="I",
                                     obj=np.array([1.0, -2.0, 0.5]))
    assert block == range(1, 4)
    record = cols(fake)[-1]
    assert record == {**record, "n": 3, "obj": [1.0, -2.0, 0.5], "types": "III", "lb": [0.0, -1.0, 2.0],
                      "ub": [1.0, 1.0, 5.0], "names": None}
    assert all(record[k] is None for k in ("beg", "cnt", "idx", "val"))
    assert model.add_variable() == 4
    assert cols(fake)[-1]["names"] == ["x4"]


def test_absent_arrays_are_not_passed(model, fake):
    assert model.add_variable_block(2) == range(0, 2)
    record = cols(fake)[-1]
    assert [record[k] for k in ("obj", "types", "lb", "ub", "names")] == [None] * 5


def test_given_names_are_passed(model, fake):
    model.add_variable_block(2, names=("a", "b"))
    assert cols(fake)[-1]["names"] == ["a", "b"]


def test_empty_block_makes_no_call(model, fake):
    model.add_variables(2)
    assert model.add_variable_block(0) == range(2, 2)
    assert model.add_variable_block(0, lbs=[], vtypes="B", names=[], obj=np.array([])) == range(2, 2)
    assert len(cols(fake)) == 1


def _strided(values, dtype):
    wide = np.zeros(2 * len(values), dtype=dtype)
    wide[::2] = values
    return wide[::2]


# Every way of giving a real array: the same bounds reach COPT.
REAL_FORMS = [
    pytest.param(lambda v: np.array(v, dtype=np.float64), id="float64"),
    pytest.param(lambda v: np.array(v, dtype=np.float32), id="float32"),
    pytest.param(lambda v: np.array(v, dtype=np.int64), id="int64"),
    pytest.param(lambda v: _strided(v, np.float64), id="float64-strided"),
    pytest.param(lambda v: array.array("d", v), id="array-d"),
    pytest.param(lambda v: memoryview(array.array("i", v)), id="memoryview-i"),
    pytest.param(list, id="list"),
    pytest.param(tuple, id="tuple"),
]


@pytest.mark.parametrize("form", REAL_FORMS)
def test_real_arrays_of_any_form(model, fake, form):
    model.add_variable_block(3, lbs=form([0, -1, 2]), ubs=form([1, 4, 5]), obj=form([3, 0, -1]))
    record = cols(fake)[-1]
    assert (record["lb"], record["ub"], record["obj"]) == ([0.0, -1.0, 2.0], [1.0, 4.0, 5.0], [3.0, 0.0, -1.0])


TYPE_FORMS = [
    pytest.param(["C", "B", "I"], id="list-str"),
    pytest.param((b"C", b"B", b"I"), id="tuple-bytes"),
    pytest.param(["C", b"B", "I"], id="mixed"),
    pytest.param(b"CBI", id="bytes"),
    pytest.param(bytearray(b"CBI"), id="bytearray"),
    pytest.param(np.array([b"C", b"B", b"I"]), id="numpy-S1"),
    pytest.param(np.array(["C", "B", "I"]), id="numpy-U1"),
    pytest.param(np.array([b"C", b"x", b"B", b"x", b"I"])[::2], id="numpy-S1-strided"),
    pytest.param(np.array(["C", "B", "I"], dtype=object), id="numpy-object"),
    pytest.param(iter("CBI"), id="iterator-not-a-sequence"),
]


@pytest.mark.parametrize("vtypes", TYPE_FORMS)
def test_types_of_any_form(model, fake, vtypes):
    if isinstance(vtypes, type(iter(""))):
        with pytest.raises(TypeError):
            model.add_variable_block(3, vtypes=vtypes)
        return
    model.add_variable_block(3, vtypes=vtypes)
    assert cols(fake)[-1]["types"] == "CBI"


def test_infinite_bounds_are_clamped_in_chunks_across_their_borders(model, fake):
    n = 2 * CHUNK + 5
    lbs = np.zeros(n)
    ubs = np.full(n, 10.0)
    for at in (0, CHUNK - 1, CHUNK, 2 * CHUNK, n - 1):
        lbs[at], ubs[at] = -np.inf, np.inf
    ubs[CHUNK + 1] = 5e40
    names = [f"v{j}" for j in range(n)]
    vtypes = np.array([b"C", b"I"] * (n // 2) + [b"B"])
    obj = np.arange(n, dtype=np.float64)
    assert model.add_variable_block(n, lbs, ubs, vtypes, names, obj) == range(n)
    calls = cols(fake)
    assert [c["n"] for c in calls] == [CHUNK, CHUNK, 5]
    joined = {key: [v for c in calls for v in c[key]] for key in ("lb", "ub", "obj", "names")}
    assert joined["lb"] == np.clip(lbs, -1e30, 1e30).tolist()
    assert joined["ub"] == np.clip(ubs, -1e30, 1e30).tolist()
    assert joined["obj"] == obj.tolist()
    assert joined["names"] == names
    assert "".join(c["types"] for c in calls) == b"".join(vtypes.tolist()).decode()
    assert lbs[0] == -np.inf and ubs[CHUNK + 1] == 5e40  # the caller's arrays stay as they were


def test_bounds_within_range_go_in_one_call(model, fake):
    n = CHUNK + 1
    model.add_variable_block(n, lbs=np.full(n, -1e30), ubs=np.full(n, 1e30))
    assert [c["n"] for c in cols(fake)] == [n]


# (call on a model with three variables, exact RuntimeError text)
REFUSED = [
    (lambda m: m.add_variable_block(2, lbs=[0.0]), "Invalid input: lower bounds has length 1, expected 2"),
    (lambda m: m.add_variable_block(2, ubs=np.ones(3)), "Invalid input: upper bounds has length 3, expected 2"),
    (lambda m: m.add_variable_block(2, vtypes=["C"]), "Invalid input: variable types has length 1, expected 2"),
    (lambda m: m.add_variable_block(2, vtypes=b"CCC"), "Invalid input: variable types has length 3, expected 2"),
    (lambda m: m.add_variable_block(2, names=["a"]), "Invalid input: variable names has length 1, expected 2"),
    (lambda m: m.add_variable_block(2, obj=[1.0]), "Invalid input: objective coefficients has length 1, expected 2"),
    (lambda m: m.add_variable_block(2, lbs=[0.0, math.nan]), "Invalid input: lower bounds cannot contain NaN, got NaN"),
    (lambda m: m.add_variable_block(2, vtypes="X", ubs=np.array([1.0, np.nan])),
     "Invalid input: upper bounds cannot contain NaN, got NaN"),
    (lambda m: m.add_variable_block(2, lbs=[0.0, 2.0], ubs=[1.0, 1.5]),
     "Invalid input: variable 4 has lower bound 2 greater than upper bound 1.5"),
    (lambda m: m.add_variable_block(2, ubs=[1.0, -1.0]),
     "Invalid input: variable 4 has lower bound 0 greater than upper bound -1"),
    (lambda m: m.add_variable_block(2, vtypes="X"),
     "Invalid input: unsupported COPT variable type 'X'; expected 'C', 'B', or 'I'"),
    (lambda m: m.add_variable_block(2, vtypes=np.array([b"C", b"b"])),
     "Invalid input: unsupported COPT variable type 'b'; expected 'C', 'B', or 'I'"),
    (lambda m: m.add_variable_block(2, vtypes=np.array(["C", "\u00e9"])),
     "Invalid input: unsupported COPT variable type '\u00e9'; expected 'C', 'B', or 'I'"),
    (lambda m: m.add_variable_block(2, obj=[1.0, math.inf]), "Invalid input: objective coefficient must be finite, got inf"),
    (lambda m: m.add_variable_block(2, obj=np.array([-1e30, 0.0])),
     "Invalid input: objective coefficient must be below 1e30 in magnitude, got -1000000000000000000000000000000"),
    (lambda m: m.add_variable_block(2**31), "Invalid input: variable count exceeds COPT's c_int range"),
    (lambda m: m.add_variable_block(1, names=["a\0b"]), "Invalid name: variable name contains an embedded NUL byte"),
]


@pytest.mark.parametrize(("call", "message"), REFUSED)
def test_refused_block_adds_nothing(model, fake, call, message):
    model.add_variables(3)
    with pytest.raises(RuntimeError) as raised:
        call(model)
    assert str(raised.value) == message
    assert len(cols(fake)) == 1
    assert model.add_variable() == 3


# (arguments, exception, message, parameter named by the note)
CONVERSION_REFUSED = [
    ((-1,), OverflowError, "can't convert negative int to unsigned", "n"),
    ((2, None, None, "CI"), ValueError, "expected a string of length 1", "vtypes"),
    ((2, None, None, ["C", "CI"]), ValueError, "expected a string of length 1", "vtypes"),
    ((2, None, None, [b"C", b""]), ValueError, "expected a string of length 1", "vtypes"),
    ((2, None, None, ["C", 1]), TypeError, "'int' object is not an instance of 'str' or 'bytes'", "vtypes"),
    ((2, None, None, np.array([1, 2], dtype=np.uint8)), TypeError,
     "'uint8' object is not an instance of 'str' or 'bytes'", "vtypes"),
    ((2, "ab"), TypeError, None, "lbs"),
    ((2, [0.0, None]), TypeError, "must be real number, not NoneType", "lbs"),
    ((2, None, None, None, None, [1.0, "x"]), TypeError, None, "obj"),
    ((2, None, None, None, [1, 2]), TypeError, "'int' object is not an instance of 'str'", "names"),
]


@pytest.mark.parametrize(("args", "kind", "message", "parameter"), CONVERSION_REFUSED)
def test_arguments_of_the_wrong_kind(model, fake, args, kind, message, parameter):
    with pytest.raises(kind) as raised:
        model.add_variable_block(*args)
    if message is not None:
        assert str(raised.value) == message
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert cols(fake) == []


def test_failed_copt_call_keeps_the_count_and_the_solution(model, fake):
    model.add_variables(1)
    fake.set_solution([4.0])
    model.optimize()
    fake.fail("COPT_AddCols", 7, 1)
    with pytest.raises(RuntimeError):
        model.add_variable_block(2)
    assert model.get_var_value(0) == 4.0
    assert model.add_variable() == 1


def test_a_block_and_csr_rows_solve_as_highs_solves_them():
    """The LP min c x, A x >= b, 0 <= x <= u through the module and through highspy."""
    highspy = pytest.importorskip("highspy")
    rng = np.random.default_rng(7)
    n, m = 30, 20
    dense = np.where(rng.random((m, n)) < 0.3, rng.integers(1, 5, (m, n)), 0).astype(np.float64)
    dense[np.arange(m), np.arange(m)] = 1.0  # every row has an entry, so the LP is feasible
    indptr = np.concatenate([[0], np.cumsum((dense != 0).sum(axis=1))]).astype(np.int32)
    indices = np.nonzero(dense)[1].astype(np.int32)
    values = dense[dense != 0]
    costs, upper, rhs = rng.integers(1, 9, n).astype(np.float64), np.full(n, 10.0), rng.integers(1, 6, m) * 1.0

    model = Model(dll_path=quorlix_highs.home())
    model.set_optimizer_attr("Silent", True)
    model.add_variable_block(n, ubs=upper, obj=costs)
    model.add_constraints_csr(indptr, indices, values, rhs, np.full(m, np.inf))
    assert model.optimize() == 1

    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    h.addCols(n, costs, np.zeros(n), upper, 0, np.array([], dtype=np.int32), np.array([], dtype=np.int32),
              np.array([]))
    h.addRows(m, rhs, np.full(m, highspy.kHighsInf), len(values), indptr[:-1], indices, values)
    h.run()
    assert model.get_objective_value() == pytest.approx(h.getInfo().objective_function_value, rel=1e-9)


def test_unnamed_columns_and_rows_are_written_as_x_and_c(tmp_path):
    model = Model(dll_path=quorlix_highs.home())
    model.add_variable("named")
    model.add_variable_block(2, vtypes=np.array([b"I", b"B"]))
    model.add_constraints_csr([0, 3], [0, 1, 2], [1.0, 1.0, 1.0], [-np.inf], [2.0])
    model.add_constraint([0], [1.0], 0.0, ">", 0.5, name="low")
    path = tmp_path / "m.lp"
    model.write(path)
    text = path.read_text()
    assert " c0: +1 named +1 x1 +1 x2 <= +2" in text
    assert " low: +1 named >= +0.5" in text
    assert "x1" in text.split("gen")[1] and "x2" in text.split("bin")[1].split("gen")[0]


def test_signature_and_keywords(model, fake):
    assert Model.add_variable_block.__text_signature__ == (
        "($self, n, lbs=None, ubs=None, vtypes=None, names=None, obj=None)")
    assert model.add_variable_block(obj=[1.0, 2.0], n=2) == range(0, 2)
    assert cols(fake)[-1]["obj"] == [1.0, 2.0]
