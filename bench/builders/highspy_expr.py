"""highspy's expression API: variables as objects, one expression per row."""

from __future__ import annotations

import time

import highspy

from models import ModelData


def build(data: ModelData) -> tuple[highspy.Highs, float]:
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    start = time.perf_counter()
    kinds = {} if data.vtypes is None else {"type": highspy.HighsVarType.kInteger}
    if data.vtypes is not None and any(t == "C" for t in data.vtypes):
        raise ValueError("this builder takes all-continuous or all-integer models")
    x = h.addVariables(data.n_vars, lb=data.lbs, ub=data.ubs, **kinds).tolist()

    def rows():
        for row_vars, row_coeffs, const, sense, rhs in zip(
            data.fs_vars, data.fs_coeffs, data.fs_consts, data.senses, data.rhss
        ):
            expr = h.qsum(a * x[j] for j, a in zip(row_vars, row_coeffs)) + const
            if sense == "<":
                yield expr <= rhs
            elif sense == ">":
                yield expr >= rhs
            else:
                yield expr == rhs

    h.addConstrs(rows())
    objective = h.qsum(a * x[j] for j, a in zip(data.obj_vars, data.obj_coeffs)) + data.obj_const
    sense = highspy.ObjSense.kMaximize if data.obj_sense == 1 else highspy.ObjSense.kMinimize
    h.setObjective(objective, sense=sense)
    return h, time.perf_counter() - start
