"""Lets `perf record --control` sample only the measured calls (see profile.sh).

With QUORLIX_BENCH_PERF_CTL and QUORLIX_BENCH_PERF_ACK naming perf's control and
acknowledgement fifos, `sampling()` turns perf's sampling on for the body of the
with-block; without them it does nothing.
"""

from __future__ import annotations

import os
from contextlib import contextmanager

_CONTROL = os.environ.get("QUORLIX_BENCH_PERF_CTL")
_ACK = os.environ.get("QUORLIX_BENCH_PERF_ACK")


def _command(word: str) -> None:
    with open(_CONTROL, "w") as control:
        control.write(word + "\n")
    with open(_ACK) as ack:
        ack.readline()


@contextmanager
def sampling():
    if not (_CONTROL and _ACK):
        yield
        return
    _command("enable")
    try:
        yield
    finally:
        _command("disable")
