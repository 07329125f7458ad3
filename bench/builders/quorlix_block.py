"""Our module on the HiGHS runtime, fed NumPy arrays made in `prepare`: the columns with
add_variable_block (one type for all when the model has one, as n-Queens has), the rows with
add_constraints_csr, both without names, and the objective with set_objective; the same
arrays as highspy_prepared gets."""

from __future__ import annotations

import time

from builders.quorlix import new_model, solve  # noqa: F401  (solve: the same optimize())
from builders.quorlix_csr import prepare as prepare_csr
from models import ModelData


def prepare(data: ModelData) -> dict:
    a = prepare_csr(data)
    kinds = set(data.vtypes or ())
    a["vtypes"] = None if not kinds else kinds.pop() if len(kinds) == 1 else "".join(data.vtypes).encode()
    return a


def build(a: dict):
    model = new_model()
    start = time.perf_counter()
    model.add_variable_block(a["n_vars"], a["lbs"], a["ubs"], a["vtypes"])
    model.add_constraints_csr(a["indptr"], a["indices"], a["values"], a["row_lbs"], a["row_ubs"])
    model.set_objective(a["obj_vars"], a["obj_coeffs"], a["obj_const"], a["obj_sense"])
    return model, time.perf_counter() - start
