"""Child processes for the tests that send them SIGINT. Each starts with SIGINT's default disposition,
so that its interpreter installs its own handler even when the suite runs as a background job, which
inherits SIGINT ignored (and an ignored signal stays ignored across exec)."""

from __future__ import annotations

import signal
import subprocess
from typing import Any


def _default_sigint() -> None:
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def run(args: list[str], **kwargs: Any) -> subprocess.CompletedProcess[str]:
    return subprocess.run(args, preexec_fn=_default_sigint, text=True, **kwargs)


def popen(args: list[str], **kwargs: Any) -> subprocess.Popen[str]:
    return subprocess.Popen(args, preexec_fn=_default_sigint, text=True, **kwargs)
