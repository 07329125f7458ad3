"""A model used again from inside one of its own calls refuses instead of interleaving."""

import pytest


class CallsBack:
    """A number whose conversion calls back into the model first."""

    def __init__(self, callback, value=1):
        self.callback = callback
        self.value = value

    def __float__(self):
        self.callback()
        return float(self.value)

    def __index__(self):
        self.callback()
        return int(self.value)


# (outer call given the re-entrant argument, parameter that carries it)
EXCLUSIVE_CALLS = [
    (lambda m, x: m.add_variable(lb=x), "lb"),
    (lambda m, x: m.add_variables(x), "n"),
    (lambda m, x: m.add_constraint([0], [1.0], x, "<", 1.0), "constant"),
    (lambda m, x: m.add_constraints([[0]], [[x]], [0.0], ["<"], [1.0]), "fs_coeffs"),
    (lambda m, x: m.set_objective([x], [1.0], 0.0, 1), "vars"),
]

INNER_CALLS = [
    (lambda m: m.add_variable(), "Already borrowed"),
    (lambda m: m.optimize(), "Already borrowed"),
    (lambda m: m.get_var_value(0), "Already mutably borrowed"),
    (lambda m: m.get_objective_value(), "Already mutably borrowed"),
    (lambda m: m.get_optimizer_attr("Silent"), "Already mutably borrowed"),
    (lambda m: m.get_param_info("TimeLimit"), "Already mutably borrowed"),
    (lambda m: m.set_callback(None, ()), "Already borrowed"),
    (lambda m: m.get_pool_size(), "Already mutably borrowed"),
    (lambda m: m.get_pool_solution(0), "Already mutably borrowed"),
]


@pytest.mark.parametrize(("outer", "parameter"), EXCLUSIVE_CALLS)
@pytest.mark.parametrize(("inner", "message"), INNER_CALLS)
def test_call_back_during_an_exclusive_method_is_refused(model, fake, outer, parameter, inner, message, copt_calls):
    model.add_variable()
    calls = len(copt_calls())
    with pytest.raises(RuntimeError) as raised:
        outer(model, CallsBack(lambda: inner(model)))
    assert str(raised.value) == message
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert len(copt_calls()) == calls  # neither the inner nor the outer call reached COPT
    assert model.add_variable() == 1  # the access was given back


def test_shared_method_admits_shared_calls_and_refuses_exclusive_ones(model, fake):
    fake.set_solution([7.0])
    model.add_variable()
    model.optimize()
    seen = []
    assert model.get_var_value(CallsBack(lambda: seen.append(model.get_objective_value()), 0)) == 7.0
    assert seen == [0.0]
    with pytest.raises(RuntimeError) as raised:
        model.get_var_value(CallsBack(lambda: model.add_variable(), 0))
    assert str(raised.value) == "Already borrowed"
    assert raised.value.__notes__ == ["while processing 'var_id'"]
    assert model.get_var_value(0) == 7.0  # nothing changed, and the model is free again


class FloatCallsBack:
    """Only a float conversion, which calls back into the model first."""

    def __init__(self, callback):
        self.callback = callback

    def __float__(self):
        self.callback()
        return 1.0


def test_set_optimizer_attr_refuses_a_value_whose_conversion_calls_back(model, fake):
    # The value's failed tries are discarded, so the refused call back shows as an unusable value.
    with pytest.raises(TypeError, match="^COPT parameter value must be bool, int, or float$") as raised:
        model.set_optimizer_attr("TimeLimit", FloatCallsBack(model.update))
    assert not getattr(raised.value, "__notes__", None)
    assert fake.call_count("COPT_Update") == 0
    assert fake.call_count("COPT_SetDblParam") == 0
