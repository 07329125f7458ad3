"""The HiGHS runtime's entry points called directly: bad input gets a code and a message, never a crash,
and leaves the problem as it was; the argument forms the module does not use still solve correctly."""

from __future__ import annotations

import ctypes
import math

import pytest

from runtime_support import Problem, doubles, ints, names

INF = 1e30
NULL_ARGUMENT, INVALID_ARGUMENT, UNKNOWN_NAME, WRONG_KIND, OUT_OF_RANGE, NOT_AVAILABLE = 2, 3, 4, 5, 6, 7


@pytest.fixture
def two_cols(prob):
    """A problem with columns x0, x1 in [0, 10] and no rows."""
    assert prob.add_cols([0.0, 0.0], [10.0, 10.0]) == 0
    return prob


def refused(prob: Problem, code: int, expected_code: int, text: str) -> None:
    assert code == expected_code, prob.message(code)
    assert text in prob.message(code)


def model_shape(prob: Problem) -> tuple[int, int, int]:
    return prob.int_attr("Cols"), prob.int_attr("Rows"), prob.int_attr("Elems")


# --- handles --------------------------------------------------------------------------------------------

HANDLE_CALLS = {
    "COPT_Update": lambda lib, h: lib.COPT_Update(h),
    "COPT_AddCols": lambda lib, h: lib.COPT_AddCols(h, 0, None, None, None, None, None, None, None, None, None),
    "COPT_AddRows": lambda lib, h: lib.COPT_AddRows(h, 0, None, None, None, None, None, None, None, None),
    "COPT_SetColObj": lambda lib, h: lib.COPT_SetColObj(h, 0, None, None),
    "COPT_SetObjConst": lambda lib, h: lib.COPT_SetObjConst(h, 1.0),
    "COPT_SetObjSense": lambda lib, h: lib.COPT_SetObjSense(h, 1),
    "COPT_SetIntParam": lambda lib, h: lib.COPT_SetIntParam(h, b"Logging", 0),
    "COPT_SetDblParam": lambda lib, h: lib.COPT_SetDblParam(h, b"TimeLimit", 1.0),
    "COPT_GetIntAttr": lambda lib, h: lib.COPT_GetIntAttr(h, b"Status", ctypes.byref(ctypes.c_int())),
    "COPT_GetDblAttr": lambda lib, h: lib.COPT_GetDblAttr(h, b"ObjVal", ctypes.byref(ctypes.c_double())),
    "COPT_Solve": lambda lib, h: lib.COPT_Solve(h),
    "COPT_GetSolution": lambda lib, h: lib.COPT_GetSolution(h, None),
    "COPT_GetLpSolution": lambda lib, h: lib.COPT_GetLpSolution(h, None, None, None, None),
    **{f"COPT_GetIntParam{field}": (lambda field: lambda lib, h: getattr(lib, f"COPT_GetIntParam{field}")(
        h, b"Threads", ctypes.byref(ctypes.c_int())))(field) for field in ("", "Def", "Min", "Max")},
    **{f"COPT_GetDblParam{field}": (lambda field: lambda lib, h: getattr(lib, f"COPT_GetDblParam{field}")(
        h, b"RelGap", ctypes.byref(ctypes.c_double())))(field) for field in ("", "Def", "Min", "Max")},
}


@pytest.mark.parametrize("call", HANDLE_CALLS.values(), ids=HANDLE_CALLS.keys())
def test_null_or_foreign_problem_handle_is_refused(lib, prob, call):
    refused(prob, call(lib, None), NULL_ARGUMENT, "the problem handle is null")
    refused(prob, call(lib, prob.env), INVALID_ARGUMENT, "the handle is not a problem")


@pytest.mark.parametrize("call", HANDLE_CALLS.values(), ids=HANDLE_CALLS.keys())
def test_deleted_or_made_up_problem_handle_is_refused_without_being_read(lib, prob, call):
    stale = Problem(lib)
    address = stale.handle.value
    stale.close()
    made_up = ctypes.create_string_buffer(64)  # memory that merely looks like a handle
    for handle in (ctypes.c_void_p(address), ctypes.cast(made_up, ctypes.c_void_p)):
        refused(prob, call(lib, handle), INVALID_ARGUMENT, "the handle is not a problem")


