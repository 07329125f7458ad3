"""Solve control on the double's variant with the optional entry points: the log routed to Python's
sys.stdout, the interpreter free during the solve, and Ctrl-C forwarded to COPT_Interrupt (in child
processes, since a SIGINT that lands outside a test's try would end the test run)."""

from __future__ import annotations

import asyncio
import contextlib
import ctypes
import functools
import io
import operator
import os
import signal
import sys
import textwrap
import threading
import time

import pytest

import quorlix_copt
import sigint_children
from fakecopt import FakeCopt

TESTS = os.path.dirname(__file__)


@pytest.fixture
def optional_model(optional_fake, optional_home) -> quorlix_copt.Model:
    return quorlix_copt.Model(dll_path=optional_home)


def solve_calls(fake: FakeCopt) -> list[tuple]:
    """The calls from COPT_SetLogCallback on, each as (entry point, parameter name or None)."""
    calls = [(c["fn"], c.get("name"), c.get("logcb_null")) for c in fake.calls()]
    return calls[next(i for i, c in enumerate(calls) if c[0] in ("COPT_SetLogCallback", "COPT_Solve")):]


def test_the_log_is_routed_once_before_the_first_solve(optional_fake, optional_model):
    optional_model.add_variable()
    assert optional_model.optimize() == 1
    assert optional_model.optimize() == 1
    assert solve_calls(optional_fake) == [
        ("COPT_SetLogCallback", None, False),
        ("COPT_SetIntParam", "LogToConsole", None),
        ("COPT_Solve", None, None),
        ("COPT_GetIntAttr", "Status", None), ("COPT_GetIntAttr", "HasSol", None),
        ("COPT_GetIntAttr", "IsMIP", None), ("COPT_GetLpSolution", None, None), ("COPT_GetDblAttr", "ObjVal", None),
        ("COPT_Solve", None, None),
        ("COPT_GetIntAttr", "Status", None), ("COPT_GetIntAttr", "HasSol", None),
        ("COPT_GetIntAttr", "IsMIP", None), ("COPT_GetLpSolution", None, None), ("COPT_GetDblAttr", "ObjVal", None),
    ]
    assert optional_fake.prob(1)["int_params"] == {"LogToConsole": 0}


def test_log_to_console_set_by_the_caller_keeps_the_log_where_it_is(optional_fake, optional_model):
    optional_model.set_optimizer_attr("LogToConsole", 1)
    optional_model.optimize()
    assert optional_fake.call_count("COPT_SetLogCallback") == 0
    assert optional_fake.prob(1)["int_params"] == {"LogToConsole": 1}


@pytest.mark.parametrize(
    ("failing", "expected"),
    [
        pytest.param("COPT_SetLogCallback", [("COPT_SetLogCallback", None, False), ("COPT_Solve", None, None)],
                     id="callback-refused"),
        pytest.param("COPT_SetIntParam", [("COPT_SetLogCallback", None, False),
                                          ("COPT_SetIntParam", "LogToConsole", None),
                                          ("COPT_SetLogCallback", None, True), ("COPT_Solve", None, None)],
                     id="console-switch-refused"),
    ],
)
def test_a_failed_log_set_up_leaves_the_log_on_the_console_and_the_solve_goes_on(
        optional_fake, optional_model, capsys, failing, expected):
    optional_fake.fail(failing, 9, times=1)
    optional_fake.set_log_lines(["solver line"])
    assert optional_model.optimize() == 1
    assert solve_calls(optional_fake)[:len(expected)] == expected
    assert "solver line" not in capsys.readouterr().out  # no callback left to write it
    optional_model.optimize()
    assert optional_fake.call_count("COPT_SetLogCallback") == len([c for c in expected if c[0] == "COPT_SetLogCallback"])


def test_log_lines_reach_the_current_sys_stdout_with_their_line_ends(optional_fake, optional_model, capfd):
    optional_fake.set_log_lines(["first line", "second: ünïcode"])
    captured = io.StringIO()
    with contextlib.redirect_stdout(captured):
        assert optional_model.optimize() == 1
    assert captured.getvalue() == "first line\nsecond: ünïcode\n"
    assert capfd.readouterr().out == ""


class FailingStream:
    def __init__(self, error: BaseException) -> None:
        self.error = error
        self.lines: list[str] = []

    def write(self, text: str) -> int:
        self.lines.append(text)
        raise self.error


def test_an_exception_from_the_write_is_dropped(optional_fake, optional_model):
    optional_fake.set_log_lines(["a", "b"])
    stream = FailingStream(OSError("disk full"))
    with contextlib.redirect_stdout(stream):
        assert optional_model.optimize() == 1
    assert stream.lines == ["a\n", "b\n"]  # every line tried, none fatal


