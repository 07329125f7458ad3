"""The models of the solve-time comparison: 33 LPs and MIPs from 11 families, three sizes each,
all generated here from fixed seeds so that both sides solve the identical model.

Each is a models.ModelData, built by our module from its lists and by highspy with its array calls. Sizes are
chosen so that the set spans solves from a few hundred microseconds to a few seconds.
"""

from __future__ import annotations

import random
from collections.abc import Callable

from models import ModelData, lp_model, queens_model


def _model(name: str, n_vars: int, rows: list[tuple[list[int], list[float], str, float]], obj: list[float],
           *, ubs: list[float] | None = None, vtypes: list[str] | None = None, maximize: bool = False) -> ModelData:
    return ModelData(
        name=name,
        n_vars=n_vars,
        vtypes=vtypes,
        lbs=[0.0] * n_vars,
        ubs=ubs if ubs is not None else [1e30] * n_vars,
        fs_vars=[row[0] for row in rows],
        fs_coeffs=[row[1] for row in rows],
        fs_consts=[0.0] * len(rows),
        senses=[row[2] for row in rows],
        rhss=[row[3] for row in rows],
        obj_vars=list(range(n_vars)),
        obj_coeffs=obj,
        obj_const=0.0,
        obj_sense=1 if maximize else 0,
    )


def transportation(m: int, n: int, seed: int) -> ModelData:
    """Ship from m sources to n sinks at least cost: supplies are 20% above total demand."""
    rng = random.Random(seed)
    demand = [float(rng.randint(10, 100)) for _ in range(n)]
    supply_each = 1.2 * sum(demand) / m
    rows = [([i * n + j for j in range(n)], [1.0] * n, "<", round(supply_each, 3)) for i in range(m)]
    rows += [([i * n + j for i in range(m)], [1.0] * m, ">", demand[j]) for j in range(n)]
    cost = [float(rng.randint(1, 50)) for _ in range(m * n)]
    return _model(f"transport-{m}x{n}", m * n, rows, cost)


def packing_lp(rows_count: int, cols: int, density: float, seed: int) -> ModelData:
    """max c.x subject to A x <= b, A >= 0 sparse, 0 <= x <= 1: a random resource allocation."""
    rng = random.Random(seed)
    rows = []
    for _ in range(rows_count):
        picked = sorted(rng.sample(range(cols), max(2, int(density * cols))))
        coeffs = [float(rng.randint(1, 20)) for _ in picked]
        rows.append((picked, coeffs, "<", round(0.3 * sum(coeffs), 3)))
    obj = [float(rng.randint(1, 30)) for _ in range(cols)]
    return _model(f"packing-{rows_count}x{cols}", cols, rows, obj, ubs=[1.0] * cols, maximize=True)


def grid_flow(k: int, seed: int) -> ModelData:
    """A minimum-cost flow on a k-by-k grid with arcs both ways, from one corner to the other."""
    rng = random.Random(seed)
    arcs: list[tuple[int, int]] = []
    for r in range(k):
        for c in range(k):
            v = r * k + c
            if c + 1 < k:
                arcs += [(v, v + 1), (v + 1, v)]
            if r + 1 < k:
                arcs += [(v, v + k), (v + k, v)]
    out_arcs: list[list[int]] = [[] for _ in range(k * k)]
    in_arcs: list[list[int]] = [[] for _ in range(k * k)]
    for a, (u, v) in enumerate(arcs):
        out_arcs[u].append(a)
        in_arcs[v].append(a)
    flow = 8.0  # below the corners' smallest cut (two arcs of at least 5)
    rows = []
    for v in range(k * k):
        net = flow if v == 0 else -flow if v == k * k - 1 else 0.0
        rows.append((out_arcs[v] + in_arcs[v], [1.0] * len(out_arcs[v]) + [-1.0] * len(in_arcs[v]), "=", net))
    capacity = [float(rng.randint(5, 15)) for _ in arcs]
    cost = [float(rng.randint(1, 10)) for _ in arcs]
    return _model(f"flow-{k}x{k}", len(arcs), rows, cost, ubs=capacity)


def assignment(n: int, seed: int) -> ModelData:
    """Assign n workers to n jobs at least cost (an LP with an integral optimum)."""
    rng = random.Random(seed)
    rows = [([i * n + j for j in range(n)], [1.0] * n, "=", 1.0) for i in range(n)]
    rows += [([i * n + j for i in range(n)], [1.0] * n, "=", 1.0) for j in range(n)]
    cost = [float(rng.randint(1, 100)) for _ in range(n * n)]
    return _model(f"assignment-{n}", n * n, rows, cost)


def production(products: int, periods: int, seed: int) -> ModelData:
    """Multi-period production with stock: make, hold, meet demand, limited machine hours."""
    rng = random.Random(seed)
    make = lambda p, t: p * periods + t  # noqa: E731
    hold = lambda p, t: products * periods + p * periods + t  # noqa: E731
    n_vars = 2 * products * periods
    rows = []
    for p in range(products):
        for t in range(periods):
            demand = float(rng.randint(0, 40))
            # stock[t-1] + make[t] - stock[t] = demand[t]
            terms = [make(p, t), hold(p, t)]
            coeffs = [1.0, -1.0]
            if t > 0:
                terms.append(hold(p, t - 1))
                coeffs.append(1.0)
            rows.append((terms, coeffs, "=", demand))
    hours = [float(rng.randint(1, 4)) for _ in range(products)]
    for t in range(periods):
        rows.append(([make(p, t) for p in range(products)], hours, "<", 80.0 * products))
    cost = [float(rng.randint(5, 20)) for _ in range(products * periods)] + [1.0] * (products * periods)
    return _model(f"production-{products}x{periods}", n_vars, rows, cost)


