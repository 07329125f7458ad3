"""The HiGHS runtime's parameters read back: every parameter of its table round-trips through set and
get with its kind, default and range, through its entry points and through Model; the README's table
is the one scripts/parameter_table.py prints from the runtime's answers."""

from __future__ import annotations

import ctypes
import importlib.util
import math
import sys
from pathlib import Path

import pytest
import quorlix_highs

from quorlix_copt import Model
from runtime_support import Problem

ROOT = Path(__file__).resolve().parents[2]
NULL_ARGUMENT, UNKNOWN_NAME, WRONG_KIND, OUT_OF_RANGE = 2, 4, 5, 6


def _load_table_script():
    spec = importlib.util.spec_from_file_location("parameter_table", ROOT / "scripts" / "parameter_table.py")
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module
    spec.loader.exec_module(module)
    return module


parameter_table = _load_table_script()
NAMES = [name for name, _ in parameter_table.parameter_entries()]


@pytest.fixture
def prob(lib):
    problem = Problem(lib)
    yield problem
    problem.close()


def getter(lib, kind: str, field: str):
    return getattr(lib, f"COPT_Get{kind}Param{field}")


def read(prob: Problem, kind: str, name: str, field: str = "") -> tuple[int, int | float]:
    value = ctypes.c_int() if kind == "Int" else ctypes.c_double()
    code = getter(prob.lib, kind, field)(prob.handle, name.encode(), ctypes.byref(value))
    return code, value.value


def kind_of(prob: Problem, name: str) -> str:
    return "Int" if read(prob, "Int", name)[0] == 0 else "Dbl"


def set_value(prob: Problem, kind: str, name: str, value: int | float) -> int:
    setter = prob.lib.COPT_SetIntParam if kind == "Int" else prob.lib.COPT_SetDblParam
    return setter(prob.handle, name.encode(), value)


def test_readme_table_is_the_one_the_runtime_answers(lib):
    readme = (ROOT / "README.md").read_text()
    begin = readme.index("<!-- parameter table: python3 scripts/parameter_table.py -->\n")
    end = readme.index("<!-- end of parameter table -->")
    shown = readme[readme.index("\n", begin) + 1:end]
    runtime = parameter_table.Runtime(str(Path(lib._name)))
    try:
        assert shown == parameter_table.table(runtime, parameter_table.parameter_entries())
    finally:
        runtime.close()


def test_the_table_lists_the_known_parameters():
    assert NAMES == ["Logging", "LogToConsole", "TimeLimit", "NodeLimit", "RelGap", "AbsGap", "FeasTol", "DualTol",
                     "IntTol", "Threads", "Presolve"]


@pytest.mark.parametrize("name", NAMES)
def test_every_parameter_round_trips_with_its_kind_default_and_range(prob, name):
    kind = kind_of(prob, name)
    other = "Dbl" if kind == "Int" else "Int"
    (_, default), (_, minimum), (_, maximum) = (read(prob, kind, name, f) for f in ("Def", "Min", "Max"))
    assert minimum <= default <= maximum
    assert read(prob, kind, name) == (0, default)  # a new problem starts at the default
    middle = (minimum + 1 if minimum + 1 <= maximum else minimum) if kind == "Int" else (
        minimum * 2 + 1e-9 if maximum == math.inf else (minimum + maximum) / 2)
    for value in (maximum, minimum, middle, default):
        assert set_value(prob, kind, name, value) == 0, prob.message(WRONG_KIND)
        assert read(prob, kind, name) == (0, value)
    set_value(prob, kind, name, middle)
    # Refused: the other kind's setter and getters, and values outside the range; the value stays.
    code = set_value(prob, other, name, float(middle) if other == "Dbl" else int(middle))
    assert code == WRONG_KIND
    for field in ("", "Def", "Min", "Max"):
        assert read(prob, other, name, field)[0] == WRONG_KIND
    outside = [minimum - 1] + ([] if maximum == math.inf else [maximum + 1])
    if kind == "Dbl":
        outside.append(math.nan)
    for value in outside:
        if kind == "Int" and not -2**31 <= value < 2**31:
            continue
        assert set_value(prob, kind, name, value) == OUT_OF_RANGE
    assert read(prob, kind, name) == (0, middle)


@pytest.mark.parametrize(("value", "other"), [(-1, 0), (0, -1)])
def test_threads_keeps_what_the_caller_set_where_highs_has_one_value(prob, value, other):
    assert set_value(prob, "Int", "Threads", other) == 0
    assert set_value(prob, "Int", "Threads", value) == 0
    assert read(prob, "Int", "Threads") == (0, value)


def test_getters_refuse_unknown_names_null_names_and_null_addresses(prob):
    code, _ = read(prob, "Dbl", "TimeLimt")
    assert code == UNKNOWN_NAME
    assert prob.message(code) == "unknown parameter 'TimeLimt'; did you mean 'TimeLimit'?"
    assert prob.lib.COPT_GetDblParam(prob.handle, None, ctypes.byref(ctypes.c_double())) == NULL_ARGUMENT
    assert prob.lib.COPT_GetIntParamMax(prob.handle, b"Threads", None) == NULL_ARGUMENT
    assert prob.message(NULL_ARGUMENT) == "the address for the value is null"


@pytest.fixture
def model():
    return Model(dll_path=quorlix_highs.home())


@pytest.mark.parametrize("name", NAMES)
def test_model_reads_every_parameter_with_its_python_kind(model, prob, name):
    kind = kind_of(prob, name)
    python_kind = int if kind == "Int" else float
    default, minimum, maximum = (read(prob, kind, name, f)[1] for f in ("Def", "Min", "Max"))
    assert model.get_param_info(name) == {"kind": python_kind.__name__, "value": default, "default": default,
                                          "min": minimum, "max": maximum}
    value = python_kind(minimum)
    model.set_optimizer_attr(name, value)
    got = model.get_optimizer_attr(name)
    assert got == value and type(got) is python_kind
    assert model.get_param_info(name)["value"] == value


@pytest.mark.parametrize(("silent", "logging"), [(True, 0), (False, 1)])
def test_silent_reads_back_what_it_set(model, silent, logging):
    assert model.get_optimizer_attr("Silent") is False
    model.set_optimizer_attr("Silent", silent)
    assert model.get_optimizer_attr("Silent") is silent
    assert model.get_optimizer_attr("Logging") == logging
    assert model.get_param_info("Silent") == {"kind": "bool", "value": silent, "default": False, "min": False,
                                              "max": True}


def test_time_limit_reads_back_as_a_float(model):
    model.set_optimizer_attr("TimeLimit", 2.5)
    assert model.get_optimizer_attr("TimeLimit") == 2.5


def test_an_unknown_name_from_python_names_the_closest(model):
    with pytest.raises(RuntimeError) as raised:
        model.get_optimizer_attr("TimeLimt")
    assert str(raised.value) == ("COPT error in COPT_GetDblParam(TimeLimt): code 4: unknown parameter 'TimeLimt'; "
                                 "did you mean 'TimeLimit'?")
