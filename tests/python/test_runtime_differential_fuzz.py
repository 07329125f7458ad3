"""A short seeded slice of bench/differential_fuzz.py on the HiGHS runtime: random building, changing and deleting
sequences with values across [1e15, 1e300], each solve against the same model built
afresh; no worker may crash or hang, and no solve may disagree."""

from __future__ import annotations

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))

import differential_fuzz  # noqa: E402


def test_a_seeded_slice_has_no_crash_hang_or_disagreement():
    summary = differential_fuzz.fuzz(first_seed=1, count=5000, processes=4, time_limit=1.0, margin=5.0)
    assert summary.sequences == 5000
    assert summary.solves > 50000
    assert summary.crashes == []
    assert summary.hangs == []
    assert summary.disagreements == []
