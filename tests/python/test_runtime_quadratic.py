"""Quadratic objectives on the HiGHS runtime: convex QPs against highspy solving the same QP, the
reduced-cost formula, non-convex objectives and MIQPs refused, set_objective clearing the quadratic
part, files with the quadratic part, and the portfolio example against its closed form."""

from __future__ import annotations

import random
import subprocess
import sys
import threading
from pathlib import Path

import highspy
import numpy as np
import pytest

import quorlix_highs
from quorlix_copt import Model

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
INF = float("inf")


@pytest.fixture
def model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


def random_qp(seed: int):
    """A strictly convex QP: objective c.x + x.M.x with M = B'B, rows A x <= b that a point in the
    bounds satisfies. M's off-diagonal entries are given as random splits over (i, j) and (j, i)."""
    rng = random.Random(seed)
    n, m = rng.randint(2, 7), rng.randint(1, 5)
    b_matrix = np.array([[rng.uniform(-2, 2) for _ in range(n)] for _ in range(n + 1)])
    quad = b_matrix.T @ b_matrix
    c = [rng.uniform(-5, 5) for _ in range(n)]
    lbs = [rng.choice([-INF, -3.0, 0.0]) for _ in range(n)]
    ubs = [rng.choice([INF, 2.0, 4.0]) for _ in range(n)]
    point = [0.0 if lb <= 0.0 <= ub else lb for lb, ub in zip(lbs, ubs)]
    rows = [[rng.uniform(-3, 3) for _ in range(n)] for _ in range(m)]
    rhs = [sum(a * x for a, x in zip(row, point)) + rng.uniform(0, 2) for row in rows]
    var1s, var2s, coeffs = [], [], []
    for i in range(n):
        var1s.append(i), var2s.append(i), coeffs.append(quad[i, i])
        for j in range(i + 1, n):
            share = rng.uniform(0, 1)
            var1s += [i, j]
            var2s += [j, i]
            coeffs += [2 * quad[i, j] * share, 2 * quad[i, j] * (1 - share)]
    return c, quad, lbs, ubs, rows, rhs, (var1s, var2s, coeffs)


def build(m: Model, c, lbs, ubs, rows, rhs, terms, sense: int = 0, names=None) -> list[int]:
    x = m.add_variables(len(c), lbs=lbs, ubs=ubs, names=names)
    for row, bound in zip(rows, rhs):
        m.add_constraint(x, row, 0.0, "<", bound)
    m.set_objective(x, c, 0.0, sense)
    m.set_quadratic_objective(*terms)
    return x


def highspy_optimum(c, quad, lbs, ubs, rows, rhs):
    """highspy with HiGHS's own form: (1/2) x'Hx, H = 2M, its lower triangle column-wise."""
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    n = len(c)
    inf = h.getInfinity()
    h.addVars(n, np.array([max(lb, -inf) for lb in lbs]), np.array([min(ub, inf) for ub in ubs]))
    h.changeColsCost(n, np.arange(n, dtype=np.int32), np.array(c))
    for row, bound in zip(rows, rhs):
        h.addRow(-inf, bound, n, np.arange(n, dtype=np.int32), np.array(row))
    start, index, value = [], [], []
    for j in range(n):
        start.append(len(index))
        for i in range(j, n):
            index.append(i)
            value.append(2 * quad[i, j])
    start.append(len(index))
    assert h.passHessian(n, len(index), highspy.HessianFormat.kTriangular, np.array(start, dtype=np.int32),
                         np.array(index, dtype=np.int32), np.array(value)) == highspy.HighsStatus.kOk
    h.run()
    assert h.getModelStatus() == highspy.HighsModelStatus.kOptimal
    return h.getInfo().objective_function_value, list(h.getSolution().col_value)


@pytest.mark.parametrize("seed", range(12))
def test_a_random_convex_qp_matches_highspy(model, seed):
    c, quad, lbs, ubs, rows, rhs, terms = random_qp(seed)
    x = build(model, c, lbs, ubs, rows, rhs, terms)
    assert model.optimize() == 1
    objective, solution = highspy_optimum(c, quad, lbs, ubs, rows, rhs)
    assert model.get_objective_value() == pytest.approx(objective, rel=1e-6, abs=1e-6)
    assert model.get_var_values(x) == pytest.approx(solution, abs=1e-4)
    value = np.array(model.get_var_values(x))
    assert model.get_objective_value() == pytest.approx(float(np.dot(c, value) + value @ quad @ value), abs=1e-6)


