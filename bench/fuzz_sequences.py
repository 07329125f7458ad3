"""Random sequences of model-building and changing calls, and their check against fresh builds.

A sequence is a list of calls drawn from one seed: adding variables and constraints,
changing bounds, types, matrix and objective coefficients, deleting variables and
constraints (the rest renumbered), and solving. It runs on one
Model through quorlix_copt while a plain mirror records what every accepted call meant.
At each solve the same final model is built afresh from the mirror (no call it refused,
no history of changes) and solved too; the two must agree. Where the runtime does not steer
HiGHS around its faults for the model, highspy solves it directly as well and must agree. A
refused call is left out of the mirror, so a refusal that changed the model shows up as a
disagreement.

Values come from ordinary ones and from magnitudes across [1e15, 1e300] (COPT's infinity,
1e30, and HiGHS's default infinity, 1e20, among them), signs both ways.
"""

from __future__ import annotations

import math
import random
import sys
import time
from dataclasses import dataclass, field
from typing import Any

INF = math.inf
COPT_INF = 1e30

# The solver's "Status": 1 optimal, 2 infeasible, 3 unbounded, 4 infeasible or
# unbounded, 5 numerical trouble, 6 node limit, 7 iteration limit, 8 time limit,
# 9 stopped without a conclusion, 10 interrupted, 11 memory limit.
OPTIMAL, INFEASIBLE, UNBOUNDED, INF_OR_UNBD = 1, 2, 3, 4
# A solve stopped by a limit says nothing about the model: not compared.
INCONCLUSIVE = {6, 7, 8, 9, 10, 11, 12}
# Statuses of the same model that do not contradict each other.
COMPATIBLE = {frozenset({INFEASIBLE, INF_OR_UNBD}), frozenset({UNBOUNDED, INF_OR_UNBD})}


def draw_value(rng: random.Random) -> float:
    """A coefficient, bound or constant: mostly ordinary, often huge, sometimes at the edges."""
    kind = rng.random()
    sign = -1.0 if rng.random() < 0.5 else 1.0
    if kind < 0.45:
        return float(rng.randint(-10, 10)) if rng.random() < 0.7 else round(rng.uniform(-10, 10), 3)
    if kind < 0.85:
        return sign * 10.0 ** rng.uniform(15, 300)
    edges = [1e15, 1e20, 1e25, 3e25, 1e29, 9.999e29, 1e30, 1.0000001e30, 1e31, 1e300, 5e300, INF]
    value = sign * rng.choice(edges)
    return value if rng.random() < 0.98 else math.nan


def draw_lower(rng: random.Random) -> float | None:
    r = rng.random()
    if r < 0.1:
        return None
    if r < 0.2:
        return -INF
    return draw_value(rng) if rng.random() < 0.5 else float(rng.randint(-5, 3))


def draw_upper(rng: random.Random, lower: float | None) -> float | None:
    r = rng.random()
    if r < 0.1:
        return None
    if r < 0.2:
        return INF
    if rng.random() < 0.5:
        return draw_value(rng)
    base = lower if lower is not None and math.isfinite(lower) and abs(lower) < 1e6 else 0.0
    return base + rng.randint(0, 6) + (0.5 if rng.random() < 0.2 else 0.0)


def draw_sides(rng: random.Random) -> tuple[float | None, float | None]:
    lb = draw_lower(rng)
    return lb, draw_upper(rng, lb)


