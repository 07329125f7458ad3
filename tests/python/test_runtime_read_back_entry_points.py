"""The HiGHS runtime's entry points that read back or delete, called directly: the buffer protocols, the
default names of columns and rows added without one, names moving with their columns, and bad input
refused with a code and a message, the problem left as it was."""

from __future__ import annotations

import ctypes

import pytest

from runtime_support import Problem, doubles, ints

INF = 1e30
NULL_ARGUMENT, INVALID_ARGUMENT, UNKNOWN_NAME = 2, 3, 4


@pytest.fixture
def prob(lib):
    """Columns "a" in [-inf, 4] (cost 1.5), x1 binary, x2 integer in [0, inf), "d" continuous in [1, 2]
    (the first and last batch named, the middle one not); rows "r0": a + 2 x1 - x2 <= 8 and, unnamed,
    1 <= 3 x2 + d <= inf."""
    problem = Problem(lib)
    assert lib.COPT_SetIntParam(problem.handle, b"Logging", 0) == 0
    assert problem.add_cols([-INF], [4.0], col_names=["a"], objective=[1.5]) == 0
    assert problem.add_cols([0.0, 0.0], [1.0, INF], types="BI") == 0
    assert problem.add_cols([1.0], [2.0], col_names=["d"]) == 0
    assert problem.add_rows([[(0, 1.0), (1, 2.0), (2, -1.0)]], [-INF], [8.0], row_names=["r0"]) == 0
    assert problem.add_rows([[(3, 1.0), (2, 3.0)]], [1.0], [INF]) == 0
    yield problem
    problem.close()


def refused(prob: Problem, code: int, expected_code: int, text: str) -> None:
    assert code == expected_code, prob.message(code)
    assert text in prob.message(code)


def name(prob: Problem, entry: str, index: int) -> str:
    get = getattr(prob.lib, entry)
    size = ctypes.c_int(-1)
    assert get(prob.handle, index, None, 0, ctypes.byref(size)) == 0
    buffer = ctypes.create_string_buffer(size.value)
    assert get(prob.handle, index, buffer, size.value, ctypes.byref(size)) == 0
    assert size.value == len(buffer.value) + 1
    return buffer.value.decode()


def col_names(prob: Problem) -> list[str]:
    return [name(prob, "COPT_GetColName", j) for j in range(prob.int_attr("Cols"))]


def row_names(prob: Problem) -> list[str]:
    return [name(prob, "COPT_GetRowName", i) for i in range(prob.int_attr("Rows"))]


def info(prob: Problem, entry: str, what: bytes, indices: list[int]) -> list[float]:
    out = (ctypes.c_double * len(indices))()
    code = getattr(prob.lib, entry)(prob.handle, what, len(indices), ints(indices), out)
    assert code == 0, prob.message(code)
    return list(out)


def rows(prob: Problem, indices: list[int]) -> list[list[tuple[int, float]]]:
    n = len(indices)
    begins, counts, size = (ctypes.c_int * n)(), (ctypes.c_int * n)(), ctypes.c_int(-1)
    assert prob.lib.COPT_GetRows(prob.handle, n, ints(indices), begins, counts, None, None, 0, ctypes.byref(size)) == 0
    cols, values = (ctypes.c_int * size.value)(), (ctypes.c_double * size.value)()
    assert prob.lib.COPT_GetRows(prob.handle, n, ints(indices), begins, counts, cols, values, size.value, None) == 0
    return [[(cols[k], values[k]) for k in range(begins[i], begins[i] + counts[i])] for i in range(n)]


def types(prob: Problem) -> str:
    n = prob.int_attr("Cols")
    out = ctypes.create_string_buffer(n)
    assert prob.lib.COPT_GetColType(prob.handle, n, ints(range(n)), out) == 0
    return out.raw.decode()


def state(prob: Problem) -> tuple:
    n, m = prob.int_attr("Cols"), prob.int_attr("Rows")
    return (col_names(prob), row_names(prob), types(prob), info(prob, "COPT_GetColInfo", b"LB", list(range(n))),
            info(prob, "COPT_GetColInfo", b"UB", list(range(n))), info(prob, "COPT_GetColInfo", b"Obj", list(range(n))),
            info(prob, "COPT_GetRowInfo", b"LB", list(range(m))), rows(prob, list(range(m))))


