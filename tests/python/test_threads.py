"""Objects are bound to the thread that created them."""

import gc
import sys
import threading

import pytest

from conftest import leaves_natives_allocated
from quorlix_copt import Env, Model


def run_in_thread(function):
    """Runs function on a new thread; returns what it raised (BaseException included), or None."""
    raised = []

    def target():
        try:
            function()
        except BaseException as error:  # the internal-failure exception is not an Exception
            raised.append(error)

    worker = threading.Thread(target=target)
    worker.start()
    worker.join()
    return raised[0] if raised else None


@pytest.mark.parametrize(
    "call",
    [
        lambda m: m.add_variable(),
        lambda m: m.get_var_value(0),
        lambda m: m.get_objective_value(),
        lambda m: m.optimize(),
        lambda m: m.set_optimizer_attr("TimeLimit", 1.0),
        lambda m: m.get_optimizer_attr("TimeLimit"),
        lambda m: m.get_param_info("TimeLimit"),
        lambda m: m.set_callback(print, ["mip_node"]),
        lambda m: m.get_pool_objective_value(0),
    ],
)
def test_model_used_on_another_thread_raises_the_internal_failure(model, fake, call, copt_calls):
    calls = len(copt_calls())
    error = run_in_thread(lambda: call(model))
    assert not isinstance(error, Exception)
    assert type(error).__name__ == "InternalFailure"
    assert type(error).__module__ == "quorlix_copt"
    assert type(error).__bases__ == (BaseException,)
    assert "quorlix_copt::model::Model is unsendable, but sent to another thread" in str(error)
    assert len(copt_calls()) == calls
    assert model.add_variable() == 0  # nothing was added, and the model is free on its own thread


def test_arguments_are_bound_before_the_thread_is_checked(model):
    error = run_in_thread(lambda: model.get_var_value())
    assert isinstance(error, TypeError)
    assert str(error) == "Model.get_var_value() missing 1 required positional argument: 'var_id'"


def test_thread_is_checked_before_arguments_are_converted(model):
    error = run_in_thread(lambda: model.get_var_value(-1))
    assert "quorlix_copt::model::Model is unsendable, but sent to another thread" in str(error)


def test_env_passed_to_model_on_another_thread_raises_the_internal_failure(env, fake):
    error = run_in_thread(lambda: Model(env=env))
    assert "quorlix_copt::env::Env is unsendable, but sent to another thread" in str(error)
    assert fake.call_count("COPT_CreateProb") == 0


@leaves_natives_allocated
@pytest.mark.parametrize(
    ("make", "type_name", "live"),
    [
        (lambda home: Env(dll_path=home), "quorlix_copt::env::Env", lambda f: f.live_envs()),
        (lambda home: Model(dll_path=home), "quorlix_copt::model::Model", lambda f: f.live_probs()),
    ],
)
def test_object_dropped_on_another_thread_is_reported_and_not_released(fake, fake_home, monkeypatch, make, type_name, live):
    reports = []
    monkeypatch.setattr(sys, "unraisablehook", reports.append)
    holder = [make(fake_home)]
    allocated = live(fake)
    assert run_in_thread(holder.pop) is None
    assert len(reports) == 1
    assert type(reports[0].exc_value) is RuntimeError
    assert str(reports[0].exc_value) == f"{type_name} is unsendable, but is being dropped on another thread"
    assert live(fake) == allocated  # the native objects stay allocated
    assert not any(line.startswith("delete") for line in fake.lifecycle())


@leaves_natives_allocated
def test_model_of_a_thread_that_ended_is_refused_on_every_later_thread(fake_home, monkeypatch):
    # A new thread often takes over the stack, and so the thread address, of one that ended.
    monkeypatch.setattr(sys, "unraisablehook", lambda report: None)  # the model is dropped off its thread
    made = []
    assert run_in_thread(lambda: made.append(Model(dll_path=fake_home))) is None
    for _ in range(8):
        error = run_in_thread(made[0].get_objective_value)
        assert type(error).__name__ == "InternalFailure"
        assert "quorlix_copt::model::Model is unsendable, but sent to another thread" in str(error)
    del error
    made.clear()
    gc.collect()  # dropped while the report is silenced
