import os
from collections.abc import Awaitable, Callable
from collections.abc import Iterable
from typing import Literal, Protocol, SupportsFloat, SupportsIndex, TypedDict, TypeVar, final, type_check_only

__all__ = ["Env", "Model"]

__version__: str

_T_co = TypeVar("_T_co", covariant=True)

class _SequenceOf(Protocol[_T_co]):
    """A list argument: any sequence (list, tuple, range, array.array, NumPy array), except a str.

    Its items are taken by iterating it; a contiguous float64 or int64 buffer is read directly.
    """

    def __len__(self) -> int: ...
    def __getitem__(self, index: int, /) -> _T_co: ...

# Anything float() accepts: floats, ints, objects with __float__ or __index__.
_Float = SupportsFloat | SupportsIndex

class _ParamInfo(TypedDict):
    """What ``Model.get_param_info`` returns: a parameter's kind, value and range.

    The four values are of the parameter's kind: int for "int", float for
    "float", bool for "Silent" (kind "bool", range False to True).
    """

    kind: Literal["int", "float", "bool"]
    value: int | float | bool
    default: int | float | bool
    min: int | float | bool
    max: int | float | bool

# The contexts in which the solve's callback can be called (Model.set_callback).
_ContextName = Literal["mip_solution", "mip_node", "incumbent", "mip_relaxation"]

@final
@type_check_only
class CallbackContext:
    """What the callback of ``Model.set_callback`` receives: the search in one context.

    A new one is made for each call and is usable only during it; afterwards every
    attribute and method raises RuntimeError "the callback context is no longer
    valid". It is bound to the thread of the call. It exists for type checking
    only: the module does not export it (import it under ``typing.TYPE_CHECKING``).
    A member used in another context than its own raises RuntimeError naming the
    context where it is available. A call COPT refuses raises RuntimeError with
    COPT's message.
    """

    @property
    def context(self) -> _ContextName:
        """The context of this call."""
    @property
    def best_objective(self) -> float:
        """The objective of the best solution so far (COPT's infinity, 1e30 in size, before one)."""
    @property
    def best_bound(self) -> float:
        """The best bound on the objective so far."""
    @property
    def has_incumbent(self) -> bool:
        """Whether the search has a feasible solution (an incumbent) yet."""
    @property
    def candidate_objective(self) -> float:
        """The candidate solution's objective; in "mip_solution" only."""
    def incumbent(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float] | None:
        """The incumbent's values at ``var_ids`` (all variables for None), or None before one exists.

        Raises:
            IndexError: an id is not below the number of variables.
        """
    def candidate(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float]:
        """The candidate solution's values at ``var_ids`` (all for None); in "mip_solution" only.

        Raises:
            IndexError: an id is not below the number of variables.
        """
    def relaxation(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float]:
        """The node's LP relaxation values at ``var_ids`` (all for None); in "mip_relaxation" only.

        Raises:
            IndexError: an id is not below the number of variables.
        """
    def add_lazy_constraint(
        self,
        vars: _SequenceOf[SupportsIndex],
        coeffs: _SequenceOf[_Float],
        sense: Literal["<", "=", ">"],
        rhs: _Float,
    ) -> None:
        """Add ``sum(coeffs[k] * x[vars[k]]) sense rhs`` to the search; in "mip_solution" only.

        A candidate that violates it is not accepted, and no later solution violates
        it; it is not a row of the model. Checked as ``Model.add_constraint`` checks
        the same row, with the same errors.

        Raises:
            TypeError, OverflowError: an argument of the wrong kind.
            ValueError: ``coeffs`` and ``vars`` differ in length, or an invalid sense.
            RuntimeError: an unknown variable index, a value that is not finite, or
                COPT refused the constraint.
        """
    def set_solution(self, var_ids: _SequenceOf[SupportsIndex], values: _SequenceOf[_Float]) -> float | None:
        """Hand the search a heuristic solution; in "mip_node" and "mip_relaxation" only.

        The variables left out reach COPT as not given (NaN); what the library does
        with a partial solution is its own (see the README for the runtime).

        Returns:
            The solution's objective, or None when COPT reports it is not feasible.

        Raises:
            IndexError: an id is not below the number of variables.
            ValueError: values of another length than var_ids; the note names it.
            RuntimeError: a NaN value, or COPT refused the solution.
        """
    def interrupt(self) -> None:
        """Ask the solve to stop (COPT_Interrupt): it ends as interrupted, its incumbent kept.

        Raises:
            RuntimeError: the library does not provide COPT_Interrupt.
        """

@final
class Env:
    """Python owner for a reusable native COPT environment.

    Several models built with ``Model(env=...)`` share its environment and its
    library; the environment lives until the last of them is released.
    """

    def __init__(self, dll_path: str | os.PathLike[str] | None = None) -> None:
        """Load the COPT library and create a native environment in it.

        Args:
            dll_path: the library file ``libcopt.so`` itself, or a directory whose
                ``lib`` subdirectory holds it. None searches ``$COPT_HOME`` and then
                ``/opt/copt80``. ``quorlix_highs.home()`` names the HiGHS-based
                runtime installed with this package.

        Raises:
            TypeError: ``dll_path`` is neither a str nor an ``os.PathLike[str]``.
            UnicodeEncodeError: ``dll_path`` cannot be encoded as UTF-8.
            RuntimeError: the library was not found or could not be loaded (a note
                tells more), or COPT could not create an environment.
        """