def knapsack(items: int, dimensions: int, seed: int) -> ModelData:
    """A multi-dimensional 0-1 knapsack with capacities at half of each dimension's weight."""
    rng = random.Random(seed)
    rows = []
    for _ in range(dimensions):
        weights = [float(rng.randint(5, 60)) for _ in range(items)]
        rows.append((list(range(items)), weights, "<", float(int(sum(weights) / 2))))
    profit = [float(rng.randint(10, 80)) for _ in range(items)]
    return _model(f"knapsack-{items}x{dimensions}", items, rows, profit, ubs=[1.0] * items, vtypes=["B"] * items,
                  maximize=True)


def set_cover(elements: int, sets: int, seed: int) -> ModelData:
    """Cover every element by the cheapest choice of sets; each set covers about 5% of them."""
    rng = random.Random(seed)
    members = [rng.sample(range(elements), max(2, elements // 20)) for _ in range(sets)]
    covering: list[list[int]] = [[] for _ in range(elements)]
    for s, chosen in enumerate(members):
        for e in chosen:
            covering[e].append(s)
    for e in range(elements):
        if not covering[e]:
            covering[e].append(rng.randrange(sets))
    rows = [(sorted(set(cover)), [1.0] * len(set(cover)), ">", 1.0) for cover in covering]
    cost = [float(rng.randint(1, 10)) for _ in range(sets)]
    return _model(f"setcover-{elements}x{sets}", sets, rows, cost, ubs=[1.0] * sets, vtypes=["B"] * sets)


def facility(facilities: int, customers: int, seed: int) -> ModelData:
    """Capacitated facility location: open facilities (binary) and serve every customer's demand."""
    rng = random.Random(seed)
    open_var = lambda f: f  # noqa: E731
    serve = lambda f, c: facilities + f * customers + c  # noqa: E731
    n_vars = facilities + facilities * customers
    demand = [float(rng.randint(5, 35)) for _ in range(customers)]
    capacity = 2.5 * sum(demand) / facilities
    rows = [([serve(f, c) for f in range(facilities)], [1.0] * facilities, "=", 1.0) for c in range(customers)]
    for f in range(facilities):
        rows.append(([serve(f, c) for c in range(customers)] + [open_var(f)], demand + [-capacity], "<", 0.0))
    fixed = [float(rng.randint(200, 600)) for _ in range(facilities)]
    ship = [float(rng.randint(1, 40)) * demand[c] / 10 for _ in range(facilities) for c in range(customers)]
    return _model(f"facility-{facilities}x{customers}", n_vars, rows, fixed + ship,
                  ubs=[1.0] * n_vars, vtypes=["B"] * facilities + ["C"] * (facilities * customers))


def lot_sizing(items: int, periods: int, seed: int) -> ModelData:
    """Uncapacitated lot sizing with setups: produce only in periods whose setup (binary) is paid."""
    rng = random.Random(seed)
    make = lambda i, t: i * periods + t  # noqa: E731
    stock = lambda i, t: items * periods + i * periods + t  # noqa: E731
    setup = lambda i, t: 2 * items * periods + i * periods + t  # noqa: E731
    n_vars = 3 * items * periods
    rows = []
    big = [0.0] * items
    demands = [[float(rng.randint(0, 30)) for _ in range(periods)] for _ in range(items)]
    for i in range(items):
        big[i] = sum(demands[i])
        for t in range(periods):
            terms = [make(i, t), stock(i, t)] + ([stock(i, t - 1)] if t > 0 else [])
            rows.append((terms, [1.0, -1.0] + ([1.0] if t > 0 else []), "=", demands[i][t]))
            rows.append(([make(i, t), setup(i, t)], [1.0, -big[i]], "<", 0.0))
    ubs = [1e30] * (2 * items * periods) + [1.0] * (items * periods)
    vtypes = ["C"] * (2 * items * periods) + ["B"] * (items * periods)
    cost = [2.0] * (items * periods) + [1.0] * (items * periods) + [
        float(rng.randint(20, 80)) for _ in range(items * periods)]
    return _model(f"lotsizing-{items}x{periods}", n_vars, rows, cost, ubs=ubs, vtypes=vtypes)


# Three sizes per family, from sub-millisecond solves up.
FAMILIES: list[Callable[[], ModelData]] = [
    *(lambda n=n: lp_model(n) for n in (8, 40, 100)),
    *(lambda n=n: queens_model(n) for n in (8, 16, 30)),
    *(lambda s=s: transportation(*s, seed=1) for s in ((5, 10), (30, 60), (80, 160))),
    *(lambda s=s: packing_lp(*s, seed=2) for s in ((20, 50, 0.3), (200, 400, 0.05), (600, 1200, 0.02))),
    *(lambda k=k: grid_flow(k, seed=3) for k in (5, 20, 45)),
    *(lambda n=n: assignment(n, seed=4) for n in (8, 40, 120)),
    *(lambda s=s: production(*s, seed=5) for s in ((4, 6), (30, 40), (100, 120))),
    *(lambda s=s: knapsack(*s, seed=6) for s in ((15, 2), (30, 3), (45, 4))),
    *(lambda s=s: set_cover(*s, seed=7) for s in ((30, 40), (150, 200), (200, 260))),
    *(lambda s=s: facility(*s, seed=8) for s in ((4, 10), (10, 40), (20, 80))),
    *(lambda s=s: lot_sizing(*s, seed=9) for s in ((2, 6), (6, 20), (12, 40))),
]


def all_models() -> list[ModelData]:
    return [make() for make in FAMILIES]
