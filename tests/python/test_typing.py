"""The type stubs: a typed program using every method passes mypy, a wrong call does not, and
every public class and method is documented."""

import ast
import importlib.util
import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import quorlix_copt

GOOD = """
    import array
    import pathlib

    from typing import TYPE_CHECKING

    import numpy as np
    from quorlix_copt import Env, Model, __version__

    if TYPE_CHECKING:
        from quorlix_copt import CallbackContext

    version: str = __version__
    env = Env(dll_path="/opt/copt80")
    Env(dll_path=pathlib.Path("/opt/copt80"))
    Model(dll_path=pathlib.PurePosixPath("/opt/copt80"))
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
    if model.optimize() == 4:
        code = 4
    current: int | float | bool = model.get_optimizer_attr("TimeLimit")
    info = model.get_param_info("RelGap")
    kind: str = info["kind"]
    default: int | float | bool = info["default"]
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
    block: range = model.add_variable_block(2, np.zeros(2), [1.0, 2.0], "I", None, np.ones(2))
    typed_block: range = model.add_variable_block(2, vtypes=np.array([b"C", b"B"]), obj=(1, 2.5))
    csr_rows: range = model.add_constraints_csr(np.array([0, 1]), [x], np.ones(1), [0.0], [float("inf")])
    model.set_var_bounds(x, lb=1.0)
    model.set_vars_bounds(ids, lbs=None, ubs=np.ones(2))
    model.set_var_type(ids[0], "B")
    model.set_constraint_bounds(row, None, 11.0)
    model.set_coefficient(row, x, 3.0)
    model.set_objective_coefficient(x, 4)
    model.set_mip_start(ids, [0.0, 1.0])
    model.write(pathlib.Path("plan.lp"))
    Model(env=env).read(pathlib.Path("plan.lp"))
    model.set_log_callback(print)
    model.set_log_callback(None)
    model.set_log_file(pathlib.Path("solve.log"))
    model.set_log_file(None)
    stopper = model.interrupter()
    stopper.interrupt()
    names: list[str] = model.get_var_names(np.arange(2)) + [model.get_var_name(x), model.get_constraint_name(row)]
    con_names: list[str] = model.get_constraint_names(None)
    lbs, ubs = model.get_var_bounds([x])
    row_lbs, row_ubs = model.get_constraint_bounds(range(1))
    bound: float = lbs[0] + ubs[0] + row_lbs[0] + row_ubs[0]
    vtypes: list[str] = model.get_var_types()
    costs: list[float] = model.get_objective_coefficients((x,))
    entry: float = model.get_coefficient(row, x)
    row_vars, row_coeffs = model.get_row(row)
    first_var: int = row_vars[0]
    if model.get_objective_sense() == 1:
        constant: float = model.get_objective_constant()
    model.delete_vars([ids[1]])
    model.delete_constraints(np.array([row]))
    model.set_quadratic_objective([x, x], np.array([x, row]), (1.0, -0.5))
    iis = model.compute_iis()
    members: list[int] = iis.var_lower + iis.var_upper + iis.con_lower + iis.con_upper

    def on_solution(ctx: CallbackContext) -> None:
        where: str = ctx.context
        best: float = ctx.best_objective - ctx.best_bound
        if ctx.has_incumbent:
            incumbent: list[float] | None = ctx.incumbent(var_ids=[x])
        tour: list[float] = ctx.candidate()
        ctx.add_lazy_constraint([x, ids[0]], [1.0, 1.0], "<", 1)
        objective: float | None = ctx.set_solution(np.arange(2), [1.0, 0.0])
        relaxed: list[float] = ctx.relaxation((x,))
        ctx.interrupt()

    model.set_callback(on_solution, ["mip_solution", "incumbent"])
    model.set_callback(lambda ctx: None, {"mip_node"})
    model.set_callback(None, ())
    pool: int = model.get_pool_size()
    pool_objective: float = model.get_pool_objective_value(0)
    pool_values: list[float] = model.get_pool_solution(pool - 1, var_ids=ids)

    async def solve_async() -> int:
        return await model.optimize_async()
"""

