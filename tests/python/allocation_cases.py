"""The calls the allocation-failure sweeps drive, one entry per method and argument set, and what
"the model is unchanged" means for them.

A case builds its arguments before the failure is armed, so that only the call itself can meet it.
A method that does not exist in this build (one still to come) is skipped, not failed.
"""

from __future__ import annotations

import gc
import json
import math
import os
import tempfile
from collections.abc import Callable
from dataclasses import dataclass
from pathlib import Path
from typing import Any

import pytest

from fakecopt import FakeCopt, variant_home


def model_file() -> str:
    """A file of one column and one row as the double writes it, for its COPT_ReadLp to read."""
    path = Path(tempfile.gettempdir()) / f"quorlix-allocation-read-{os.getpid()}.lp"
    path.write_text(json.dumps({
        "cols": [{"name": "x", "type": "I", "lb": 0.0, "ub": 4.0, "obj": 1.0}],
        "rows": [{"name": "r", "lb": -1e30, "ub": 3.0, "entries": [[0, 2.0]]}],
        "obj_const": 0.0, "obj_sense": -1,
    }))
    return str(path)


@dataclass(frozen=True)
class Case:
    id: str
    method: str
    make_args: Callable[[], tuple[Any, ...]]
    solved: bool = True  # on the solved model of three columns and two rows; else on an empty one


CASES = [
    Case("add_variable", "add_variable", lambda: ()),
    Case("add_variable-full", "add_variable", lambda: ("x", "I", 0.0, 5.0)),
    Case("add_variables", "add_variables", lambda: (3,)),
    Case("add_variables-300", "add_variables", lambda: (300,), solved=False),
    Case("add_variables-full", "add_variables",
         lambda: (3, ["a", "b", "c"], ["C", "I", "B"], [0.0, 1.0, 0.0], [1.0, 2.0, 1.0])),
    Case("add_variable_block", "add_variable_block", lambda: (3,)),
    Case("add_variable_block-full", "add_variable_block",
         lambda: (3, [-math.inf, 1.0, 0.0], [1.0, math.inf, 1.0], ["C", "I", "B"], ["a", "b", "c"], [1.0, 2.0, 3.0])),
    Case("add_constraint", "add_constraint", lambda: ([0, 1], [1.0, 2.0], 0.5, "<", 4.0, "cap")),
    Case("add_constraints", "add_constraints",
         lambda: ([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 0.0], ["<", ">"], [4.0, 1.0], ["a", "b"])),
    Case("add_constraints-300", "add_constraints",
         lambda: ([[0]] * 300, [[1.0]] * 300, [0.0] * 300, ["<"] * 300, [1.0] * 300)),
    Case("add_constraints_csr", "add_constraints_csr",
         lambda: ([0, 2, 4], [0, 1, 1, 2], [1.0, 2.0, 1.0, -1.0], [-math.inf, 1.0], [4.0, math.inf])),
    Case("set_objective", "set_objective", lambda: ([0, 1, 2], [1.0, 2.0, 3.0], 1.5, 1)),
    Case("set_quadratic_objective", "set_quadratic_objective", lambda: ([0, 1, 2], [0, 2, 2], [1.0, -0.5, 2.0])),
    Case("set_var_bounds", "set_var_bounds", lambda: (0, 1.0, 2.0)),
    Case("set_vars_bounds", "set_vars_bounds", lambda: ([0, 2], [0.5, 0.5], [5.0, 6.0])),
    Case("set_var_type", "set_var_type", lambda: (1, "I")),
    Case("set_constraint_bounds", "set_constraint_bounds", lambda: (0, -1.0, 4.0)),
    Case("set_coefficient", "set_coefficient", lambda: (0, 2, 3.0)),
    Case("set_objective_coefficient", "set_objective_coefficient", lambda: (1, 2.0)),
    Case("set_mip_start", "set_mip_start", lambda: ([0, 1], [1.0, 2.0])),
    Case("set_optimizer_attr-TimeLimit", "set_optimizer_attr", lambda: ("TimeLimit", 1.0)),
    Case("set_optimizer_attr-raw", "set_optimizer_attr", lambda: ("Presolve", 0)),
    Case("set_log_callback", "set_log_callback", lambda: (print,)),
    Case("set_log_file", "set_log_file", lambda: ("solve.log",)),
    Case("set_callback", "set_callback", lambda: (print, ["mip_node", "incumbent"])),
    Case("get_pool_size", "get_pool_size", lambda: ()),
    # The solve routed the log, so the double knows "LogToConsole" (an int parameter).
    Case("get_optimizer_attr-raw", "get_optimizer_attr", lambda: ("LogToConsole",)),
    Case("get_param_info-raw", "get_param_info", lambda: ("LogToConsole",)),
    Case("read", "read", lambda: (model_file(),), solved=False),
    Case("get_var_names", "get_var_names", lambda: ()),
    Case("get_var_bounds", "get_var_bounds", lambda: ([2, 0],)),
    Case("get_var_types", "get_var_types", lambda: ()),
    Case("get_constraint_bounds", "get_constraint_bounds", lambda: ()),
    Case("get_row", "get_row", lambda: (1,)),
    Case("delete_vars", "delete_vars", lambda: ([2, 0],)),
    Case("delete_constraints", "delete_constraints", lambda: ([0],)),
    Case("update", "update", lambda: ()),
    Case("optimize", "optimize", lambda: ()),
]


class Sweep:
    """One model per attempt on the double's variant with the optional entry points (problem 1)."""

    def __init__(self, module: Any, fake: FakeCopt) -> None:
        self.module = module
        self.fake = fake
        self.home = str(variant_home("optional"))

    def model(self, solved: bool) -> Any:
        gc.collect()
        self.fake.reset()
        model = self.module.Model(dll_path=self.home)
        if solved:
            model.add_variables(3, ubs=[10.0, 10.0, 10.0])
            model.add_constraints([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 0.0], ["<", ">"], [4.0, 1.0])
            self.fake.set_solution([1.0, 2.0, 3.0])
            assert model.optimize() == 1
        return model

    def state(self, model: Any) -> tuple[Any, ...]:
        """What a refused call must leave as it was: the double's problem and the cached solution."""
        return (self.fake.prob(1), model.get_var_values(), model.get_objective_value())

    def next_ids(self, model: Any) -> tuple[int, int]:
        """The ids the next additions get, which counts what the model holds (this adds to it)."""
        return model.add_variable(), model.add_constraint([], [], 0.0, "<", 1.0)


def method_of(model: Any, case: Case) -> Callable[..., Any]:
    method = getattr(model, case.method, None)
    if method is None:
        pytest.skip(f"Model.{case.method} is not in this build")
    return method


def live_natives(fake: FakeCopt) -> tuple[int, int]:
    gc.collect()
    return fake.live_envs(), fake.live_probs()


CONSTRUCTORS = [
    ("Env", lambda module, home, env: module.Env(dll_path=home)),
    ("Model", lambda module, home, env: module.Model(dll_path=home)),
    ("Model-env", lambda module, home, env: module.Model(env=env)),
]