def test_what_was_added_reads_back_with_default_names_for_the_unnamed(prob):
    assert col_names(prob) == ["a", "x1", "x2", "d"]
    assert row_names(prob) == ["r0", "c1"]
    assert types(prob) == "CBIC"
    assert info(prob, "COPT_GetColInfo", b"LB", [0, 3, 0]) == [-INF, 1.0, -INF]
    assert info(prob, "COPT_GetColInfo", b"UB", [2, 1]) == [INF, 1.0]
    assert info(prob, "COPT_GetColInfo", b"Obj", [0, 1]) == [1.5, 0.0]
    assert info(prob, "COPT_GetRowInfo", b"UB", [1, 0]) == [INF, 8.0]
    # by increasing column within each row; a row may be listed twice
    assert rows(prob, [1, 0, 1]) == [[(2, 3.0), (3, 1.0)], [(0, 1.0), (1, 2.0), (2, -1.0)], [(2, 3.0), (3, 1.0)]]
    elem = ctypes.c_double(-1.0)
    assert prob.lib.COPT_GetElem(prob.handle, 2, 1, ctypes.byref(elem)) == 0 and elem.value == 3.0
    assert prob.lib.COPT_GetElem(prob.handle, 0, 1, ctypes.byref(elem)) == 0 and elem.value == 0.0
    assert prob.int_attr("Elems") == 5


def test_a_name_is_cut_to_fit_a_small_buffer_and_its_size_is_told(prob):
    buffer = ctypes.create_string_buffer(b"\xff" * 4)
    size = ctypes.c_int(-1)
    assert prob.lib.COPT_GetRowName(prob.handle, 0, buffer, 2, ctypes.byref(size)) == 0
    assert (buffer.raw, size.value) == (b"r\0\xff\xff\0", 3)
    assert prob.lib.COPT_GetColName(prob.handle, 1, buffer, 4, None) == 0
    assert buffer.value == b"x1"
    assert prob.lib.COPT_GetColName(prob.handle, 1, buffer, 0, ctypes.byref(size)) == 0 and size.value == 3


def test_deleting_moves_names_types_and_entries_with_their_columns(prob):
    assert prob.lib.COPT_DelCols(prob.handle, 2, ints([2, 0])) == 0
    # the named keep their names; the unnamed one's default follows its new index
    assert col_names(prob) == ["x0", "d"]
    assert types(prob) == "BC"
    assert info(prob, "COPT_GetColInfo", b"LB", [0, 1]) == [0.0, 1.0]
    assert rows(prob, [0, 1]) == [[(0, 2.0)], [(1, 1.0)]]
    assert prob.int_attr("IsMIP") == 1 and prob.int_attr("Elems") == 2
    assert prob.add_cols([0.0], [1.0], col_names=["e"]) == 0
    assert col_names(prob) == ["x0", "d", "e"]
    assert prob.lib.COPT_DelRows(prob.handle, 1, ints([0])) == 0
    assert row_names(prob) == ["c0"] and rows(prob, [0]) == [[(1, 1.0)]]
    assert prob.lib.COPT_DelCols(prob.handle, 1, ints([0])) == 0
    assert prob.int_attr("IsMIP") == 0 and types(prob) == "CC"
    prob.set_objective([1.0, 1.0], sense=1)
    assert prob.solve() == 1 and prob.dbl_attr("ObjVal") == 1.0


def test_objective_sense_and_constant_are_attributes(prob):
    assert (prob.int_attr("ObjSense"), prob.dbl_attr("ObjConst")) == (1, 0.0)
    prob.set_objective([1.0, 0.0, 0.0, 0.0], sense=-1, constant=2.5)
    assert (prob.int_attr("ObjSense"), prob.dbl_attr("ObjConst")) == (-1, 2.5)


def call(name, *args):
    return lambda lib, h: getattr(lib, name)(h, *args)


