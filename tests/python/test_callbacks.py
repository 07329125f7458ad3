"""The solve's callback (Model.set_callback, the context object) and the solution pool, on the double's
variant with the optional entry points: the exact COPT calls in every context, the refusals, exceptions
from the callback, threads, Ctrl-C and awaited solves."""

from __future__ import annotations

import asyncio
import gc
import math
import os
import sys
import textwrap
import threading
import traceback
import weakref

import pytest

import quorlix_copt
import sigint_children
from fakecopt import FakeCopt, variant_home

TESTS = os.path.dirname(__file__)

MIPRELAX, MIPSOL, MIPNODE, INCUMBENT = 0x1, 0x2, 0x4, 0x8
ALL = ["mip_solution", "mip_node", "incumbent", "mip_relaxation"]
CODES = {"mip_relaxation": MIPRELAX, "mip_solution": MIPSOL, "mip_node": MIPNODE, "incumbent": INCUMBENT}


@pytest.fixture
def optional_model(optional_fake, optional_home) -> quorlix_copt.Model:
    model = quorlix_copt.Model(dll_path=optional_home)
    model.add_variables(3, lbs=[0.0, 0.0, 0.0], ubs=[1.0, 1.0, 1.0])
    return model


def callback_calls(fake: FakeCopt) -> list[tuple]:
    """The calls from the first COPT_Solve on that concern the callback, as (fn, cbdata, name or context)."""
    calls = fake.calls()
    start = next(i for i, c in enumerate(calls) if c["fn"] == "COPT_Solve")
    kept = []
    for c in calls[start:]:
        if c["fn"] == "callback":
            kept.append(("callback", c["cbdata"], c["context"], c["rc"]))
        elif c["fn"].startswith(("COPT_GetCallbackInfo", "COPT_AddCallback", "COPT_Interrupt")):
            kept.append((c["fn"], c.get("cbdata"), c.get("name")))
    return kept


def run_with(model: quorlix_copt.Model, fake: FakeCopt, contexts: list[str], body) -> list:
    """Solves once with `body(ctx)` as the callback for `contexts`, the double calling it once in each."""
    fake.set_callback_script([CODES[c] for c in contexts])
    results = []

    def callback(ctx):
        results.append(body(ctx))

    model.set_callback(callback, contexts)
    model.optimize()
    return results


# --- set_callback ------------------------------------------------------------------------------------------


def test_each_call_is_one_copt_set_callback_and_none_removes_it(optional_fake, optional_model):
    optional_model.set_callback(print, ["mip_solution", "incumbent", "mip_solution"])
    optional_model.set_callback(print, iter(ALL))
    optional_model.set_callback(None, ())
    assert [(c["cb_null"], c["contexts"], c["userdata_null"]) for c in optional_fake.calls_of("COPT_SetCallback")] == [
        (False, MIPSOL | INCUMBENT, False),
        (False, 0xF, False),
        (True, 0, True),
    ]
    optional_fake.set_callback_script([MIPSOL, MIPNODE])
    optional_model.optimize()
    assert not [c for c in optional_fake.calls() if c["fn"] == "callback"]


@pytest.mark.parametrize(
    ("callback", "contexts", "error", "match"),
    [
        (print, ["mip_node", "node"], ValueError, r"unknown callback context 'node'; expected 'mip_solution', "),
        (print, ["mip_node", 4], TypeError, "callback context must be str, not 'int'"),
        (print, "mip_node", TypeError, "contexts must be an iterable of context names, not 'str'"),
        (print, 4, TypeError, "contexts must be an iterable of context names, not 'int'"),
        (print, (), ValueError, "a callback needs at least one context"),
        (None, ["mip_node"], ValueError, "contexts must be empty when the callback is None"),
        (42, ["mip_node"], TypeError, "callback must be callable or None, not 'int'"),
    ],
)
def test_bad_arguments_are_refused_before_any_call_and_the_callback_stays(optional_fake, optional_model, callback,
                                                                           contexts, error, match):
    seen = []
    optional_model.set_callback(seen.append, ["mip_node"])
    before = optional_fake.call_count("COPT_SetCallback")
    with pytest.raises(error, match=match):
        optional_model.set_callback(callback, contexts)
    assert optional_fake.call_count("COPT_SetCallback") == before
    optional_fake.set_callback_script([MIPNODE])
    optional_model.optimize()
    assert len(seen) == 1


