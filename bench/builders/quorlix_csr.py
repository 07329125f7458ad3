"""Our module on the HiGHS runtime, fed arrays: the rows as one CSR matrix (int32 and float64,
as SciPy holds them), the columns and the objective as NumPy arrays.

The arrays are made in `prepare`, before the build is timed and before its memory is
measured, as a user's matrix would exist already; the row bounds are those the C++
baseline reads (infinite sides already at COPT's 1e30).
"""

from __future__ import annotations

import time

import numpy as np

from builders.quorlix import load_runtime, new_model
from models import ModelData, row_bounds


def prepare(data: ModelData) -> dict:
    load_runtime()
    return arrays(data)


def arrays(data: ModelData) -> dict:
    """The model as NumPy arrays, with the rows as one CSR matrix."""
    counts = np.fromiter((len(row) for row in data.fs_vars), dtype=np.int32, count=data.n_rows)
    indptr = np.zeros(data.n_rows + 1, dtype=np.int32)
    np.cumsum(counts, out=indptr[1:])
    bounds = [row_bounds(s, r, c) for s, r, c in zip(data.senses, data.rhss, data.fs_consts)]
    return {
        "n_vars": data.n_vars,
        "vtypes": data.vtypes,
        "lbs": np.asarray(data.lbs, dtype=np.float64),
        "ubs": np.asarray(data.ubs, dtype=np.float64),
        "indptr": indptr,
        "indices": np.fromiter((v for row in data.fs_vars for v in row), dtype=np.int32, count=int(indptr[-1])),
        "values": np.fromiter((c for row in data.fs_coeffs for c in row), dtype=np.float64, count=int(indptr[-1])),
        "row_lbs": np.fromiter((lo for lo, _ in bounds), dtype=np.float64, count=data.n_rows),
        "row_ubs": np.fromiter((up for _, up in bounds), dtype=np.float64, count=data.n_rows),
        "obj_vars": np.asarray(data.obj_vars, dtype=np.int64),
        "obj_coeffs": np.asarray(data.obj_coeffs, dtype=np.float64),
        "obj_const": data.obj_const,
        "obj_sense": data.obj_sense,
    }


def build(a: dict):
    model = new_model()
    start = time.perf_counter()
    model.add_variables(a["n_vars"], None, a["vtypes"], a["lbs"], a["ubs"])
    model.add_constraints_csr(a["indptr"], a["indices"], a["values"], a["row_lbs"], a["row_ubs"])
    model.set_objective(a["obj_vars"], a["obj_coeffs"], a["obj_const"], a["obj_sense"])
    return model, time.perf_counter() - start
