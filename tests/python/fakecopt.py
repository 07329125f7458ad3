"""ctypes access to the recording test double (tests/fakecopt).

A FakeCopt loads a variant's libcopt.so by its exact path, so it shares the one
loaded instance with the module under test:

    fake = FakeCopt(variant_home("ok") / "lib" / "libcopt.so")
    fake.reset()
    fake.fail("COPT_AddRows", 7, times=1)
    ... drive quorlix_copt with dll_path=variant_home("ok") ...
    assert fake.calls_of("COPT_AddRows")[0]["rc"] == 7
"""

from __future__ import annotations

import ctypes
import json
import os
import pathlib
from collections.abc import Sequence
from typing import Any

_REPO = pathlib.Path(__file__).resolve().parents[2]


def variant_home(name: str) -> pathlib.Path:
    """The directory of one variant of the double, to pass as dll_path or COPT_HOME."""
    root = os.environ.get("QUORLIX_FAKECOPT_DIR")
    base = pathlib.Path(root) if root else _REPO / "build" / "tests" / "fakecopt"
    return base / name


class FakeCopt:
    """The control functions of one loaded variant of the double."""

    def __init__(self, library: str | os.PathLike[str]) -> None:
        self._lib = ctypes.CDLL(os.fspath(library))
        for name, restype, argtypes in _SIGNATURES:
            function = getattr(self._lib, "fakecopt_" + name)
            function.restype = restype
            function.argtypes = argtypes

    def reset(self) -> None:
        self._lib.fakecopt_reset()

    def calls(self) -> list[dict[str, Any]]:
        calls: list[dict[str, Any]] = _json(self._lib.fakecopt_calls_json())
        return calls

    def calls_of(self, fn: str) -> list[dict[str, Any]]:
        return [call for call in self.calls() if call["fn"] == fn]

    def call_count(self, fn: str) -> int:
        return int(self._lib.fakecopt_call_count(fn.encode()))

    def fail(self, fn: str, code: int, times: int = -1) -> None:
        """The next `times` calls of `fn` return `code` (every call when negative)."""
        self._lib.fakecopt_fail(fn.encode(), code, times)

    def set_message(self, code: int, text: str) -> None:
        self._lib.fakecopt_set_message(code, text.encode())

    def fail_retcode_msg(self, code: int) -> None:
        self._lib.fakecopt_fail_retcode_msg(code)

    def set_create_mode(self, fn: str, mode: int) -> None:
        self._lib.fakecopt_set_create_mode(fn.encode(), mode)

    def set_int_attr(self, name: str, value: int) -> None:
        self._lib.fakecopt_set_int_attr(name.encode(), value)

    def set_dbl_attr(self, name: str, value: float) -> None:
        self._lib.fakecopt_set_dbl_attr(name.encode(), value)

    def set_solution(self, values: Sequence[float]) -> None:
        self._lib.fakecopt_set_solution(_doubles(values), len(values))

    def set_row_duals(self, values: Sequence[float]) -> None:
        self._lib.fakecopt_set_row_duals(_doubles(values), len(values))

    def set_reduced_costs(self, values: Sequence[float]) -> None:
        self._lib.fakecopt_set_reduced_costs(_doubles(values), len(values))

    def set_iis(self, side: int, members: Sequence[int]) -> None:
        """The IIS the getters report after COPT_ComputeIIS: side 0 column lower bounds, 1 column
        upper bounds, 2 row lower sides, 3 row upper sides; entry i for column or row i."""
        self._lib.fakecopt_set_iis(side, (ctypes.c_int * len(members))(*members), len(members))

    def set_log_lines(self, lines: Sequence[str]) -> None:
        """What COPT_Solve hands to a problem's log callback, one call per line."""
        self._lib.fakecopt_set_log_lines("\n".join(lines).encode())

    def set_solve_seconds(self, seconds: float) -> None:
        """How long COPT_Solve runs unless COPT_Interrupt stops it first."""
        self._lib.fakecopt_set_solve_seconds(seconds)

    def set_callback_script(self, contexts: Sequence[int], own_thread: bool = False) -> None:
        """The contexts (COPT_CBCONTEXT_ codes) in which COPT_Solve calls the callback set, in order;
        from a thread of the solve's own with `own_thread`."""
        codes = (ctypes.c_int * len(contexts))(*contexts)
        self._lib.fakecopt_set_callback_script(codes, len(contexts), 1 if own_thread else 0)

    def set_callback_info(self, name: str, values: Sequence[float]) -> None:
        """What COPT_GetCallbackInfo reports for `name`: values[0], or value j for column j."""
        self._lib.fakecopt_set_callback_info(name.encode(), _doubles(values), len(values))

    def set_pool(self, objectives: Sequence[float]) -> None:
        """The pool's objectives, best first; solution k's value of column j is k + 0.5 * j."""
        self._lib.fakecopt_set_pool(_doubles(objectives), len(objectives))

    def live_envs(self) -> int:
        return int(self._lib.fakecopt_live_envs())

    def live_probs(self) -> int:
        return int(self._lib.fakecopt_live_probs())

    def lifecycle(self) -> list[str]:
        events: list[str] = _json(self._lib.fakecopt_lifecycle_json())
        return events

    def prob(self, number: int) -> dict[str, Any] | None:
        """What live problem `number` holds, or None when there is none."""
        prob: dict[str, Any] | None = _json(self._lib.fakecopt_prob_json(number))
        return prob


def _doubles(values: Sequence[float]) -> Any:
    return (ctypes.c_double * len(values))(*values)


def _json(text: bytes | None) -> Any:
    if text is None:
        raise MemoryError("the test double could not produce its JSON text")
    return json.loads(text.decode())


_SIGNATURES = [
    ("reset", None, []),
    ("calls_json", ctypes.c_char_p, []),
    ("call_count", ctypes.c_int, [ctypes.c_char_p]),
    ("fail", None, [ctypes.c_char_p, ctypes.c_int, ctypes.c_int]),
    ("set_message", None, [ctypes.c_int, ctypes.c_char_p]),
    ("fail_retcode_msg", None, [ctypes.c_int]),
    ("set_create_mode", None, [ctypes.c_char_p, ctypes.c_int]),
    ("set_int_attr", None, [ctypes.c_char_p, ctypes.c_int]),
    ("set_dbl_attr", None, [ctypes.c_char_p, ctypes.c_double]),
    ("set_solution", None, [ctypes.POINTER(ctypes.c_double), ctypes.c_int]),
    ("set_log_lines", None, [ctypes.c_char_p]),
    ("set_solve_seconds", None, [ctypes.c_double]),
    ("set_row_duals", None, [ctypes.POINTER(ctypes.c_double), ctypes.c_int]),
    ("set_reduced_costs", None, [ctypes.POINTER(ctypes.c_double), ctypes.c_int]),
    ("set_iis", None, [ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.c_int]),
    ("set_callback_script", None, [ctypes.POINTER(ctypes.c_int), ctypes.c_int, ctypes.c_int]),
    ("set_callback_info", None, [ctypes.c_char_p, ctypes.POINTER(ctypes.c_double), ctypes.c_int]),
    ("set_pool", None, [ctypes.POINTER(ctypes.c_double), ctypes.c_int]),
    ("live_envs", ctypes.c_int, []),
    ("live_probs", ctypes.c_int, []),
    ("lifecycle_json", ctypes.c_char_p, []),
    ("prob_json", ctypes.c_char_p, [ctypes.c_int]),
]