@final
class _Interrupter:
    """Stops the running solve of the model it came from (Model.interrupter()).

    It holds no reference to the model: once the model is gone, interrupt() does nothing.
    """

    def interrupt(self) -> None:
        """Ask the model's running solve to stop, and return at once.

        Safe from any thread, a signal handler or a callback. The solve ends as with
        Ctrl-C: status 10 ("interrupted"), its incumbent kept, optimize() returning its
        code (4 with a solution). Nothing happens, and nothing is left for the next
        solve, when none runs or the model is gone.
        """

@final
class _IIS:
    """An irreducible infeasible subsystem (Model.compute_iis()): bounds and constraint sides
    that admit no point together, while dropping any one of them admits one.

    Each attribute is a list of ids in increasing order; a ranged or equality constraint (or a
    variable with two finite bounds) may appear in both of its lists. Read-only.
    """

    @property
    def var_lower(self) -> list[int]:
        """The variables whose lower bound belongs to the subsystem."""
    @property
    def var_upper(self) -> list[int]:
        """The variables whose upper bound belongs to the subsystem."""
    @property
    def con_lower(self) -> list[int]:
        """The constraints whose lower side (``>=`` part) belongs to the subsystem."""
    @property
    def con_upper(self) -> list[int]:
        """The constraints whose upper side (``<=`` part) belongs to the subsystem."""

