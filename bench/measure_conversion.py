"""The module's own conversion time per element, on the test double (or any libcopt.so).

`add_constraint(vars, coeffs, ...)` converts both lists completely and only then finds
that their lengths differ and raises ValueError, before anything reaches the adapter or
the library. So with one of the two lists empty, the call's time is the other list's
conversion plus a constant that is negligible at a million elements. The baseline is
the bare limited-API loop in bare_loop.c over the very same object.
"""

from __future__ import annotations

import array
import time

import bare_loop
import numpy as np
from quorlix_copt import Model


def _best_ns(rounds: int, fn) -> int:
    best = None
    for _ in range(rounds):
        start = time.perf_counter_ns()
        fn()
        elapsed = time.perf_counter_ns() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def _converting_call(model: Model, floats=None, indices=None):
    vars_arg = [] if indices is None else indices
    coeffs_arg = [] if floats is None else floats

    def call():
        try:
            model.add_constraint(vars_arg, coeffs_arg, 0.0, "<", 1.0)
        except ValueError:
            return
        raise AssertionError("the length check did not stop the call")

    return call


def inputs(size: int) -> dict:
    floats = [0.25 + (k % 1000) * 0.5 for k in range(size)]
    indices = [(k * 7919) % (1 << 20) for k in range(size)]
    return {
        "float list": ("floats", floats, floats),
        "index list": ("indices", indices, indices),
        "float tuple": ("floats", tuple(floats), tuple(floats)),
        "index tuple": ("indices", tuple(indices), tuple(indices)),
        "float64 numpy array": ("floats", np.asarray(floats, dtype=np.float64), None),
        "int64 numpy array": ("indices", np.asarray(indices, dtype=np.int64), None),
        "array.array('d')": ("floats", array.array("d", floats), None),
        "array.array('q')": ("indices", array.array("q", indices), None),
        "memoryview of float64": ("floats", memoryview(array.array("d", floats)), None),
    }


def run(library: str, size: int, rounds: int) -> dict:
    model = Model(dll_path=library)
    results = {}
    for label, (kind, value, sequence_baseline) in inputs(size).items():
        call = _converting_call(model, floats=value) if kind == "floats" else _converting_call(model, indices=value)
        ours = _best_ns(rounds, call)
        entry = {"kind": kind, "ours_ns": ours / size}
        if sequence_baseline is not None:
            bare = bare_loop.floats if kind == "floats" else bare_loop.indices
            entry["bare_ns"] = _best_ns(rounds, lambda: bare(sequence_baseline)) / size
        else:
            entry["memcpy_ns"] = _best_ns(rounds, lambda: bare_loop.buffer_copy(value)) / size
        results[label] = entry
    return results