@pytest.mark.parametrize("seed", range(6))
def test_reduced_costs_are_the_gradient_less_the_row_duals(model, seed):
    """reduced cost = c + (M + M')x - A'y for the objective c.x + x.M.x, maximization included."""
    c, quad, lbs, ubs, rows, rhs, (var1s, var2s, coeffs) = random_qp(seed)
    sense = seed % 2
    sign = -1.0 if sense == 1 else 1.0  # maximize the negated objective: the same point
    x = build(model, [sign * v for v in c], lbs, ubs, rows, rhs, (var1s, var2s, [sign * v for v in coeffs]), sense)
    assert model.optimize() == 1
    value = np.array(model.get_var_values(x))
    m_matrix = np.zeros((len(c), len(c)))
    for i, j, q in zip(var1s, var2s, coeffs):
        m_matrix[i, j] += sign * q
    gradient = sign * np.array(c) + (m_matrix + m_matrix.T) @ value
    duals = np.array(model.get_constraint_duals())
    expected = gradient - np.array(rows).T @ duals
    assert model.get_reduced_costs() == pytest.approx(list(expected), abs=1e-5)


@pytest.mark.parametrize(
    ("terms", "sense"),
    [
        pytest.param(([0, 1], [1, 0], [1.0, 1.0]), 0, id="indefinite-with-zero-diagonal"),
        pytest.param(([0, 1, 0], [0, 1, 1], [1.0, 1.0, 3.0]), 0, id="indefinite-with-positive-diagonal"),
        pytest.param(([0, 1], [0, 1], [1.0, 1.0]), 1, id="convex-maximized"),
        pytest.param(([0], [0], [-1.0]), 0, id="concave-minimized"),
    ],
)
def test_a_non_convex_objective_is_refused(model, terms, sense):
    """HiGHS itself reports the first two "optimal" at points that are no optimum."""
    x, y = model.add_variables(2, lbs=[-1.0, -1.0], ubs=[1.0, 1.0])
    model.set_objective([x, y], [0.0, 0.0], 0.0, sense)
    model.set_quadratic_objective(*terms)
    word = "concave" if sense == 1 else "convex"
    with pytest.raises(RuntimeError, match=f"^COPT error in COPT_Solve: code 12: the quadratic objective is not {word}"):
        model.optimize()
    assert model.get_model_attr("Status") == 0


def symmetric_terms(matrix):
    """The terms of x.S.x for a symmetric S, each pair once (doubled off the diagonal)."""
    n = len(matrix)
    var1s, var2s, coeffs = [], [], []
    for i in range(n):
        for j in range(i, n):
            if matrix[i, j] != 0.0:
                var1s.append(i), var2s.append(j), coeffs.append(matrix[i, j] * (1 if i == j else 2))
    return var1s, var2s, coeffs


@pytest.mark.parametrize("seed", range(16))
def test_the_convexity_check_agrees_with_the_eigenvalues(model, seed):
    """Random symmetric matrices, positive semidefinite (some singular) or with a clearly negative
    eigenvalue; numpy's eigenvalues decide what the runtime must say."""
    rng = np.random.default_rng(seed)
    n = int(rng.integers(2, 25))
    factor = rng.normal(size=(n, int(rng.integers(1, n + 1))))
    matrix = factor @ factor.T
    if seed % 2:
        matrix -= (0.01 + 0.2 * rng.random()) * np.linalg.eigvalsh(matrix).max() * np.eye(n)
    convex = np.linalg.eigvalsh(matrix).min() >= -1e-12 * np.abs(matrix).max()
    assert convex == (seed % 2 == 0)
    x = model.add_variables(n, lbs=[-1.0] * n, ubs=[1.0] * n)
    model.set_objective(x, list(rng.normal(size=n)), 0.0, 0)
    model.set_quadratic_objective(*symmetric_terms(matrix))
    if convex:
        assert model.optimize() == 1
    else:
        with pytest.raises(RuntimeError, match="code 12: the quadratic objective is not convex"):
            model.optimize()