def test_a_context_name_refused_is_noted_with_its_parameter(optional_model):
    with pytest.raises(ValueError) as raised:
        optional_model.set_callback(print, ["incumbents"])
    assert raised.value.__notes__ == ["while processing 'contexts'"]


def test_a_call_copt_refuses_raises_its_message_and_keeps_the_callback(optional_fake, optional_model):
    seen = []
    optional_model.set_callback(seen.append, ["mip_node"])
    optional_fake.fail("COPT_SetCallback", 5, times=1)
    optional_fake.set_message(5, "context not supported")
    with pytest.raises(RuntimeError, match=r"^COPT error in COPT_SetCallback: code 5: context not supported$"):
        optional_model.set_callback(print, ["mip_relaxation"])
    optional_fake.set_callback_script([MIPNODE])
    optional_model.optimize()
    assert len(seen) == 1


def test_a_library_without_the_callback_entry_points_refuses_and_changes_nothing():
    home = str(variant_home("ok"))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    model = quorlix_copt.Model(dll_path=home)
    library = os.path.join(home, "lib", "libcopt.so")
    for call, entry in [
        (lambda: model.set_callback(print, ["mip_node"]), "COPT_SetCallback"),
        (lambda: model.get_pool_objective_value(0), "COPT_GetPoolObjVal"),
        (lambda: model.get_pool_solution(0), "COPT_GetPoolSolution"),
    ]:
        with pytest.raises(RuntimeError) as raised:
            call()
        assert str(raised.value) == f"COPT library {library} does not provide {entry}"
    assert [c["fn"] for c in fake.calls()][-1] == "COPT_CreateProb"


def test_set_callback_during_the_callback_is_refused_as_borrowed(optional_fake, optional_model):
    def body(ctx):
        with pytest.raises(RuntimeError, match="Already borrowed"):
            optional_model.set_callback(None, ())
        return True

    assert run_with(optional_model, optional_fake, ["mip_node"], body) == [True]


# --- the context object ------------------------------------------------------------------------------------


def scripted_info(fake: FakeCopt) -> None:
    fake.set_callback_info("BestObj", [12.5])
    fake.set_callback_info("BestBnd", [10.0])
    fake.set_callback_info("HasIncumbent", [1])
    fake.set_callback_info("Incumbent", [1.0, 0.0, 1.0])
    fake.set_callback_info("MipCandidate", [0.0, 1.0, 1.0])
    fake.set_callback_info("MipCandObj", [11.0])
    fake.set_callback_info("RelaxSolution", [0.5, 0.25, 1.0])


# (member, how to read it, contexts where it is allowed, its answer, the information names it reads)
READS = [
    ("context", lambda ctx: ctx.context, ALL, None, []),
    ("best_objective", lambda ctx: ctx.best_objective, ALL, 12.5, ["BestObj"]),
    ("best_bound", lambda ctx: ctx.best_bound, ALL, 10.0, ["BestBnd"]),
    ("has_incumbent", lambda ctx: ctx.has_incumbent, ALL, True, ["HasIncumbent"]),
    ("incumbent()", lambda ctx: ctx.incumbent(), ALL, [1.0, 0.0, 1.0], ["HasIncumbent", "Incumbent"]),
    ("incumbent()", lambda ctx: ctx.incumbent(var_ids=[2, 0]), ALL, [1.0, 1.0], ["HasIncumbent", "Incumbent"]),
    ("candidate()", lambda ctx: ctx.candidate(), ["mip_solution"], [0.0, 1.0, 1.0], ["MipCandidate"]),
    ("candidate()", lambda ctx: ctx.candidate([1]), ["mip_solution"], [1.0], ["MipCandidate"]),
    ("candidate_objective", lambda ctx: ctx.candidate_objective, ["mip_solution"], 11.0, ["MipCandObj"]),
    ("relaxation()", lambda ctx: ctx.relaxation(), ["mip_relaxation"], [0.5, 0.25, 1.0], ["RelaxSolution"]),
]


@pytest.mark.parametrize(("member", "read", "allowed", "answer", "infos"), READS,
                         ids=[f"{r[0]}-{i}" for i, r in enumerate(READS)])
