"""The COPT entry points as the contract's list declares them (copt-abi/include/copt_abi/entry_point_list.h),
read from the header itself, with ctypes argument types made from their parameters."""

from __future__ import annotations

import ctypes
import re
from dataclasses import dataclass
from pathlib import Path

LIST_HEADER = Path(__file__).resolve().parents[2] / "copt-abi" / "include" / "copt_abi" / "entry_point_list.h"

c_double_p = ctypes.POINTER(ctypes.c_double)
c_int_p = ctypes.POINTER(ctypes.c_int)
LOG_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)
SOLVE_CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p)

# The ctypes type of each C parameter type that the list uses; a new one fails loudly here.
_CTYPES: dict[str, object] = {
    "int": ctypes.c_int,
    "char": ctypes.c_char,
    "double": ctypes.c_double,
    "char*": ctypes.c_char_p,
    "const char*": ctypes.c_char_p,
    "const char* const*": ctypes.POINTER(ctypes.c_char_p),
    "int*": c_int_p,
    "const int*": c_int_p,
    "double*": c_double_p,
    "const double*": c_double_p,
    "void*": ctypes.c_void_p,
    "copt_env*": ctypes.c_void_p,
    "copt_prob*": ctypes.c_void_p,
    "copt_env**": ctypes.POINTER(ctypes.c_void_p),
    "copt_prob**": ctypes.POINTER(ctypes.c_void_p),
    "COPT_LogCallback*": LOG_CALLBACK,
    "COPT_CallbackFn*": SOLVE_CALLBACK,
}


@dataclass(frozen=True)
class EntryPoint:
    name: str
    required: bool
    parameter_types: tuple[str, ...]  # C types, without the parameter names

    def argtypes(self) -> list[object]:
        return [_CTYPES[c_type] for c_type in self.parameter_types]


def _parameter_type(parameter: str) -> str:
    declaration = " ".join(parameter.split())
    match = re.fullmatch(r"(.*?)\s*\b\w+", declaration)
    assert match and match.group(1), f"no type in parameter {parameter!r}"
    return match.group(1)


def _entries(text: str, macro: str) -> list[tuple[str, tuple[str, ...]]]:
    body = re.search(rf"^#define {macro}\(X\)(.*)$", text, re.MULTILINE)
    assert body, f"{macro} not found in {LIST_HEADER}"
    return [(name, tuple(_parameter_type(p) for p in parameters.split(",")))
            for name, parameters in re.findall(r"X\((COPT_\w+),\s*\(([^()]*)\)\)", body.group(1))]


def _read() -> list[EntryPoint]:
    text = re.sub(r"/\*.*?\*/", " ", LIST_HEADER.read_text(), flags=re.DOTALL)
    text = text.replace("\\\n", " ")  # each list on one line
    required = _entries(text, "NAX_COPT_ENTRY_POINTS")
    optional = _entries(text, "NAX_COPT_OPTIONAL_ENTRY_POINTS")
    return ([EntryPoint(name, True, types) for name, types in required] +
            [EntryPoint(name, False, types) for name, types in optional])


ENTRY_POINTS: list[EntryPoint] = _read()
REQUIRED = frozenset(e.name for e in ENTRY_POINTS if e.required)
OPTIONAL = frozenset(e.name for e in ENTRY_POINTS if not e.required)
