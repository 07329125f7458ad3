"""OR-Tools' linear solver wrapper (pywraplp) with its HiGHS backend.

OR-Tools ships its own HiGHS build, so this peer cannot share highspy's. pywraplp hands
the model to the solver only inside Solve(); `build` times the modeling calls alone
(the peer's most favourable figure) and `handoff` times a Solve() stopped by a 1 ms
time limit, an upper bound on the hand-off.
"""

from __future__ import annotations

import time

from ortools.linear_solver import pywraplp

from models import ModelData

SOLVER_ID = "HIGHS"


def build(data: ModelData) -> tuple[pywraplp.Solver, float]:
    solver = pywraplp.Solver.CreateSolver(SOLVER_ID)
    start = time.perf_counter()
    inf = solver.infinity()
    new_var = solver.NumVar if data.vtypes is None else solver.IntVar
    if data.vtypes is not None and any(t == "C" for t in data.vtypes):
        raise ValueError("this builder takes all-continuous or all-integer models")
    x = [new_var(lb, ub, "") for lb, ub in zip(data.lbs, data.ubs)]
    for row_vars, row_coeffs, const, sense, rhs in zip(
        data.fs_vars, data.fs_coeffs, data.fs_consts, data.senses, data.rhss
    ):
        row = solver.RowConstraint(-inf if sense == "<" else rhs - const, inf if sense == ">" else rhs - const, "")
        for j, a in zip(row_vars, row_coeffs):
            row.SetCoefficient(x[j], a)
    objective = solver.Objective()
    for j, a in zip(data.obj_vars, data.obj_coeffs):
        objective.SetCoefficient(x[j], a)
    objective.SetOffset(data.obj_const)
    if data.obj_sense == 1:
        objective.SetMaximization()
    else:
        objective.SetMinimization()
    return solver, time.perf_counter() - start


def handoff(solver: pywraplp.Solver) -> float:
    solver.SetTimeLimit(1)
    start = time.perf_counter()
    solver.Solve()
    return time.perf_counter() - start
