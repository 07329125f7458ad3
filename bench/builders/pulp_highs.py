"""PuLP, handed to HiGHS through PuLP's own highspy-based solver class.

The timed build is the PuLP model plus PuLP's transfer of it into its Highs object
(createAndConfigureSolver and buildSolverModel, the first steps of a solve).
"""

from __future__ import annotations

import time

import pulp

from models import ModelData

_SENSES = {"<": pulp.LpConstraintLE, ">": pulp.LpConstraintGE, "=": pulp.LpConstraintEQ}


def build(data: ModelData) -> tuple[pulp.LpProblem, float]:
    sense = pulp.LpMaximize if data.obj_sense == 1 else pulp.LpMinimize
    start = time.perf_counter()
    problem = pulp.LpProblem("bench", sense)
    category = pulp.LpContinuous if data.vtypes is None else pulp.LpInteger
    if data.vtypes is not None and any(t == "C" for t in data.vtypes):
        raise ValueError("this builder takes all-continuous or all-integer models")
    x = [pulp.LpVariable(f"x{j}", lb, ub, category) for j, (lb, ub) in enumerate(zip(data.lbs, data.ubs))]
    for i, (row_vars, row_coeffs, const, row_sense, rhs) in enumerate(
        zip(data.fs_vars, data.fs_coeffs, data.fs_consts, data.senses, data.rhss)
    ):
        expr = pulp.LpAffineExpression([(x[j], a) for j, a in zip(row_vars, row_coeffs)], constant=const)
        problem.addConstraint(pulp.LpConstraint(expr, _SENSES[row_sense], rhs=rhs), name=f"c{i}")
    problem.setObjective(
        pulp.LpAffineExpression([(x[j], a) for j, a in zip(data.obj_vars, data.obj_coeffs)], constant=data.obj_const)
    )
    solver = pulp.HiGHS(msg=False)
    solver.createAndConfigureSolver(problem)
    solver.buildSolverModel(problem)
    return problem, time.perf_counter() - start
