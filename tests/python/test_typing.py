"""The type stubs: a typed program using every method passes mypy, and a wrong call does not."""

import importlib.util
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

GOOD = """
    import array

    import numpy as np
    from quorlix_copt import Env, Model

    env = Env(dll_path="/opt/copt80")
    model = Model(name="plan", env=env)
    x: int = model.add_variable("x", "C", 0, 10.5)
    ids: list[int] = model.add_variables(2, names=["y", "z"], vtypes=("I", "B"), lbs=np.zeros(2), ubs=array.array("d", [4.0, 1.0]))
    row: int = model.add_constraint([x, ids[0]], [1.0, 2.0], 0.0, "<", 12.0, name="cap")
    rows: list[int] = model.add_constraints([[x], np.arange(2)], [[1.0], [1, 2]], [0.0, 1.0], ["<", ">"], [4.0, 1.0], names=None)
    model.set_objective((x, ids[1]), [1.0, 2.0], 0.0, 1)
    model.set_optimizer_attr("Silent", True)
    model.set_optimizer_attr("TimeLimit", 30.0)
    model.set_optimizer_attr("Logging", 1)
    model.update()
    code: int = model.optimize()
    value: float | None = model.get_var_value(x)
    objective: float | None = model.get_objective_value()
    values: list[float] | None = model.get_var_values(np.arange(2))
    reduced: list[float] | None = model.get_reduced_costs((x,))
    one_reduced: float | None = model.get_reduced_cost(x)
    duals: list[float] | None = model.get_constraint_duals(range(2))
    dual: float | None = model.get_constraint_dual(row)
    activities: list[float] | None = model.get_constraint_values(con_ids=None)
    activity: float | None = model.get_constraint_value(rows[1])
    status: int | float = model.get_model_attr("Status")
"""

BAD = """
    from quorlix_copt import Model

    model = Model()
    model.add_constraint([0], [1.0], 0.0, "<")
    model.get_var_value("0")
    total: float = model.get_objective_value()
    model.add_variables(2, nmes=["a", "b"])
"""


def installed_stubs() -> Path | None:
    for entry in sys.path:
        stub = Path(entry) / "quorlix_copt-stubs" / "__init__.pyi"
        if stub.is_file():
            return stub
    return None


def run_mypy(tmp_path: Path, source: str) -> subprocess.CompletedProcess[str]:
    if importlib.util.find_spec("mypy") is None:
        pytest.skip("mypy is not installed (pip install '.[test]')")
    environment = dict(os.environ)
    if installed_stubs() is None:
        # Not installed (running from a build tree): check the stub file of the source tree.
        stubs = tmp_path / "stubs" / "quorlix_copt"
        stubs.mkdir(parents=True)
        source_stub = Path(__file__).parents[2] / "python" / "quorlix-copt" / "quorlix_copt-stubs" / "__init__.pyi"
        (stubs / "__init__.pyi").write_text(source_stub.read_text())
        environment["MYPYPATH"] = str(tmp_path / "stubs")
    program = tmp_path / "program.py"
    program.write_text(textwrap.dedent(source))
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--no-incremental", "--cache-dir", os.devnull, str(program)],
        capture_output=True, text=True, env=environment, cwd=tmp_path,
    )


def test_typed_program_passes(tmp_path):
    result = run_mypy(tmp_path, GOOD)
    assert result.returncode == 0, result.stdout + result.stderr


def test_wrong_calls_are_rejected(tmp_path):
    result = run_mypy(tmp_path, BAD)
    assert result.returncode == 1, result.stdout + result.stderr
    assert 'Missing positional argument "rhs" in call to "add_constraint"' in result.stdout
    assert 'Argument 1 to "get_var_value" of "Model" has incompatible type "str"' in result.stdout
    assert 'Incompatible types in assignment (expression has type "float | None", variable has type "float")' in result.stdout
    assert 'Unexpected keyword argument "nmes" for "add_variables"' in result.stdout
    assert "Found 4 errors" in result.stdout
