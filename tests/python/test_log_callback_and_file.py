"""Where the solver's log goes besides sys.stdout: a Python callable (set_log_callback) and COPT's own
log file (set_log_file), on the double's variant with the optional entry points and on the runtime."""

from __future__ import annotations

import asyncio
import contextlib
import errno
import gc
import io
import logging
import os
import weakref

import pytest

import quorlix_copt
import quorlix_highs
from fakecopt import FakeCopt, variant_home


@pytest.fixture
def optional_model(optional_fake, optional_home) -> quorlix_copt.Model:
    model = quorlix_copt.Model(dll_path=optional_home)
    model.add_variable()
    return model


@pytest.fixture
def python_sigint_handler():
    """Python's own SIGINT handler, as in a foreground run (a background job inherits SIGINT ignored)."""
    import signal

    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


# --- set_log_callback --------------------------------------------------------------------------------------


def test_the_callback_gets_every_line_without_its_end_and_sys_stdout_none(optional_fake, optional_model):
    optional_fake.set_log_lines(["first line", "second: ünïcode"])
    lines: list[str] = []
    optional_model.set_log_callback(lines.append)
    with contextlib.redirect_stdout(io.StringIO()) as captured:
        assert optional_model.optimize() == 1
    assert lines == ["first line", "second: ünïcode"]
    assert captured.getvalue() == ""


def test_none_sends_the_log_to_sys_stdout_again(optional_fake, optional_model):
    optional_fake.set_log_lines(["a", "b"])
    lines: list[str] = []
    optional_model.set_log_callback(lines.append)
    optional_model.optimize()
    optional_model.set_log_callback(None)
    with contextlib.redirect_stdout(io.StringIO()) as captured:
        optional_model.optimize()
    assert lines == ["a", "b"]
    assert captured.getvalue() == "a\nb\n"
    assert optional_fake.call_count("COPT_SetLogCallback") == 1  # routed once, whatever the Python target


def test_the_callback_set_during_no_solve_makes_no_copt_call(optional_fake, optional_model):
    optional_model.set_log_callback(print)
    optional_model.set_log_callback(None)
    assert optional_fake.calls()[-1]["fn"] == "COPT_AddCols"


@pytest.mark.parametrize("fn", [42, "print", b"x"], ids=["int", "str", "bytes"])
def test_a_callback_that_is_not_callable_is_refused_and_the_old_one_kept(optional_fake, optional_model, fn):
    optional_fake.set_log_lines(["kept"])
    lines: list[str] = []
    optional_model.set_log_callback(lines.append)
    with pytest.raises(TypeError, match=f"^log callback must be callable or None, not '{type(fn).__name__}'$"):
        optional_model.set_log_callback(fn)
    optional_model.optimize()
    assert lines == ["kept"]


def test_an_exception_from_the_callback_is_dropped(optional_fake, optional_model):
    optional_fake.set_log_lines(["a", "b"])
    seen: list[str] = []

    def failing(line: str) -> None:
        seen.append(line)
        raise ValueError(line)

    optional_model.set_log_callback(failing)
    assert optional_model.optimize() == 1
    assert seen == ["a", "b"]  # every line tried, none fatal


def test_a_method_of_the_model_called_from_the_callback_is_refused_and_dropped(optional_fake, optional_model):
    optional_fake.set_log_lines(["a"])
    refused: list[BaseException] = []

    def reentrant(line: str) -> None:
        try:
            optional_model.set_log_callback(None)
        except BaseException as error:  # the re-entrancy error is not an Exception
            refused.append(error)

    optional_model.set_log_callback(reentrant)
    assert optional_model.optimize() == 1
    assert len(refused) == 1
    optional_fake.set_log_lines(["b"])
    optional_model.optimize()
    assert len(refused) == 2  # the callback is still the one set


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3)], ids=["KeyboardInterrupt", "SystemExit"])
def test_a_base_exception_from_the_callback_stops_the_solve_and_raises_as_a_ctrl_c(
        optional_fake, optional_model, python_sigint_handler, error):
    optional_fake.set_log_lines(["a", "b", "c", "d"])
    optional_fake.set_solve_seconds(10.0)  # ended early only by COPT_Interrupt
    seen: list[str] = []

    def raising(line: str) -> None:
        seen.append(line)
        if len(seen) == 2:
            raise error

    optional_model.set_log_callback(raising)
    with pytest.raises(KeyboardInterrupt):
        optional_model.optimize()
    assert optional_fake.call_count("COPT_Interrupt") == 1
    assert seen == ["a", "b"]  # the rest of the interrupted solve's log is not handed over
    assert optional_model.get_var_value(0) == 0.0  # the outcome was cached before the exception
    optional_fake.set_solve_seconds(0.0)
    optional_model.optimize()
    assert seen == ["a", "b", "a", "b", "c", "d"]  # the next solve logs in full


