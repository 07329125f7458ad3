"""Any objects for the parameters of any Model method: plain values, containers, NumPy arrays of every
dtype and non-contiguous views, and objects whose __float__, __index__, __len__ or __iter__ misbehave.
A call either succeeds or raises one of the documented exception types (or the hostile object's own),
and a refused call changes nothing, as the ids later calls return show.

The test command runs a modest number of examples; QUORLIX_PROPERTY_EXAMPLES sets it, for instance
QUORLIX_PROPERTY_EXAMPLES=100000 for a long run."""

from __future__ import annotations

import inspect
import math
import os
from typing import Any

import numpy as np
import pytest

hypothesis = pytest.importorskip("hypothesis")
from hypothesis import HealthCheck, given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

import quorlix_copt  # noqa: E402
from allocation_cases import Sweep  # noqa: E402
from fakecopt import FakeCopt, variant_home  # noqa: E402

EXAMPLES = int(os.environ.get("QUORLIX_PROPERTY_EXAMPLES", "300"))

# Writing and reading take a file name, which any text would make; they are tested with paths of their own.
_SKIPPED = {"write", "read"}
METHODS = sorted(
    (name, [p for p in inspect.signature(getattr(quorlix_copt.Model, name)).parameters.values()])
    for name in dir(quorlix_copt.Model)
    if not name.startswith("_") and name not in _SKIPPED
)

DOCUMENTED = (TypeError, ValueError, OverflowError, IndexError, RuntimeError, MemoryError)


class Hostile(Exception):
    """What the misbehaving objects raise; the module passes it on."""


class Misbehaving:
    """An object whose protocol methods do what `mode` says."""

    def __init__(self, mode: str, payload: Any = None) -> None:
        self.mode, self.payload = mode, payload

    def __float__(self) -> Any:
        if self.mode == "raise":
            raise Hostile("__float__")
        return self.payload  # maybe not a float at all

    def __index__(self) -> Any:
        if self.mode == "raise":
            raise Hostile("__index__")
        return self.payload

    def __len__(self) -> Any:
        if self.mode == "raise":
            raise Hostile("__len__")
        return self.payload  # lies about the length, or is no int

    def __iter__(self) -> Any:
        if self.mode == "raise":
            raise Hostile("__iter__")
        if self.mode == "iter-raise":
            return _raising_after(self.payload)
        return iter(self.payload if isinstance(self.payload, (list, tuple)) else [self.payload])

    def __getitem__(self, index: int) -> Any:
        if self.mode == "raise":
            raise Hostile("__getitem__")
        return self.payload


def _raising_after(items: Any) -> Any:
    yield from items if isinstance(items, (list, tuple)) else [items]
    raise Hostile("during iteration")


DTYPES = [np.bool_, np.int8, np.int16, np.int32, np.int64, np.uint8, np.uint16, np.uint32, np.uint64,
          np.float16, np.float32, np.float64, np.longdouble, np.complex64, np.complex128, np.object_,
          np.str_, np.bytes_, "datetime64[s]", "timedelta64[s]"]

# Counts past about a million would make the double hold that many columns; a few such values (and the
# boundaries of COPT's int and of 64 bits) stand for the rest.
INTS = st.one_of(st.integers(-5, 400),
                 st.sampled_from([2**31 - 1, 2**31, 2**32, 2**63 - 1, 2**63, 2**64, -2**63, -2**64, 10**30]))
FLOATS = st.floats(allow_nan=True, allow_infinity=True) | st.sampled_from([1e30, -1e30, 1e300, -0.0])
TEXT = st.text(max_size=6) | st.sampled_from(["<", "=", ">", "C", "B", "I", "\ud800", "a\0b", "TimeLimit"])
SCALARS = st.none() | st.booleans() | INTS | FLOATS | TEXT | st.binary(max_size=4)


@st.composite
def arrays(draw: Any) -> Any:
    dtype = np.dtype(draw(st.sampled_from(DTYPES)))
    shape = draw(st.sampled_from([(0,), (1,), (3,), (6,), (2, 2), (3, 1)]))
    values = draw(st.lists(INTS.filter(lambda v: -128 <= v < 128) | st.sampled_from([0.5, -1.5]),
                           min_size=math.prod(shape), max_size=math.prod(shape)))
    try:
        array = np.array(values, dtype=object).astype(dtype).reshape(shape)
    except (TypeError, ValueError, OverflowError):
        array = np.zeros(shape, dtype=dtype)
    view = draw(st.sampled_from(["whole", "strided", "reversed", "transposed"]))
    if view == "strided":
        return array[::2]
    if view == "reversed":
        return array[::-1]
    if view == "transposed":
        return array.T
    return array


HOSTILE = st.builds(Misbehaving, st.sampled_from(["raise", "iter-raise", "value"]),
                    SCALARS | st.lists(SCALARS, max_size=3) | st.sampled_from([-1, 2**70, 10**9]))

OBJECTS = st.recursive(
    SCALARS | arrays() | HOSTILE | st.sampled_from([object(), {}, set(), range(3), b"xy", bytearray(b"<")]),
    lambda inner: st.lists(inner, max_size=4) | st.tuples(inner, inner) | st.dictionaries(TEXT, inner, max_size=2),
    max_leaves=8,
)


@pytest.fixture(scope="module")
def optional_fake() -> FakeCopt:
    return FakeCopt(variant_home("optional") / "lib" / "libcopt.so")


@settings(max_examples=EXAMPLES, deadline=None, suppress_health_check=[HealthCheck.too_slow,
                                                                       HealthCheck.function_scoped_fixture])
@given(method=st.sampled_from(METHODS), solved=st.booleans(), data=st.data())
def test_any_arguments_to_any_method(optional_fake, method, solved, data):
    name, parameters = method
    sweep = Sweep(quorlix_copt, optional_fake)
    expected_ids = sweep.next_ids(sweep.model(solved))
    model = sweep.model(solved)
    before = sweep.state(model)
    positional = data.draw(st.lists(OBJECTS, max_size=len(parameters) + 1), label="positional")
    keywords = data.draw(st.dictionaries(st.sampled_from([p.name for p in parameters] + ["bogus"]), OBJECTS,
                                         max_size=2), label="keywords")
    try:
        getattr(model, name)(*positional, **keywords)
    except (*DOCUMENTED, Hostile):
        assert sweep.state(model) == before
        assert sweep.next_ids(model) == expected_ids