def test_an_indefinite_block_among_convex_ones_is_found(model):
    """Blocks {0}, {1, 2}, {3, 4}, {5, 6, 7}: only {3, 4} (x3^2 + 4 x3 x4 + x4^2) is indefinite."""
    x = model.add_variables(8, lbs=[-1.0] * 8, ubs=[1.0] * 8)
    model.set_objective(x, [0.0] * 8, 0.0, 0)
    terms = [(0, 0, 1.0), (1, 1, 1.0), (1, 2, 1.0), (2, 2, 1.0), (3, 3, 1.0), (3, 4, 4.0), (4, 4, 1.0),
             (5, 5, 2.0), (5, 6, 1.0), (6, 7, 1.0), (6, 6, 2.0), (7, 7, 2.0)]
    model.set_quadratic_objective(*zip(*terms))
    with pytest.raises(RuntimeError, match=r"not convex \(its matrix is not positive semidefinite, found at column [34]\)"):
        model.optimize()
    model.set_quadratic_objective(*zip(*[t if t[:2] != (3, 4) else (3, 4, 2.0) for t in terms]))
    assert model.optimize() == 1  # x3^2 + 2 x3 x4 + x4^2 = (x3 + x4)^2


def test_a_block_beyond_the_dense_limit_is_refused_unchecked(model):
    n = 5001
    x = model.add_variables(n, ubs=[1.0] * n)
    model.set_objective(x, [0.0] * n, 0.0, 0)
    chain = list(range(n - 1))
    model.set_quadratic_objective(chain + list(range(n)), [j + 1 for j in chain] + list(range(n)),
                                  [0.1] * (n - 1) + [1.0] * n)
    with pytest.raises(RuntimeError, match="code 12: the quadratic objective links 5001 columns in one block; the "
                                           "runtime checks convexity of blocks of at most 5000 columns"):
        model.optimize()


def test_a_semidefinite_objective_is_solved(model):
    """(x - y)^2 is convex but singular: minimized along x = y, here at x + y = 2."""
    x, y = model.add_variables(2, lbs=[-INF, -INF])
    model.add_constraint([x, y], [1.0, 1.0], 0.0, "=", 2.0)
    model.set_objective([x, y], [0.0, 0.0], 0.0, 0)
    model.set_quadratic_objective([x, x, y], [x, y, y], [1.0, -2.0, 1.0])
    assert model.optimize() == 1
    assert model.get_var_values([x, y]) == pytest.approx([1.0, 1.0], abs=1e-5)


def test_a_mixed_integer_qp_is_refused(model):
    x, y = model.add_variables(2, vtypes=["I", "C"], ubs=[3.0, 3.0])
    model.set_objective([x, y], [-1.0, -1.0], 0.0, 0)
    model.set_quadratic_objective([x, y], [x, y], [1.0, 1.0])
    with pytest.raises(RuntimeError, match="code 12: the model has a quadratic objective and integer columns"):
        model.optimize()


def test_set_objective_replaces_the_quadratic_part(model):
    x = model.add_variable(lb=-10.0, ub=10.0)
    model.set_objective([x], [-2.0], 0.0, 0)
    model.set_quadratic_objective([x], [x], [1.0])  # x^2 - 2x: 1 at its least, -1
    assert model.optimize() == 1
    assert (model.get_var_value(x), model.get_objective_value()) == pytest.approx((1.0, -1.0), abs=1e-6)
    assert model.get_model_attr("HasQObj") == 1
    model.set_objective([x], [-2.0], 0.0, 0)  # linear again: -2x, least at the bound
    assert model.get_model_attr("HasQObj") == 0
    assert model.optimize() == 1
    assert (model.get_var_value(x), model.get_objective_value()) == pytest.approx((10.0, -20.0))


def test_a_new_variable_after_the_quadratic_part_solves(model):
    x = model.add_variable(lb=-10.0)
    model.set_quadratic_objective([x], [x], [1.0])
    y = model.add_variable(ub=3.0)
    model.set_objective([x, y], [-4.0, -1.0], 0.0, 0)  # clears the quadratic part
    model.set_quadratic_objective([x], [x], [1.0])
    assert model.optimize() == 1
    assert model.get_var_values([x, y]) == pytest.approx([2.0, 3.0], abs=1e-5)