def test_deleted_handles_are_refused_by_the_lifecycle_calls(lib, prob):
    env, handle = ctypes.c_void_p(), ctypes.c_void_p()
    assert lib.COPT_CreateEnv(ctypes.byref(env)) == 0
    assert lib.COPT_CreateProb(env, ctypes.byref(handle)) == 0
    stale_env, stale_prob = ctypes.c_void_p(env.value), ctypes.c_void_p(handle.value)
    assert lib.COPT_DeleteProb(ctypes.byref(handle)) == 0
    assert lib.COPT_DeleteEnv(ctypes.byref(env)) == 0
    refused(prob, lib.COPT_DeleteProb(ctypes.byref(stale_prob)), INVALID_ARGUMENT, "not a problem")
    refused(prob, lib.COPT_DeleteEnv(ctypes.byref(stale_env)), INVALID_ARGUMENT, "not an environment")
    refused(prob, lib.COPT_CreateProb(stale_env, ctypes.byref(ctypes.c_void_p())), INVALID_ARGUMENT,
            "not an environment")
    refused(prob, lib.COPT_Interrupt(stale_prob), INVALID_ARGUMENT, "not a problem")


def test_environment_and_problem_lifecycle_checks_its_arguments(lib, prob):
    refused(prob, lib.COPT_CreateEnv(None), NULL_ARGUMENT, "address for the environment is null")
    refused(prob, lib.COPT_CreateProb(None, ctypes.byref(ctypes.c_void_p())), NULL_ARGUMENT, "environment")
    refused(prob, lib.COPT_CreateProb(prob.handle, ctypes.byref(ctypes.c_void_p())), INVALID_ARGUMENT,
            "not an environment")
    refused(prob, lib.COPT_CreateProb(prob.env, None), NULL_ARGUMENT, "address for the problem is null")
    refused(prob, lib.COPT_DeleteProb(None), NULL_ARGUMENT, "address of the problem is null")
    refused(prob, lib.COPT_DeleteEnv(None), NULL_ARGUMENT, "address of the environment is null")
    refused(prob, lib.COPT_DeleteEnv(ctypes.byref(prob.handle)), INVALID_ARGUMENT, "not an environment")
    empty = ctypes.c_void_p()
    assert lib.COPT_DeleteProb(ctypes.byref(empty)) == 0
    assert lib.COPT_DeleteEnv(ctypes.byref(empty)) == 0


def test_problem_outlives_its_environment(lib):
    env, handle = ctypes.c_void_p(), ctypes.c_void_p()
    assert lib.COPT_CreateEnv(ctypes.byref(env)) == 0
    assert lib.COPT_CreateProb(env, ctypes.byref(handle)) == 0
    assert lib.COPT_DeleteEnv(ctypes.byref(env)) == 0 and env.value is None
    assert lib.COPT_SetIntParam(handle, b"Logging", 0) == 0
    assert lib.COPT_AddCols(handle, 1, None, None, None, None, None, None, doubles([1.0]), doubles([2.0]), None) == 0
    assert lib.COPT_Solve(handle) == 0
    assert lib.COPT_DeleteProb(ctypes.byref(handle)) == 0 and handle.value is None


# --- return-code messages ------------------------------------------------------------------------------


def test_retcode_message_is_the_last_failure_for_its_code_and_general_otherwise(prob):
    code = prob.lib.COPT_SetObjSense(prob.handle, 0)
    assert prob.message(code) == "objective sense must be 1 (minimize) or -1 (maximize), got 0"
    assert prob.message(0) == "success"
    assert prob.message(NULL_ARGUMENT) == "a required pointer argument is null"


def test_retcode_message_is_cut_to_the_buffer_and_checks_its_arguments(prob):
    code = prob.lib.COPT_SetObjSense(prob.handle, 0)
    small = ctypes.create_string_buffer(8)
    ctypes.memset(small, 0xFF, 8)
    assert prob.lib.COPT_GetRetcodeMsg(code, small, 8) == 0
    assert small.raw == b"objecti\0"
    assert prob.lib.COPT_GetRetcodeMsg(code, None, 1000) != 0
    assert prob.lib.COPT_GetRetcodeMsg(code, small, 0) != 0
    assert prob.lib.COPT_GetRetcodeMsg(12345, small, 8) != 0


