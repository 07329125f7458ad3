from typing import Protocol, SupportsFloat, SupportsIndex, TypeVar, final

__all__ = ["Env", "Model"]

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

    def __init__(self, dll_path: str | None = None) -> None: ...

@final
class Model:
    """Python adapter for the native COPT optimizer."""

    def __init__(self, name: str | None = None, dll_path: str | None = None, env: Env | None = None) -> None: ...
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
    def get_var_values(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float] | None:
        """The values of the listed variables in the last solve.

        Args:
            var_ids: variable ids, in the order wanted; None for every variable in id order.

        Returns:
            One float per id, or None when the last solve found no solution (or the
            model changed since).

        Raises:
            IndexError: an id is not below the number of variables ("variable index
                {i} is out of range (the model has {n} variables)"), whether or not
                there is a solution.
            TypeError, OverflowError: an argument that is not a list of ids.
        """
    def get_reduced_costs(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float] | None:
        """The reduced costs of the listed variables in the last LP solve.

        Reduced cost = c - A^T dual for the objective as set (maximization
        included). Fetched from the solver with the row duals on the first request
        after a solve and kept until the model changes.

        Args:
            var_ids: variable ids, in the order wanted; None for every variable in id order.

        Returns:
            One float per id, or None when the last solve found no solution.

        Raises:
            IndexError: an id is not below the number of variables.
            RuntimeError: the solver refused, as it does for a model with integer
                variables ("COPT error in COPT_GetLpSolution(duals): code ...: ...").
        """
    def get_reduced_cost(self, var_id: SupportsIndex) -> float | None:
        """One variable's reduced cost in the last LP solve.

        Args:
            var_id: the variable's id.

        Returns:
            The reduced cost, or None when there is no solution or the id is not
            below the number of variables (no solver call then).

        Raises:
            RuntimeError: the solver refused, as for a model with integer variables.
        """
    def get_constraint_duals(self, con_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float] | None:
        """The row duals of the listed constraints in the last LP solve.

        Signs: reduced_cost = c - A^T dual for the objective as set (see the README).
        Fetched with the reduced costs on the first request after a solve.

        Args:
            con_ids: constraint ids, in the order wanted; None for every constraint in id order.

        Returns:
            One float per id, or None when the last solve found no solution.

        Raises:
            IndexError: an id is not below the number of constraints ("constraint
                index {i} is out of range (the model has {n} constraints)").
            RuntimeError: the solver refused, as it does for a model with integer variables.
        """
    def get_constraint_dual(self, con_id: SupportsIndex) -> float | None:
        """One constraint's row dual in the last LP solve.

        Args:
            con_id: the constraint's id.

        Returns:
            The dual, or None when there is no solution or the id is not below the
            number of constraints (no solver call then).

        Raises:
            RuntimeError: the solver refused, as for a model with integer variables.
        """
    def get_constraint_values(self, con_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float] | None:
        """The activities of the listed constraints in the last solve (LP or MIP).

        A row's activity is the sum of coefficient * value over its terms; the
        constant given with the constraint was moved into its bounds and is not
        included. Fetched on the first request after a solve.

        Args:
            con_ids: constraint ids, in the order wanted; None for every constraint in id order.

        Returns:
            One float per id, or None when the last solve found no solution.

        Raises:
            IndexError: an id is not below the number of constraints.
            RuntimeError: the solver refused to give the activities.
        """
    def get_constraint_value(self, con_id: SupportsIndex) -> float | None:
        """One constraint's activity in the last solve (LP or MIP).

        Args:
            con_id: the constraint's id.

        Returns:
            The activity, or None when there is no solution or the id is not below
            the number of constraints (no solver call then).

        Raises:
            RuntimeError: the solver refused to give the activities.
        """
    def get_model_attr(self, name: str) -> int | float:
        """A solver attribute by name, read from the solver at each call.

        Integer attributes ("Status", "HasSol", "IsMIP", "Cols", "Rows", "Elems",
        "NodeCnt", "SimplexIter", ...) come back as int, real ones ("ObjVal",
        "BestBnd", "BestGap", "SolvingTime", ...) as float. A name of unknown kind
        is tried as an integer attribute, then as a real one.

        Args:
            name: the attribute's name, as the solver spells it.

        Returns:
            The attribute's value.

        Raises:
            RuntimeError: the solver refused the name (for an unknown name, the
                refusal of the real getter: "COPT error in COPT_GetDblAttr({name}):
                code ...: ..."), or the name contains a NUL character.
            TypeError: name is not a str.
        """
