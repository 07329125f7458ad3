"""ctypes access to the installed HiGHS runtime, for tests that call its entry points directly."""

from __future__ import annotations

import ctypes
from collections.abc import Sequence
from pathlib import Path

import quorlix_highs
from entry_point_list import ENTRY_POINTS, LOG_CALLBACK  # noqa: F401 (LOG_CALLBACK: for the tests)


def runtime_home() -> str:
    return quorlix_highs.home()


def load_runtime(use_errno: bool = False) -> ctypes.CDLL:
    lib = ctypes.CDLL(str(Path(runtime_home()) / "lib" / "libcopt.so"), use_errno=use_errno)
    for entry_point in ENTRY_POINTS:
        function = getattr(lib, entry_point.name)
        function.argtypes = entry_point.argtypes()
        function.restype = ctypes.c_int
    return lib


def doubles(values: Sequence[float] | None):
    return None if values is None else (ctypes.c_double * len(values))(*values)


def ints(values: Sequence[int] | None):
    return None if values is None else (ctypes.c_int * len(values))(*values)


def names(values: Sequence[str | None] | None):
    if values is None:
        return None
    return (ctypes.c_char_p * len(values))(*[None if v is None else v.encode() for v in values])


class Problem:
    """One environment and one problem of the runtime, with checked helpers around the raw calls."""

    def __init__(self, lib: ctypes.CDLL) -> None:
        self.lib = lib
        self.env = ctypes.c_void_p()
        self.handle = ctypes.c_void_p()
        assert lib.COPT_CreateEnv(ctypes.byref(self.env)) == 0
        assert lib.COPT_CreateProb(self.env, ctypes.byref(self.handle)) == 0

    def close(self) -> None:
        assert self.lib.COPT_DeleteProb(ctypes.byref(self.handle)) == 0
        assert self.lib.COPT_DeleteEnv(ctypes.byref(self.env)) == 0

    def message(self, code: int) -> str:
        buffer = ctypes.create_string_buffer(1000)
        assert self.lib.COPT_GetRetcodeMsg(code, buffer, 1000) == 0
        return buffer.value.decode()

    def add_cols(self, lower, upper, types=None, col_names=None, objective=None) -> int:
        n = len(lower)
        return self.lib.COPT_AddCols(self.handle, n, doubles(objective), None, None, None, None,
                                     None if types is None else types.encode(), doubles(lower), doubles(upper),
                                     names(col_names))

    def add_rows(self, rows: Sequence[Sequence[tuple[int, float]]], lower, upper, row_names=None) -> int:
        begins, counts, cols, values = [], [], [], []
        for row in rows:
            begins.append(len(cols))
            counts.append(len(row))
            cols.extend(j for j, _ in row)
            values.extend(a for _, a in row)
        return self.lib.COPT_AddRows(self.handle, len(rows), ints(begins), ints(counts), ints(cols or None),
                                     doubles(values or None), None, doubles(lower), doubles(upper), names(row_names))

    def set_objective(self, coefficients: Sequence[float], sense: int = 1, constant: float = 0.0) -> None:
        n = len(coefficients)
        assert self.lib.COPT_SetColObj(self.handle, n, ints(range(n)), doubles(coefficients)) == 0
        assert self.lib.COPT_SetObjConst(self.handle, constant) == 0
        assert self.lib.COPT_SetObjSense(self.handle, sense) == 0

    def int_attr(self, name: str) -> int:
        value = ctypes.c_int(-12345)
        code = self.lib.COPT_GetIntAttr(self.handle, name.encode(), ctypes.byref(value))
        assert code == 0, self.message(code)
        return value.value

    def dbl_attr(self, name: str) -> float:
        value = ctypes.c_double(-12345.0)
        code = self.lib.COPT_GetDblAttr(self.handle, name.encode(), ctypes.byref(value))
        assert code == 0, self.message(code)
        return value.value

    def solve(self) -> int:
        code = self.lib.COPT_Solve(self.handle)
        assert code == 0, self.message(code)
        return self.int_attr("Status")

    def solution(self) -> list[float]:
        n = self.int_attr("Cols")
        values = (ctypes.c_double * n)()
        code = self.lib.COPT_GetSolution(self.handle, values)
        assert code == 0, self.message(code)
        return list(values)