class RaisingStream:
    """Raises `error` from the write of line number `at` (from 0), once; records every line it is given."""

    def __init__(self, at: int, error: BaseException) -> None:
        self.at = at
        self.error = error
        self.lines: list[str] = []

    def write(self, text: str) -> int:
        self.lines.append(text)
        if len(self.lines) == self.at + 1:
            raise self.error
        return len(text)


@pytest.fixture
def python_sigint_handler():
    """Python's own SIGINT handler in this process, as in a foreground run (a background job inherits SIGINT
    ignored, and then nothing is delivered as a Ctrl-C)."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3)], ids=["KeyboardInterrupt", "SystemExit"])
def test_a_base_exception_from_the_write_stops_the_solve_and_raises_as_a_ctrl_c(
        optional_fake, optional_model, python_sigint_handler, error):
    optional_model.add_variable()
    optional_fake.set_log_lines(["a", "b", "c", "d"])
    optional_fake.set_solve_seconds(10.0)  # ended early only by COPT_Interrupt
    stream = RaisingStream(1, error)
    with contextlib.redirect_stdout(stream), pytest.raises(KeyboardInterrupt):
        optional_model.optimize()
    assert optional_fake.call_count("COPT_Interrupt") == 1
    assert stream.lines == ["a\n", "b\n"]  # the rest of the interrupted solve's log is not written
    assert optional_model.get_var_value(0) == 0.0  # the outcome was cached before the exception
    optional_fake.set_solve_seconds(0.0)
    with contextlib.redirect_stdout(io.StringIO()) as captured:
        assert optional_model.optimize() == 1  # the next solve logs in full
    assert captured.getvalue() == "a\nb\nc\nd\n"


def test_a_ctrl_c_pending_as_optimize_is_called_raises_before_anything_is_solved(
        optional_fake, optional_model, python_sigint_handler):
    optional_model.add_variable()
    set_interrupt = functools.partial(ctypes.pythonapi.PyErr_SetInterruptEx, signal.SIGINT)
    # Both calls made from C, so that no check of the interpreter's runs Python's handler between them.
    with pytest.raises(KeyboardInterrupt):
        list(map(operator.call, [set_interrupt, optional_model.optimize]))
    assert optional_fake.call_count("COPT_SetLogCallback") == 0
    assert optional_fake.call_count("COPT_Solve") == 0
    assert optional_model.optimize() == 1  # nothing left pending


def test_the_interpreter_is_free_during_the_solve(optional_fake, optional_model):
    optional_fake.set_solve_seconds(0.5)
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.01)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        start = time.monotonic()
        assert optional_model.optimize() == 1
        end = time.monotonic()
    finally:
        stop.set()
        ticker.join()
    assert sum(start < t < end for t in ticks) >= 10  # one tick at most if the lock were held


def test_the_model_stays_bound_and_borrowed_during_the_solve(optional_fake, optional_model):
    optional_fake.set_solve_seconds(0.3)
    seen: list[BaseException] = []

    def use_from_another_thread():
        time.sleep(0.1)
        try:
            optional_model.get_objective_value()
        except BaseException as error:  # the internal-failure exception is not an Exception
            seen.append(error)

    other = threading.Thread(target=use_from_another_thread)
    other.start()
    optional_model.optimize()
    other.join()
    assert len(seen) == 1 and "is unsendable, but sent to another thread" in str(seen[0])


# --- Ctrl-C, in child processes ----------------------------------------------------------------------------

CHILD = """
    import os, signal, sys, threading, time
    sys.path.insert(0, {tests!r})
    import quorlix_copt
    from fakecopt import FakeCopt, variant_home

    variant = sys.argv[1]
    home = str(variant_home(variant))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    fake.set_solve_seconds(float(sys.argv[3]))
    if sys.argv[2] == "ignore":
        signal.signal(signal.SIGINT, signal.SIG_IGN)
    if sys.argv[2] == "returns":
        signal.signal(signal.SIGINT, lambda *_: print("handler_ran", flush=True))
    m = quorlix_copt.Model(dll_path=home)
    m.add_variable()
    threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
    start = time.monotonic()
    try:
        print("returned", m.optimize(), flush=True)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
    print("seconds", round(time.monotonic() - start, 1))
    print("value", m.get_var_value(0))
    print("interrupts", fake.call_count("COPT_Interrupt"))
    print("handler", signal.getsignal(signal.SIGINT) in (signal.default_int_handler, signal.SIG_IGN) or "custom")