@pytest.mark.parametrize("context", ALL)
def test_each_read_gives_copts_answer_in_its_contexts_and_names_them_elsewhere(
        optional_fake, optional_model, member, read, allowed, answer, infos, context):
    scripted_info(optional_fake)

    def body(ctx):
        try:
            return read(ctx)
        except RuntimeError as error:
            return error

    [result] = run_with(optional_model, optional_fake, [context], body)
    calls = callback_calls(optional_fake)
    if context in allowed:
        assert result == (context if member == "context" else answer)
        assert calls == [*(("COPT_GetCallbackInfo", 1, name) for name in infos), ("callback", 1, CODES[context], 0)]
    else:
        where = " and ".join(f"'{c}'" for c in allowed)
        assert str(result) == f"CallbackContext.{member} is only available in the {where} context, not in '{context}'"
        assert calls == [("callback", 1, CODES[context], 0)]  # refused before any COPT call


def test_without_an_incumbent_incumbent_is_none_after_one_call(optional_fake, optional_model):
    optional_fake.set_callback_info("HasIncumbent", [0])
    assert run_with(optional_model, optional_fake, ["mip_node"], lambda ctx: (ctx.has_incumbent, ctx.incumbent())) == [
        (False, None)]
    assert [c[2] for c in callback_calls(optional_fake)[:-1]] == ["HasIncumbent", "HasIncumbent"]


@pytest.mark.parametrize(
    ("context", "call", "error", "match"),
    [
        ("mip_node", lambda ctx: ctx.incumbent([0, 3]), IndexError,
         r"^variable index 3 is out of range \(the model has 3 variables\)$"),
        ("mip_solution", lambda ctx: ctx.candidate([5]), IndexError, r"^variable index 5 is out of range"),
        ("mip_solution", lambda ctx: ctx.candidate(["a"]), TypeError, None),
        ("mip_node", lambda ctx: ctx.set_solution([0, 4], [1.0, 1.0]), IndexError, r"^variable index 4 is out of range"),
        ("mip_node", lambda ctx: ctx.set_solution([0, 1], [1.0]), ValueError, r"^values has length 1, expected 2\nwhile processing .values.$"),
        ("mip_node", lambda ctx: ctx.set_solution([0], [math.nan]), RuntimeError,
         r"^Invalid input: solution values cannot contain NaN, got NaN$"),
    ],
)
def test_bad_ids_and_values_are_refused_before_any_copt_call(optional_fake, optional_model, context, call, error,
                                                             match):
    def body(ctx):
        with pytest.raises(error, match=match):
            call(ctx)
        return True

    assert run_with(optional_model, optional_fake, [context], body) == [True]
    assert [c[0] for c in callback_calls(optional_fake)] == ["callback"]


def test_a_failed_read_is_runtime_error_with_copts_message(optional_fake, optional_model):
    optional_fake.fail("COPT_GetCallbackInfo(BestBnd)", 8, times=1)
    optional_fake.set_message(8, "no bound yet")

    def body(ctx):
        with pytest.raises(RuntimeError, match=r"^COPT error in COPT_GetCallbackInfo\(BestBnd\): code 8: no bound yet$"):
            ctx.best_bound
        return ctx.best_bound

    assert run_with(optional_model, optional_fake, ["mip_node"], body) == [0.0]


@pytest.mark.parametrize(
    "use",
    [
        lambda ctx: ctx.context,
        lambda ctx: ctx.best_objective,
        lambda ctx: ctx.has_incumbent,
        lambda ctx: ctx.candidate_objective,
        lambda ctx: ctx.incumbent(),
        lambda ctx: ctx.candidate([0]),
        lambda ctx: ctx.relaxation(),
        lambda ctx: ctx.add_lazy_constraint([0], [1.0], "<", 1.0),
        lambda ctx: ctx.set_solution([0], [1.0]),
        lambda ctx: ctx.interrupt(),
    ],
)
def test_a_context_used_after_its_call_is_no_longer_valid(optional_fake, optional_model, use):
    [kept] = run_with(optional_model, optional_fake, ["mip_solution"], lambda ctx: ctx)
    calls = len(optional_fake.calls())
    with pytest.raises(RuntimeError, match=r"^the callback context is no longer valid$"):
        use(kept)
    assert len(optional_fake.calls()) == calls


def test_each_call_gets_a_new_context_and_the_type_stays_out_of_the_module(optional_fake, optional_model):
    contexts = run_with(optional_model, optional_fake, ["mip_node", "mip_node"], lambda ctx: ctx)
    assert contexts[0] is not contexts[1]
    kind = type(contexts[0])
    assert kind.__name__ == "CallbackContext" and kind.__module__ == "builtins"
    assert "CallbackContext" not in dir(quorlix_copt) and "CallbackContext" not in quorlix_copt.__all__
    with pytest.raises(TypeError, match="made for the callback of Model.set_callback"):
        kind()


