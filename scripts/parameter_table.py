"""Prints the HiGHS runtime's parameter table as the README shows it: each parameter the runtime
defines (copt-highs/src/parameters.cpp) with its kind, default and range, as the runtime itself
answers them through COPT_GetIntParam / COPT_GetDblParam and their Def, Min and Max getters.

    python3 scripts/parameter_table.py [--library path/to/libcopt.so]

Without --library it reads the installed runtime (quorlix_highs.home()).
"""

from __future__ import annotations

import argparse
import ctypes
import re
from pathlib import Path

PARAMETERS_SOURCE = Path(__file__).resolve().parents[1] / "copt-highs" / "src" / "parameters.cpp"
FIELDS = ("", "Def", "Min", "Max")


def parameter_entries(source: Path = PARAMETERS_SOURCE) -> list[tuple[str, str]]:
    """The runtime's parameter table, in its order: each parameter's name and the HiGHS option it sets."""
    entries = re.findall(r'^\s*\{"(\w+)", ParamKind::\w+, [^"]*"([^"]+)",', source.read_text(), re.MULTILINE)
    if not entries:
        raise SystemExit(f"no parameter table found in {source}")
    return entries


class Runtime:
    """One problem of the runtime, for reading its parameters."""

    def __init__(self, library: str) -> None:
        self.lib = ctypes.CDLL(library)
        handle_p = ctypes.POINTER(ctypes.c_void_p)
        for name in ("COPT_CreateEnv", "COPT_DeleteEnv"):
            getattr(self.lib, name).argtypes = [handle_p]
        self.lib.COPT_CreateProb.argtypes = [ctypes.c_void_p, handle_p]
        self.lib.COPT_DeleteProb.argtypes = [handle_p]
        for kind, c_type in (("Int", ctypes.c_int), ("Dbl", ctypes.c_double)):
            for field in FIELDS:
                getter = getattr(self.lib, f"COPT_Get{kind}Param{field}")
                getter.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(c_type)]
        self.env = ctypes.c_void_p()
        self.prob = ctypes.c_void_p()
        if self.lib.COPT_CreateEnv(ctypes.byref(self.env)) != 0:
            raise SystemExit("COPT_CreateEnv failed")
        if self.lib.COPT_CreateProb(self.env, ctypes.byref(self.prob)) != 0:
            raise SystemExit("COPT_CreateProb failed")

    def close(self) -> None:
        self.lib.COPT_DeleteProb(ctypes.byref(self.prob))
        self.lib.COPT_DeleteEnv(ctypes.byref(self.env))

    def read(self, name: str, field: str = "") -> int | float:
        """One field of a parameter ("" current, "Def", "Min", "Max"), by the getter of its kind."""
        for kind, c_type in (("Int", ctypes.c_int), ("Dbl", ctypes.c_double)):
            value = c_type()
            if getattr(self.lib, f"COPT_Get{kind}Param{field}")(self.prob, name.encode(), ctypes.byref(value)) == 0:
                return value.value
        raise SystemExit(f"the runtime does not answer for parameter {name!r}")


def kind_of(value: int | float) -> str:
    return "int" if isinstance(value, int) else "float"


def cell(value: int | float) -> str:
    return repr(value)


def table(runtime: Runtime, entries: list[tuple[str, str]]) -> str:
    lines = ["| parameter | kind | default | minimum | maximum | HiGHS option |", "|---|---|---|---|---|---|"]
    for name, option in entries:
        default, minimum, maximum = (runtime.read(name, field) for field in FIELDS[1:])
        lines.append(f"| `{name}` | {kind_of(default)} | {cell(default)} | {cell(minimum)} | {cell(maximum)} "
                     f"| `{option}` |")
    return "\n".join(lines) + "\n"


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", help="the runtime's libcopt.so (default: the installed runtime's)")
    arguments = parser.parse_args()
    library = arguments.library
    if library is None:
        import quorlix_highs

        library = str(Path(quorlix_highs.home()) / "lib" / "libcopt.so")
    runtime = Runtime(library)
    try:
        print(table(runtime, parameter_entries()), end="")
    finally:
        runtime.close()


if __name__ == "__main__":
    main()
