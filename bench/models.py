"""The benchmark models, generated once here so that every builder gets the identical model.

A model is held in the shape of the module's batch arguments (plain Python lists), which
is also what the peers are fed from. `write_native` turns it into the exact arrays that
the module hands to COPT, for the C++ baseline to read in advance.
"""

from __future__ import annotations

import array
import struct
from dataclasses import dataclass

COPT_INFINITY = 1e30
NATIVE_MAGIC = b"QXBENCH1"


@dataclass
class ModelData:
    name: str
    n_vars: int
    vtypes: list[str] | None
    lbs: list[float]
    ubs: list[float]
    fs_vars: list[list[int]]
    fs_coeffs: list[list[float]]
    fs_consts: list[float]
    senses: list[str]
    rhss: list[float]
    obj_vars: list[int]
    obj_coeffs: list[float]
    obj_const: float
    obj_sense: int  # 1 maximizes, 0 minimizes (the module's convention)

    @property
    def n_rows(self) -> int:
        return len(self.fs_vars)

    @property
    def nnz(self) -> int:
        return sum(len(row) for row in self.fs_vars)


def lp_model(n: int) -> ModelData:
    """A pure LP on an n-by-n torus: 2n^2 columns x, y and 2n^2 rows of two terms each.

    x[i,j] + y[i,j+1] >= 1 + (i*j) % 5 and x[i+1,j] - y[i,j] <= (i+j) % 3, with
    0 <= x, y <= 10 and a positive cost on every column: feasible and bounded.
    """
    cells = n * n
    n_vars = 2 * cells
    cover_vars = [[i * n + j, cells + i * n + (j + 1) % n] for i in range(n) for j in range(n)]
    link_vars = [[((i + 1) % n) * n + j, cells + i * n + j] for i in range(n) for j in range(n)]
    cover_rhs = [float(1 + (i * j) % 5) for i in range(n) for j in range(n)]
    link_rhs = [float((i + j) % 3) for i in range(n) for j in range(n)]
    x_costs = [float(1 + (i + j) % 4) for i in range(n) for j in range(n)]
    y_costs = [float(2 + (i * j) % 3) for i in range(n) for j in range(n)]
    return ModelData(
        name=f"lp-{n}",
        n_vars=n_vars,
        vtypes=None,
        lbs=[0.0] * n_vars,
        ubs=[10.0] * n_vars,
        fs_vars=cover_vars + link_vars,
        fs_coeffs=[[1.0, 1.0] for _ in range(cells)] + [[1.0, -1.0] for _ in range(cells)],
        fs_consts=[0.0] * (2 * cells),
        senses=[">"] * cells + ["<"] * cells,
        rhss=cover_rhs + link_rhs,
        obj_vars=list(range(n_vars)),
        obj_coeffs=x_costs + y_costs,
        obj_const=0.0,
        obj_sense=0,
    )


def queens_model(n: int) -> ModelData:
    """The n-Queens 0/1 model: one queen per row and per column, at most one per diagonal.

    n^2 binary columns; about 4n^2 nonzeros (4 million for n = 1000); maximize the queens.
    """
    n_vars = n * n
    fs_vars: list[list[int]] = []
    senses: list[str] = []
    for i in range(n):
        fs_vars.append([i * n + j for j in range(n)])
    for j in range(n):
        fs_vars.append([i * n + j for i in range(n)])
    senses += ["="] * (2 * n)
    for d in range(-(n - 2), n - 1):  # i - j = d, diagonals of two or more cells
        fs_vars.append([i * n + (i - d) for i in range(max(0, d), min(n, n + d))])
    for s in range(1, 2 * n - 2):  # i + j = s, anti-diagonals of two or more cells
        fs_vars.append([i * n + (s - i) for i in range(max(0, s - n + 1), min(n, s + 1))])
    senses += ["<"] * (len(fs_vars) - 2 * n)
    return ModelData(
        name=f"queens-{n}",
        n_vars=n_vars,
        vtypes=["B"] * n_vars,
        lbs=[0.0] * n_vars,
        ubs=[1.0] * n_vars,
        fs_vars=fs_vars,
        fs_coeffs=[[1.0] * len(row) for row in fs_vars],
        fs_consts=[0.0] * len(fs_vars),
        senses=senses,
        rhss=[1.0] * len(fs_vars),
        obj_vars=list(range(n_vars)),
        obj_coeffs=[1.0] * n_vars,
        obj_const=0.0,
        obj_sense=1,
    )


GENERATORS = {"lp": lp_model, "queens": queens_model}


def make_model(kind: str, n: int) -> ModelData:
    return GENERATORS[kind](n)


def _clamp(value: float) -> float:
    return min(COPT_INFINITY, max(-COPT_INFINITY, value))


def row_bounds(sense: str, rhs: float, constant: float) -> tuple[float, float]:
    """The clamped row bounds the module passes for one constraint."""
    shifted = rhs - constant
    if sense == "<":
        return -COPT_INFINITY, _clamp(shifted)
    if sense == ">":
        return _clamp(shifted), COPT_INFINITY
    return _clamp(shifted), _clamp(shifted)


def write_native(model: ModelData, path: str) -> None:
    """Writes the COPT-form arrays of `model` for the C++ baseline.

    Layout: magic, then int64 columns, rows, nonzeros, objective sense (1 or -1),
    float64 objective constant, then column types (bytes), lower, upper (float64),
    row starts, row counts, column indices (int32), values, row lower, row upper,
    dense objective (float64).
    """
    starts = array.array("i")
    counts = array.array("i")
    indices = array.array("i")
    values = array.array("d")
    lower = array.array("d")
    upper = array.array("d")
    for row_vars, row_coeffs, const, sense, rhs in zip(
        model.fs_vars, model.fs_coeffs, model.fs_consts, model.senses, model.rhss
    ):
        starts.append(len(indices))
        counts.append(len(row_vars))
        indices.extend(row_vars)
        values.extend(row_coeffs)
        lo, up = row_bounds(sense, rhs, const)
        lower.append(lo)
        upper.append(up)
    objective = array.array("d", bytes(8 * model.n_vars))
    for j, c in zip(model.obj_vars, model.obj_coeffs):
        objective[j] += c
    types = "".join(model.vtypes) if model.vtypes is not None else "C" * model.n_vars
    col_lower = array.array("d", (_clamp(v) for v in model.lbs))
    col_upper = array.array("d", (_clamp(v) for v in model.ubs))
    with open(path, "wb") as out:
        out.write(NATIVE_MAGIC)
        sense = -1 if model.obj_sense == 1 else 1
        out.write(struct.pack("<qqqqd", model.n_vars, model.n_rows, len(indices), sense, model.obj_const))
        out.write(types.encode("ascii"))
        for block in (col_lower, col_upper, starts, counts, indices, values, lower, upper, objective):
            block.tofile(out)