# --- lazy constraints and solutions ------------------------------------------------------------------------


@pytest.mark.parametrize(("sense", "rhs", "copt_sense", "copt_rhs"),
                         [("<", 2.0, "L", 2.0), (">", -1.5, "G", -1.5), ("=", 1.0, "E", 1.0), ("<", math.inf, "L", 1e30)])
def test_a_lazy_constraint_reaches_copt_with_its_sense_and_rhs(optional_fake, optional_model, sense, rhs, copt_sense,
                                                               copt_rhs):
    run_with(optional_model, optional_fake, ["mip_solution"],
             lambda ctx: ctx.add_lazy_constraint([2, 0], [1.0, -3.0], sense, rhs))
    [added] = optional_fake.calls_of("COPT_AddCallbackLazyConstr")
    assert (added["cbdata"], added["n"], added["idx"], added["val"], added["sense"], added["rhs"], added["rc"]) == (
        1, 2, [2, 0], [1.0, -3.0], copt_sense, copt_rhs, 0)
    assert optional_fake.prob(1)["rows"] == []  # a lazy constraint is no row of the model


LAZY_REFUSALS = [
    ([0, 1], [1.0], "<", 1.0),           # coefficients of another length
    ([0], [1.0], "!", 1.0),              # a sense that is none
    ([0, 7], [1.0, 1.0], "<", 1.0),      # a variable past the end
    ([0], [math.nan], "<", 1.0),         # a coefficient that is no number
    ([0], [math.inf], ">", 1.0),
    ([0], [1.0], "=", math.nan),         # a right-hand side that is no number
    ([0], [1.0], "<", math.nan),
    ([0], [1.0], "<=", 1.0),             # a sense of two characters
    ([0], ["x"], "<", 1.0),              # a coefficient that is no float
]


@pytest.mark.parametrize(("vars_", "coeffs", "sense", "rhs"), LAZY_REFUSALS)
def test_a_lazy_constraint_is_refused_as_add_constraint_refuses_the_same_row(optional_fake, optional_model, vars_,
                                                                            coeffs, sense, rhs):
    with pytest.raises(Exception) as as_a_row:
        optional_model.add_constraint(vars_, coeffs, 0.0, sense, rhs)

    def body(ctx):
        with pytest.raises(Exception) as as_lazy:
            ctx.add_lazy_constraint(vars_, coeffs, sense, rhs)
        return as_lazy.value

    [lazy] = run_with(optional_model, optional_fake, ["mip_solution"], body)
    assert type(lazy) is type(as_a_row.value)
    assert str(lazy) == str(as_a_row.value)
    assert getattr(lazy, "__notes__", None) == getattr(as_a_row.value, "__notes__", None)
    assert optional_fake.call_count("COPT_AddCallbackLazyConstr") == 0


def test_set_solution_returns_the_objective_or_none_when_copt_reports_infinity(optional_fake, optional_model):
    optional_model.set_objective([0, 1, 2], [1.0, 2.0, 4.0], 0.5, 0)

    def body(ctx):
        return ctx.set_solution([0, 2], [1.0, 1.0]), ctx.set_solution([1], [3.0])  # 3 is past the upper bound

    assert run_with(optional_model, optional_fake, ["mip_node"], body) == [(5.5, None)]
    sols = [c["sol"] for c in optional_fake.calls_of("COPT_AddCallbackSolution")]
    assert sols[0][0] == 1.0 and math.isnan(sols[0][1]) and sols[0][2] == 1.0  # the column left out: NaN
    assert sols[1][1] == 3.0 and math.isnan(sols[1][0])


def test_a_refused_solution_is_runtime_error_with_copts_message(optional_fake, optional_model):
    optional_fake.fail("COPT_AddCallbackSolution", 9, times=1)
    optional_fake.set_message(9, "not now")

    def body(ctx):
        with pytest.raises(RuntimeError, match=r"^COPT error in COPT_AddCallbackSolution: code 9: not now$"):
            ctx.set_solution([0], [1.0])
        return True

    assert run_with(optional_model, optional_fake, ["mip_relaxation"], body) == [True]


def test_interrupt_calls_copt_interrupt_on_the_problem(optional_fake, optional_model):
    run_with(optional_model, optional_fake, ["incumbent"], lambda ctx: ctx.interrupt())
    assert [(c["prob"], c["rc"]) for c in optional_fake.calls_of("COPT_Interrupt")] == [(1, 0)]