"""


def run_child(variant: str, handler: str, solve_seconds: float) -> dict[str, str]:
    done = sigint_children.run([sys.executable, "-c", textwrap.dedent(CHILD.format(tests=TESTS)), variant, handler,
                                str(solve_seconds)], capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return dict((*line.split(" ", 1), "")[:2] for line in done.stdout.splitlines())


def test_ctrl_c_interrupts_the_solve_and_raises_after_the_outcome_is_cached():
    out = run_child("optional", "default", 30.0)
    assert "KeyboardInterrupt" in out
    assert float(out["seconds"]) < 5.0  # far short of the 30 s the solve would run
    assert out["value"] == "0.0"  # the double's solution, cached before the exception
    assert out["interrupts"] == "1"
    assert out["handler"] == "True"  # Python's own handler is back


def test_a_handler_that_returns_lets_optimize_return_its_code():
    out = run_child("optional", "returns", 30.0)
    assert "handler_ran" in out and out["returned"] == "1"
    assert float(out["seconds"]) < 5.0
    assert out["interrupts"] == "1"
    assert out["handler"] == "custom"


@pytest.mark.parametrize(
    ("variant", "handler", "expected"),
    [
        pytest.param("ok", "default", "KeyboardInterrupt", id="without-interrupt-entry-point"),
        pytest.param("optional", "ignore", "returned", id="sigint-ignored"),
    ],
)
def test_without_forwarding_the_solve_runs_to_its_end(variant, handler, expected):
    out = run_child(variant, handler, 1.0)
    assert expected in out
    assert float(out["seconds"]) >= 1.0
    assert out["value"] == "0.0"


LOG_STREAM_CHILD = """
    import fcntl, os, signal, sys, threading, time
    sys.path.insert(0, {tests!r})
    import quorlix_copt
    from fakecopt import FakeCopt, variant_home

    home = str(variant_home("optional"))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    fake.set_log_lines(["line %d" % i for i in range(40)])
    fake.set_solve_seconds(30.0)
    m = quorlix_copt.Model(dll_path=home)
    m.add_variable()
    sent = []

    class SlowStream:
        '''Each line takes a tenth of a second, like a slow terminal.'''
        def __init__(self):
            self.done_after_signal = 0
        def write(self, text):
            time.sleep(0.1)
            self.done_after_signal += bool(sent)
            return len(text)

    class BlockedStream:
        '''A pipe nobody reads: full after the first lines, then every write blocks.'''
        def __init__(self):
            self.done_after_signal = 0
            self.read_end, self.write_end = os.pipe()
            fcntl.fcntl(self.write_end, fcntl.F_SETFL, os.O_NONBLOCK)
            try:
                while True:
                    os.write(self.write_end, b"x" * 4096)
            except BlockingIOError:
                pass
            fcntl.fcntl(self.write_end, fcntl.F_SETFL, 0)
        def write(self, text):
            os.write(self.write_end, text.encode())
            self.done_after_signal += bool(sent)
            return len(text)

    def interrupt():
        sent.append(True)
        os.kill(os.getpid(), signal.SIGINT)

    stream = SlowStream() if sys.argv[1] == "slow" else BlockedStream()
    threading.Timer(0.35, interrupt).start()
    real = sys.stdout
    sys.stdout = stream
    try:
        m.optimize()
        outcome = "returned"
    except KeyboardInterrupt:
        outcome = "KeyboardInterrupt"
    sys.stdout = real
    print(outcome, stream.done_after_signal, fake.call_count("COPT_Interrupt"))
