"""Row batches too large for one slice, through the runtime's COPT_AddRows: many short rows, long
rows, rows whose entries start only after the first slice, batches onto rows already there and onto
a matrix held column-wise. The model reads back as highspy builds it from the same arrays in single
addRows calls, entry for entry, tiny coefficients (which HiGHS drops) included."""

from __future__ import annotations

import ctypes

import highspy
import numpy as np
import pytest
import scipy.sparse

from runtime_support import Problem

INF = 1e30
C_INT, C_DOUBLE = ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_double)


def batch(seed: int, n_rows: int, n_cols: int, most_per_row: int, empty_first: int = 0) -> dict:
    """Random rows in CSR form: up to `most_per_row` distinct columns per row in random order (the
    first `empty_first` rows without any), some coefficients below HiGHS's small_matrix_value and
    some infinite sides."""
    rng = np.random.default_rng(seed)
    counts = rng.integers(0, most_per_row + 1, n_rows)
    counts[:empty_first] = 0
    rows = np.repeat(np.arange(n_rows), counts)
    cols = rng.integers(0, n_cols, rows.size)
    order = np.lexsort((cols, rows))
    rows, cols = rows[order], cols[order]
    distinct = np.ones(rows.size, dtype=bool)
    distinct[1:] = (rows[1:] != rows[:-1]) | (cols[1:] != cols[:-1])
    rows, cols = rows[distinct], cols[distinct]
    shuffled = np.lexsort((rng.random(rows.size), rows))
    rows, cols = rows[shuffled], cols[shuffled]
    values = rng.uniform(-10.0, 10.0, rows.size)
    values[rng.random(rows.size) < 0.01] = 1e-12
    lower = rng.uniform(-5.0, 0.0, n_rows)
    upper = lower + rng.uniform(0.0, 5.0, n_rows)
    lower[rng.random(n_rows) < 0.2] = -INF
    upper[rng.random(n_rows) < 0.2] = INF
    indptr = np.zeros(n_rows + 1, dtype=np.int32)
    np.cumsum(np.bincount(rows, minlength=n_rows), out=indptr[1:])
    return {"indptr": indptr, "indices": cols.astype(np.int32), "values": values, "lower": lower, "upper": upper}


def add_to_runtime(prob: Problem, rows: dict) -> None:
    n = rows["lower"].size
    begins = np.ascontiguousarray(rows["indptr"][:-1])
    counts = np.diff(rows["indptr"]).astype(np.int32)
    code = prob.lib.COPT_AddRows(prob.handle, n, begins.ctypes.data_as(C_INT), counts.ctypes.data_as(C_INT),
                                 rows["indices"].ctypes.data_as(C_INT), rows["values"].ctypes.data_as(C_DOUBLE),
                                 None, rows["lower"].ctypes.data_as(C_DOUBLE), rows["upper"].ctypes.data_as(C_DOUBLE),
                                 None)
    assert code == 0, prob.message(code)


def add_to_highspy(h: highspy.Highs, rows: dict) -> None:
    lower = np.where(rows["lower"] <= -INF, -np.inf, rows["lower"])
    upper = np.where(rows["upper"] >= INF, np.inf, rows["upper"])
    # A warning: the tiny coefficients are dropped.
    assert h.addRows(lower.size, lower, upper, rows["indices"].size, rows["indptr"][:-1], rows["indices"],
                     rows["values"]) != highspy.HighsStatus.kError


def read_back(prob: Problem, n_rows: int, n_cols: int) -> tuple[np.ndarray, np.ndarray, scipy.sparse.csr_matrix]:
    every = np.arange(n_rows, dtype=np.int32)
    begins, counts, size = np.zeros(n_rows, np.int32), np.zeros(n_rows, np.int32), ctypes.c_int(-1)
    assert prob.lib.COPT_GetRows(prob.handle, n_rows, every.ctypes.data_as(C_INT), begins.ctypes.data_as(C_INT),
                                 counts.ctypes.data_as(C_INT), None, None, 0, ctypes.byref(size)) == 0
    cols, values = np.zeros(size.value, np.int32), np.zeros(size.value)
    assert prob.lib.COPT_GetRows(prob.handle, n_rows, every.ctypes.data_as(C_INT), begins.ctypes.data_as(C_INT),
                                 counts.ctypes.data_as(C_INT), cols.ctypes.data_as(C_INT),
                                 values.ctypes.data_as(C_DOUBLE), size.value, None) == 0
    sides = []
    for what in (b"LB", b"UB"):
        out = np.zeros(n_rows)
        assert prob.lib.COPT_GetRowInfo(prob.handle, what, n_rows, every.ctypes.data_as(C_INT),
                                        out.ctypes.data_as(C_DOUBLE)) == 0
        sides.append(out)
    matrix = scipy.sparse.csr_matrix((values, cols, np.append(begins, size.value)), shape=(n_rows, n_cols))
    return sides[0], sides[1], matrix