@final
class Model:
    """Python adapter for the native COPT optimizer.

    A model owns one COPT problem. Variables and constraints are the integers
    that the adding methods return, counted from 0 in order of creation. Any
    change to the model discards the last solution; setting a parameter keeps it.
    A refused call changes nothing. A model is used only from the thread that
    created it; a call from inside one of its own calls (say, from an argument's
    ``__float__``) raises RuntimeError "Already borrowed" (or, for a read,
    "Already mutably borrowed").
    """

    def __init__(
        self, name: str | None = None, dll_path: str | os.PathLike[str] | None = None, env: Env | None = None
    ) -> None:
        """Create a COPT problem, in the environment of ``env`` or in one of its own.

        Args:
            name: checked to be a str or None, and otherwise unused.
            dll_path: where to find the library when ``env`` is not given, as for
                ``Env``.
            env: an environment to share; the library is then not loaded again.

        Raises:
            TypeError: an argument of the wrong type.
            UnicodeEncodeError: ``name`` or ``dll_path`` cannot be encoded as UTF-8.
            ValueError: both ``env`` and ``dll_path`` were given.
            RuntimeError: the library was not found or could not be loaded, or COPT
                could not create the environment or the problem.
        """

    def add_variable(
        self,
        name: str | None = None,
        vtype: Literal["C", "B", "I"] | None = None,
        lb: _Float | None = None,
        ub: _Float | None = None,
    ) -> int:
        """Add one variable.

        Args:
            name: the variable's name; None names it ``x{index}``.
            vtype: "C" continuous (the default), "B" binary or "I" integer.
            lb: the lower bound; None means 0.
            ub: the upper bound; None means +inf. Infinite bounds are passed to COPT
                as -1e30 and 1e30.

        Returns:
            The new variable's index.

        Raises:
            TypeError, OverflowError, ValueError: an argument of the wrong kind
                (``vtype`` longer than one character is a ValueError).
            RuntimeError: the model refused the variable (an unknown type, a NaN
                bound, a lower bound above the upper one, a name with a zero
                character), or COPT returned an error.
        """

    def add_variables(
        self,
        n: SupportsIndex,
        names: _SequenceOf[str] | None = None,
        vtypes: _SequenceOf[str] | None = None,
        lbs: _SequenceOf[_Float] | None = None,
        ubs: _SequenceOf[_Float] | None = None,
    ) -> list[int]:
        """Add ``n`` variables in one call.

        Args:
            n: how many variables to add, from 0.
            names: one name per variable; None names them ``x{index}``.
            vtypes: one type per variable, each "C", "B" or "I"; None makes them all
                continuous.
            lbs: one lower bound per variable; None means 0 for all.
            ubs: one upper bound per variable; None means +inf for all.

        Returns:
            The new variables' indices, in order.

        Raises:
            TypeError, OverflowError, ValueError: an argument of the wrong kind (a
                str is not taken as a list; a negative ``n`` is an OverflowError).
            RuntimeError: a list of the wrong length, a count beyond COPT's range, or
                a variable refused as in ``add_variable``; nothing is added.
        """

    def add_variable_block(
        self,
        n: SupportsIndex,
        lbs: _SequenceOf[_Float] | None = None,
        ubs: _SequenceOf[_Float] | None = None,
        vtypes: Literal["C", "B", "I"] | _SequenceOf[str] | _SequenceOf[bytes] | bytes | None = None,
        names: _SequenceOf[str] | None = None,
        obj: _SequenceOf[_Float] | None = None,
    ) -> range:
        """Add ``n`` variables from arrays in one call, with their objective coefficients.

        Each real array may be a buffer of any integer or real dtype, read in place
        when it already is C-contiguous float64, or any list argument. Infinite
        bounds, and bounds beyond 1e30, are cut to 1e30.

        Args:
            n: how many variables to add, from 0.
            lbs: one lower bound per variable; None means 0 for all.
            ubs: one upper bound per variable; None means +inf for all.
            vtypes: "C", "B" or "I" for all variables, or one type per variable: a
                sequence of one-character str or bytes, a bytes object, or a NumPy
                array of dtype "S1" (read in place) or "U1". None makes them all
                continuous.
            names: one name per variable; None passes no names to COPT (the
                variables are unnamed, and written to files as ``x{index}``).
            obj: one objective coefficient per variable, finite and below 1e30 in
                magnitude; None leaves them 0. ``set_objective`` replaces them.

        Returns:
            ``range(first, first + n)``, the new variables' indices.

        Raises:
            TypeError, OverflowError, ValueError: an argument of the wrong kind (a
                type of more than one character is a ValueError).
            RuntimeError: an array of the wrong length, a count beyond COPT's range,
                a variable refused as in ``add_variable``, or a refused objective
                coefficient; nothing is added.
        """

    def add_constraint(
        self,
        vars: _SequenceOf[SupportsIndex],
        coeffs: _SequenceOf[_Float],
        constant: _Float,
        sense: Literal["<", "=", ">"],
        rhs: _Float,
        name: str | None = None,
    ) -> int:
        """Add the linear constraint ``sum(coeffs[k] * x[vars[k]]) + constant  sense  rhs``.

        Args:
            vars: the variables' indices; a variable may appear more than once.
            coeffs: one coefficient per entry of ``vars``.
            constant: the function's constant, moved to the right-hand side.
            sense: "<" (at most), "=" (equal) or ">" (at least).
            rhs: the right-hand side.
            name: the constraint's name; None names it ``c{index}``.

        Returns:
            The new constraint's index.

        Raises:
            TypeError, OverflowError: an argument of the wrong kind.
            ValueError: ``coeffs`` and ``vars`` differ in length, or ``sense`` is not
                one of the three characters.
            RuntimeError: an unknown variable index, a NaN value, or an error from
                COPT.
        """

    def add_constraints(
        self,
        fs_vars: _SequenceOf[_SequenceOf[SupportsIndex]],
        fs_coeffs: _SequenceOf[_SequenceOf[_Float]],
        fs_consts: _SequenceOf[_Float],
        senses: _SequenceOf[str],
        rhss: _SequenceOf[_Float],
        names: _SequenceOf[str] | None = None,
    ) -> list[int]:
        """Add a batch of linear constraints in one call, row i as in ``add_constraint``.

        Args:
            fs_vars: per constraint, the variables' indices.
            fs_coeffs: per constraint, one coefficient per index.
            fs_consts: per constraint, the function's constant.
            senses: per constraint, "<", "=" or ">".
            rhss: per constraint, the right-hand side.
            names: per constraint, its name; None names them ``c{index}``.

        Returns:
            The new constraints' indices, in input order.

        Raises:
            TypeError, OverflowError: an argument of the wrong kind.
            ValueError: a list whose length differs from ``fs_vars``, a row whose
                coefficients differ in length from its indices, or an invalid sense.
            RuntimeError: a constraint refused as in ``add_constraint``; nothing is
                added.
        """

    def add_constraints_csr(
        self,
        indptr: _SequenceOf[SupportsIndex],
        indices: _SequenceOf[SupportsIndex],
        values: _SequenceOf[_Float],
        lbs: _SequenceOf[_Float],
        ubs: _SequenceOf[_Float],
        names: _SequenceOf[str] | None = None,
    ) -> range:
        """Add ranged rows given in compressed sparse row form, in one call.

        Row i is ``lbs[i] <= sum(values[k] * x[indices[k]]) <= ubs[i]`` over
        ``k`` from ``indptr[i]`` to ``indptr[i + 1]``: SciPy's ``csr_array``
        passes as ``(a.indptr, a.indices, a.data)``. Each array may be a buffer of
        any integer (``indptr``, ``indices``) or integer and real (the others)
        dtype, read in place when it already is C-contiguous int32 or float64, or
        any list argument. Bounds may be infinite; beyond 1e30 they are cut to it.

        Args:
            indptr: n + 1 offsets into ``indices``: 0 first, never decreasing,
                ``len(indices)`` last.
            indices: each entry's variable index.
            values: each entry's coefficient, one per index.
            lbs: per row, its lower bound.
            ubs: per row, its upper bound.
            names: per row, its name; None passes no names to COPT (the rows are
                unnamed, and written to files as ``c{index}``).

        Returns:
            The new rows' indices, ``range(first, first + n)``.

        Raises:
            TypeError: an argument of the wrong kind.
            OverflowError: a negative index in ``indices``.
            ValueError: a malformed ``indptr``, or ``values``, ``lbs``, ``ubs``
                or ``names`` of the wrong length; the note names the argument.
            RuntimeError: an index past the last variable, a coefficient that is
                not finite, a lower bound above its upper bound or NaN, a name with
                a NUL byte; nothing is added.
        """

    def set_objective(
        self,
        vars: _SequenceOf[SupportsIndex],
        coeffs: _SequenceOf[_Float],
        constant: _Float,
        sense: Literal[0, 1],
    ) -> None:
        """Replace the whole objective with ``sum(coeffs[k] * x[vars[k]]) + constant``.

        Args:
            vars: the variables' indices; variables not listed get coefficient 0.
            coeffs: one coefficient per entry of ``vars``.
            constant: the objective's constant.
            sense: 1 maximizes, 0 minimizes. At run time any other integer minimizes
                too, -1 included, where other libraries take -1 for maximize: this
                type admits 0 and 1 only, so that a type checker catches that slip.

        Raises:
            TypeError, OverflowError: an argument of the wrong kind (``sense`` must fit
                32 bits).
            ValueError: ``coeffs`` and ``vars`` differ in length.
            RuntimeError: an unknown variable index, a NaN value, or an error from
                COPT.

        A quadratic part set by ``set_quadratic_objective`` or possibly read by
        ``read`` is removed first (COPT_DelQuadObj), so that the whole objective is
        replaced.
        """

    def set_quadratic_objective(
        self,
        var1s: _SequenceOf[SupportsIndex],
        var2s: _SequenceOf[SupportsIndex],
        coeffs: _SequenceOf[_Float],
    ) -> None:
        """Set the objective's quadratic part to ``sum(coeffs[k] * x[var1s[k]] * x[var2s[k]])``.

        Exactly as written, with no factor 1/2: ``([x], [x], [3.0])`` is ``3 x**2``, and
        ``([x, y], [y, x], [1.0, 1.0])`` is ``2 x y``. It replaces any earlier quadratic part
        and keeps the linear part and constant; ``set_objective`` removes it. Empty lists
        leave no quadratic part. On the HiGHS runtime the objective must be convex to
        minimize (concave to maximize) and every variable continuous, or ``optimize()``
        raises RuntimeError; see the README.

        Args:
            var1s, var2s: the two variables of each term (the same one for a square).
            coeffs: one coefficient per term, finite and below 1e30 in magnitude.

        Raises:
            TypeError, OverflowError: an id or coefficient of the wrong kind.
            ValueError: ``var2s`` or ``coeffs`` of another length than ``var1s``; the note
                names it.
            RuntimeError: an unknown variable index, a coefficient that is not finite or of
                1e30 or more in magnitude, the library lacks COPT_SetQuadObj or
                COPT_DelQuadObj, or an error from COPT; nothing is changed.
        """

    def compute_iis(self) -> _IIS:
        """Find why the model is infeasible: an irreducible infeasible subsystem.

        The result lists the variable bounds and constraint sides of a subsystem that no
        point satisfies, while dropping any one of them makes it satisfiable. The model and
        its last solution stay as they are. On the HiGHS runtime the model must be an LP
        (a quadratic objective is fine: the objective takes no part).

        Raises:
            RuntimeError: the model is feasible ("compute_iis: the model is feasible, so it
                has no irreducible infeasible subsystem"), the library lacks COPT_ComputeIIS
                or one of its four membership getters, or COPT refused (for example a model
                with integer variables on the HiGHS runtime).
        """

    def update(self) -> None:
        """Apply pending changes in the solver.

        Raises:
            RuntimeError: COPT returned an error.
        """

    def optimize(self) -> Literal[0, 1, 2, 3, 4]:
        """Solve the model and keep its solution for the read methods.

        The interpreter lock is released while the solver runs, so other threads go on;
        the model stays bound to its thread. Where the library provides COPT_Interrupt and
        this runs in the main thread, Ctrl-C stops the solve: the outcome is kept, then
        Python's SIGINT handler runs (by default raising KeyboardInterrupt). The solver's
        log goes to sys.stdout where the library provides COPT_SetLogCallback.

        Returns:
            How the solve ended:

            - 1: optimal; the solution is readable.
            - 2: infeasible; no solution.
            - 3: unbounded; no solution.
            - 4: stopped at a limit (time, nodes) or interrupted, with a solution
              (the best one found) readable.
            - 0: anything else: stopped without a solution, infeasible or unbounded
              undecided, numerical trouble; the getters return None.

        Raises:
            RuntimeError: COPT returned an error; no solution is kept.
            KeyboardInterrupt: Ctrl-C during the solve (or raised by the log's write),
                raised after the outcome was kept; a Ctrl-C from just before the call
                is raised before anything is solved.
            BaseException: the first exception the callback of set_callback raised,
                with its traceback, after the outcome was kept.
        """

    def optimize_async(self) -> Awaitable[int]:
        """Solve the model on a thread of the module's own while the event loop goes on.

        Like a coroutine, the object returned does nothing until it is awaited, in the
        model's thread with its event loop running. From then until the solve's outcome
        is kept, every other method of this model raises the re-entrancy RuntimeError
        ("Already borrowed" or "Already mutably borrowed") and changes nothing; other
        models, in this thread or others, go on. Many models may be solved at once with
        asyncio.gather. The log and the exit of the interpreter are handled as in
        optimize(); Ctrl-C reaches the event loop, which cancels its tasks.

        Returns:
            optimize()'s code, in the loop's thread.

        Raises:
            asyncio.CancelledError: the awaiting task was cancelled; the solve was
                interrupted, and the exception is raised once it has stopped and its
                outcome is kept (status 10 when COPT_Interrupt stopped it).
            RuntimeError: as optimize(); also when awaited without a running event loop
                or, the model being borrowed, re-entrantly.
            BaseException: the first exception the callback of set_callback raised, as
                optimize() raises it.
        """

    def interrupter(self) -> _Interrupter:
        """An object that stops this model's running solve from any thread.

        Raises:
            RuntimeError: the library does not provide COPT_Interrupt.
        """

    def get_var_value(self, var_id: SupportsIndex) -> float | None:
        """Read a variable's value in the last solve.

        Args:
            var_id: the variable's index.

        Returns:
            The value, or None when there is no solution (not solved yet, no
            solution found, changed since, or an index the solve did not have).

        Raises:
            TypeError, OverflowError: ``var_id`` is not a non-negative integer.
        """

    def get_objective_value(self) -> float | None:
        """Read the objective value of the last solve.

        Returns:
            The value, or None when there is no solution.
        """

    def set_optimizer_attr(self, attr: str, value: bool | SupportsIndex | SupportsFloat) -> None:
        """Set a solver parameter.

        Args:
            attr: "Silent" (a bool: switches COPT's log off or on), "TimeLimit" (a
                float, in seconds), or any COPT parameter by its exact name.
            value: a bool or an int is set through COPT's integer setter, a float
                through its double setter; the value's type decides.

        Raises:
            TypeError: ``attr`` is not a str, or ``value`` is not a bool, int or float.
            RuntimeError: the value does not suit the parameter (for example an int
                for "TimeLimit"), or COPT refused the parameter or its value.
        """

    def set_log_callback(self, fn: Callable[[str], object] | None) -> None:
        """Send the solver's log to ``fn`` instead of sys.stdout, one line per call.

        ``fn(line)`` gets each line without its line end, in the solving thread with the
        interpreter lock held, from the next solve on; None sends the log to sys.stdout
        again. The log is routed as for sys.stdout: not at all when "LogToConsole" was
        set with set_optimizer_attr. An Exception raised by ``fn`` is ignored; a
        KeyboardInterrupt (or another BaseException) stops the solve, the rest of its
        log is dropped, and it is delivered afterwards as a Ctrl-C. The model keeps a
        reference to ``fn``; a cycle through it is collected.

        Raises:
            TypeError: ``fn`` is neither callable nor None.
            RuntimeError: the library does not provide COPT_SetLogCallback (nothing changed).
        """

    def set_callback(self, callback: Callable[[CallbackContext], object] | None,
                     contexts: Iterable[_ContextName]) -> None:
        """Have the next solves call ``callback(ctx)`` in each context named (COPT_SetCallback).

        The contexts: "mip_solution" (a feasible candidate was found: read it, reject it
        with lazy constraints), "mip_node" (the search is at a node: hand in heuristic
        solutions), "incumbent" (a new best solution was accepted) and "mip_relaxation"
        (a node's LP relaxation was solved; the bundled runtime refuses it). The
        callback runs during optimize() or optimize_async() with the interpreter lock
        taken again, on whichever thread the solver calls from; every method of the
        model refuses meanwhile ("Already borrowed"), ``ctx`` is the interface. An
        exception it raises stops the solve: no further call reaches it, and
        optimize() raises that exception (the first one) once the outcome is kept. The
        model keeps a reference to ``callback``; a cycle through it is collected.
        ``set_callback(None, ())`` removes it.

        Args:
            callback: called with a CallbackContext; its return value is ignored.
            contexts: an iterable of context names (not a str); at least one for a
                callback, none for None.

        Raises:
            TypeError: ``callback`` is neither callable nor None, or ``contexts`` is a
                str, not iterable, or holds a non-str.
            ValueError: an unknown context name, no context for a callback, or
                contexts for None.
            RuntimeError: the library does not provide COPT_SetCallback, or refused
                the contexts (with COPT's message); nothing changed.
        """

    def get_pool_size(self) -> int:
        """The number of solutions in the last solve's solution pool (attribute "PoolSols").

        Raises:
            RuntimeError: COPT refused the attribute.
        """

    def get_pool_objective_value(self, k: SupportsIndex) -> float:
        """The objective of pool solution ``k`` (0 is the best) (COPT_GetPoolObjVal).

        Raises:
            IndexError: ``k`` is not below get_pool_size().
            OverflowError: a negative ``k``.
            RuntimeError: the library does not provide COPT_GetPoolObjVal, or refused the call.
        """

    def get_pool_solution(self, k: SupportsIndex, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float]:
        """The values of pool solution ``k`` at ``var_ids`` (all variables for None) (COPT_GetPoolSolution).

        Raises:
            IndexError: an id is not below the number of variables, or ``k`` is not
                below get_pool_size().
            OverflowError: a negative ``k``.
            RuntimeError: the library does not provide COPT_GetPoolSolution, or refused the call.
        """

    def set_log_file(self, path: str | os.PathLike[str] | None) -> None:
        """Append the solver's log to a file from now on (COPT_SetLogFile); None stops it.

        The file gets the log however it is routed (sys.stdout, a callback or the
        console), while "Logging" is on. A file that cannot be opened changes nothing:
        the log file in use, if any, stays in use.

        Raises:
            TypeError: path is neither a str, an os.PathLike of str, nor None.
            OSError: the file cannot be opened; with the library's errno (our runtime
                gives the system's), as open() raises it, such as FileNotFoundError with
                ``errno``, ``strerror`` and ``filename`` set; a library that leaves no
                errno gives RuntimeError with its message instead.
            RuntimeError: the path holds a NUL character, or the library does not
                provide COPT_SetLogFile, or it refused the call otherwise.
        """

    def get_optimizer_attr(self, attr: str) -> int | float | bool:
        """A solver parameter's current value, read from the solver.

        Args:
            attr: "Silent" (True when COPT's "Logging" is 0, the value
                ``set_optimizer_attr("Silent", True)`` sets), "TimeLimit", or any COPT
                parameter by its exact name. A name of unknown kind is tried as an
                integer parameter, then as a real one.

        Returns:
            bool for "Silent", int for an integer parameter, float for a real one.

        Raises:
            RuntimeError: the solver refused the name (for an unknown name, the
                refusal of the real getter: "COPT error in COPT_GetDblParam({name}):
                code ...: ..."; on the HiGHS runtime with the closest known names), the
                name contains a NUL character, or the library does not provide
                COPT_GetIntParam or COPT_GetDblParam.
            TypeError: attr is not a str.
        """

    def get_param_info(self, attr: str) -> _ParamInfo:
        """A solver parameter's kind, current value, default, minimum and maximum.

        Args:
            attr: as for ``get_optimizer_attr``.

        Returns:
            A dict with the keys "kind" ("int", "float", or "bool" for "Silent"),
            "value", "default", "min" and "max", the four values of that kind.

        Raises:
            RuntimeError: as for ``get_optimizer_attr``; the library must also
                provide the Def, Min and Max getters of both kinds.
            TypeError: attr is not a str.
        """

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
    def set_var_bounds(self, var_id: SupportsIndex, lb: _Float | None = None, ub: _Float | None = None) -> None:
        """Give one variable new bounds; None keeps a side.

        One solver call per side given. Infinite bounds become -1e30 and 1e30. When
        the second call fails, the first side stays changed.

        Args:
            var_id: the variable's id.
            lb: the new lower bound, or None to keep it; below +inf (1e30).
            ub: the new upper bound, or None to keep it; above -inf (-1e30). A single
                side may cross the other (the solve then reports the model infeasible).

        Raises:
            IndexError: var_id is not below the number of variables.
            RuntimeError: a NaN bound, a lower bound of +inf or an upper bound of
                -inf, a lower bound above the upper one (both given), the library
                lacks COPT_SetColLower or COPT_SetColUpper, or the solver refused the
                change. Every check runs before the first call.
        """
    def set_vars_bounds(
        self,
        var_ids: _SequenceOf[SupportsIndex],
        lbs: _SequenceOf[_Float] | None = None,
        ubs: _SequenceOf[_Float] | None = None,
    ) -> None:
        """Give many variables new bounds: one solver call per list given.

        Args:
            var_ids: the variables' ids.
            lbs: one new lower bound per id, each below +inf (1e30), or None to keep
                them all.
            ubs: one new upper bound per id, each above -inf (-1e30), or None to keep
                them all.

        Raises:
            IndexError: an id is not below the number of variables.
            ValueError: lbs or ubs of another length than var_ids; the note names
                the argument.
            RuntimeError: a NaN bound, a lower bound of +inf or an upper bound of
                -inf, a lower bound above its upper one (both lists given), a missing
                entry point, or the solver refused the change. Every check runs
                before the first call.
        """
    def set_var_type(self, var_id: SupportsIndex, vtype: Literal["C", "B", "I"]) -> None:
        """Change one variable's type; its bounds stay as they are.

        Args:
            var_id: the variable's id.
            vtype: "C" continuous, "B" binary or "I" integer.

        Raises:
            IndexError: var_id is not below the number of variables.
            ValueError: vtype is longer than one character.
            RuntimeError: an unknown type, the library lacks COPT_SetColType, or the
                solver refused the change.
        """
    def set_constraint_bounds(self, con_id: SupportsIndex, lb: _Float | None = None, ub: _Float | None = None) -> None:
        """Give one constraint new bounds on its sum of coefficient x value; None keeps a side.

        The constraint's constant was moved into its bounds when it was added, so these
        bounds apply to the sum alone. Two finite sides make a ranged row.

        Args:
            con_id: the constraint's id.
            lb: the new lower bound, or None to keep it; below +inf (1e30).
            ub: the new upper bound, or None to keep it; above -inf (-1e30).

        Raises:
            IndexError: con_id is not below the number of constraints.
            RuntimeError: a NaN bound, a lower bound of +inf or an upper bound of
                -inf, a lower bound above the upper one (both given), the library
                lacks COPT_SetRowLower or COPT_SetRowUpper, or the solver refused the
                change. Every check runs before the first call.
        """
    def set_coefficient(self, con_id: SupportsIndex, var_id: SupportsIndex, value: _Float) -> None:
        """Set one matrix entry: the variable's coefficient in the constraint (0 removes it).

        Args:
            con_id: the constraint's id.
            var_id: the variable's id.
            value: the new coefficient, finite.

        Raises:
            IndexError: an id is past the end.
            RuntimeError: a coefficient that is not finite, the library lacks
                COPT_SetElem, or the solver refused the change.
        """
    def set_objective_coefficient(self, var_id: SupportsIndex, value: _Float) -> None:
        """Set one variable's objective coefficient; the rest of the objective stays.

        Args:
            var_id: the variable's id.
            value: the new coefficient, finite and below 1e30 in magnitude.

        Raises:
            IndexError: var_id is not below the number of variables.
            RuntimeError: a coefficient that is not finite or is 1e30 or more in
                magnitude, or the solver refused it.
        """
    def set_mip_start(self, var_ids: _SequenceOf[SupportsIndex], values: _SequenceOf[_Float]) -> None:
        """Hand the solver a (partial) starting solution for the next MIP solve.

        The last solution stays readable.

        Args:
            var_ids: the variables the start gives values for.
            values: one value per id; infinite values become -1e30 and 1e30.

        Raises:
            IndexError: an id is not below the number of variables.
            ValueError: values of another length than var_ids; the note names it.
            RuntimeError: a NaN value, the library lacks COPT_AddMipStart, or the
                solver refused the start.
        """
    def write(self, path: str | os.PathLike[str]) -> None:
        """Write the model to a file, as MPS or LP by the name's suffix.

        Writing changes neither the model nor the last solution. Names a format cannot
        hold are replaced in the file only (see the README).

        Args:
            path: a file name ending in ".mps" or ".lp", in any letter case.

        Raises:
            ValueError: "write: the file name must end in .mps or .lp".
            TypeError: path is neither a str nor an os.PathLike of str.
            OSError: the library could not write the file; the solver's message is the
                only argument and errno is None.
            RuntimeError: the path contains a NUL character, or the library lacks
                COPT_WriteMps or COPT_WriteLp.
        """
    def read(self, path: str | os.PathLike[str]) -> None:
        """Read a model from an MPS or LP file, by the name's suffix, into this empty model.

        Afterwards the model is the file's: its variables and constraints are numbered
        from 0 in the file's order, with the file's names, and the next new id follows
        them. No file format holds a binary type, so a binary column that was written
        reads back as an integer column ("I") with bounds [0, 1]. A file the reader warns
        about (an undefined row name, a repeated term, ...) is refused, since the reader
        would drop or change part of it. A refused call leaves the model empty.

        Args:
            path: a file name ending in ".mps" or ".lp", in any letter case.

        Raises:
            ValueError: "read: the file name must end in .mps or .lp", or the model
                already has variables or constraints (it is left as it was).
            TypeError: path is neither a str nor an os.PathLike of str.
            OSError: the file cannot be opened; with the library's errno (our runtime
                gives the system's), as open() raises it, such as FileNotFoundError or
                IsADirectoryError with ``errno``, ``strerror`` and ``filename`` set; a
                library that leaves no errno gives RuntimeError with its message instead.
            RuntimeError: the reader cannot parse the file (the reader's reason is in the
                message), warns about it, or finds what the solver cannot hold; the path
                contains a NUL character, or the library lacks COPT_ReadMps or COPT_ReadLp.
        """
    def get_var_names(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[str]:
        """The names of the listed variables, as the solver holds them.

        A variable added with a name reads back with that name (``add_variable``'s
        default is ``x{index}``, given when it was added, so it keeps the index it had
        then). One the solver was given no name for reads back with the solver's own
        default: ``x{index}`` of its current index on the bundled runtime.

        Args:
            var_ids: variable ids, in the order wanted; None for every variable in id order.

        Returns:
            One name per id.

        Raises:
            IndexError: an id is not below the number of variables.
            RuntimeError: the library lacks COPT_GetColName, or the solver refused.
        """
    def get_var_name(self, var_id: SupportsIndex) -> str:
        """One variable's name, as ``get_var_names`` reads it.

        Raises:
            IndexError: var_id is not below the number of variables.
            RuntimeError: the library lacks COPT_GetColName, or the solver refused.
        """
    def get_constraint_names(self, con_ids: _SequenceOf[SupportsIndex] | None = None) -> list[str]:
        """The names of the listed constraints; ``c{index}`` is the default, as for variables.

        Args:
            con_ids: constraint ids, in the order wanted; None for every constraint in id order.

        Returns:
            One name per id.

        Raises:
            IndexError: an id is not below the number of constraints.
            RuntimeError: the library lacks COPT_GetRowName, or the solver refused.
        """
    def get_constraint_name(self, con_id: SupportsIndex) -> str:
        """One constraint's name, as ``get_constraint_names`` reads it.

        Raises:
            IndexError: con_id is not below the number of constraints.
            RuntimeError: the library lacks COPT_GetRowName, or the solver refused.
        """
    def get_var_bounds(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> tuple[list[float], list[float]]:
        """The lower and upper bounds of the listed variables, exactly as the solver holds them.

        Bounds of -1e30 or less read back as -inf, of 1e30 or more as +inf (the
        reverse of adding). On the bundled runtime a binary variable's bounds read
        back narrowed to [0, 1].

        Args:
            var_ids: variable ids, in the order wanted; None for every variable in id order.

        Returns:
            ``(lbs, ubs)``, one float per id in each.

        Raises:
            IndexError: an id is not below the number of variables.
            RuntimeError: the library lacks COPT_GetColInfo, or the solver refused.
        """
    def get_var_types(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[str]:
        """The types of the listed variables: "C", "B" or "I".

        Args:
            var_ids: variable ids, in the order wanted; None for every variable in id order.

        Returns:
            One one-character str per id.

        Raises:
            IndexError: an id is not below the number of variables.
            RuntimeError: the library lacks COPT_GetColType, or the solver refused.
        """
    def get_constraint_bounds(
        self, con_ids: _SequenceOf[SupportsIndex] | None = None
    ) -> tuple[list[float], list[float]]:
        """The lower and upper bounds of the listed constraints' sums of coefficient x value.

        A constraint's constant was moved into its bounds when it was added
        (``x + 1 <= 4`` reads back as ``(-inf, 3.0)``); infinite sides read back as
        -inf and +inf.

        Args:
            con_ids: constraint ids, in the order wanted; None for every constraint in id order.

        Returns:
            ``(lbs, ubs)``, one float per id in each.

        Raises:
            IndexError: an id is not below the number of constraints.
            RuntimeError: the library lacks COPT_GetRowInfo, or the solver refused.
        """
    def get_objective_coefficients(self, var_ids: _SequenceOf[SupportsIndex] | None = None) -> list[float]:
        """The objective coefficients of the listed variables (0.0 for one not in the objective).

        Args:
            var_ids: variable ids, in the order wanted; None for every variable in id order.

        Returns:
            One float per id.

        Raises:
            IndexError: an id is not below the number of variables.
            RuntimeError: the library lacks COPT_GetColInfo, or the solver refused.
        """
    def get_coefficient(self, con_id: SupportsIndex, var_id: SupportsIndex) -> float:
        """One matrix entry: the variable's coefficient in the constraint, 0.0 where there is none.

        Raises:
            IndexError: an id is past the end.
            RuntimeError: the library lacks COPT_GetElem, or the solver refused.
        """
    def get_row(self, con_id: SupportsIndex) -> tuple[list[int], list[float]]:
        """The constraint's entries: its variables and their coefficients.

        A variable given more than once when the row was added appears once, with
        the coefficients summed; the order is the solver's (by increasing variable
        id on the bundled runtime).

        Returns:
            ``(var_ids, coeffs)`` of equal length.

        Raises:
            IndexError: con_id is not below the number of constraints.
            RuntimeError: the library lacks COPT_GetRows, or the solver refused.
        """
    def get_objective_sense(self) -> Literal[0, 1]:
        """The objective's sense as the solver holds it: 1 maximize, 0 minimize (the default).

        Raises:
            RuntimeError: the solver refused the attribute "ObjSense".
        """
    def get_objective_constant(self) -> float:
        """The objective's constant as the solver holds it (0.0 until an objective is set).

        Raises:
            RuntimeError: the solver refused the attribute "ObjConst".
        """
    def delete_vars(self, var_ids: _SequenceOf[SupportsIndex]) -> None:
        """Delete the listed variables, with their objective coefficients and matrix entries.

        The remaining variables are renumbered down in order, keeping their names,
        types and bounds: a variable's new id is its old id less the number of
        deleted ids below it, and the next new variable gets the new count. The last
        solution is discarded. An empty list changes nothing.

        Args:
            var_ids: the variables to delete, in any order, each at most once.

        Raises:
            IndexError: an id is not below the number of variables.
            ValueError: an id is listed more than once.
            RuntimeError: the library lacks COPT_DelCols, or the solver refused.
                Every check runs before the solver is called; a refused call changes
                nothing.
        """
    def delete_constraints(self, con_ids: _SequenceOf[SupportsIndex]) -> None:
        """Delete the listed constraints; the remaining ones are renumbered down in order.

        As ``delete_vars``, for constraints: the next new constraint gets the new
        count, and the last solution is discarded.

        Args:
            con_ids: the constraints to delete, in any order, each at most once.

        Raises:
            IndexError: an id is not below the number of constraints.
            ValueError: an id is listed more than once.
            RuntimeError: the library lacks COPT_DelRows, or the solver refused.
        """