def test_banner_names_the_runtime_and_highs(lib):
    buffer = ctypes.create_string_buffer(200)
    assert lib.COPT_GetBanner(buffer, 200) == 0
    assert buffer.value.decode().endswith("on HiGHS 1.16.1")
    assert lib.COPT_GetBanner(None, 200) != 0


# --- columns -------------------------------------------------------------------------------------------


def add_cols_raw(prob, n, objective=None, begins=None, counts=None, rows=None, values=None, types=None,
                 lower=None, upper=None, col_names=None):
    return prob.lib.COPT_AddCols(prob.handle, n, doubles(objective), ints(begins), ints(counts), ints(rows),
                                 doubles(values), types, doubles(lower), doubles(upper), col_names)


BAD_COLUMNS = [
    pytest.param(dict(n=-1), INVALID_ARGUMENT, "negative column count -1", id="negative-count"),
    pytest.param(dict(n=2, types=b"CX"), INVALID_ARGUMENT,
                 "column 1 has unknown type 'X'; expected 'C', 'B' or 'I'", id="unknown-type"),
    pytest.param(dict(n=1, types=b"c"), INVALID_ARGUMENT, "unknown type 'c'", id="lower-case-type"),
    pytest.param(dict(n=2, lower=[0.0, 3.0], upper=[1.0, 2.0]), INVALID_ARGUMENT,
                 "column 1 has lower bound 3 above its upper bound 2", id="crossed-bounds"),
    pytest.param(dict(n=1, lower=[math.nan]), INVALID_ARGUMENT, "column 0 has a NaN bound", id="nan-bound"),
    pytest.param(dict(n=2, lower=[0.0, INF], upper=[1.0, INF]), INVALID_ARGUMENT,
                 "column 1 has lower bound 1000000000000000000000000000000: a lower bound of +infinity (1e30 or more) "
                 "admits no value", id="infinite-lower"),
    pytest.param(dict(n=1, lower=[-math.inf], upper=[-math.inf]), INVALID_ARGUMENT,
                 "column 0 has upper bound -inf: an upper bound of -infinity (-1e30 or less) admits no value",
                 id="infinite-upper"),
    pytest.param(dict(n=1, types=b"B", lower=[math.inf], upper=[math.inf]), INVALID_ARGUMENT,
                 "column 0 has lower bound inf: a lower bound of +infinity",
                 id="infinite-binary-lower"),
    pytest.param(dict(n=1, objective=[math.inf]), INVALID_ARGUMENT, "column 0 has objective coefficient inf",
                 id="infinite-objective"),
    pytest.param(dict(n=2, objective=[1.0, 1e30]), INVALID_ARGUMENT,
                 "column 1 has objective coefficient 1000000000000000000000000000000; objective coefficients "
                 "must be below 1e30 in magnitude", id="objective-at-infinity"),
    pytest.param(dict(n=1, objective=[-5e300]), INVALID_ARGUMENT,
                 "must be below 1e30 in magnitude", id="objective-beyond-infinity"),
    pytest.param(dict(n=2, col_names=names(["a", None])), NULL_ARGUMENT, "the name of column 1 is null",
                 id="null-name"),
    pytest.param(dict(n=1, begins=[0], counts=[1], rows=[0], values=[1.0]), INVALID_ARGUMENT,
                 "column 0 refers to row 0, but the problem has 0 rows", id="row-out-of-range"),
    pytest.param(dict(n=1, begins=[0]), NULL_ARGUMENT, "column begins and column counts must both be given",
                 id="begins-without-counts"),
]


@pytest.mark.parametrize(("args", "code", "text"), BAD_COLUMNS)
def test_bad_columns_are_refused_and_add_nothing(prob, args, code, text):
    refused(prob, add_cols_raw(prob, **args), code, text)
    assert model_shape(prob) == (0, 0, 0)
    assert prob.add_cols([0.0], [1.0]) == 0
    assert prob.int_attr("Cols") == 1


