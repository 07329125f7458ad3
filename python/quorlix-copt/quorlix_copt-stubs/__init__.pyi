import os
from typing import Protocol, SupportsFloat, SupportsIndex, TypeVar, final

__all__ = ["Env", "Model"]

__version__: str

_T_co = TypeVar("_T_co", covariant=True)

# Lists are taken by iterating any sequence (list, tuple, range, array.array,
# NumPy array), except a str.
class _SequenceOf(Protocol[_T_co]):
    def __len__(self) -> int: ...
    def __getitem__(self, index: int, /) -> _T_co: ...

# Anything float() accepts: floats, ints, objects with __float__ or __index__.
_Float = SupportsFloat | SupportsIndex

@final
class Env:
    """Python owner for a reusable native COPT environment."""

    def __init__(self, dll_path: str | os.PathLike[str] | None = None) -> None: ...

@final
class Model:
    """Python adapter for the native COPT optimizer."""

    def __init__(self, name: str | None = None, dll_path: str | os.PathLike[str] | None = None, env: Env | None = None) -> None: ...
    def add_variable(
        self,
        name: str | None = None,
        vtype: str | None = None,
        lb: _Float | None = None,
        ub: _Float | None = None,
    ) -> int: ...
    def add_variables(
        self,
        n: SupportsIndex,
        names: _SequenceOf[str] | None = None,
        vtypes: _SequenceOf[str] | None = None,
        lbs: _SequenceOf[_Float] | None = None,
        ubs: _SequenceOf[_Float] | None = None,
    ) -> list[int]: ...
    def add_constraint(
        self,
        vars: _SequenceOf[SupportsIndex],
        coeffs: _SequenceOf[_Float],
        constant: _Float,
        sense: str,
        rhs: _Float,
        name: str | None = None,
    ) -> int: ...
    def add_constraints(
        self,
        fs_vars: _SequenceOf[_SequenceOf[SupportsIndex]],
        fs_coeffs: _SequenceOf[_SequenceOf[_Float]],
        fs_consts: _SequenceOf[_Float],
        senses: _SequenceOf[str],
        rhss: _SequenceOf[_Float],
        names: _SequenceOf[str] | None = None,
    ) -> list[int]: ...
    def set_objective(
        self,
        vars: _SequenceOf[SupportsIndex],
        coeffs: _SequenceOf[_Float],
        constant: _Float,
        sense: SupportsIndex,
    ) -> None: ...
    def update(self) -> None: ...
    def optimize(self) -> int: ...
    def get_var_value(self, var_id: SupportsIndex) -> float | None: ...
    def get_objective_value(self) -> float | None: ...
    def set_optimizer_attr(self, attr: str, value: bool | SupportsIndex | SupportsFloat) -> None: ...
