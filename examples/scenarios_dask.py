"""A scenario sweep on Dask's distributed scheduler: one production plan per scenario.

A workshop makes tables, chairs and shelves from wood and labour. Each scenario is a guess at next
month: how much wood and labour there will be, what each product will sell for and how many will
sell. Every scenario is an independent MIP, so the sweep spreads them over Dask's workers: each task
gets the scenario as plain data, builds its own model from it, solves it and returns plain values
(a model belongs to the thread that made it and is never sent anywhere).

    python examples/scenarios_dask.py                # a local cluster of 2 worker processes
    python examples/scenarios_dask.py --workers 4
    python examples/scenarios_dask.py --scheduler tcp://host:8786   # a running cluster

Needs `pip install "dask[distributed]"`; the workers need quorlix_copt (and COPT or the bundled
runtime) installed too.
"""

from __future__ import annotations

import argparse
import random
from typing import Any

from solver_home import TERMINATION, new_model

PRODUCTS = ["tables", "chairs", "shelves"]
WOOD_PER_UNIT = [8.0, 3.0, 5.0]     # m of board per unit
LABOUR_PER_UNIT = [6.0, 2.0, 3.0]   # hours per unit


def make_scenarios(count: int, seed: int = 7) -> list[dict[str, Any]]:
    """`count` scenarios as plain data (lists and floats), the same for the same seed."""
    rng = random.Random(seed)
    return [
        {
            "name": f"s{i:02d}",
            "wood": rng.uniform(200.0, 400.0),
            "labour": rng.uniform(120.0, 240.0),
            "price": [rng.uniform(90.0, 140.0), rng.uniform(25.0, 45.0), rng.uniform(40.0, 70.0)],
            "demand": [float(rng.randint(5, 25)), float(rng.randint(20, 60)), float(rng.randint(10, 40))],
        }
        for i in range(count)
    ]


def solve_scenario(scenario: dict[str, Any]) -> dict[str, Any]:
    """Builds and solves one scenario's model here, in the calling task; returns plain values only."""
    model = new_model(f"plan-{scenario['name']}")
    model.set_optimizer_attr("Silent", True)
    model.set_optimizer_attr("Threads", 1)  # the workers already run side by side
    make = model.add_variables(len(PRODUCTS), names=PRODUCTS, vtypes=["I"] * len(PRODUCTS), ubs=scenario["demand"])
    model.add_constraint(make, WOOD_PER_UNIT, 0.0, "<", scenario["wood"], name="wood")
    model.add_constraint(make, LABOUR_PER_UNIT, 0.0, "<", scenario["labour"], name="labour")
    model.set_objective(make, scenario["price"], 0.0, 1)  # 1: maximize the revenue
    code = model.optimize()
    plan = model.get_var_values()
    return {
        "name": scenario["name"],
        "status": TERMINATION[code],
        "revenue": model.get_objective_value(),
        "plan": None if plan is None else [round(units) for units in plan],
    }


def solve_serially(scenarios: list[dict[str, Any]]) -> list[dict[str, Any]]:
    return [solve_scenario(scenario) for scenario in scenarios]


def solve_on_dask(client: Any, scenarios: list[dict[str, Any]]) -> list[dict[str, Any]]:
    """One task per scenario on the client's cluster; the results in the scenarios' order."""
    futures = client.map(solve_scenario, scenarios, pure=False)
    return client.gather(futures)


def main() -> None:
    parser = argparse.ArgumentParser(description="A scenario sweep of production plans on Dask.")
    parser.add_argument("--scenarios", type=int, default=24)
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the local cluster")
    parser.add_argument("--scheduler", help="the address of a running Dask scheduler instead of a local cluster")
    arguments = parser.parse_args()

    from dask.distributed import Client, LocalCluster

    scenarios = make_scenarios(arguments.scenarios)
    if arguments.scheduler:
        with Client(arguments.scheduler) as client:
            results = solve_on_dask(client, scenarios)
    else:
        with LocalCluster(n_workers=arguments.workers, threads_per_worker=1, processes=True) as cluster, \
                Client(cluster) as client:
            results = solve_on_dask(client, scenarios)
    for result in results:
        plan = "" if result["plan"] is None else "  ".join(f"{n:3d} {p}" for n, p in zip(result["plan"], PRODUCTS))
        revenue = "-" if result["revenue"] is None else f"{result['revenue']:9.2f}"
        print(f"{result['name']}  {result['status']:<8}  revenue {revenue}  {plan}")
    best = max((r for r in results if r["revenue"] is not None), key=lambda r: r["revenue"])
    print(f"best scenario: {best['name']} ({best['revenue']:.2f})")


if __name__ == "__main__":
    main()