def test_columns_with_matrix_and_objective_solve(prob):
    """max 3x + 2y  s.t.  x + y <= 4,  x + 3y <= 6,  x <= 3, with the rows added first and the columns after."""
    assert prob.add_rows([[], []], [-INF, -INF], [4.0, 6.0]) == 0
    assert add_cols_raw(prob, 2, objective=[3.0, 2.0], begins=[0, 2], counts=[2, 2], rows=[0, 1, 0, 1],
                        values=[1.0, 1.0, 1.0, 3.0], upper=[3.0, INF]) == 0
    assert prob.lib.COPT_SetObjSense(prob.handle, -1) == 0
    assert prob.solve() == 1
    assert prob.solution() == pytest.approx([3.0, 1.0])
    assert prob.dbl_attr("ObjVal") == pytest.approx(11.0)
    assert model_shape(prob) == (2, 2, 4)


def test_binary_columns_are_integers_within_zero_and_one(prob):
    assert prob.add_cols([0.0, -5.0], [INF, INF], types="BI") == 0
    assert prob.add_rows([[(1, 1.0)]], [-INF], [2.5]) == 0
    prob.set_objective([1.0, 1.0], sense=-1)
    assert prob.solve() == 1
    assert prob.solution() == pytest.approx([1.0, 2.0])
    assert prob.int_attr("IsMIP") == 1


# --- rows ----------------------------------------------------------------------------------------------


def add_rows_raw(prob, n, begins=None, counts=None, cols=None, values=None, senses=None, bound=None, upper=None,
                 row_names=None):
    return prob.lib.COPT_AddRows(prob.handle, n, ints(begins), ints(counts), ints(cols), doubles(values), senses,
                                 doubles(bound), doubles(upper), row_names)


ONE_ROW = dict(begins=[0], counts=[1], cols=[0], values=[1.0], bound=[0.0], upper=[1.0])

BAD_ROWS = [
    pytest.param(dict(n=-2), INVALID_ARGUMENT, "negative row count -2", id="negative-count"),
    pytest.param({**ONE_ROW, "n": 1, "cols": [5]}, INVALID_ARGUMENT,
                 "row 1 refers to column 5, but the problem has 2 columns", id="column-out-of-range"),
    pytest.param({**ONE_ROW, "n": 1, "cols": [-1]}, INVALID_ARGUMENT, "refers to column -1", id="negative-column"),
    pytest.param({**ONE_ROW, "n": 1, "counts": [-1]}, INVALID_ARGUMENT, "row 1 has a negative entry count -1",
                 id="negative-entry-count"),
    pytest.param({**ONE_ROW, "n": 1, "begins": [2147483647]}, INVALID_ARGUMENT,
                 "row 1 ends beyond entry 2147483647", id="entries-past-int-range"),
    pytest.param({**ONE_ROW, "n": 1, "begins": [-3]}, INVALID_ARGUMENT, "row 1 has a negative begin -3",
                 id="negative-begin"),
    pytest.param({**ONE_ROW, "n": 1, "values": [math.nan]}, INVALID_ARGUMENT,
                 "row 1 has coefficient NaN for column 0", id="nan-coefficient"),
    pytest.param({**ONE_ROW, "n": 1, "bound": [2.0]}, INVALID_ARGUMENT,
                 "row 1 has lower bound 2 above its upper bound 1", id="crossed-bounds"),
    pytest.param({**ONE_ROW, "n": 1, "bound": [INF], "upper": [INF]}, INVALID_ARGUMENT,
                 "row 1 has lower bound 1000000000000000000000000000000: a lower bound of +infinity (1e30 or more) "
                 "admits no value", id="infinite-lower"),
    pytest.param({**ONE_ROW, "n": 1, "bound": [-math.inf], "upper": [-math.inf]}, INVALID_ARGUMENT,
                 "row 1 has upper bound -inf: an upper bound of -infinity (-1e30 or less) admits no value",
                 id="infinite-upper"),
    pytest.param({**ONE_ROW, "n": 1, "senses": b"G", "bound": [math.inf]}, INVALID_ARGUMENT,
                 "row 1 has lower bound inf: a lower bound of +infinity", id="greater-than-infinity"),
    pytest.param({**ONE_ROW, "n": 1, "senses": b"L", "bound": [-2e30]}, INVALID_ARGUMENT,
                 "row 1 has upper bound -2000000000000000000000000000000: an upper bound of -infinity",
                 id="less-than-minus-infinity"),
    pytest.param({**ONE_ROW, "n": 1, "senses": b"E", "bound": [INF]}, INVALID_ARGUMENT,
                 "row 1 has lower bound 1000000000000000000000000000000", id="equal-to-infinity"),
    pytest.param({**ONE_ROW, "n": 1, "senses": b"R", "bound": [-INF], "upper": [-INF]}, INVALID_ARGUMENT,
                 "row 1 has upper bound -1000000000000000000000000000000", id="range-at-minus-infinity"),
    pytest.param({**ONE_ROW, "n": 1, "senses": b"Q"}, INVALID_ARGUMENT,
                 "row 1 has unknown sense 'Q'; expected 'L', 'G', 'E', 'R' or 'N'", id="unknown-sense"),
    pytest.param({**ONE_ROW, "n": 1, "senses": b"R", "upper": None}, NULL_ARGUMENT,
                 "row 1 is ranged ('R') but the row upper bounds are null", id="range-without-upper"),
    pytest.param({**ONE_ROW, "n": 1, "bound": None}, NULL_ARGUMENT, "the row lower bounds are null",
                 id="null-lower"),
    pytest.param({**ONE_ROW, "n": 1, "upper": None}, NULL_ARGUMENT, "the row upper bounds are null",
                 id="null-upper"),
    pytest.param({**ONE_ROW, "n": 1, "cols": None}, NULL_ARGUMENT,
                 "row entries are counted but the column index or value array is null", id="null-entries"),
    pytest.param({**ONE_ROW, "n": 1, "values": [1e300]}, INVALID_ARGUMENT, "beyond HiGHS's limit",
                 id="huge-coefficient"),
    pytest.param({**ONE_ROW, "n": 1, "cols": [0, 0], "counts": [2], "values": [6e29, 6e29]}, INVALID_ARGUMENT,
                 "row 1 has summed coefficient 1200000000000000000000000000000 for column 0, beyond HiGHS's limit",
                 id="repeated-entries-too-large"),
]