# --- exceptions, references, threads -----------------------------------------------------------------------


def test_an_exception_stops_the_solve_and_comes_out_of_optimize_after_the_outcome_is_cached(optional_fake,
                                                                                          optional_model):
    optional_fake.set_solution([1.0, 0.0, 1.0])
    optional_fake.set_callback_script([MIPNODE, MIPSOL, MIPNODE, INCUMBENT])
    seen = []

    def failing_callback(ctx):
        seen.append(ctx.context)
        if ctx.context == "mip_solution":
            raise ValueError("no tour")

    optional_model.set_callback(failing_callback, ALL)
    with pytest.raises(ValueError, match="no tour") as raised:
        optional_model.optimize()
    assert "failing_callback" in "".join(traceback.format_tb(raised.value.__traceback__))
    assert seen == ["mip_node", "mip_solution"]  # none after the one that raised
    assert [c for c in callback_calls(optional_fake) if c[0] in ("callback", "COPT_Interrupt")] == [
        ("callback", 1, MIPNODE, 0), ("COPT_Interrupt", None, None), ("callback", 2, MIPSOL, 0),
        ("callback", 3, MIPNODE, 0), ("callback", 4, INCUMBENT, 0)]
    assert optional_model.get_var_values() == [1.0, 0.0, 1.0]  # cached before the exception
    # The next solve calls the callback again, from the start.
    seen.clear()
    optional_fake.set_callback_script([MIPNODE])
    assert optional_model.optimize() == 1 and seen == ["mip_node"]


def test_without_copt_interrupt_the_callback_returns_non_zero_after_an_exception(optional_fake, optional_model):
    optional_fake.fail("COPT_Interrupt", 3)
    optional_fake.set_callback_script([MIPNODE, MIPNODE])

    def callback(ctx):
        raise KeyError("x")

    optional_model.set_callback(callback, ["mip_node"])
    with pytest.raises(KeyError):
        optional_model.optimize()
    assert [c[3] for c in callback_calls(optional_fake) if c[0] == "callback"] == [1, 0]


def test_a_base_exception_from_the_callback_comes_out_as_it_is(optional_fake, optional_model):
    def callback(ctx):
        raise SystemExit(3)

    optional_fake.set_callback_script([MIPNODE])
    optional_model.set_callback(callback, ["mip_node"])
    with pytest.raises(SystemExit):
        optional_model.optimize()


@pytest.mark.parametrize("own_thread", [False, True], ids=["solving-thread", "copts-own-thread"])
def test_the_callback_runs_on_the_thread_copt_calls_from(optional_fake, optional_model, own_thread):
    optional_fake.set_callback_script([MIPNODE, INCUMBENT], own_thread=own_thread)
    threads = []
    optional_model.set_callback(lambda ctx: threads.append((threading.get_ident(), ctx.best_objective)), ALL)
    optional_model.optimize()
    assert len(threads) == 2 and threads[0][0] == threads[1][0]
    assert (threads[0][0] != threading.get_ident()) is own_thread


def test_a_cycle_through_the_callback_is_collected(optional_fake, optional_home):
    model = quorlix_copt.Model(dll_path=optional_home)

    class Holder:
        def __init__(self, model):
            self.model = model

        def __call__(self, ctx):
            pass

    holder = Holder(model)
    model.set_callback(holder, ["mip_node"])
    held = weakref.ref(holder)
    del model, holder
    gc.collect()
    assert held() is None
    assert optional_fake.live_probs() == 0


def test_a_cycle_through_the_exception_a_model_keeps_is_collected(optional_fake, optional_home):
    optional_fake.set_callback_script([MIPNODE])
    model = quorlix_copt.Model(dll_path=optional_home)

    def callback(ctx, model=model):
        raise RuntimeError("stop")

    model.set_callback(callback, ["mip_node"])
    with pytest.raises(RuntimeError):
        model.optimize()
    del model, callback
    gc.collect()
    assert optional_fake.live_probs() == 0


def test_the_callback_is_released_when_replaced_or_removed(optional_model):
    class Callback:
        def __call__(self, ctx):
            pass

    callback = Callback()
    optional_model.set_callback(callback, ["mip_node"])
    held = weakref.ref(callback)
    del callback
    assert held() is not None
    optional_model.set_callback(None, ())
    assert held() is None


# --- awaited solves and Ctrl-C ----------------------------------------------------------------------------


