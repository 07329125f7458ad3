"""Our module on the HiGHS runtime, fed the lists as they are."""

from __future__ import annotations

import time

import quorlix_highs
from quorlix_copt import Env, Model

from models import ModelData


# An environment kept alive from `prepare` on, so that the runtime library is loaded before the
# build is measured, as highspy's is when it is imported.
_loaded: list[Env] = []


def load_runtime() -> None:
    if not _loaded:
        _loaded.append(Env(dll_path=quorlix_highs.home()))


def prepare(data: ModelData) -> ModelData:
    load_runtime()
    return data


def new_model() -> Model:
    model = Model(dll_path=quorlix_highs.home())
    model.set_optimizer_attr("Silent", True)
    return model


def build(data: ModelData) -> tuple[Model, float]:
    model = new_model()
    start = time.perf_counter()
    model.add_variables(data.n_vars, None, data.vtypes, data.lbs, data.ubs)
    model.add_constraints(data.fs_vars, data.fs_coeffs, data.fs_consts, data.senses, data.rhss)
    model.set_objective(data.obj_vars, data.obj_coeffs, data.obj_const, data.obj_sense)
    return model, time.perf_counter() - start


def solve(model: Model) -> tuple[float, float | None]:
    start = time.perf_counter()
    model.optimize()
    seconds = time.perf_counter() - start
    return seconds, model.get_objective_value()