def draw_sequence(seed: int, max_calls: int = 12) -> list[tuple[Any, ...]]:
    """The calls of one sequence; 'solve' calls are spread among the changes and one ends it."""
    rng = random.Random(seed)
    calls: list[tuple[Any, ...]] = []
    num_vars = 0
    num_cons = 0
    for _ in range(rng.randint(1, 4)):
        lb = draw_lower(rng)
        calls.append(("add_variable", rng.choice("CCIIB"), lb, draw_upper(rng, lb)))
        num_vars += 1
    for _ in range(rng.randint(0, 3)):
        k = rng.randint(1, min(3, num_vars) + 1)
        vs = [rng.randrange(num_vars) for _ in range(k)]
        coefs = [draw_value(rng) if rng.random() < 0.4 else float(rng.randint(-7, 7)) for _ in vs]
        rhs = draw_value(rng) if rng.random() < 0.5 else float(rng.randint(-6, 6))
        calls.append(("add_constraint", vs, coefs, 0.0, rng.choice("<<=>"), rhs))
        num_cons += 1
    objective_vars = [v for v in range(num_vars) if rng.random() < 0.7]
    calls.append(("set_objective", objective_vars,
                  [draw_value(rng) if rng.random() < 0.3 else float(rng.randint(-5, 5)) for _ in objective_vars],
                  draw_value(rng) if rng.random() < 0.2 else 0.0, rng.choice([1, 0])))
    calls.append(("solve",))
    for _ in range(rng.randint(1, max_calls)):
        r = rng.random()
        if r < 0.2:
            calls.append(("solve",))
        elif r < 0.35:
            lb, ub = draw_sides(rng)
            calls.append(("set_var_bounds", rng.randrange(num_vars), lb, ub))
        elif r < 0.45:
            calls.append(("set_var_type", rng.randrange(num_vars), rng.choice("CIB")))
        elif r < 0.6:
            calls.append(("set_objective_coefficient", rng.randrange(num_vars),
                          draw_value(rng) if rng.random() < 0.6 else float(rng.randint(-5, 5))))
        elif r < 0.7 and num_cons:
            lb, ub = draw_sides(rng)
            calls.append(("set_constraint_bounds", rng.randrange(num_cons), lb, ub))
        elif r < 0.85 and num_cons:
            calls.append(("set_coefficient", rng.randrange(num_cons), rng.randrange(num_vars),
                          0.0 if rng.random() < 0.15 else draw_value(rng) if rng.random() < 0.6
                          else float(rng.randint(-7, 7))))
        elif r < 0.9:
            lb = draw_lower(rng)
            calls.append(("add_variable", rng.choice("CIB"), lb, draw_upper(rng, lb)))
            num_vars += 1
        elif r < 0.95:
            k = rng.randint(1, min(3, num_vars))
            vs = rng.sample(range(num_vars), k)
            coefs = [draw_value(rng) if rng.random() < 0.4 else float(rng.randint(-7, 7)) for _ in vs]
            calls.append(("add_constraint", vs, coefs, 0.0, rng.choice("<=>"),
                          draw_value(rng) if rng.random() < 0.5 else float(rng.randint(-6, 6))))
            num_cons += 1
        elif rng.random() < 0.6 and num_vars > 1:
            # Deleting renumbers the rest; at least one variable stays for the changes drawn later.
            gone = rng.sample(range(num_vars), rng.randint(1, num_vars - 1))
            if rng.random() < 0.1:
                calls.append(("delete_vars", gone + gone[:1]))  # refused: an id listed twice
            else:
                calls.append(("delete_vars", gone))
                num_vars -= len(gone)
        elif num_cons:
            gone = rng.sample(range(num_cons), rng.randint(1, num_cons))
            calls.append(("delete_constraints", gone))
            num_cons -= len(gone)
    calls.append(("solve",))
    return calls


def copt_bound(value: float) -> float:
    """A bound as the model holds it: COPT's infinity and beyond are infinite."""
    if value >= COPT_INF:
        return INF
    if value <= -COPT_INF:
        return -INF
    return value


