"""get_optimizer_attr and get_param_info on the double's variant with the optional entry points: the exact
COPT calls, what each answer becomes in Python, the refusals, and the error of a library without the getters."""

from __future__ import annotations

import os

import pytest

from fakecopt import variant_home
from quorlix_copt import Model

# The double's fixed default, minimum and maximum of every parameter it knows.
INT_RANGE = (7, -8, 9)
DBL_RANGE = (0.25, -0.5, 2.5)
UNKNOWN = 3  # the double's code for a name it does not know


@pytest.fixture
def model(optional_fake):
    """A model whose "Threads" (int), "RelGap" (real), "Logging" and "TimeLimit" the double knows."""
    m = Model(dll_path=str(variant_home("optional")))
    m.set_optimizer_attr("Threads", 3)
    m.set_optimizer_attr("RelGap", 0.125)
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("TimeLimit", 60.0)
    optional_fake.reset()
    return m


def getter_calls(fake):
    return [(c["fn"], c["name"], c["rc"]) for c in fake.calls() if c["fn"].startswith("COPT_Get")
            and "Param" in c["fn"]]


@pytest.mark.parametrize(
    ("attr", "expected", "calls"),
    [
        pytest.param("Silent", True, [("COPT_GetIntParam", "Logging", 0)], id="silent"),
        pytest.param("TimeLimit", 60.0, [("COPT_GetDblParam", "TimeLimit", 0)], id="time-limit"),
        pytest.param("Threads", 3, [("COPT_GetIntParam", "Threads", 0)], id="int"),
        pytest.param("RelGap", 0.125, [("COPT_GetIntParam", "RelGap", UNKNOWN), ("COPT_GetDblParam", "RelGap", 0)],
                     id="real"),
    ],
)
def test_get_optimizer_attr_reads_the_parameter_with_the_getter_of_its_kind(model, optional_fake, attr, expected, calls):
    value = model.get_optimizer_attr(attr)
    assert value == expected and type(value) is type(expected)
    assert getter_calls(optional_fake) == calls


@pytest.mark.parametrize(("logging", "silent"), [(0, True), (1, False), (4, False)])
def test_silent_is_logging_zero(model, logging, silent):
    model.set_optimizer_attr("Logging", logging)
    assert model.get_optimizer_attr("Silent") is silent


@pytest.mark.parametrize(
    ("attr", "expected", "calls"),
    [
        pytest.param("Threads", {"kind": "int", "value": 3, "default": 7, "min": -8, "max": 9},
                     [("COPT_GetIntParam", "Threads", 0)]
                     + [(f"COPT_GetIntParam{f}", "Threads", 0) for f in ("Def", "Min", "Max")], id="int"),
        pytest.param("RelGap", {"kind": "float", "value": 0.125, "default": 0.25, "min": -0.5, "max": 2.5},
                     [("COPT_GetIntParam", "RelGap", UNKNOWN), ("COPT_GetDblParam", "RelGap", 0)]
                     + [(f"COPT_GetDblParam{f}", "RelGap", 0) for f in ("Def", "Min", "Max")], id="real"),
        pytest.param("TimeLimit", {"kind": "float", "value": 60.0, "default": 0.25, "min": -0.5, "max": 2.5},
                     [("COPT_GetDblParam", "TimeLimit", 0)]
                     + [(f"COPT_GetDblParam{f}", "TimeLimit", 0) for f in ("Def", "Min", "Max")], id="time-limit"),
        # Logging 0 now; the double's default 7 is a logging value: not silent.
        pytest.param("Silent", {"kind": "bool", "value": True, "default": False, "min": False, "max": True},
                     [("COPT_GetIntParam", "Logging", 0)]
                     + [(f"COPT_GetIntParam{f}", "Logging", 0) for f in ("Def", "Min", "Max")], id="silent"),
    ],
)
def test_get_param_info_reads_value_default_minimum_and_maximum(model, optional_fake, attr, expected, calls):
    info = model.get_param_info(attr)
    assert info == expected
    assert [type(info[key]) for key in ("value", "default", "min", "max")] == [type(expected["value"])] * 4
    assert getter_calls(optional_fake) == calls


@pytest.mark.parametrize("method", ["get_optimizer_attr", "get_param_info"])
def test_an_unknown_name_raises_the_refusal_of_the_real_getter(model, optional_fake, method):
    optional_fake.set_message(UNKNOWN, "unknown parameter")
    with pytest.raises(RuntimeError) as raised:
        getattr(model, method)("Nope")
    assert str(raised.value) == "COPT error in COPT_GetDblParam(Nope): code 3: unknown parameter"


@pytest.mark.parametrize("fn", ["COPT_GetDblParamDef", "COPT_GetDblParamMin", "COPT_GetDblParamMax"])
def test_a_failing_range_getter_raises_with_its_name(model, optional_fake, fn):
    optional_fake.fail(fn, 12, 1)
    with pytest.raises(RuntimeError) as raised:
        model.get_param_info("RelGap")
    assert str(raised.value).startswith(f"COPT error in {fn}(RelGap): code 12")
    assert model.get_param_info("RelGap")["value"] == 0.125  # nothing changed


@pytest.mark.parametrize("method", ["get_optimizer_attr", "get_param_info"])
def test_a_name_with_nul_is_refused_before_any_call(model, optional_fake, method):
    with pytest.raises(RuntimeError) as raised:
        getattr(model, method)("Rel\0Gap")
    assert str(raised.value) == "Invalid input: raw COPT parameter name contains an embedded NUL byte"
    assert getter_calls(optional_fake) == []


@pytest.mark.parametrize("method", ["get_optimizer_attr", "get_param_info"])
def test_name_must_be_a_str(model, method):
    with pytest.raises(TypeError):
        getattr(model, method)(b"RelGap")


@pytest.mark.parametrize(
    ("method", "missing"),
    [("get_optimizer_attr", "COPT_GetIntParam"), ("get_param_info", "COPT_GetIntParam")],
)
@pytest.mark.parametrize("attr", ["Silent", "TimeLimit", "Threads"])
def test_a_library_without_the_getters_does_not_provide_them(fake, fake_home, copt_calls, method, missing, attr):
    model = Model(dll_path=fake_home)
    model.set_optimizer_attr("Threads", 3)
    fake.reset()
    with pytest.raises(RuntimeError) as raised:
        getattr(model, method)(attr)
    library = os.path.join(fake_home, "lib", "libcopt.so")
    assert str(raised.value) == f"COPT library {library} does not provide {missing}"
    assert copt_calls() == []


@pytest.mark.parametrize("name", ["get_optimizer_attr", "get_param_info"])
def test_method_has_only_its_signature_as_doc(name):
    method = getattr(Model, name)
    assert method.__text_signature__ == "($self, attr)"
    assert method.__doc__ is None