@pytest.mark.parametrize("seed", range(4))
def test_a_re_solve_after_a_change_agrees_with_a_fresh_build(model, seed):
    c, quad, lbs, ubs, rows, rhs, terms = random_qp(seed)
    x = build(model, c, lbs, ubs, rows, rhs, terms)
    assert model.optimize() == 1
    tighter = [b - 0.5 for b in rhs]
    for con, bound in enumerate(tighter):
        model.set_constraint_bounds(con, ub=bound)
    model.set_vars_bounds(x, ubs=[min(ub, 1.0) for ub in ubs])
    code = model.optimize()
    fresh = Model(dll_path=quorlix_highs.home())
    fresh.set_optimizer_attr("Silent", True)
    y = build(fresh, c, lbs, [min(ub, 1.0) for ub in ubs], rows, tighter, terms)
    assert fresh.optimize() == code
    if code == 1:
        assert model.get_objective_value() == pytest.approx(fresh.get_objective_value(), rel=1e-6, abs=1e-6)
        assert model.get_var_values(x) == pytest.approx(fresh.get_var_values(y), abs=1e-4)


def test_a_running_qp_solve_stops_when_interrupted(model):
    """A least-variance portfolio over a dense covariance, long enough to be interrupted mid-solve."""
    n = 800
    rng = np.random.default_rng(3)
    factor = rng.normal(size=(n, 20))
    sigma = factor @ factor.T / 20 + 0.01 * np.eye(n)
    i, j = np.tril_indices(n)
    w = model.add_variables(n)
    model.add_constraint(w, [1.0] * n, 0.0, "=", 1.0)
    model.set_objective(w, [0.0] * n, 0.0, 0)
    model.set_quadratic_objective(i.astype(np.int64), j.astype(np.int64), np.where(i == j, 1.0, 2.0) * sigma[i, j])
    stopper = model.interrupter()
    timer = threading.Timer(0.3, stopper.interrupt)
    timer.start()
    try:
        model.optimize()
    finally:
        timer.cancel()
    assert model.get_model_attr("Status") == 10


@pytest.mark.parametrize("suffix", [".mps", ".lp"])
@pytest.mark.parametrize("seed", range(3))
def test_files_carry_the_quadratic_part(model, tmp_path, suffix, seed):
    c, quad, lbs, ubs, rows, rhs, (var1s, var2s, coeffs) = random_qp(seed)
    sense = seed % 2
    sign = -1.0 if sense == 1 else 1.0  # maximize the negated objective: concave
    build(model, [sign * v for v in c], lbs, ubs, rows, rhs, (var1s, var2s, [sign * v for v in coeffs]), sense)
    assert model.optimize() == 1
    path = tmp_path / f"qp{suffix}"
    model.write(str(path))
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(str(path)) == highspy.HighsStatus.kOk
    h.run()
    assert h.getModelStatus() == highspy.HighsModelStatus.kOptimal
    assert h.getInfo().objective_function_value == pytest.approx(model.get_objective_value(), rel=1e-6, abs=1e-6)


@pytest.mark.parametrize("suffix", [".mps", ".lp"])
@pytest.mark.parametrize("seed", range(3))
def test_a_qp_read_back_solves_as_built_and_writes_the_same_file(model, tmp_path, suffix, seed):
    c, quad, lbs, ubs, rows, rhs, terms = random_qp(seed)
    build(model, c, lbs, ubs, rows, rhs, terms)
    assert model.optimize() == 1
    model.write(str(tmp_path / f"built{suffix}"))
    read = Model(dll_path=quorlix_highs.home())
    read.set_optimizer_attr("Silent", True)
    read.read(tmp_path / f"built{suffix}")
    assert read.get_model_attr("HasQObj") == 1
    assert read.optimize() == 1
    assert read.get_objective_value() == pytest.approx(model.get_objective_value(), rel=1e-6, abs=1e-6)
    read.write(str(tmp_path / f"again{suffix}"))
    assert (tmp_path / f"again{suffix}").read_text() == (tmp_path / f"built{suffix}").read_text()
    # set_objective replaces the whole objective, the quadratic part read included.
    read.set_objective(list(range(len(c))), c, 0.0, 0)
    assert read.get_model_attr("HasQObj") == 0


