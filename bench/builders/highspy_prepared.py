"""highspy's array calls (addVars, changeColsIntegrality, addRows, changeColsCost) from NumPy
arrays made in `prepare`, before the build is timed: the peer of our block + CSR path, which
gets the same arrays (see quorlix_block)."""

from __future__ import annotations

import time

import numpy as np

from builders.highspy_arrays import new_highs, solve  # noqa: F401  (solve: the same run())
from builders.quorlix_csr import arrays
from models import ModelData


def prepare(data: ModelData) -> dict:
    a = arrays(data)
    n = a["n_vars"]
    a["integrality"] = None if data.vtypes is None else np.fromiter(
        (t != "C" for t in data.vtypes), dtype=np.uint8, count=n)
    a["columns"] = np.arange(n, dtype=np.int32)
    a["starts"] = a["indptr"][:-1]
    a["obj_vars"] = a["obj_vars"].astype(np.int32)
    return a


def build(a: dict):
    h = new_highs()
    start = time.perf_counter()
    n = a["n_vars"]
    h.addVars(n, a["lbs"], a["ubs"])
    if a["integrality"] is not None:
        h.changeColsIntegrality(n, a["columns"], a["integrality"])
    h.addRows(len(a["row_lbs"]), a["row_lbs"], a["row_ubs"], len(a["indices"]), a["starts"], a["indices"],
              a["values"])
    h.changeColsCost(len(a["obj_vars"]), a["obj_vars"], a["obj_coeffs"])
    h.changeObjectiveOffset(a["obj_const"])
    if a["obj_sense"] == 1:
        import highspy

        h.changeObjectiveSense(highspy.ObjSense.kMaximize)
    return h, time.perf_counter() - start