def highspy_model(h: highspy.Highs, n_cols: int) -> tuple[np.ndarray, np.ndarray, scipy.sparse.csr_matrix]:
    lp = h.getLp()
    a = lp.a_matrix_
    n_rows = lp.num_row_
    if a.format_ == highspy.MatrixFormat.kRowwise:
        matrix = scipy.sparse.csr_matrix((a.value_, a.index_, a.start_), shape=(n_rows, n_cols))
    else:
        matrix = scipy.sparse.csc_matrix((a.value_, a.index_, a.start_), shape=(n_rows, n_cols)).tocsr()
    lower = np.maximum(np.asarray(lp.row_lower_), -INF)
    upper = np.minimum(np.asarray(lp.row_upper_), INF)
    return lower, upper, matrix


N_COLS = 2000
# (batches, whether the columns come with entries in rows added before them)
CASES = {
    "many short rows": ([batch(1, 150_000, N_COLS, 3)], False),
    "long rows": ([batch(2, 800, N_COLS, 1500)], False),
    "entries only after the first slice": ([batch(3, 100_000, N_COLS, 2, empty_first=70_000)], False),
    "onto rows already there": ([batch(4, 30, N_COLS, 5), batch(5, 90_000, N_COLS, 4)], False),
    "onto a matrix held column-wise": ([batch(6, 80_000, N_COLS, 3)], True),
}


@pytest.mark.parametrize("batches, column_entries", CASES.values(), ids=CASES.keys())
def test_a_large_batch_reads_back_as_highspy_builds_it_in_one_call(prob, batches, column_entries):
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    lower = np.zeros(N_COLS)
    upper = np.full(N_COLS, 10.0)
    begins = counts = rows = values = None
    if column_entries:
        # Two rows without entries first, so that each column can have one entry in them.
        assert prob.lib.COPT_AddRows(prob.handle, 2, None, None, None, None, None, (ctypes.c_double * 2)(0.0, 0.0),
                                     (ctypes.c_double * 2)(INF, INF), None) == 0
        h.addRows(2, np.zeros(2), np.full(2, np.inf), 0, np.zeros(0, np.int32), np.zeros(0, np.int32), np.zeros(0))
        begins = np.arange(N_COLS, dtype=np.int32)
        counts = np.ones(N_COLS, dtype=np.int32)
        rows = (np.arange(N_COLS) % 2).astype(np.int32)
        values = np.linspace(1.0, 2.0, N_COLS)
    objective = np.zeros(N_COLS)
    code = prob.lib.COPT_AddCols(prob.handle, N_COLS, objective.ctypes.data_as(C_DOUBLE),
                                 None if begins is None else begins.ctypes.data_as(C_INT),
                                 None if counts is None else counts.ctypes.data_as(C_INT),
                                 None if rows is None else rows.ctypes.data_as(C_INT),
                                 None if values is None else values.ctypes.data_as(C_DOUBLE), None,
                                 lower.ctypes.data_as(C_DOUBLE), upper.ctypes.data_as(C_DOUBLE), None)
    assert code == 0, prob.message(code)
    if begins is None:
        h.addVars(N_COLS, lower, upper)
    else:
        h.addCols(N_COLS, objective, lower, upper, N_COLS, begins, rows, values)
        assert h.getLp().a_matrix_.format_ == highspy.MatrixFormat.kColwise
    for rows_batch in batches:
        add_to_runtime(prob, rows_batch)
        add_to_highspy(h, rows_batch)

    ref_lower, ref_upper, ref_matrix = highspy_model(h, N_COLS)
    n_rows = ref_lower.size
    our_lower, our_upper, our_matrix = read_back(prob, n_rows, N_COLS)
    np.testing.assert_array_equal(our_lower, ref_lower)
    np.testing.assert_array_equal(our_upper, ref_upper)
    assert our_matrix.nnz == ref_matrix.nnz
    assert (our_matrix != ref_matrix).nnz == 0
    # The tiny coefficients were dropped on both sides, in every slice.
    assert ref_matrix.nnz < sum(b["indices"].size for b in batches) + (N_COLS if column_entries else 0)