@pytest.mark.parametrize(("args", "code", "text"), BAD_ROWS)
def test_bad_rows_are_refused_and_add_nothing(two_cols, args, code, text):
    assert two_cols.add_rows([[(0, 1.0)]], [0.0], [5.0]) == 0
    refused(two_cols, add_rows_raw(two_cols, **args), code, text)
    assert model_shape(two_cols) == (2, 1, 1)


@pytest.mark.parametrize(
    ("sense", "bound", "upper", "expected_x"),
    [
        pytest.param(b"L", 3.0, None, 3.0, id="at-most"),
        pytest.param(b"E", 2.5, None, 2.5, id="equal"),
        pytest.param(b"R", 1.0, 4.0, 4.0, id="range"),
        pytest.param(b"N", 7.0, None, 10.0, id="free"),
    ],
)
def test_row_senses_bound_a_maximized_column(two_cols, sense, bound, upper, expected_x):
    upper_arg = None if upper is None else [upper]
    assert add_rows_raw(two_cols, 1, [0], [1], [0], [1.0], sense, [bound], upper_arg) == 0
    two_cols.set_objective([1.0, 0.0], sense=-1)
    assert two_cols.solve() == 1
    assert two_cols.solution()[0] == pytest.approx(expected_x)


def test_greater_sense_bounds_a_minimized_column(two_cols):
    assert add_rows_raw(two_cols, 1, [0], [1], [1], [2.0], b"G", [3.0], None) == 0
    two_cols.set_objective([0.0, 1.0])
    assert two_cols.solve() == 1
    assert two_cols.solution()[1] == pytest.approx(1.5)


def test_rows_with_gaps_and_repeated_columns_are_compacted_and_summed(two_cols):
    """Row 0 is x0 + x0 <= 4 (given as two entries), row 1 is x1 <= 3, stored after a gap in the arrays."""
    code = add_rows_raw(two_cols, 2, begins=[0, 5], counts=[2, 1], cols=[0, 0, -7, -7, -7, 1],
                        values=[1.0, 1.0, 0.0, 0.0, 0.0, 1.0], bound=[-INF, -INF], upper=[4.0, 3.0])
    assert code == 0, two_cols.message(code)
    assert model_shape(two_cols) == (2, 2, 2)
    two_cols.set_objective([1.0, 1.0], sense=-1)
    assert two_cols.solve() == 1
    assert two_cols.solution() == pytest.approx([2.0, 3.0])