class ModelHolder:
    """A log callback that holds its model: model -> callback -> model."""

    def __init__(self, model: quorlix_copt.Model) -> None:
        self.model = model

    def __call__(self, line: str) -> None:
        pass


def test_a_cycle_through_the_callback_is_collected(optional_fake, optional_home):
    model = quorlix_copt.Model(dll_path=optional_home)
    holder = ModelHolder(model)
    model.set_log_callback(holder)
    held = weakref.ref(holder)
    del model, holder
    gc.collect()
    assert held() is None
    assert optional_fake.live_probs() == 0  # the model went with it, its problem deleted


def test_a_model_releases_its_callback_when_it_goes(optional_home):
    class Callback:
        def __call__(self, line: str) -> None:
            pass

    model = quorlix_copt.Model(dll_path=optional_home)
    callback = Callback()
    model.set_log_callback(callback)
    held = weakref.ref(callback)
    del callback
    assert held() is not None  # the model holds it
    model.set_log_callback(None)
    assert held() is None
    callback = Callback()
    model.set_log_callback(callback)
    held = weakref.ref(callback)
    del callback, model
    assert held() is None  # no collection needed without a cycle


def test_a_library_without_a_log_callback_refuses_a_callable_and_keeps_none(tmp_path):
    home = str(variant_home("ok"))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    model = quorlix_copt.Model(dll_path=home)
    with pytest.raises(RuntimeError) as raised:
        model.set_log_callback(print)
    library = os.path.join(home, "lib", "libcopt.so")
    assert str(raised.value) == f"COPT library {library} does not provide COPT_SetLogCallback"
    model.set_log_callback(None)  # nothing to route: accepted, as it changes nothing
    assert [c["fn"] for c in fake.calls()][-1] == "COPT_CreateProb"


# --- set_log_file on the double ----------------------------------------------------------------------------


def log_file_calls(fake: FakeCopt) -> list[tuple[str, str | None]]:
    return [(c["fn"], c["path"]) for c in fake.calls() if c["fn"] == "COPT_SetLogFile"]


def test_set_log_file_hands_the_path_or_null_to_copt(optional_fake, optional_model, tmp_path):
    optional_model.set_log_file(str(tmp_path / "a.log"))
    optional_model.set_log_file(tmp_path / "b.log")
    optional_model.set_log_file(None)
    assert log_file_calls(optional_fake) == [
        ("COPT_SetLogFile", str(tmp_path / "a.log")),
        ("COPT_SetLogFile", str(tmp_path / "b.log")),
        ("COPT_SetLogFile", None),
    ]


class BytesPath:
    def __fspath__(self) -> bytes:
        return b"a.log"


@pytest.mark.parametrize(
    ("path", "error", "match"),
    [
        pytest.param(b"a.log", TypeError, "^'bytes' object is not an instance of 'str'", id="bytes"),
        pytest.param(BytesPath(), TypeError, "^'BytesPath' object is not an instance of 'str'", id="bytes-path"),
        pytest.param(7, TypeError, "^'int' object is not an instance of 'str'", id="int"),
        pytest.param("a\0.log", RuntimeError, "embedded NUL", id="nul"),
    ],
)
def test_set_log_file_refuses_a_path_before_copt_is_called(optional_fake, optional_model, path, error, match):
    with pytest.raises(error, match=match):
        optional_model.set_log_file(path)
    assert log_file_calls(optional_fake) == []


