"""Fixtures shared by the module's tests: the recording test double and models on it."""

from __future__ import annotations

import gc
import os
from collections.abc import Callable, Iterator
from typing import Any

import pytest

import quorlix_copt

# Set by scripts/sanitize.sh: the suite runs under AddressSanitizer and LeakSanitizer.
SANITIZED = os.environ.get("QUORLIX_SANITIZED") == "1"
# Objects dropped on another thread leave their native parts allocated on purpose,
# which LeakSanitizer would report as leaks at exit.
leaves_natives_allocated = pytest.mark.skipif(SANITIZED, reason="leaves native objects allocated on purpose")


@pytest.fixture(scope="session")
def fake_home() -> str:
    """The directory to pass as dll_path for the double's working variant."""
    from fakecopt import variant_home

    return str(variant_home("ok"))


@pytest.fixture(scope="session")
def _fake_session(fake_home: str):
    from fakecopt import FakeCopt

    return FakeCopt(os.path.join(fake_home, "lib", "libcopt.so"))


@pytest.fixture
def fake(_fake_session) -> Iterator:
    """The double with a fresh log, default attributes and no scripted faults."""
    gc.collect()  # objects of earlier tests are released now, not during this one
    _fake_session.reset()
    yield _fake_session
    _fake_session.reset()


@pytest.fixture(scope="session")
def optional_home() -> str:
    """The directory to pass as dll_path for the double's variant with the optional entry points."""
    from fakecopt import variant_home

    return str(variant_home("optional"))


@pytest.fixture(scope="session")
def _optional_session(optional_home: str):
    from fakecopt import FakeCopt

    return FakeCopt(os.path.join(optional_home, "lib", "libcopt.so"))


@pytest.fixture
def optional_fake(_optional_session) -> Iterator:
    """The variant with the optional entry points, with a fresh log and no scripted faults."""
    gc.collect()
    _optional_session.reset()
    yield _optional_session
    _optional_session.reset()


@pytest.fixture
def copt_calls(fake) -> Callable[[], list[dict[str, Any]]]:
    """The double's recorded calls without releases (COPT_Delete*), which a garbage
    collection may make at any moment."""

    def recorded() -> list[dict[str, Any]]:
        return [call for call in fake.calls() if not call["fn"].startswith("COPT_Delete")]

    return recorded


@pytest.fixture
def env(fake, fake_home: str) -> quorlix_copt.Env:
    return quorlix_copt.Env(dll_path=fake_home)


@pytest.fixture
def model(fake, fake_home: str) -> quorlix_copt.Model:
    """A model with its own environment on the double; its problem is number 1."""
    return quorlix_copt.Model(dll_path=fake_home)


@pytest.fixture(scope="session")
def lib():
    """The installed HiGHS runtime's libcopt.so through ctypes, for tests of its entry points."""
    from runtime_support import load_runtime

    return load_runtime()


@pytest.fixture
def prob(lib):
    """A new problem of the runtime through ctypes, with its log off (a file may give its own)."""
    from runtime_support import Problem

    problem = Problem(lib)
    assert lib.COPT_SetIntParam(problem.handle, b"Logging", 0) == 0
    yield problem
    problem.close()
