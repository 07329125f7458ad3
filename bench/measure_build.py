"""One model built by one builder in this fresh process: time, memory, and optionally the solve.

Memory: the resident size before the input lists exist, the size the lists add, and the
peak while the model is first built (the peak is restarted after the lists are made, so
making them does not count). Time: the fastest of `repeat` builds from the same lists,
each into a fresh solver object.
"""

from __future__ import annotations

import gc
import importlib

from builders import BUILDERS
from models import make_model
from perf_control import sampling
from procstat import reset_peak, status_kb


def run(builder: str, kind: str, n: int, repeat: int = 1, solve: bool = False) -> dict:
    module = importlib.import_module(BUILDERS[builder])
    rss_base = status_kb("VmRSS")
    gc.disable()  # making millions of small lists is three times slower with collections on
    data = make_model(kind, n)
    inputs = module.prepare(data) if hasattr(module, "prepare") else data
    gc.freeze()  # the inputs are long-lived; keep them out of every builder's collections
    gc.enable()
    lists_kb = status_kb("VmRSS") - rss_base
    reset_peak()
    with sampling():
        handle, seconds = module.build(inputs)
    peak_kb = status_kb("VmHWM")
    for _ in range(repeat - 1):
        del handle
        with sampling():
            handle, again = module.build(inputs)
        seconds = min(seconds, again)
    result = {
        "seconds": seconds,
        "rss_base_kb": rss_base,
        "lists_kb": lists_kb,
        "peak_kb": peak_kb,
        "cols": data.n_vars,
        "rows": data.n_rows,
        "nnz": data.nnz,
        "typed_cols": 0 if data.vtypes is None else data.n_vars,
    }
    if hasattr(module, "handoff"):
        result["handoff_seconds"] = module.handoff(handle)
    if solve:
        result["solve_seconds"], result["objective"] = module.solve(handle)
    return result