def test_infinite_row_bounds_mean_free(two_cols):
    assert two_cols.add_rows([[(0, 1.0), (1, 1.0)]], [-1e40], [1e40]) == 0
    two_cols.set_objective([1.0, 1.0], sense=-1)
    assert two_cols.solve() == 1
    assert two_cols.dbl_attr("ObjVal") == pytest.approx(20.0)


# --- objective -----------------------------------------------------------------------------------------

BAD_OBJECTIVES = [
    pytest.param(lambda lib, h: lib.COPT_SetColObj(h, -1, None, None), INVALID_ARGUMENT,
                 "negative objective coefficient count -1", id="negative-count"),
    pytest.param(lambda lib, h: lib.COPT_SetColObj(h, 1, None, doubles([1.0])), NULL_ARGUMENT,
                 "the column index or coefficient array is null", id="null-indices"),
    pytest.param(lambda lib, h: lib.COPT_SetColObj(h, 2, ints([0, 2]), doubles([1.0, 1.0])), INVALID_ARGUMENT,
                 "objective entry 1 refers to column 2, but the problem has 2 columns", id="index-out-of-range"),
    pytest.param(lambda lib, h: lib.COPT_SetColObj(h, 1, ints([1]), doubles([math.nan])), INVALID_ARGUMENT,
                 "column 1 has objective coefficient NaN", id="nan-coefficient"),
    pytest.param(lambda lib, h: lib.COPT_SetColObj(h, 2, ints([0, 1]), doubles([3.0, -1e30])), INVALID_ARGUMENT,
                 "column 1 has objective coefficient -1000000000000000000000000000000; objective coefficients "
                 "must be below 1e30 in magnitude", id="coefficient-at-infinity"),
    pytest.param(lambda lib, h: lib.COPT_SetColObj(h, 1, ints([0]), doubles([5e300])), INVALID_ARGUMENT,
                 "must be below 1e30 in magnitude", id="coefficient-beyond-infinity"),
    pytest.param(lambda lib, h: lib.COPT_SetObjConst(h, -math.inf), INVALID_ARGUMENT,
                 "objective constant must be finite, got -inf", id="infinite-constant"),
    pytest.param(lambda lib, h: lib.COPT_SetObjSense(h, 2), INVALID_ARGUMENT,
                 "objective sense must be 1 (minimize) or -1 (maximize), got 2", id="bad-sense"),
]


@pytest.mark.parametrize(("call", "code", "text"), BAD_OBJECTIVES)
def test_bad_objective_changes_are_refused_and_change_nothing(two_cols, call, code, text):
    two_cols.set_objective([1.0, 2.0], sense=-1, constant=1.0)
    refused(two_cols, call(two_cols.lib, two_cols.handle), code, text)
    assert two_cols.solve() == 1
    assert two_cols.dbl_attr("ObjVal") == pytest.approx(31.0)


def test_unordered_objective_entries_take_the_last_value_per_column(two_cols):
    assert two_cols.lib.COPT_SetColObj(two_cols.handle, 3, ints([1, 0, 1]), doubles([5.0, 1.0, -1.0])) == 0
    assert two_cols.lib.COPT_SetObjSense(two_cols.handle, -1) == 0
    assert two_cols.solve() == 1
    assert two_cols.solution() == pytest.approx([10.0, 0.0])
    assert two_cols.dbl_attr("ObjVal") == pytest.approx(10.0)


# --- parameters and attributes -------------------------------------------------------------------------

