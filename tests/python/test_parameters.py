"""set_optimizer_attr: the Python value's kind picks the parameter kind and the COPT setter."""

import math

import numpy as np
import pytest


class Indexy:
    def __index__(self):
        return 3


def param_calls(fake):
    return [(c["fn"], c["name"], c["value"]) for c in fake.calls() if c["fn"] in ("COPT_SetIntParam", "COPT_SetDblParam")]


@pytest.mark.parametrize(
    ("attr", "value", "call"),
    [
        ("Silent", True, ("COPT_SetIntParam", "Logging", 0)),
        ("Silent", False, ("COPT_SetIntParam", "Logging", 1)),
        ("Silent", np.True_, ("COPT_SetIntParam", "Logging", 0)),
        ("Silent", np.bool_(False), ("COPT_SetIntParam", "Logging", 1)),
        ("TimeLimit", 10.0, ("COPT_SetDblParam", "TimeLimit", 10.0)),
        ("TimeLimit", -0.0, ("COPT_SetDblParam", "TimeLimit", -0.0)),
        ("TimeLimit", 2**63, ("COPT_SetDblParam", "TimeLimit", 9223372036854775808.0)),
        ("TimeLimit", np.float64(5.5), ("COPT_SetDblParam", "TimeLimit", 5.5)),
        ("silent", True, ("COPT_SetIntParam", "silent", 1)),
        ("Logging", 4, ("COPT_SetIntParam", "Logging", 4)),
        ("Logging", -(2**31), ("COPT_SetIntParam", "Logging", -(2**31))),
        ("Logging", np.int64(2), ("COPT_SetIntParam", "Logging", 2)),
        ("Logging", Indexy(), ("COPT_SetIntParam", "Logging", 3)),
        ("RelGap", -5.0, ("COPT_SetDblParam", "RelGap", -5.0)),
        ("", 1.5, ("COPT_SetDblParam", "", 1.5)),
    ],
)
def test_value_kind_selects_the_setter(model, fake, attr, value, call):
    assert model.set_optimizer_attr(attr, value) is None
    assert param_calls(fake) == [call]


@pytest.mark.parametrize(
    ("attr", "value", "error", "message"),
    [
        ("TimeLimit", 10, RuntimeError, "Invalid input: TimeLimit requires a floating-point value"),
        ("Silent", 1, RuntimeError, "Invalid input: Silent requires a boolean value"),
        ("TimeLimit", -1.0, RuntimeError, "Invalid input: TimeLimit must be finite and nonnegative"),
        ("TimeLimit", math.inf, RuntimeError, "Invalid input: TimeLimit must be finite and nonnegative"),
        ("Logging", 2**31, RuntimeError, "Invalid input: raw COPT integer parameter exceeds c_int range"),
        ("RelGap", math.inf, RuntimeError, "Invalid input: raw COPT floating-point parameter must be finite, got inf"),
        ("Gap\0", math.nan, RuntimeError, "Invalid input: raw COPT parameter name contains an embedded NUL byte"),
        ("TimeLimit", "10", TypeError, "COPT parameter value must be bool, int, or float"),
        ("TimeLimit", None, TypeError, "COPT parameter value must be bool, int, or float"),
        ("TimeLimit", [1.0], TypeError, "COPT parameter value must be bool, int, or float"),
    ],
)
def test_refused_value_sets_nothing(model, fake, attr, value, error, message):
    with pytest.raises(error) as raised:
        model.set_optimizer_attr(attr, value)
    assert type(raised.value) is error
    assert str(raised.value) == message
    assert not getattr(raised.value, "__notes__", None)  # the value's own conversion carries no note
    assert param_calls(fake) == []


def test_keywords_bind_attr_and_value(model):
    with pytest.raises(RuntimeError, match="^Invalid input: TimeLimit must be finite and nonnegative$"):
        model.set_optimizer_attr(attr="TimeLimit", value=-1.0)


def test_parameter_keeps_the_cached_solution(model, fake):
    fake.set_solution([2.0])
    model.add_variable()
    model.optimize()
    model.set_optimizer_attr("TimeLimit", 1.0)
    assert model.get_var_value(0) == 2.0


@pytest.mark.parametrize(
    ("attr", "value", "fn", "context"),
    [
        ("Silent", True, "COPT_SetIntParam", "COPT_SetIntParam(Logging)"),
        ("TimeLimit", 1.0, "COPT_SetDblParam", "COPT_SetDblParam(TimeLimit)"),
        ("Presolve", 0, "COPT_SetIntParam", "COPT_SetIntParam(Raw)"),
        ("RelGap", 0.1, "COPT_SetDblParam", "COPT_SetDblParam(Raw)"),
    ],
)
def test_copt_refusal_names_the_setter(model, fake, attr, value, fn, context):
    fake.fail(fn, 3, 1)
    fake.set_message(3, "unknown parameter")
    with pytest.raises(RuntimeError) as raised:
        model.set_optimizer_attr(attr, value)
    assert str(raised.value) == f"COPT error in {context}: code 3: unknown parameter"


class _Interrupting:
    """A value whose integer conversion is interrupted (as by Ctrl-C)."""

    def __init__(self, exception):
        self.exception = exception

    def __index__(self):
        raise self.exception


@pytest.mark.parametrize("exception", [KeyboardInterrupt(), SystemExit(3)])
def test_interrupt_while_converting_the_value_is_not_swallowed(model, fake, exception):
    with pytest.raises(type(exception)):
        model.set_optimizer_attr("Threads", _Interrupting(exception))
    assert param_calls(fake) == []


def test_failing_conversions_of_the_value_are_dropped(model, fake):
    # An Exception from a failed try only moves on to the next kind.
    with pytest.raises(TypeError, match="^COPT parameter value must be bool, int, or float$"):
        model.set_optimizer_attr("Threads", _Interrupting(ValueError("no index")))
    assert param_calls(fake) == []
