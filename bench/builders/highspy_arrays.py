"""highspy's array calls (addVars, addRows, changeColsCost), fed from the same lists.

Flattening the row lists and turning senses into row bounds is part of the timed build:
a highspy user holding these lists has to do it too.
"""

from __future__ import annotations

import time
from itertools import chain

import highspy
import numpy as np

from models import ModelData


def new_highs() -> highspy.Highs:
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    return h


def build(data: ModelData) -> tuple[highspy.Highs, float]:
    h = new_highs()
    start = time.perf_counter()
    n = data.n_vars
    h.addVars(n, np.asarray(data.lbs, dtype=np.float64), np.asarray(data.ubs, dtype=np.float64))
    if data.vtypes is not None:
        integrality = np.fromiter((t != "C" for t in data.vtypes), dtype=np.uint8, count=n)
        h.changeColsIntegrality(n, np.arange(n, dtype=np.int32), integrality)

    counts = np.fromiter(map(len, data.fs_vars), dtype=np.int64, count=data.n_rows)
    nnz = int(counts.sum())
    starts = np.zeros(data.n_rows, dtype=np.int32)
    np.cumsum(counts[:-1], out=starts[1:])
    indices = np.fromiter(chain.from_iterable(data.fs_vars), dtype=np.int32, count=nnz)
    values = np.fromiter(chain.from_iterable(data.fs_coeffs), dtype=np.float64, count=nnz)
    rhs = np.asarray(data.rhss, dtype=np.float64) - np.asarray(data.fs_consts, dtype=np.float64)
    senses = np.asarray(data.senses)
    lower = np.where(senses == "<", -highspy.kHighsInf, rhs)
    upper = np.where(senses == ">", highspy.kHighsInf, rhs)
    h.addRows(data.n_rows, lower, upper, nnz, starts, indices, values)

    h.changeColsCost(
        len(data.obj_vars),
        np.asarray(data.obj_vars, dtype=np.int32),
        np.asarray(data.obj_coeffs, dtype=np.float64),
    )
    h.changeObjectiveOffset(data.obj_const)
    h.changeObjectiveSense(highspy.ObjSense.kMaximize if data.obj_sense == 1 else highspy.ObjSense.kMinimize)
    return h, time.perf_counter() - start


def solve(h: highspy.Highs) -> tuple[float, float | None]:
    start = time.perf_counter()
    h.run()
    seconds = time.perf_counter() - start
    return seconds, h.getInfo().objective_function_value
