"""A mean-variance portfolio as a quadratic program.

An investor splits a budget over four assets with expected yearly returns MU and covariance SIGMA.
A portfolio of weights w (summing to 1, none negative) earns MU . w on average, at the risk (the
variance of its return) w . SIGMA . w. The investor trades one against the other:

    maximize  MU . w  -  RISK_AVERSION * w . SIGMA . w    subject to  sum(w) = 1,  w >= 0

The objective's quadratic part is stated term by term, sum q[k] * w[i[k]] * w[j[k]], exactly as
written (no factor 1/2), with set_quadratic_objective. The solver needs it concave to maximize (the
covariance matrix makes it so); the HiGHS runtime checks that before it solves.
"""

from __future__ import annotations

from collections.abc import Sequence

from solver_home import TERMINATION, new_model

ASSETS = ["bonds", "real estate", "stocks", "commodities"]
MU = [0.03, 0.06, 0.08, 0.05]
SIGMA = [
    [0.0025, 0.0010, 0.0005, 0.0000],
    [0.0010, 0.0225, 0.0090, 0.0030],
    [0.0005, 0.0090, 0.0400, 0.0060],
    [0.0000, 0.0030, 0.0060, 0.0324],
]
RISK_AVERSION = 2.0


def solve_portfolio(mu: Sequence[float] | None, sigma: Sequence[Sequence[float]], risk_aversion: float,
                    long_only: bool = True) -> tuple[int, list[float]]:
    """The optimal weights: maximize mu . w - risk_aversion * w . sigma . w with sum(w) = 1; without
    `mu`, the portfolio of least variance. Short positions (negative weights) only when not long_only.
    Returns optimize()'s code and the weights (empty without a solution)."""
    n = len(sigma)
    model = new_model("portfolio")
    model.set_optimizer_attr("Silent", True)
    weights = model.add_variables(n, lbs=[0.0 if long_only else float("-inf")] * n)
    model.add_constraint(weights, [1.0] * n, 0.0, "=", 1.0, name="budget")
    model.set_objective(weights, list(mu) if mu is not None else [0.0] * n, 0.0, 1)  # 1: maximize
    # -risk_aversion * sum over i, j of sigma[i][j] w[i] w[j], one term per nonzero entry
    var1s, var2s, coeffs = [], [], []
    for i in range(n):
        for j in range(n):
            if sigma[i][j] != 0.0:
                var1s.append(weights[i])
                var2s.append(weights[j])
                coeffs.append(-risk_aversion * sigma[i][j])
    model.set_quadratic_objective(var1s, var2s, coeffs)
    code = model.optimize()
    values = model.get_var_values(weights) if code == 1 else None
    return code, values or []


def main() -> None:
    code, weights = solve_portfolio(MU, SIGMA, RISK_AVERSION)
    print(f"status: {TERMINATION[code]}")
    if code != 1:
        return
    for asset, weight in zip(ASSETS, weights):
        print(f"  {asset:12s} {100 * weight:6.2f} %")
    expected = sum(m * w for m, w in zip(MU, weights))
    variance = sum(weights[i] * SIGMA[i][j] * weights[j] for i in range(len(MU)) for j in range(len(MU)))
    print(f"expected return: {100 * expected:.2f} %, standard deviation: {100 * variance ** 0.5:.2f} %")


if __name__ == "__main__":
    main()