@dataclass
class Mirror:
    """What the accepted calls made of the model, to build it afresh."""

    lbs: list[float] = field(default_factory=list)
    ubs: list[float] = field(default_factory=list)
    types: list[str] = field(default_factory=list)
    obj: list[float] = field(default_factory=list)
    rows: list[dict[int, float]] = field(default_factory=list)
    row_lbs: list[float] = field(default_factory=list)
    row_ubs: list[float] = field(default_factory=list)
    constant: float = 0.0
    sense: int = 0

    def narrow_binary(self, j: int) -> None:
        # A binary column's bounds are held within [0, 1].
        if self.types[j] == "B":
            self.lbs[j] = max(self.lbs[j], 0.0)
            self.ubs[j] = min(self.ubs[j], 1.0)

    def apply(self, call: tuple[Any, ...]) -> None:
        name = call[0]
        if name == "add_variable":
            _, vtype, lb, ub = call
            self.lbs.append(copt_bound(0.0 if lb is None else lb))
            self.ubs.append(copt_bound(INF if ub is None else ub))
            self.types.append(vtype)
            self.obj.append(0.0)
            self.narrow_binary(len(self.types) - 1)
        elif name == "add_constraint":
            _, vs, coefs, constant, sense, rhs = call
            row: dict[int, float] = {}
            for v, c in zip(vs, coefs):
                row[v] = row.get(v, 0.0) + c
            self.rows.append({v: c for v, c in row.items() if c != 0.0})
            side = copt_bound(rhs - constant)
            self.row_lbs.append(side if sense in "=>" else -INF)
            self.row_ubs.append(side if sense in "=<" else INF)
        elif name == "set_objective":
            _, vs, coefs, constant, sense = call
            self.obj = [0.0] * len(self.obj)
            for v, c in zip(vs, coefs):
                self.obj[v] += c
            self.constant = constant
            self.sense = sense
        elif name == "set_var_bounds":
            _, j, lb, ub = call
            if lb is not None:
                self.lbs[j] = copt_bound(lb)
            if ub is not None:
                self.ubs[j] = copt_bound(ub)
            self.narrow_binary(j)
        elif name == "set_var_type":
            _, j, vtype = call
            self.types[j] = vtype
            self.narrow_binary(j)
        elif name == "set_objective_coefficient":
            _, j, value = call
            self.obj[j] = value
        elif name == "set_constraint_bounds":
            _, i, lb, ub = call
            if lb is not None:
                self.row_lbs[i] = copt_bound(lb)
            if ub is not None:
                self.row_ubs[i] = copt_bound(ub)
        elif name == "set_coefficient":
            _, i, j, value = call
            if value == 0.0:
                self.rows[i].pop(j, None)
            else:
                self.rows[i][j] = value
        elif name == "delete_vars":
            gone = set(call[1])
            kept = [j for j in range(len(self.types)) if j not in gone]
            new_id = {j: k for k, j in enumerate(kept)}
            for values in (self.lbs, self.ubs, self.types, self.obj):
                values[:] = [values[j] for j in kept]
            self.rows = [{new_id[j]: c for j, c in row.items() if j in new_id} for row in self.rows]
        elif name == "delete_constraints":
            kept = [i for i in range(len(self.rows)) if i not in set(call[1])]
            for values in (self.rows, self.row_lbs, self.row_ubs):
                values[:] = [values[i] for i in kept]
        else:
            raise ValueError(f"unknown call {name}")


def invoke(model: Any, call: tuple[Any, ...]) -> None:
    name = call[0]
    if name == "add_variable":
        _, vtype, lb, ub = call
        model.add_variable(vtype=vtype, lb=lb, ub=ub)
    elif name == "add_constraint":
        model.add_constraint(*call[1:])
    elif name == "set_objective":
        model.set_objective(*call[1:])
    elif name in ("set_var_bounds", "set_constraint_bounds"):
        _, index, lb, ub = call
        getattr(model, name)(index, lb, ub)
    else:
        getattr(model, name)(*call[1:])


def fresh_model(mirror: Mirror, open_model: Any) -> Any:
    """The mirror's model built in one go; the building calls' own refusals propagate.

    Adding refuses crossed bounds, which changing one side at a time may leave: those
    columns and rows are added free and given their sides one at a time.
    """
    model = open_model()
    n = len(mirror.types)
    crossed_cols = [j for j in range(n) if mirror.lbs[j] > mirror.ubs[j]]
    lbs = [-INF if mirror.lbs[j] > mirror.ubs[j] else mirror.lbs[j] for j in range(n)]
    ubs = [INF if mirror.lbs[j] > mirror.ubs[j] else mirror.ubs[j] for j in range(n)]
    model.add_variables(n, vtypes=mirror.types, lbs=lbs, ubs=ubs)
    for j in crossed_cols:
        model.set_var_bounds(j, lb=mirror.lbs[j])
        model.set_var_bounds(j, ub=mirror.ubs[j])
    objective = [j for j in range(n) if mirror.obj[j] != 0.0]
    model.set_objective(objective, [mirror.obj[j] for j in objective], mirror.constant, mirror.sense)
    if mirror.rows:
        indptr = [0]
        indices: list[int] = []
        values: list[float] = []
        for row in mirror.rows:
            for j in sorted(row):
                indices.append(j)
                values.append(row[j])
            indptr.append(len(indices))
        crossed = [i for i in range(len(mirror.rows)) if mirror.row_lbs[i] > mirror.row_ubs[i]]
        row_lbs = [-INF if i in crossed else b for i, b in enumerate(mirror.row_lbs)]
        row_ubs = [INF if i in crossed else b for i, b in enumerate(mirror.row_ubs)]
        model.add_constraints_csr(indptr, indices, values, row_lbs, row_ubs)
        for i in crossed:
            model.set_constraint_bounds(i, lb=mirror.row_lbs[i])
            model.set_constraint_bounds(i, ub=mirror.row_ubs[i])
    return model


