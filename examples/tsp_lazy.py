"""The shortest round trip through random points: a travelling salesman with lazy constraints.

Each pair of cities gets a binary variable (1: the trip goes straight between them), and
each city two of them. That alone allows several separate loops ("subtours"); forbidding
them all up front takes a constraint per subset of cities, 2**n of them. Instead the
callback looks at each candidate solution the search finds ("mip_solution"), and for each
loop that misses some cities adds the one constraint it violates, as a lazy constraint:
at most |S| - 1 edges inside the loop's cities S. With a zero gap, the trip found is the
shortest.

    python examples/tsp_lazy.py --cities 40 --seed 3
"""

from __future__ import annotations

import argparse
import math
import random
import time
from dataclasses import dataclass, field

from solver_home import TERMINATION, new_model

Point = tuple[float, float]


def random_points(cities: int, seed: int) -> list[Point]:
    """`cities` points drawn uniformly in the unit square."""
    rng = random.Random(seed)
    return [(rng.random(), rng.random()) for _ in range(cities)]


def loops(cities: int, edges: list[tuple[int, int]]) -> list[list[int]]:
    """The connected parts of the graph on `cities` nodes with these edges, each as its nodes."""
    neighbours: list[list[int]] = [[] for _ in range(cities)]
    for i, j in edges:
        neighbours[i].append(j)
        neighbours[j].append(i)
    seen = [False] * cities
    parts = []
    for start in range(cities):
        if seen[start]:
            continue
        part, stack = [], [start]
        seen[start] = True
        while stack:
            city = stack.pop()
            part.append(city)
            for other in neighbours[city]:
                if not seen[other]:
                    seen[other] = True
                    stack.append(other)
        parts.append(part)
    return parts


@dataclass
class Trip:
    status: str
    length: float | None
    tour: list[int]              # the cities in visiting order, from city 0
    lazy_constraints: int = 0    # subtour constraints the callback added
    candidates: int = 0          # candidate solutions the callback saw
    seconds: float = 0.0
    incumbents: list[float] = field(default_factory=list)  # each new best length, in order


def solve(points: list[Point], time_limit: float | None = None) -> Trip:
    """The shortest round trip through `points`, subtours cut off by lazy constraints."""
    n = len(points)
    model = new_model("tsp")
    model.set_optimizer_attr("Silent", True)
    model.set_optimizer_attr("RelGap", 0.0)
    model.set_optimizer_attr("AbsGap", 0.0)
    if time_limit is not None:
        model.set_optimizer_attr("TimeLimit", time_limit)
    pairs = [(i, j) for i in range(n) for j in range(i + 1, n)]
    x = model.add_variables(len(pairs), vtypes=["B"] * len(pairs))
    edge = dict(zip(pairs, x))
    for city in range(n):
        touching = [edge[min(city, other), max(city, other)] for other in range(n) if other != city]
        model.add_constraint(touching, [1.0] * len(touching), 0.0, "=", 2.0)
    model.set_objective(x, [math.dist(points[i], points[j]) for i, j in pairs], 0.0, 0)

    trip = Trip(status="", length=None, tour=[])

    def cut_subtours(ctx) -> None:
        if ctx.context == "incumbent":
            trip.incumbents.append(ctx.best_objective)
            return
        trip.candidates += 1
        values = ctx.candidate()
        used = [pair for pair, value in zip(pairs, values) if value > 0.5]
        parts = loops(n, used)
        if len(parts) == 1:
            return  # one loop through every city: a trip
        for part in map(set, parts):
            inside = [edge[i, j] for i, j in pairs if i in part and j in part]
            ctx.add_lazy_constraint(inside, [1.0] * len(inside), "<", len(part) - 1)
            trip.lazy_constraints += 1

    model.set_callback(cut_subtours, ["mip_solution", "incumbent"])
    start = time.perf_counter()
    code = model.optimize()
    trip.seconds = time.perf_counter() - start
    trip.status = TERMINATION[code]
    if model.get_objective_value() is not None:
        trip.length = model.get_objective_value()
        used = [pair for pair, variable in edge.items() if model.get_var_value(variable) > 0.5]
        trip.tour = tour_order(n, used)
    return trip


def tour_order(cities: int, edges: list[tuple[int, int]]) -> list[int]:
    """The cities of one loop in visiting order, from city 0."""
    neighbours: list[list[int]] = [[] for _ in range(cities)]
    for i, j in edges:
        neighbours[i].append(j)
        neighbours[j].append(i)
    order, previous, city = [0], -1, 0
    while len(order) < cities:
        step = next(other for other in neighbours[city] if other != previous)
        previous, city = city, step
        order.append(city)
    return order


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cities", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    points = random_points(args.cities, args.seed)
    trip = solve(points)
    print(f"status: {trip.status}")
    if trip.length is None:
        return
    print(f"  length: {trip.length:.6f}")
    print(f"  tour: {' '.join(map(str, trip.tour))}")
    print(f"  candidates seen: {trip.candidates}, subtour constraints added: {trip.lazy_constraints}")
    print(f"  solved in {trip.seconds:.2f} s")


if __name__ == "__main__":
    main()