"""


@pytest.mark.parametrize("stream", ["slow", "blocked"])
def test_ctrl_c_during_a_slow_or_blocked_log_write_ends_the_write_and_the_solve(stream):
    done = sigint_children.run([sys.executable, "-c", textwrap.dedent(LOG_STREAM_CHILD.format(tests=TESTS)), stream],
                               capture_output=True, timeout=60)
    assert done.returncode == 0, done.stderr
    outcome, writes_after_signal, interrupts = done.stdout.split()
    assert outcome == "KeyboardInterrupt"
    assert int(writes_after_signal) <= 1  # at most the write under way, of 40 lines
    assert interrupts == "1"


def test_an_interrupter_with_no_solve_running_makes_no_copt_call_and_the_next_solve_runs(optional_fake,
                                                                                        optional_model):
    optional_model.add_variable()
    interrupter = optional_model.interrupter()
    optional_fake.reset()
    interrupter.interrupt()
    interrupter.interrupt()
    assert optional_fake.calls() == []
    assert optional_model.optimize() == 1
    assert optional_fake.call_count("COPT_Interrupt") == 0


def test_an_interrupter_stops_the_running_solve_once_from_another_thread(optional_fake, optional_model):
    optional_model.add_variable()
    optional_fake.set_solve_seconds(30.0)
    interrupter = optional_model.interrupter()
    timer = threading.Timer(0.2, lambda: [interrupter.interrupt() for _ in range(3)])
    start = time.monotonic()
    timer.start()
    optional_model.optimize()
    elapsed = time.monotonic() - start
    timer.join()
    assert elapsed < 10.0  # the solve alone takes 30 s
    assert optional_fake.call_count("COPT_Interrupt") == 1
    interrupter.interrupt()  # the solve is over: nothing more
    assert optional_fake.call_count("COPT_Interrupt") == 1


def test_an_interrupter_of_a_model_that_is_gone_does_nothing(optional_fake, optional_home):
    first = quorlix_copt.Model(dll_path=optional_home)
    interrupter = first.interrupter()
    del first
    second = quorlix_copt.Model(dll_path=optional_home)  # may take the first one's memory
    second.add_variable()
    optional_fake.set_solve_seconds(0.5)
    timer = threading.Timer(0.05, interrupter.interrupt)
    timer.start()
    start = time.monotonic()
    assert second.optimize() == 1
    timer.join()
    assert time.monotonic() - start >= 0.5
    assert optional_fake.call_count("COPT_Interrupt") == 0


def test_interrupters_are_made_by_their_model_only_and_stay_out_of_all(optional_model):
    interrupter = optional_model.interrupter()
    assert type(interrupter).__name__ == "Interrupter"
    assert type(interrupter).__name__ not in quorlix_copt.__all__
    with pytest.raises(TypeError, match=r"made by Model\.interrupter\(\)"):
        type(interrupter)()


# --- optimize_async -------------------------------------------------------------------------------


def test_optimize_async_resolves_to_the_code_of_optimize_with_the_same_copt_calls(optional_fake, optional_model):
    optional_model.add_variable()
    assert optional_model.optimize() == 1
    optional_fake.reset()
    assert optional_model.optimize() == 1
    serial = [(c["fn"], c.get("name")) for c in optional_fake.calls()]
    optional_fake.reset()
    assert asyncio.run(_awaited(optional_model.optimize_async())) == 1
    assert [(c["fn"], c.get("name")) for c in optional_fake.calls()] == serial
    assert optional_model.get_model_attr("Status") == 1


async def _awaited(awaitable):
    return await awaitable


# (call made while optimize_async runs, the re-entrancy error it raises, an entry point it would call)
CALLS_DURING_ASYNC = [
    (lambda m: m.add_variable(), "Already borrowed", "COPT_AddCols"),
    (lambda m: m.optimize(), "Already borrowed", "COPT_Solve"),
    (lambda m: m.optimize_async().__await__().send(None), "Already borrowed", "COPT_Solve"),
    (lambda m: m.set_optimizer_attr("TimeLimit", 1.0), "Already borrowed", "COPT_SetDblParam"),
    (lambda m: m.get_var_value(0), "Already mutably borrowed", "COPT_GetSolution"),
    (lambda m: m.get_model_attr("Status"), "Already mutably borrowed", "COPT_GetIntAttr"),
    (lambda m: m.interrupter(), "Already mutably borrowed", "COPT_Interrupt"),
]


@pytest.mark.parametrize(("call", "message", "entry_point"), CALLS_DURING_ASYNC)
def test_every_other_method_refuses_while_optimize_async_runs_and_changes_nothing(optional_fake, optional_model,
                                                                                 call, message, entry_point):
    optional_model.add_variable()
    optional_fake.set_solve_seconds(0.3)

    async def main():
        task = asyncio.ensure_future(optional_model.optimize_async())
        await asyncio.sleep(0.05)
        before = optional_fake.call_count(entry_point)
        with pytest.raises(RuntimeError) as raised:
            call(optional_model)
        assert str(raised.value) == message
        assert optional_fake.call_count(entry_point) == before
        return await task

    assert asyncio.run(main()) == 1
    assert optional_model.get_var_value(0) is not None  # usable again once the solve is over
    assert optional_fake.call_count("COPT_AddCols") == 1


def test_cancelling_the_awaiting_task_interrupts_the_solve_and_ends_once_it_stopped(optional_fake,
                                                                                   optional_model):
    optional_model.add_variable()
    optional_fake.set_solve_seconds(30.0)

    async def main():
        task = asyncio.ensure_future(optional_model.optimize_async())
        await asyncio.sleep(0.1)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        assert task.cancelled()
        # The solve has returned and its results are cached: the model answers at once.
        assert optional_fake.call_count("COPT_Interrupt") == 1
        assert optional_model.get_model_attr("Status") == 1

    start = time.monotonic()
    asyncio.run(main())
    assert time.monotonic() - start < 10.0
    optional_fake.set_solve_seconds(0.0)
    assert optional_model.optimize() == 1


def test_a_task_cancelled_as_its_solve_is_handed_over_still_stops_it(optional_fake, optional_model):
    optional_model.add_variable()
    optional_fake.set_solve_seconds(30.0)

    async def main():
        task = asyncio.ensure_future(optional_model.optimize_async())
        await asyncio.sleep(0)  # the task's first step: the worker may not have reached COPT_Solve yet
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task

    start = time.monotonic()
    asyncio.run(main())
    assert time.monotonic() - start < 10.0


def test_an_interrupter_stops_a_solve_run_by_optimize_async(optional_fake, optional_model):
    optional_model.add_variable()
    optional_fake.set_solve_seconds(30.0)
    interrupter = optional_model.interrupter()

    async def main():
        asyncio.get_running_loop().call_later(0.1, interrupter.interrupt)
        return await optional_model.optimize_async()

    start = time.monotonic()
    assert asyncio.run(main()) == 1
    assert time.monotonic() - start < 10.0
    assert optional_fake.call_count("COPT_Interrupt") == 1


@pytest.mark.parametrize("shared_env", [True, False], ids=["one-env", "own-envs"])
def test_gather_solves_many_models_side_by_side(optional_fake, optional_home, shared_env):
    env = quorlix_copt.Env(dll_path=optional_home) if shared_env else None
    models = [quorlix_copt.Model(env=env) if env else quorlix_copt.Model(dll_path=optional_home) for _ in range(8)]
    for model in models:
        model.add_variable()
    optional_fake.set_solve_seconds(0.3)

    async def main():
        return await asyncio.gather(*(model.optimize_async() for model in models))

    start = time.monotonic()
    assert asyncio.run(main()) == [1] * 8
    assert time.monotonic() - start < 0.3 * 8 / 2  # side by side, not one after another
    assert optional_fake.call_count("COPT_Solve") == 8


def test_optimize_async_awaited_without_a_running_loop_refuses_and_changes_nothing(optional_fake, optional_model):
    optional_model.add_variable()
    awaitable = optional_model.optimize_async()  # like a coroutine: nothing happens before it is awaited
    optional_fake.reset()
    with pytest.raises(RuntimeError, match="no running event loop"):
        awaitable.__await__().send(None)
    assert optional_fake.calls() == []
    assert optional_model.optimize() == 1


def test_a_task_cancelled_before_its_first_step_solves_nothing(optional_fake, optional_model):
    optional_model.add_variable()
    optional_fake.reset()

    async def main():
        task = asyncio.ensure_future(optional_model.optimize_async())
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(main())
    assert optional_fake.call_count("COPT_Solve") == 0
    assert optional_model.optimize() == 1


def test_the_awaitable_is_awaited_once_and_made_by_its_model_only(optional_model):
    optional_model.add_variable()

    async def main():
        awaitable = optional_model.optimize_async()
        assert await awaitable == 1
        with pytest.raises(RuntimeError, match="already awaited"):
            await awaitable
        return type(awaitable)

    kind = asyncio.run(main())
    assert kind.__name__ not in quorlix_copt.__all__
    with pytest.raises(TypeError, match=r"made by Model\.optimize_async\(\)"):
        kind()


def test_a_loop_closed_before_the_solve_ends_gets_the_model_back_all_the_same(optional_fake, optional_model,
                                                                               monkeypatch):
    optional_model.add_variable()
    optional_fake.set_solve_seconds(0.3)
    unraisable = []
    monkeypatch.setattr(sys, "unraisablehook", lambda report: unraisable.append(report.exc_value))
    loop = asyncio.new_event_loop()

    async def start():
        task = asyncio.ensure_future(optional_model.optimize_async())
        await asyncio.sleep(0.05)
        return task

    task = loop.run_until_complete(start())
    loop.close()  # the task is left waiting
    deadline = time.monotonic() + 10.0
    while time.monotonic() < deadline:
        try:
            status = optional_model.get_model_attr("Status")
            break
        except RuntimeError as refused:
            assert str(refused) == "Already mutably borrowed"
            time.sleep(0.01)
    assert status == 1
    assert optional_model.optimize() == 1
    assert [str(e) for e in unraisable] == ["Event loop is closed"]
    del task
