"""The module as the interpreter sees it: names, docs, signatures and class properties."""

import importlib.metadata
import weakref

import pytest

import quorlix_copt
from quorlix_copt import Env, Model


def test_module_exports_the_two_classes_and_has_an_empty_docstring():
    assert quorlix_copt.__all__ == ["Env", "Model"]
    assert quorlix_copt.__doc__ == ""
    public = {name for name in vars(quorlix_copt) if not name.startswith("__")}
    assert public == {"Env", "Model"}


def test_version_is_the_installed_package_version_and_not_exported():
    assert quorlix_copt.__version__ == importlib.metadata.version("quorlix-copt")
    assert "__version__" not in quorlix_copt.__all__


@pytest.mark.parametrize(
    ("cls", "signature", "doc"),
    [
        (Env, "(dll_path=None)", "Python owner for a reusable native COPT environment."),
        (Model, "(name=None, dll_path=None, env=None)", "Python adapter for the native COPT optimizer."),
    ],
)
def test_class_signature_doc_and_module(cls, signature, doc):
    assert cls.__text_signature__ == signature
    assert cls.__doc__ == doc
    assert cls.__module__ == "builtins"
    assert cls.__qualname__ == cls.__name__


METHOD_SIGNATURES = {
    "add_variable": "($self, name=None, vtype=None, lb=None, ub=None)",
    "add_variables": "($self, n, names=None, vtypes=None, lbs=None, ubs=None)",
    "add_constraint": "($self, vars, coeffs, constant, sense, rhs, name=None)",
    "add_constraints": "($self, fs_vars, fs_coeffs, fs_consts, senses, rhss, names=None)",
    "set_objective": "($self, vars, coeffs, constant, sense)",
    "update": "($self)",
    "optimize": "($self)",
    "get_var_value": "($self, var_id)",
    "get_objective_value": "($self)",
    "set_optimizer_attr": "($self, attr, value)",
}


@pytest.mark.parametrize(("name", "signature"), METHOD_SIGNATURES.items())
def test_method_has_only_its_signature_as_doc(name, signature):
    method = getattr(Model, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ is None  # nothing follows the signature block


def test_model_has_at_least_the_ten_methods():
    own = {name for name in vars(Model) if not name.startswith("__")}
    assert own >= set(METHOD_SIGNATURES)  # further methods are tested with their areas
    assert {name for name in vars(Env) if not name.startswith("__")} == set()


@pytest.mark.parametrize("cls", [Env, Model])
def test_classes_cannot_be_subclassed(cls):
    with pytest.raises(TypeError, match="is not an acceptable base type"):
        type("Derived", (cls,), {})


def test_instances_have_no_dict_and_no_weakref_support(env, model):
    for instance in (env, model):
        assert not hasattr(instance, "__dict__")
        with pytest.raises(TypeError, match="cannot create weak reference"):
            weakref.ref(instance)
        with pytest.raises(AttributeError):
            instance.tag = 1


@pytest.mark.parametrize("name", ["update", "optimize", "get_objective_value"])
def test_no_argument_methods_refuse_arguments(model, name):
    with pytest.raises(TypeError, match="takes no arguments"):
        getattr(model, name)(1)