def test_a_refusal_without_errno_is_runtime_error_with_copts_message(optional_fake, optional_model):
    optional_fake.fail("COPT_SetLogFile", 3, times=1)
    with pytest.raises(RuntimeError, match=r"^COPT error in COPT_SetLogFile: code 3"):
        optional_model.set_log_file("a.log")


def test_a_library_without_a_log_file_refuses_before_any_call():
    home = str(variant_home("ok"))
    fake = FakeCopt(os.path.join(home, "lib", "libcopt.so"))
    fake.reset()
    model = quorlix_copt.Model(dll_path=home)
    for path in ("a.log", None):
        with pytest.raises(RuntimeError, match="does not provide COPT_SetLogFile$"):
            model.set_log_file(path)
    assert [c["fn"] for c in fake.calls()][-1] == "COPT_CreateProb"


# --- on the runtime -----------------------------------------------------------------------------------------


def runtime_lp() -> quorlix_copt.Model:
    """max x + y with x + 2y <= 4, 3x + y <= 6, logging."""
    m = quorlix_copt.Model(dll_path=quorlix_highs.home())
    x, y = m.add_variables(2)
    m.add_constraint([x, y], [1.0, 2.0], 0.0, "<", 4.0)
    m.add_constraint([x, y], [3.0, 1.0], 0.0, "<", 6.0)
    m.set_objective([x, y], [1.0, 1.0], 0.0, -1)
    return m


def test_the_runtimes_log_reaches_a_callback_and_not_sys_stdout(capfd):
    m = runtime_lp()
    lines: list[str] = []
    m.set_log_callback(lines.append)
    with contextlib.redirect_stdout(io.StringIO()) as captured:
        assert m.optimize() == 1
    assert any("HiGHS" in line for line in lines)
    assert any(line.startswith("Objective value") for line in lines)
    assert all("\n" not in line for line in lines)
    assert captured.getvalue() == ""
    assert capfd.readouterr().out == ""


def test_an_awaited_solves_log_reaches_the_callback_too(capfd):
    m = runtime_lp()
    lines: list[str] = []
    m.set_log_callback(lines.append)
    assert asyncio.run(m.optimize_async()) == 1
    assert any(line.startswith("Objective value") for line in lines)
    assert capfd.readouterr().out == ""


def test_the_runtimes_log_reaches_logging(caplog):
    m = runtime_lp()
    m.set_log_callback(logging.getLogger("copt").info)
    with caplog.at_level(logging.INFO, logger="copt"):
        m.optimize()
    assert any(record.name == "copt" and record.getMessage().startswith("Objective value")
               for record in caplog.records)


def test_the_log_file_gets_the_solves_log_and_none_stops_it(tmp_path, capfd):
    m = runtime_lp()
    lines: list[str] = []
    m.set_log_callback(lines.append)
    path = tmp_path / "solve.log"
    m.set_log_file(path)
    m.optimize()
    logged = path.read_text()
    assert logged.splitlines() == lines  # the same lines as the callback's
    m.set_log_file(None)
    m.optimize()
    assert path.read_text() == logged
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize(
    ("name", "exception", "reason"),
    [
        pytest.param("missing/solve.log", FileNotFoundError, errno.ENOENT, id="missing-directory"),
        pytest.param(".", IsADirectoryError, errno.EISDIR, id="a-directory"),
    ],
)
def test_a_log_file_that_cannot_be_opened_is_os_error_with_errno_and_the_old_file_stays(
        tmp_path, name, exception, reason):
    m = runtime_lp()
    m.set_log_callback(lambda line: None)
    old = tmp_path / "old.log"
    m.set_log_file(old)
    bad = str(tmp_path / name)
    with pytest.raises(exception) as raised:
        m.set_log_file(bad)
    assert (raised.value.errno, raised.value.strerror, raised.value.filename) == (reason, os.strerror(reason), bad)
    assert str(raised.value) == f"[Errno {reason}] {os.strerror(reason)}: {bad!r}"
    m.optimize()
    assert "Objective value" in old.read_text()


@pytest.mark.parametrize(("name", "signature"), [("set_log_callback", "($self, fn)"), ("set_log_file", "($self, path)")])
def test_the_log_methods_have_only_their_signature_as_doc(name, signature):
    method = getattr(quorlix_copt.Model, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ is None
