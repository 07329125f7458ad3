"""Many single add_constraint calls in a loop: the cost per call must stay flat."""

from __future__ import annotations

import time

from builders.quorlix import new_model


def run(calls: int, chunk: int) -> dict:
    model = new_model()
    model.add_variables(calls)
    chunk_seconds = []
    start = time.perf_counter()
    for i in range(calls):
        model.add_constraint([i], [1.0], 0.0, "<", 1.0)
        if (i + 1) % chunk == 0:
            now = time.perf_counter()
            chunk_seconds.append(now - start)
            start = now
    return {"chunk_seconds": chunk_seconds, "chunk": chunk}