@dataclass
class Solved:
    """One solve: its status and objective, or the error it raised; how long it took."""

    status: int | None
    objective: float | None
    error: str | None
    seconds: float


def solve(model: Any) -> Solved:
    start = time.monotonic()
    try:
        model.optimize()
    except RuntimeError as error:
        return Solved(None, None, str(error), time.monotonic() - start)
    seconds = time.monotonic() - start
    status = model.get_model_attr("Status")
    objective = model.get_objective_value() if status == OPTIMAL else None
    return Solved(status, objective, None, seconds)


def objectives_agree(a: float | None, b: float | None, tolerance: float) -> bool:
    if a is None or b is None:
        return a is b
    if a == b:
        return True
    if not (math.isfinite(a) and math.isfinite(b)):
        return False
    return abs(a - b) <= tolerance * max(1.0, abs(a), abs(b))


def disagreement(changed: Solved, fresh: Solved, is_mip: bool) -> str | None:
    """Why two solves of the same model contradict each other, or None."""
    if changed.error is not None or fresh.error is not None:
        if changed.error == fresh.error:
            return None
        return f"errors differ: changed {changed.error!r}, fresh {fresh.error!r}"
    if changed.status in INCONCLUSIVE or fresh.status in INCONCLUSIVE:
        return None
    if changed.status != fresh.status:
        if frozenset({changed.status, fresh.status}) in COMPATIBLE:
            return None
        return f"status: changed {changed.status}, fresh {fresh.status}"
    # A MIP is solved to HiGHS's default relative gap of 1e-4.
    if not objectives_agree(changed.objective, fresh.objective, 2e-4 if is_mip else 1e-6):
        return f"objective: changed {changed.objective!r}, fresh {fresh.objective!r}"
    return None


# Where the runtime steers HiGHS around its faults (extreme_values.hpp), highspy as it is meets
# them (it crashes and never returns as the runtime once did): such models are not given to it.
# The limits are the runtime's at its default tolerances of 1e-7.
LARGE_MATRIX_VALUE = 1e7
LARGE_BOUND_OR_COST = 1e-7 / sys.float_info.epsilon
FAR_INTEGER_BOUND = 1e6


def runtime_steers_around(mirror: Mirror) -> bool:
    def large(values: Any, limit: float) -> bool:
        return any(math.isfinite(v) and abs(v) >= limit for v in values)

    integer = [j for j, t in enumerate(mirror.types) if t != "C"]
    return (any(large(row.values(), LARGE_MATRIX_VALUE) for row in mirror.rows)
            or large(mirror.obj, LARGE_BOUND_OR_COST)
            or any(large(side, LARGE_BOUND_OR_COST) for side in (mirror.lbs, mirror.ubs, mirror.row_lbs, mirror.row_ubs))
            or large([mirror.lbs[j] for j in integer] + [mirror.ubs[j] for j in integer], FAR_INTEGER_BOUND))


