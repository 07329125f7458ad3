"""Our module on the HiGHS runtime, fed NumPy arrays made in `prepare`: the columns with
add_variable_block and their costs (one type for all when the model has one, as n-Queens has),
the rows with add_constraints_csr, both without names; set_objective only where the sense or
the constant is not COPT's default (n-Queens maximizes). The same arrays as highspy_prepared
gets, and the costs as one dense array."""

from __future__ import annotations

import time

import numpy as np

from builders.quorlix import new_model, solve  # noqa: F401  (solve: the same optimize())
from builders.quorlix_csr import prepare as prepare_csr
from models import ModelData


def prepare(data: ModelData) -> dict:
    a = prepare_csr(data)
    kinds = set(data.vtypes or ())
    a["vtypes"] = None if not kinds else kinds.pop() if len(kinds) == 1 else "".join(data.vtypes).encode()
    a["costs"] = np.zeros(data.n_vars)
    np.add.at(a["costs"], a["obj_vars"], a["obj_coeffs"])
    return a


def build(a: dict):
    model = new_model()
    start = time.perf_counter()
    model.add_variable_block(a["n_vars"], a["lbs"], a["ubs"], a["vtypes"], None, a["costs"])
    model.add_constraints_csr(a["indptr"], a["indices"], a["values"], a["row_lbs"], a["row_ubs"])
    if a["obj_sense"] == 1 or a["obj_const"] != 0.0:
        model.set_objective(a["obj_vars"], a["obj_coeffs"], a["obj_const"], a["obj_sense"])
    return model, time.perf_counter() - start