BAD = """
    from quorlix_copt import Env, Model

    model = Model()
    model.add_constraint([0], [1.0], 0.0, "<")
    model.get_var_value("0")
    total: float = model.get_objective_value()
    model.add_variables(2, nmes=["a", "b"])
    model.add_constraint([0], [1.0], 0.0, "<=", 1.0)
    model.add_variable(vtype="X")
    Env(dll_path=b"/opt/copt80")
    model.set_objective([0], [1.0], 0.0, -1)
    if model.optimize() == 10:
        pass
    model.get_param_info("RelGap")["minimum"]
    model.set_log_callback("print")
    model.read(b"plan.lp")
    model.delete_vars(0)
    name: int = model.get_var_name(0)
    model.set_callback(print, ["mip_nodes"])
"""


SOURCE_STUB = Path(__file__).parents[2] / "python" / "quorlix-copt" / "quorlix_copt-stubs" / "__init__.pyi"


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
        (stubs / "__init__.pyi").write_text(SOURCE_STUB.read_text())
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
    assert (
        'Argument 4 to "add_constraint" of "Model" has incompatible type "Literal[\'<=\']"; '
        'expected "Literal[\'<\', \'=\', \'>\']"'
    ) in result.stdout
    assert 'Argument "vtype" to "add_variable" of "Model" has incompatible type "Literal[\'X\']"' in result.stdout
    assert 'Argument "dll_path" to "Env" has incompatible type "bytes"' in result.stdout
    assert 'Argument 1 to "set_log_callback" of "Model" has incompatible type "str"' in result.stdout
    assert ('Argument 4 to "set_objective" of "Model" has incompatible type "Literal[-1]"; '
            'expected "Literal[0, 1]"') in result.stdout
    assert ('Non-overlapping equality check (left operand type: "Literal[0, 1, 2, 3, 4]", '
            'right operand type: "Literal[10]")') in result.stdout
    assert 'Argument 1 to "delete_vars" of "Model" has incompatible type "int"' in result.stdout
    assert 'Incompatible types in assignment (expression has type "str", variable has type "int")' in result.stdout
    assert '"_ParamInfo" has no key "minimum"' in result.stdout
    assert 'Argument 1 to "read" of "Model" has incompatible type "bytes"' in result.stdout
    assert 'List item 0 has incompatible type "Literal[\'mip_nodes\']"; expected "Literal[\'mip_solution\', ' in result.stdout
    assert "Found 15 errors" in result.stdout


def type_check_only(node: ast.ClassDef) -> bool:
    return any(isinstance(d, ast.Name) and d.id == "type_check_only" for d in node.decorator_list)


def stub_classes() -> dict[str, ast.ClassDef]:
    stub = installed_stubs() or SOURCE_STUB
    tree = ast.parse(stub.read_text())
    return {node.name: node for node in tree.body if isinstance(node, ast.ClassDef) and not node.name.startswith("_")}


def test_every_public_class_and_method_of_the_stubs_has_a_docstring():
    classes = stub_classes()
    assert {name for name, node in classes.items() if not type_check_only(node)} == set(quorlix_copt.__all__)
    assert {name for name, node in classes.items() if type_check_only(node)} == {"CallbackContext"}
    undocumented = []
    for name, node in classes.items():
        if not ast.get_docstring(node):
            undocumented.append(name)
        for member in node.body:
            if isinstance(member, ast.FunctionDef) and not ast.get_docstring(member):
                undocumented.append(f"{name}.{member.name}")
    assert undocumented == []


def runtime_class(name: str) -> type:
    if name != "CallbackContext":
        return getattr(quorlix_copt, name)
    # Reached only through a callback: one call on the double.
    from fakecopt import FakeCopt, variant_home

    home = str(variant_home("optional"))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    fake.set_callback_script([0x4])
    model = quorlix_copt.Model(dll_path=home)
    seen: list[type] = []
    model.set_callback(lambda ctx: seen.append(type(ctx)), ["mip_node"])
    model.optimize()
    return seen[0]


@pytest.mark.parametrize("name", ["Env", "Model", "CallbackContext"])
def test_stubs_declare_every_method_of_the_runtime_class(name):
    runtime = {member for member in vars(runtime_class(name)) if not member.startswith("_")}
    declared = {member.name for member in stub_classes()[name].body if isinstance(member, ast.FunctionDef)}
    assert runtime <= declared
    assert {member for member in declared if not member.startswith("_")} == runtime