BAD_PARAMETERS = [
    pytest.param(b"Nonsense", 1, None, UNKNOWN_NAME, "unknown parameter 'Nonsense'", id="unknown"),
    pytest.param(b"TimeLimt", None, 1.0, UNKNOWN_NAME, "unknown parameter 'TimeLimt'; did you mean 'TimeLimit'?",
                 id="misspelt"),
    pytest.param(b"timelimit", None, 1.0, UNKNOWN_NAME, "unknown parameter 'timelimit'; did you mean 'TimeLimit'?",
                 id="letter-case"),
    pytest.param(b"Tol", None, 1.0, UNKNOWN_NAME, "unknown parameter 'Tol'; did you mean 'FeasTol', 'DualTol' or "
                 "'IntTol'?", id="part-of-names"),
    pytest.param(b"Thread", 1, None, UNKNOWN_NAME, "unknown parameter 'Thread'; did you mean 'Threads'?",
                 id="one-letter-short"),
    pytest.param(b"TimeLimit", 5, None, WRONG_KIND, "TimeLimit is a real-valued parameter; pass a float such as 5.0",
                 id="int-for-double"),
    pytest.param(b"Logging", None, 1.0, WRONG_KIND, "Logging is an integer parameter; pass an int such as 1",
                 id="double-for-int"),
    pytest.param(b"Threads", None, 1.5, WRONG_KIND, "Threads is an integer parameter; pass an int",
                 id="fraction-for-int"),
    pytest.param(b"Logging", 2, None, OUT_OF_RANGE, "parameter 'Logging' takes a value in [0, 1], got 2",
                 id="logging-range"),
    pytest.param(b"TimeLimit", None, -1.0, OUT_OF_RANGE, "parameter 'TimeLimit' takes a value in [0, inf], got -1",
                 id="negative-time"),
    pytest.param(b"RelGap", None, math.nan, OUT_OF_RANGE, "got NaN", id="nan-gap"),
    pytest.param(b"NodeLimit", -2, None, OUT_OF_RANGE, "takes a value in [-1, 2147483647], got -2", id="node-limit"),
    pytest.param(b"FeasTol", None, 0.5, OUT_OF_RANGE, "takes a value in [0.0000000001, 0.1], got 0.5",
                 id="tolerance"),
]


@pytest.mark.parametrize(("name", "int_value", "double_value", "code", "text"), BAD_PARAMETERS)
def test_bad_parameters_are_refused_with_what_was_wrong(prob, name, int_value, double_value, code, text):
    if int_value is not None:
        result = prob.lib.COPT_SetIntParam(prob.handle, name, int_value)
    else:
        result = prob.lib.COPT_SetDblParam(prob.handle, name, double_value)
    refused(prob, result, code, text)


@pytest.mark.parametrize(
    ("name", "value"),
    [(b"TimeLimit", 1e30), (b"TimeLimit", 0.0), (b"RelGap", 0.01), (b"AbsGap", 0.5), (b"FeasTol", 1e-6),
     (b"DualTol", 1e-6), (b"IntTol", 1e-5)],
)
def test_double_parameters_accept_values_in_range(prob, name, value):
    assert prob.lib.COPT_SetDblParam(prob.handle, name, value) == 0


@pytest.mark.parametrize(
    ("name", "value"),
    [(b"Logging", 1), (b"NodeLimit", -1), (b"NodeLimit", 10), (b"Threads", -1), (b"Threads", 0), (b"Threads", 1),
     (b"Presolve", -1), (b"Presolve", 0), (b"Presolve", 1)],
)
def test_int_parameters_accept_values_in_range(prob, name, value):
    assert prob.lib.COPT_SetIntParam(prob.handle, name, value) == 0


def test_attribute_reads_are_checked(prob):
    value = ctypes.c_int()
    refused(prob, prob.lib.COPT_GetIntAttr(prob.handle, b"Nope", ctypes.byref(value)), UNKNOWN_NAME,
            "unknown attribute 'Nope'")
    refused(prob, prob.lib.COPT_GetIntAttr(prob.handle, b"ObjVal", ctypes.byref(value)), WRONG_KIND,
            "attribute 'ObjVal' is a double; read it with COPT_GetDblAttr")
    refused(prob, prob.lib.COPT_GetDblAttr(prob.handle, b"Status", ctypes.byref(ctypes.c_double())), WRONG_KIND,
            "attribute 'Status' is an int; read it with COPT_GetIntAttr")
    refused(prob, prob.lib.COPT_GetIntAttr(prob.handle, None, ctypes.byref(value)), NULL_ARGUMENT, "the name is null")
    refused(prob, prob.lib.COPT_GetIntAttr(prob.handle, b"Status", None), NULL_ARGUMENT,
            "the address for the value is null")
    refused(prob, prob.lib.COPT_SetIntParam(prob.handle, None, 0), NULL_ARGUMENT, "the name is null")