BAD = [
    (call("COPT_GetColInfo", b"Dual", 1, ints([0]), doubles([0.0])), UNKNOWN_NAME,
     "unknown column information 'Dual'; expected 'LB', 'UB' or 'Obj'"),
    (call("COPT_GetRowInfo", b"Obj", 1, ints([0]), doubles([0.0])), UNKNOWN_NAME,
     "unknown row information 'Obj'; expected 'LB' or 'UB'"),
    (call("COPT_GetColInfo", None, 1, ints([0]), doubles([0.0])), NULL_ARGUMENT, "the information name is null"),
    (call("COPT_GetColInfo", b"LB", 2, ints([0, 4]), doubles([0.0, 0.0])), INVALID_ARGUMENT,
     "entry 1 refers to column 4, but the problem has 4 columns"),
    (call("COPT_GetRowInfo", b"LB", 1, None, doubles([0.0])), NULL_ARGUMENT, "the row index array is null"),
    (call("COPT_GetColInfo", b"UB", 1, ints([0]), None), NULL_ARGUMENT, "the information array is null"),
    (call("COPT_GetColType", -1, None, None), INVALID_ARGUMENT, "negative count -1"),
    (call("COPT_GetColName", 4, None, 0, ctypes.byref(ctypes.c_int())), INVALID_ARGUMENT,
     "column 4 is out of range: the problem has 4 columns"),
    (call("COPT_GetRowName", 0, None, 0, None), NULL_ARGUMENT,
     "both the name buffer and the address for its size are null"),
    (call("COPT_GetRowName", 0, ctypes.create_string_buffer(4), -1, None), INVALID_ARGUMENT, "negative buffer size -1"),
    (call("COPT_GetElem", 0, 2, ctypes.byref(ctypes.c_double())), INVALID_ARGUMENT,
     "row 2 is out of range: the problem has 2 rows"),
    (call("COPT_GetElem", 0, 0, None), NULL_ARGUMENT, "the address for the entry is null"),
    (call("COPT_GetRows", 1, ints([0]), None, None, None, None, 0, None), NULL_ARGUMENT,
     "the entry index array and the address for the entry count are null"),
    (call("COPT_GetRows", 1, ints([0]), ints([0]), ints([0]), ints([0, 0]), doubles([0.0, 0.0]), 2,
          ctypes.byref(ctypes.c_int())), INVALID_ARGUMENT, "the entry arrays hold 2 entries, but the listed rows have 3"),
    (call("COPT_GetRows", 1, ints([0]), None, None, ints([0] * 3), doubles([0.0] * 3), 3, None), NULL_ARGUMENT,
     "the row begins, counts or entry values are null"),
    (call("COPT_DelCols", 3, ints([1, 3, 1])), INVALID_ARGUMENT, "entry 2 lists column 1 a second time"),
    (call("COPT_DelCols", 1, ints([-1])), INVALID_ARGUMENT, "entry 0 refers to column -1, but the problem has 4 columns"),
    (call("COPT_DelCols", 1, None), NULL_ARGUMENT, "the column index array is null"),
    (call("COPT_DelRows", 2, ints([1, 2])), INVALID_ARGUMENT, "entry 1 refers to row 2, but the problem has 2 rows"),
    (call("COPT_DelRows", -2, ints([0])), INVALID_ARGUMENT, "negative count -2"),
]


@pytest.mark.parametrize(("bad", "code", "text"), BAD)
def test_bad_input_is_refused_and_changes_nothing(lib, prob, bad, code, text):
    before = state(prob)
    refused(prob, bad(lib, prob.handle), code, text)
    assert state(prob) == before


HANDLE_CALLS = [call("COPT_GetColInfo", b"LB", 0, None, None), call("COPT_GetRowInfo", b"LB", 0, None, None),
                call("COPT_GetColType", 0, None, None), call("COPT_GetColName", 0, None, 0, ctypes.byref(ctypes.c_int())),
                call("COPT_GetRowName", 0, None, 0, ctypes.byref(ctypes.c_int())),
                call("COPT_GetElem", 0, 0, ctypes.byref(ctypes.c_double())),
                call("COPT_GetRows", 0, None, None, None, None, None, 0, ctypes.byref(ctypes.c_int())),
                call("COPT_DelCols", 0, None), call("COPT_DelRows", 0, None)]


@pytest.mark.parametrize("entry", HANDLE_CALLS)
def test_null_or_foreign_problem_handle_is_refused(lib, prob, entry):
    refused(prob, entry(lib, None), NULL_ARGUMENT, "the problem handle is null")
    refused(prob, entry(lib, prob.env), INVALID_ARGUMENT, "the handle is not a problem")


def test_an_empty_list_reads_and_deletes_nothing(lib, prob):
    before = state(prob)
    assert lib.COPT_GetColInfo(prob.handle, b"LB", 0, None, None) == 0
    assert lib.COPT_DelCols(prob.handle, 0, None) == 0 and lib.COPT_DelRows(prob.handle, 0, None) == 0
    assert state(prob) == before