def highspy_solve(mirror: Mirror, time_limit: float, threads: int) -> Solved:
    """The mirror's model solved by highspy directly, with the runtime's limits of 1e30 for what is infinite."""
    import highspy
    import numpy as np

    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    for option in ("infinite_bound", "infinite_cost", "large_matrix_value"):
        h.setOptionValue(option, COPT_INF)
    h.setOptionValue("time_limit", time_limit)
    h.setOptionValue("threads", threads)
    inf = highspy.kHighsInf

    def side(value: float) -> float:
        return max(-inf, min(inf, value))

    n = len(mirror.types)
    for j in range(n):
        h.addVar(side(mirror.lbs[j]), side(mirror.ubs[j]))
        h.changeColCost(j, mirror.obj[j])
        if mirror.types[j] != "C":
            h.changeColIntegrality(j, highspy.HighsVarType.kInteger)
    for row, lb, ub in zip(mirror.rows, mirror.row_lbs, mirror.row_ubs):
        cols = sorted(row)
        h.addRow(side(lb), side(ub), len(cols), np.array(cols, dtype=np.int32), np.array([row[j] for j in cols]))
    h.changeObjectiveOffset(mirror.constant)
    h.changeObjectiveSense(highspy.ObjSense.kMaximize if mirror.sense == 1 else highspy.ObjSense.kMinimize)
    start = time.monotonic()
    h.run()
    seconds = time.monotonic() - start
    statuses = {
        highspy.HighsModelStatus.kOptimal: OPTIMAL,
        highspy.HighsModelStatus.kInfeasible: INFEASIBLE,
        highspy.HighsModelStatus.kUnbounded: UNBOUNDED,
        highspy.HighsModelStatus.kUnboundedOrInfeasible: INF_OR_UNBD,
        highspy.HighsModelStatus.kTimeLimit: 8,
        highspy.HighsModelStatus.kSolveError: 5,
    }
    status = statuses.get(h.getModelStatus(), 9)
    objective = h.getInfo().objective_function_value if status == OPTIMAL else None
    return Solved(status, objective, None, seconds)


@dataclass
class Outcome:
    """What one sequence did: counts, and the first fault found (kind and text)."""

    solves: int = 0
    refused: int = 0
    fault: str | None = None
    detail: str | None = None
    slowest: float = 0.0


def run_sequence(calls: list[tuple[Any, ...]], open_model: Any, time_limit: float, margin: float,
                 highspy_threads: int | None = None) -> Outcome:
    """Runs the calls on one model, each solve checked against a fresh build of the same model and,
    with `highspy_threads`, against highspy on that many threads where the runtime does not steer
    HiGHS around its faults for the model (highspy would meet them)."""
    outcome = Outcome()
    model = open_model()
    mirror = Mirror()
    for step, call in enumerate(calls):
        if call[0] != "solve":
            try:
                invoke(model, call)
            except (RuntimeError, ValueError, IndexError):
                outcome.refused += 1
                # A refused call must have changed nothing: the model is solved at once against
                # the mirror, which never saw it.
                if mirror.types and check_solve(model, mirror, open_model, step, time_limit, margin,
                                                highspy_threads, outcome):
                    return outcome
                continue
            mirror.apply(call)
            continue
        if check_solve(model, mirror, open_model, step, time_limit, margin, highspy_threads, outcome):
            return outcome
    return outcome


def check_solve(model: Any, mirror: Mirror, open_model: Any, step: int, time_limit: float, margin: float,
                highspy_threads: int | None, outcome: Outcome) -> bool:
    """Solves the model and a fresh build of the mirror (and highspy); True when that found a fault."""
    changed = solve(model)
    try:
        fresh_one = fresh_model(mirror, open_model)
    except (RuntimeError, ValueError, IndexError) as error:
        outcome.fault, outcome.detail = "disagreement", f"step {step}: the fresh build refused: {error}"
        return True
    fresh = solve(fresh_one)
    outcome.solves += 2
    outcome.slowest = max(outcome.slowest, changed.seconds, fresh.seconds)
    for side, solved in (("changed", changed), ("fresh", fresh)):
        if solved.seconds > time_limit + margin:
            outcome.fault = "hang"
            outcome.detail = f"step {step}: the {side} model's solve took {solved.seconds:.1f} s"
            return True
    is_mip = any(t != "C" for t in mirror.types)
    why = disagreement(changed, fresh, is_mip)
    if why is None and highspy_threads is not None and not runtime_steers_around(mirror):
        direct = highspy_solve(mirror, time_limit, highspy_threads)
        outcome.solves += 1
        reason = disagreement(fresh, direct, is_mip)
        if reason is not None:
            why = "against highspy: " + reason.replace("changed", "ours").replace("fresh", "highspy")
    if why is not None:
        outcome.fault, outcome.detail = "disagreement", f"step {step}: {why}"
        return True
    return False
