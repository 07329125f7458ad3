"""The HiGHS runtime's entry points that change a problem, set its MIP start or write it, called directly:
bad input gets a code and a message and leaves the problem as it was; repeated indices take the last value."""

from __future__ import annotations

import math

import pytest

from runtime_support import Problem, doubles, ints

INF = 1e30
NULL_ARGUMENT, INVALID_ARGUMENT, FILE_ERROR = 2, 3, 10


@pytest.fixture
def prob(lib):
    """Columns x0 in [0, 4], x1 in [0, 10] (integer), row 0: x0 + x1 <= 8, maximize x0 + 2 x1 (optimum 16)."""
    problem = Problem(lib)
    assert lib.COPT_SetIntParam(problem.handle, b"Logging", 0) == 0
    assert problem.add_cols([0.0, 0.0], [4.0, 10.0], types="CI") == 0
    assert problem.add_rows([[(0, 1.0), (1, 1.0)]], [-INF], [8.0]) == 0
    problem.set_objective([1.0, 2.0], sense=-1)
    yield problem
    problem.close()


def refused(prob: Problem, code: int, expected_code: int, text: str) -> None:
    assert code == expected_code, prob.message(code)
    assert text in prob.message(code)


def optimum(prob: Problem) -> tuple[int, float, list[float]]:
    status = prob.solve()
    return status, prob.dbl_attr("ObjVal"), prob.solution()