def test_a_read_non_convex_objective_is_refused_at_the_solve(model, tmp_path):
    (tmp_path / "m.lp").write_text("min\n obj: x + [ - x^2 ]/2\nst\n c: x <= 1\nbounds\n x >= -1\nend\n")
    model.read(tmp_path / "m.lp")
    with pytest.raises(RuntimeError, match="code 12: the quadratic objective is not convex"):
        model.optimize()
    model.set_quadratic_objective([0], [0], [1.0])  # x^2 + x: least at -1/2
    assert model.optimize() == 1
    assert model.get_var_value(0) == pytest.approx(-0.5, abs=1e-6)


@pytest.mark.parametrize("seed", range(4))
def test_deleting_variables_keeps_the_quadratic_part_of_the_others(model, tmp_path, seed):
    c, quad, lbs, ubs, rows, rhs, (var1s, var2s, coeffs) = random_qp(seed)
    n = len(c)
    gone = sorted({0, n - 1} if seed % 2 else {n // 2})
    build(model, c, lbs, ubs, rows, rhs, (var1s, var2s, coeffs), names=[f"v{j}" for j in range(n)])
    assert model.optimize() == 1
    model.delete_vars(gone)
    kept = [j for j in range(n) if j not in gone]
    new = {j: k for k, j in enumerate(kept)}
    fresh = Model(dll_path=quorlix_highs.home())
    fresh.set_optimizer_attr("Silent", True)
    terms = [(new[a], new[b], v) for a, b, v in zip(var1s, var2s, coeffs) if a in new and b in new]
    build(fresh, [c[j] for j in kept], [lbs[j] for j in kept], [ubs[j] for j in kept],
          [[row[j] for j in kept] for row in rows], rhs, tuple(map(list, zip(*terms))), names=[f"v{j}" for j in kept])
    code = model.optimize()
    assert fresh.optimize() == code
    if code == 1:
        assert model.get_objective_value() == pytest.approx(fresh.get_objective_value(), rel=1e-6, abs=1e-6)
    for m, name in ((model, "deleted.lp"), (fresh, "fresh.lp")):
        m.write(str(tmp_path / name))
    assert (tmp_path / "deleted.lp").read_text() == (tmp_path / "fresh.lp").read_text()


def test_deleting_every_variable_of_the_quadratic_part_leaves_none(model):
    x, y = model.add_variables(2, lbs=[-5.0, 0.0], ubs=[5.0, 3.0])
    model.set_objective([x, y], [1.0, -1.0], 0.0, 0)
    model.set_quadratic_objective([x], [x], [1.0])
    model.delete_vars([x])
    assert model.get_model_attr("HasQObj") == 0
    assert model.optimize() == 1
    assert model.get_objective_value() == pytest.approx(-3.0)


def test_the_portfolio_example_matches_the_closed_forms():
    sys.path.insert(0, str(EXAMPLES))
    try:
        import portfolio
    finally:
        sys.path.remove(str(EXAMPLES))
    sigma = np.array(portfolio.SIGMA)
    ones = np.ones(len(sigma))
    inverse = np.linalg.inv(sigma)
    # Least variance with a budget and short positions allowed: w = inv(S) 1 / (1' inv(S) 1).
    code, weights = portfolio.solve_portfolio(None, portfolio.SIGMA, 1.0, long_only=False)
    assert code == 1
    assert weights == pytest.approx(list(inverse @ ones / (ones @ inverse @ ones)), abs=1e-4)
    # Mean-variance, every weight positive so w >= 0 binds nowhere: mu - 2 g S w = l 1 and 1'w = 1.
    mu, gamma = np.array(portfolio.MU), portfolio.RISK_AVERSION
    lam = (ones @ inverse @ mu - 2 * gamma) / (ones @ inverse @ ones)
    expected = inverse @ (mu - lam * ones) / (2 * gamma)
    assert min(expected) > 0
    code, weights = portfolio.solve_portfolio(portfolio.MU, portfolio.SIGMA, gamma)
    assert code == 1
    assert weights == pytest.approx(list(expected), abs=1e-4)
    run = subprocess.run([sys.executable, str(EXAMPLES / "portfolio.py")], check=True, capture_output=True, text=True)
    assert run.stdout.splitlines()[0] == "status: optimal"
    assert f"{100 * expected[0]:6.2f} %" in run.stdout