def test_an_awaited_solve_calls_the_callback_and_raises_its_exception(optional_fake, optional_model):
    optional_fake.set_callback_script([MIPNODE, MIPNODE])
    seen = []

    def callback(ctx):
        seen.append(ctx.best_objective)
        if len(seen) == 1:
            raise LookupError("from the worker")

    optional_model.set_callback(callback, ["mip_node"])
    with pytest.raises(LookupError, match="from the worker"):
        asyncio.run(optional_model.optimize_async())
    assert seen == [0.0]
    optional_model.set_callback(lambda ctx: seen.append(ctx.context), ["mip_node"])
    assert asyncio.run(optional_model.optimize_async()) == 1
    assert seen == [0.0, "mip_node", "mip_node"]


CTRL_C_CHILD = """
    import os, signal, sys, threading, time
    sys.path.insert(0, {tests!r})
    import quorlix_copt
    from fakecopt import FakeCopt, variant_home

    home = str(variant_home("optional"))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    fake.set_callback_script([4, 4, 4])
    fake.set_solve_seconds(30.0)
    m = quorlix_copt.Model(dll_path=home)
    m.add_variable()
    calls = []
    def callback(ctx):
        calls.append(ctx.context)
        time.sleep(30.0)  # long Python code when Ctrl-C comes
    m.set_callback(callback, ["mip_node"])
    threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
    start = time.monotonic()
    try:
        m.optimize()
        print("returned")
    except KeyboardInterrupt:
        print("KeyboardInterrupt")
    print(round(time.monotonic() - start, 1), len(calls), fake.call_count("COPT_Interrupt"))
"""


def test_ctrl_c_during_the_callback_ends_it_and_the_solve_at_once():
    done = sigint_children.run([sys.executable, "-c", textwrap.dedent(CTRL_C_CHILD.format(tests=TESTS))],
                               capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    outcome, rest = done.stdout.split("\n", 1)
    seconds, calls, interrupts = rest.split()
    assert outcome == "KeyboardInterrupt"
    assert float(seconds) < 5.0  # neither the callback's 30 s nor the solve's 30 s
    assert calls == "1"  # no callback after the one that raised
    assert int(interrupts) >= 1


# --- the solution pool -------------------------------------------------------------------------------------


def test_the_pool_getters_read_copt_best_first(optional_fake, optional_model):
    optional_fake.set_pool([3.0, 4.5])
    assert optional_model.get_pool_size() == 2
    assert [optional_model.get_pool_objective_value(k) for k in range(2)] == [3.0, 4.5]
    assert optional_model.get_pool_solution(1) == [1.0, 1.5, 2.0]
    assert optional_model.get_pool_solution(0, var_ids=[2, 0]) == [1.0, 0.0]
    assert [(c["k"], c["n"], c["idx"]) for c in optional_fake.calls_of("COPT_GetPoolSolution")] == [
        (1, 3, [0, 1, 2]), (0, 2, [2, 0])]


@pytest.mark.parametrize(
    ("call", "match"),
    [
        (lambda m: m.get_pool_objective_value(2), r"^pool solution index 2 is out of range \(the model has 2 pool solutions\)$"),
        (lambda m: m.get_pool_solution(5), r"^pool solution index 5 is out of range \(the model has 2 pool solutions\)$"),
        (lambda m: m.get_pool_solution(0, [3]), r"^variable index 3 is out of range \(the model has 3 variables\)$"),
    ],
)
def test_an_index_past_the_end_is_index_error_before_the_pools_entry_point(optional_fake, optional_model, call, match):
    optional_fake.set_pool([3.0, 4.5])
    with pytest.raises(IndexError, match=match):
        call(optional_model)
    assert optional_fake.call_count("COPT_GetPoolObjVal") + optional_fake.call_count("COPT_GetPoolSolution") == 0


def test_a_negative_index_is_refused_by_its_conversion(optional_model):
    with pytest.raises(OverflowError) as raised:
        optional_model.get_pool_objective_value(-1)
    assert raised.value.__notes__ == ["while processing 'k'"]


def test_an_empty_pool_has_no_solution_and_a_refused_read_raises_copts_message(optional_fake, optional_model):
    assert optional_model.get_pool_size() == 0
    with pytest.raises(IndexError):
        optional_model.get_pool_solution(0)
    optional_fake.set_pool([1.0])
    optional_fake.fail("COPT_GetPoolObjVal", 6, times=1)
    with pytest.raises(RuntimeError, match=r"^COPT error in COPT_GetPoolObjVal: code 6$"):
        optional_model.get_pool_objective_value(0)