CALLS = {
    "COPT_SetColLower": lambda lib, h: lib.COPT_SetColLower(h, 0, None, None),
    "COPT_SetColUpper": lambda lib, h: lib.COPT_SetColUpper(h, 0, None, None),
    "COPT_SetColType": lambda lib, h: lib.COPT_SetColType(h, 0, None, None),
    "COPT_SetRowLower": lambda lib, h: lib.COPT_SetRowLower(h, 0, None, None),
    "COPT_SetRowUpper": lambda lib, h: lib.COPT_SetRowUpper(h, 0, None, None),
    "COPT_SetElem": lambda lib, h: lib.COPT_SetElem(h, 0, 0, 1.0),
    "COPT_AddMipStart": lambda lib, h: lib.COPT_AddMipStart(h, 0, None, None),
    "COPT_WriteMps": lambda lib, h: lib.COPT_WriteMps(h, b"m.mps"),
    "COPT_WriteLp": lambda lib, h: lib.COPT_WriteLp(h, b"m.lp"),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_null_or_foreign_problem_handle_is_refused(lib, prob, call):
    refused(prob, call(lib, None), NULL_ARGUMENT, "the problem handle is null")
    refused(prob, call(lib, prob.env), INVALID_ARGUMENT, "the handle is not a problem")


def bad(name, *args):
    return lambda lib, h: getattr(lib, name)(h, *args)


BAD_CALLS = [
    pytest.param(bad("COPT_SetColLower", -1, None, None), INVALID_ARGUMENT, "negative count -1", id="negative-count"),
    pytest.param(bad("COPT_SetColUpper", 1, None, doubles([1.0])), NULL_ARGUMENT, "the column index array is null",
                 id="null-list"),
    pytest.param(bad("COPT_SetRowLower", 1, ints([0]), None), NULL_ARGUMENT, "the value array is null",
                 id="null-values"),
    pytest.param(bad("COPT_SetColLower", 2, ints([0, 2]), doubles([1.0, 1.0])), INVALID_ARGUMENT,
                 "entry 1 refers to column 2, but the problem has 2 columns", id="column-out-of-range"),
    pytest.param(bad("COPT_SetRowUpper", 1, ints([-1]), doubles([1.0])), INVALID_ARGUMENT,
                 "entry 0 refers to row -1, but the problem has 1 rows", id="negative-row"),
    pytest.param(bad("COPT_SetColUpper", 2, ints([1, 0]), doubles([1.0, math.nan])), INVALID_ARGUMENT,
                 "column 0 has a NaN upper bound", id="nan-column-bound"),
    pytest.param(bad("COPT_SetRowLower", 1, ints([0]), doubles([math.nan])), INVALID_ARGUMENT,
                 "row 0 has a NaN lower bound", id="nan-row-bound"),
    pytest.param(bad("COPT_SetColLower", 1, ints([0]), doubles([math.inf])), INVALID_ARGUMENT,
                 "column 0 has lower bound inf: a lower bound of +infinity (1e30 or more) admits no value",
                 id="infinite-column-lower"),
    pytest.param(bad("COPT_SetColLower", 1, ints([1]), doubles([INF])), INVALID_ARGUMENT,
                 "column 1 has lower bound 1000000000000000000000000000000: a lower bound of +infinity",
                 id="integer-column-lower-1e30"),
    pytest.param(bad("COPT_SetColUpper", 1, ints([1]), doubles([-2e30])), INVALID_ARGUMENT,
                 "column 1 has upper bound -2000000000000000000000000000000: an upper bound of -infinity "
                 "(-1e30 or less) admits no value", id="infinite-column-upper"),
    pytest.param(bad("COPT_SetRowLower", 1, ints([0]), doubles([5e30])), INVALID_ARGUMENT,
                 "row 0 has lower bound 5000000000000000000000000000000: a lower bound of +infinity",
                 id="infinite-row-lower"),
    pytest.param(bad("COPT_SetRowUpper", 1, ints([0]), doubles([-math.inf])), INVALID_ARGUMENT,
                 "row 0 has upper bound -inf: an upper bound of -infinity", id="infinite-row-upper"),
    # a value that a later entry replaces is checked all the same
    pytest.param(bad("COPT_SetColLower", 2, ints([0, 0]), doubles([math.nan, 1.0])), INVALID_ARGUMENT,
                 "column 0 has a NaN lower bound", id="replaced-nan-bound"),
    pytest.param(bad("COPT_SetRowUpper", 2, ints([0, 0]), doubles([-math.inf, 3.0])), INVALID_ARGUMENT,
                 "row 0 has upper bound -inf", id="replaced-infinite-bound"),
    pytest.param(bad("COPT_SetColType", 2, ints([1, 1]), b"XC"), INVALID_ARGUMENT,
                 "column 1 has unknown type 'X'", id="replaced-unknown-type"),
    pytest.param(bad("COPT_AddMipStart", 2, ints([1, 1]), doubles([math.nan, 2.0])), INVALID_ARGUMENT,
                 "the MIP start value of column 1 is NaN", id="replaced-nan-start"),
    pytest.param(bad("COPT_SetColType", 2, ints([0, 1]), b"CX"), INVALID_ARGUMENT,
                 "column 1 has unknown type 'X'; expected 'C', 'B' or 'I'", id="unknown-type"),
    pytest.param(bad("COPT_SetColType", 1, ints([5]), b"I"), INVALID_ARGUMENT,
                 "entry 0 refers to column 5", id="type-column-out-of-range"),
    pytest.param(bad("COPT_SetElem", 2, 0, 1.0), INVALID_ARGUMENT, "column 2 is out of range: the problem has 2 columns",
                 id="element-column"),
    pytest.param(bad("COPT_SetElem", 0, 1, 1.0), INVALID_ARGUMENT, "row 1 is out of range: the problem has 1 rows",
                 id="element-row"),
    pytest.param(bad("COPT_SetElem", 0, 0, math.inf), INVALID_ARGUMENT, "row 0 has coefficient inf for column 0",
                 id="element-infinite"),
    pytest.param(bad("COPT_SetElem", 0, 0, 1e30), INVALID_ARGUMENT, "below 1e30 in magnitude", id="element-1e30"),
    pytest.param(bad("COPT_AddMipStart", 1, ints([3]), doubles([1.0])), INVALID_ARGUMENT,
                 "entry 0 refers to column 3", id="start-out-of-range"),
    pytest.param(bad("COPT_AddMipStart", 1, ints([0]), doubles([math.nan])), INVALID_ARGUMENT,
                 "the MIP start value of column 0 is NaN", id="start-nan"),
    pytest.param(bad("COPT_WriteMps", None), NULL_ARGUMENT, "the file name is null", id="null-file-name"),
    pytest.param(bad("COPT_WriteMps", b"model.lp"), INVALID_ARGUMENT, "the file name must end in .mps, got 'model.lp'",
                 id="mps-suffix"),
    pytest.param(bad("COPT_WriteLp", b"model.mps"), INVALID_ARGUMENT, "the file name must end in .lp", id="lp-suffix"),
    pytest.param(bad("COPT_WriteLp", b"/nonexistent-dir/m.lp"), FILE_ERROR,
                 "cannot write /nonexistent-dir/m.lp: No such file or directory", id="unwritable"),
]


@pytest.mark.parametrize(("call", "code", "text"), BAD_CALLS)
def test_bad_calls_are_refused_and_change_nothing(lib, prob, call, code, text):
    before = optimum(prob)
    refused(prob, call(lib, prob.handle), code, text)
    assert optimum(prob) == before
    assert prob.int_attr("IsMIP") == 1 and prob.int_attr("Elems") == 2


def test_a_repeated_index_takes_the_last_value(lib, prob):
    assert lib.COPT_SetColUpper(prob.handle, 3, ints([1, 0, 1]), doubles([1.0, 4.0, 3.0])) == 0
    assert optimum(prob) == (1, pytest.approx(10.0), pytest.approx([4.0, 3.0]))


def test_bounds_may_cross_and_infinities_are_infinite(lib, prob):
    assert lib.COPT_SetColLower(prob.handle, 1, ints([0]), doubles([5.0])) == 0
    assert prob.solve() == 2
    assert lib.COPT_SetColLower(prob.handle, 1, ints([0]), doubles([-2e30])) == 0
    assert lib.COPT_SetRowUpper(prob.handle, 1, ints([0]), doubles([1e30])) == 0
    assert lib.COPT_SetColUpper(prob.handle, 1, ints([1]), doubles([INF])) == 0
    assert prob.solve() in (3, 4)  # x1 unbounded above now (a MIP may not tell it from infeasible)


def test_element_zero_removes_the_entry_and_types_recount_integers(lib, prob):
    assert lib.COPT_SetElem(prob.handle, 1, 0, 0.0) == 0
    assert prob.int_attr("Elems") == 1
    assert optimum(prob) == (1, pytest.approx(24.0), pytest.approx([4.0, 10.0]))
    assert lib.COPT_SetColType(prob.handle, 2, ints([1, 1]), b"IC") == 0
    assert prob.int_attr("IsMIP") == 0
    assert lib.COPT_SetColType(prob.handle, 1, ints([0]), b"B") == 0
    assert prob.int_attr("IsMIP") == 1
    assert optimum(prob) == (1, pytest.approx(21.0), pytest.approx([1.0, 10.0]))
