"""Binding of call arguments to parameters, with the interpreter's TypeError texts."""

import pytest

from quorlix_copt import Env, Model

# (call on a model `m`, exact message)
BINDING_ERRORS = [
    (lambda m: Env("a", "b"), "Env.__new__() takes from 0 to 1 positional arguments but 2 were given"),
    (lambda m: Env(path="x"), "Env.__new__() got an unexpected keyword argument 'path'"),
    (lambda m: Env("x", dll_path="y"), "Env.__new__() got multiple values for argument 'dll_path'"),
    (lambda m: Model(1, 2, 3, 4), "Model.__new__() takes from 0 to 3 positional arguments but 4 were given"),
    (lambda m: Model(environment=None), "Model.__new__() got an unexpected keyword argument 'environment'"),
    (
        lambda m: m.add_variable(None, None, None, None, None),
        "Model.add_variable() takes from 0 to 4 positional arguments but 5 were given",
    ),
    (lambda m: m.add_variable(nme="x"), "Model.add_variable() got an unexpected keyword argument 'nme'"),
    (lambda m: m.add_variables(), "Model.add_variables() missing 1 required positional argument: 'n'"),
    (lambda m: m.add_variables(3, n=4), "Model.add_variables() got multiple values for argument 'n'"),
    (
        lambda m: m.add_variables(1, None, None, None, None, None),
        "Model.add_variables() takes from 1 to 5 positional arguments but 6 were given",
    ),
    (
        lambda m: m.add_constraint(),
        "Model.add_constraint() missing 5 required positional arguments: "
        "'vars', 'coeffs', 'constant', 'sense', and 'rhs'",
    ),
    (
        lambda m: m.add_constraint([0], [1.0]),
        "Model.add_constraint() missing 3 required positional arguments: 'constant', 'sense', and 'rhs'",
    ),
    (
        lambda m: m.add_constraint([0], [1.0], 0.0),
        "Model.add_constraint() missing 2 required positional arguments: 'sense' and 'rhs'",
    ),
    (
        lambda m: m.add_constraint([0], coeffs=[1.0], constant=0, sense="<"),
        "Model.add_constraint() missing 1 required positional argument: 'rhs'",
    ),
    (
        lambda m: m.add_constraint(coeffs=[1.0], constant=0, rhs=1.0),
        "Model.add_constraint() missing 2 required positional arguments: 'vars' and 'sense'",
    ),
    (
        lambda m: m.add_constraints([], [], [], [], [], None, None),
        "Model.add_constraints() takes from 5 to 6 positional arguments but 7 were given",
    ),
    (
        lambda m: m.add_constraints([], [], [], [], [], name=None),
        "Model.add_constraints() got an unexpected keyword argument 'name'",
    ),
    (
        lambda m: m.set_objective([0], [1.0], 0.0, 1, 2),
        "Model.set_objective() takes 4 positional arguments but 5 were given",
    ),
    (
        lambda m: m.set_objective([0], [1.0], 0.0, vars=[0]),
        "Model.set_objective() got multiple values for argument 'vars'",
    ),
    (lambda m: m.get_var_value(), "Model.get_var_value() missing 1 required positional argument: 'var_id'"),
    (lambda m: m.get_var_value(1, 2), "Model.get_var_value() takes 1 positional arguments but 2 were given"),
    (
        lambda m: m.set_optimizer_attr("TimeLimit"),
        "Model.set_optimizer_attr() missing 1 required positional argument: 'value'",
    ),
    # Positional overflow is reported before keywords, keywords before conversion.
    (
        lambda m: m.add_variable(1, 2, 3, 4, 5, bogus=1),
        "Model.add_variable() takes from 0 to 4 positional arguments but 5 were given",
    ),
    (lambda m: m.get_var_value(-1, extra=1), "Model.get_var_value() got an unexpected keyword argument 'extra'"),
    (lambda m: m.add_variable(**{"ub": 1.0, "lb\u00e9": 0.0}), "Model.add_variable() got an unexpected keyword argument 'lb\u00e9'"),
]


@pytest.mark.parametrize(("call", "message"), BINDING_ERRORS)
def test_binding_errors(model, fake, call, message, copt_calls):
    calls_before = len(copt_calls())
    with pytest.raises(TypeError) as raised:
        call(model)
    assert str(raised.value) == message
    assert not getattr(raised.value, "__notes__", None)  # binding errors carry no parameter note
    assert len(copt_calls()) == calls_before


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.add_constraint([0], [1.0], 0.0, "<", 1.0),
        lambda m: m.add_constraint(vars=[0], coeffs=[1.0], constant=0, sense="<", rhs=1),
        lambda m: m.add_constraint(rhs=1, sense="<", constant=0, coeffs=[1.0], vars=[0]),
        lambda m: m.add_constraint([0], [1.0], 0, rhs=1, sense="<", name=None),
    ],
)
def test_positional_and_keyword_binding_agree(model, fake, call):
    model.add_variable()
    call(model)
    rows = fake.calls_of("COPT_AddRows")
    assert [(r["lb"], r["ub"], r["names"]) for r in rows] == [([-1e30], [1.0], ["c0"])]


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.get_var_value(1),
        lambda m: m.get_var_value(var_id=1),
        lambda m: m.get_var_value(*[1]),
        lambda m: m.get_var_value(**{"var_id": True}),
    ],
)
def test_get_var_value_binds_by_position_or_keyword(model, fake, call):
    model.add_variables(2)
    fake.set_solution([5.0, 6.0])
    model.optimize()
    assert call(model) == 6.0