def test_before_a_solve_there_is_no_status_and_no_solution(two_cols):
    assert (two_cols.int_attr("Status"), two_cols.int_attr("HasSol")) == (0, 0)
    refused(two_cols, two_cols.lib.COPT_GetDblAttr(two_cols.handle, b"ObjVal", ctypes.byref(ctypes.c_double())),
            NOT_AVAILABLE, "ObjVal is not available: HasSol is 0")
    refused(two_cols, two_cols.lib.COPT_GetSolution(two_cols.handle, (ctypes.c_double * 2)()), NOT_AVAILABLE,
            "no solution is available (HasSol is 0)")
    refused(two_cols, two_cols.lib.COPT_GetDblAttr(two_cols.handle, b"BestBnd", ctypes.byref(ctypes.c_double())),
            NOT_AVAILABLE, "BestBnd is available after")


def test_a_model_change_discards_the_status(two_cols):
    two_cols.set_objective([1.0, 1.0])
    assert two_cols.solve() == 1
    assert two_cols.add_cols([0.0], [1.0]) == 0
    assert (two_cols.int_attr("Status"), two_cols.int_attr("HasSol")) == (0, 0)


# --- solutions -----------------------------------------------------------------------------------------


def test_lp_solution_gives_values_activities_duals_and_reduced_costs(two_cols):
    """min x0 + 2 x1  s.t.  x0 + x1 >= 3: x = (3, 0), the row is active at 3 with dual 1, x1 costs 1 more."""
    assert two_cols.add_rows([[(0, 1.0), (1, 1.0)]], [3.0], [INF]) == 0
    two_cols.set_objective([1.0, 2.0])
    assert two_cols.solve() == 1
    values, slack, dual, reduced = (ctypes.c_double * 2)(), (ctypes.c_double * 1)(), (ctypes.c_double * 1)(), \
        (ctypes.c_double * 2)()
    assert two_cols.lib.COPT_GetLpSolution(two_cols.handle, values, slack, dual, reduced) == 0
    assert list(values) == pytest.approx([3.0, 0.0])
    assert list(slack) == pytest.approx([3.0])
    assert list(dual) == pytest.approx([1.0])
    assert list(reduced) == pytest.approx([0.0, 1.0])
    refused(two_cols, two_cols.lib.COPT_GetLpSolution(two_cols.handle, None, slack, None, None), NULL_ARGUMENT,
            "the value array is null")


def test_mip_solution_has_values_but_no_duals(prob):
    assert prob.add_cols([0.0], [3.5], types="I") == 0
    prob.set_objective([1.0], sense=-1)
    assert prob.solve() == 1
    values, dual = (ctypes.c_double * 1)(-1.0), (ctypes.c_double * 0)()
    refused(prob, prob.lib.COPT_GetLpSolution(prob.handle, values, None, dual, None), NOT_AVAILABLE,
            "dual values are not available for a model with integer columns")
    assert list(values) == [-1.0]
    assert prob.lib.COPT_GetLpSolution(prob.handle, values, None, None, None) == 0
    assert list(values) == pytest.approx([3.0])
    assert prob.dbl_attr("BestBnd") == pytest.approx(3.0)
    assert prob.dbl_attr("BestGap") == pytest.approx(0.0)


@pytest.mark.parametrize(
    ("row_lower", "row_upper", "status", "has_sol"),
    [pytest.param(-1.0, 1.0, 1, 1, id="rows-admit-zero"), pytest.param(1.0, 2.0, 2, 0, id="row-excludes-zero")],
)
def test_model_without_columns_is_decided_by_its_rows(prob, row_lower, row_upper, status, has_sol):
    assert prob.add_rows([[]], [row_lower], [row_upper]) == 0
    assert prob.lib.COPT_SetObjConst(prob.handle, 7.0) == 0
    assert prob.solve() == status
    assert prob.int_attr("HasSol") == has_sol
    if has_sol:
        assert prob.dbl_attr("ObjVal") == 7.0
        assert prob.lib.COPT_GetSolution(prob.handle, None) == 0
