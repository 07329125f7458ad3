"""Reading back and deleting on the HiGHS runtime: random models read back bit for bit what was built and
changed; deleting and then adding gives the model built afresh without the deleted parts (every getter,
the written files, the optimum); refused deletions change nothing."""

from __future__ import annotations

import math
import random
import struct
from dataclasses import dataclass, field

import highspy
import pytest

import quorlix_highs
from quorlix_copt import Model

INF = math.inf


def new_model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    m.set_optimizer_attr("TimeLimit", 20.0)
    return m


def bits(values):
    """Floats as their bit patterns, so that -0.0 and 0.0 (and every last bit) count as different."""
    if isinstance(values, float):
        return struct.pack("<d", values)
    return [bits(v) for v in values]


@dataclass
class Mirror:
    """What the model should hold, kept by the rules of adding and changing, in Python."""

    names: list[str] = field(default_factory=list)
    types: list[str] = field(default_factory=list)
    lbs: list[float] = field(default_factory=list)
    ubs: list[float] = field(default_factory=list)
    obj: list[float] = field(default_factory=list)
    # None: a row added without a name by add_constraints_csr, which passes none to COPT
    con_names: list[str | None] = field(default_factory=list)
    con_lbs: list[float] = field(default_factory=list)
    con_ubs: list[float] = field(default_factory=list)
    rows: list[dict[int, float]] = field(default_factory=list)
    sense: int = 0
    constant: float = 0.0

    def constraint_names(self) -> list[str]:
        """The names read back: an unnamed row's is the runtime's default of its current index."""
        return [name if name is not None else f"c{i}" for i, name in enumerate(self.con_names)]


def stored(bound: float) -> float:
    """A bound as it reads back: at or beyond COPT's infinity it is infinite."""
    return INF if bound >= 1e30 else -INF if bound <= -1e30 else bound


def coefficient(rng: random.Random) -> float:
    return rng.choice([-1, 1]) * rng.uniform(0.5, 20.0)


def random_bound_pair(rng: random.Random) -> tuple[float, float]:
    """Mostly around 0, so that most random models are feasible; beyond 1e30 is infinite."""
    lb = rng.choice([-INF, 0.0, -rng.uniform(0, 50), rng.uniform(0, 0.5), -3e30])
    ub = rng.choice([INF, 2e31, max(lb, 0.0) + rng.uniform(0, 50)])
    return lb, ub


def add_random_variables(m: Model, mirror: Mirror, rng: random.Random, n: int) -> None:
    first = len(mirror.names)
    names = [f"v{first + i}_{rng.randint(0, 99)}" for i in range(n)] if rng.random() < 0.6 else None
    types = [rng.choice("CCBI") for _ in range(n)]
    pairs = [random_bound_pair(rng) for _ in range(n)]
    m.add_variables(n, names=names, vtypes=types, lbs=[p[0] for p in pairs], ubs=[p[1] for p in pairs])
    for i, (vtype, (lb, ub)) in enumerate(zip(types, pairs)):
        lb, ub = stored(lb), stored(ub)
        if vtype == "B":  # the runtime narrows a binary column's bounds
            lb, ub = max(lb, 0.0), min(ub, 1.0)
        mirror.names.append(names[i] if names else f"x{first + i}")
        mirror.types.append(vtype)
        mirror.lbs.append(lb)
        mirror.ubs.append(ub)
        mirror.obj.append(0.0)


def random_terms(rng: random.Random, n: int) -> list[tuple[int, float]]:
    terms = [(j, coefficient(rng)) for j in rng.sample(range(n), rng.randint(0, min(n, 5)))]
    if terms and rng.random() < 0.3:
        terms.append(terms[0])  # a repeated variable: its coefficients are summed
    return terms


def summed(terms: list[tuple[int, float]]) -> dict[int, float]:
    row: dict[int, float] = {}
    for j, a in terms:
        row[j] = row[j] + a if j in row else a
    return row


def add_random_constraints(m: Model, mirror: Mirror, rng: random.Random, k: int) -> None:
    n = len(mirror.names)
    first = len(mirror.con_names)
    batch = [random_terms(rng, n) for _ in range(k)]
    how = rng.choice(["single", "batch", "csr"])
    names = [f"r{first + i}" for i in range(k)] if rng.random() < 0.5 else None
    if how == "csr":
        indptr, indices, values, lbs, ubs = [0], [], [], [], []
        for terms in batch:
            indices += [j for j, _ in terms]
            values += [a for _, a in terms]
            indptr.append(len(indices))
            lbs.append(rng.choice([-rng.uniform(0, 30), -INF]))
            ubs.append(rng.choice([rng.uniform(0, 30), INF]))
        m.add_constraints_csr(indptr, indices, values, lbs, ubs, names)
        sides = list(zip(lbs, ubs))
    else:
        consts = [rng.uniform(-5, 5) for _ in range(k)]
        senses = [rng.choice("<<>>=") for _ in range(k)]
        rhss = [c + {"<": rng.uniform(0, 30), ">": -rng.uniform(0, 30), "=": 0.0}[s] for c, s in zip(consts, senses)]
        if how == "single":
            for i, terms in enumerate(batch):
                m.add_constraint([j for j, _ in terms], [a for _, a in terms], consts[i], senses[i], rhss[i],
                                 names[i] if names else None)
        else:
            m.add_constraints([[j for j, _ in t] for t in batch], [[a for _, a in t] for t in batch], consts,
                              senses, rhss, names)
        # the constant moves into the bounds
        sides = [((rhs - c) if s != "<" else -INF, (rhs - c) if s != ">" else INF)
                 for c, s, rhs in zip(consts, senses, rhss)]
    for i, (terms, (lb, ub)) in enumerate(zip(batch, sides)):
        mirror.con_names.append(names[i] if names else None if how == "csr" else f"c{first + i}")
        mirror.con_lbs.append(stored(lb))
        mirror.con_ubs.append(stored(ub))
        mirror.rows.append(summed(terms))


def random_changes(m: Model, mirror: Mirror, rng: random.Random, count: int) -> None:
    n, k = len(mirror.names), len(mirror.con_names)
    for _ in range(count):
        kind = rng.choice(["bounds", "type", "objective", "coefficient", "row-bounds"])
        if kind == "bounds" and n:
            j = rng.randrange(n)
            lb, ub = random_bound_pair(rng)
            m.set_var_bounds(j, lb, ub)
            lb, ub = stored(lb), stored(ub)
            if mirror.types[j] == "B":
                lb, ub = max(lb, 0.0), min(ub, 1.0)
            mirror.lbs[j], mirror.ubs[j] = lb, ub
        elif kind == "type" and n:
            j = rng.randrange(n)
            vtype = rng.choice("CBI")
            m.set_var_type(j, vtype)
            mirror.types[j] = vtype
            if vtype == "B":
                mirror.lbs[j], mirror.ubs[j] = max(mirror.lbs[j], 0.0), min(mirror.ubs[j], 1.0)
        elif kind == "objective" and n:
            j, value = rng.randrange(n), coefficient(rng)
            m.set_objective_coefficient(j, value)
            mirror.obj[j] = value
        elif kind == "coefficient" and n and k:
            i, j = rng.randrange(k), rng.randrange(n)
            value = rng.choice([0.0, coefficient(rng)])
            m.set_coefficient(i, j, value)
            mirror.rows[i].pop(j, None)
            if value != 0.0:
                mirror.rows[i][j] = value
        elif kind == "row-bounds" and k:
            i = rng.randrange(k)
            lb, ub = -rng.uniform(0, 30), rng.choice([rng.uniform(0, 30), INF])
            m.set_constraint_bounds(i, lb, ub)
            mirror.con_lbs[i], mirror.con_ubs[i] = lb, ub


def set_random_objective(m: Model, mirror: Mirror, rng: random.Random) -> None:
    n = len(mirror.names)
    terms = [(j, coefficient(rng)) for j in rng.sample(range(n), min(n, 6))]
    if terms:
        terms.append(terms[-1])
    constant = rng.uniform(-100, 100)
    sense = rng.choice([0, 1])
    m.set_objective([j for j, _ in terms], [a for _, a in terms], constant, sense)
    mirror.obj = [0.0] * n
    for j, a in terms:
        mirror.obj[j] += a  # the dense objective starts from 0.0 and adds each term in order
    mirror.sense, mirror.constant = sense, constant


def random_model(seed: int) -> tuple[Model, Mirror]:
    rng = random.Random(seed)
    m, mirror = new_model(), Mirror()
    add_random_variables(m, mirror, rng, rng.randint(1, 8))
    add_random_constraints(m, mirror, rng, rng.randint(0, 4))
    set_random_objective(m, mirror, rng)
    add_random_variables(m, mirror, rng, rng.randint(0, 4))
    add_random_constraints(m, mirror, rng, rng.randint(0, 4))
    random_changes(m, mirror, rng, rng.randint(0, 12))
    return m, mirror


def read_all(m: Model) -> dict:
    """Everything the getters say about the model, floats as bits."""
    cons = m.get_model_attr("Rows")
    rows = [m.get_row(i) for i in range(cons)]
    return {
        "counts": [m.get_model_attr(a) for a in ("Cols", "Rows", "Elems")],
        "names": m.get_var_names(), "types": m.get_var_types(), "bounds": [bits(b) for b in m.get_var_bounds()],
        "obj": bits(m.get_objective_coefficients()), "con_names": m.get_constraint_names(),
        "con_bounds": [bits(b) for b in m.get_constraint_bounds()],
        "rows": [(ids, bits(coeffs)) for ids, coeffs in rows],
        "entries": [bits(m.get_coefficient(i, j)) for i in range(cons) for j in range(m.get_model_attr("Cols"))],
        "sense": m.get_objective_sense(), "constant": bits(m.get_objective_constant()),
    }


def expected(mirror: Mirror) -> dict:
    n = len(mirror.names)
    return {
        "counts": [n, len(mirror.rows), sum(len(r) for r in mirror.rows)],
        "names": mirror.names, "types": mirror.types, "bounds": [bits(mirror.lbs), bits(mirror.ubs)],
        "obj": bits(mirror.obj), "con_names": mirror.constraint_names(),
        "con_bounds": [bits(mirror.con_lbs), bits(mirror.con_ubs)],
        "rows": [(sorted(r), bits([r[j] for j in sorted(r)])) for r in mirror.rows],
        "entries": [bits(r.get(j, 0.0)) for r in mirror.rows for j in range(n)],
        "sense": mirror.sense, "constant": bits(mirror.constant),
    }


@pytest.mark.parametrize("seed", range(40))
def test_the_getters_read_back_bit_for_bit_what_was_built_and_changed(seed):
    m, mirror = random_model(seed)
    assert read_all(m) == expected(mirror)
    # single and listed forms agree with the whole lists
    j = seed % len(mirror.names)
    assert m.get_var_name(j) == mirror.names[j]
    assert m.get_var_names([j, 0, j]) == [mirror.names[j], mirror.names[0], mirror.names[j]]
    assert bits(m.get_var_bounds([j])[0]) == bits([mirror.lbs[j]])
    if mirror.rows:
        assert m.get_constraint_name(len(mirror.rows) - 1) == mirror.constraint_names()[-1]


# --- deleting, against the model built afresh without the deleted parts ------------------------------------

def rebuild(mirror: Mirror) -> Model:
    """The model of `mirror` built afresh, every value given as it is stored."""
    m = new_model()
    n = len(mirror.names)
    # bounds that cross (a single side may cross the other) are given one side at a time
    m.add_variables(n, names=mirror.names, vtypes=mirror.types, lbs=[min(lb, ub) for lb, ub in zip(mirror.lbs, mirror.ubs)],
                    ubs=mirror.ubs)
    crossed = [j for j in range(n) if mirror.lbs[j] > mirror.ubs[j]]
    m.set_vars_bounds(crossed, lbs=[mirror.lbs[j] for j in crossed])
    indptr, indices, values = [0], [], []
    for row in mirror.rows:
        indices += sorted(row)
        values += [row[j] for j in sorted(row)]
        indptr.append(len(indices))
    m.add_constraints_csr(indptr, indices, values, mirror.con_lbs, mirror.con_ubs, mirror.constraint_names())
    m.set_objective(list(range(n)), mirror.obj, mirror.constant, mirror.sense)
    return m


def without(mirror: Mirror, vars_gone: set[int], cons_gone: set[int]) -> Mirror:
    kept = [j for j in range(len(mirror.names)) if j not in vars_gone]
    new_id = {j: k for k, j in enumerate(kept)}
    rows = [i for i in range(len(mirror.rows)) if i not in cons_gone]
    return Mirror(
        names=[mirror.names[j] for j in kept], types=[mirror.types[j] for j in kept],
        lbs=[mirror.lbs[j] for j in kept], ubs=[mirror.ubs[j] for j in kept], obj=[mirror.obj[j] for j in kept],
        con_names=[mirror.con_names[i] for i in rows], con_lbs=[mirror.con_lbs[i] for i in rows],
        con_ubs=[mirror.con_ubs[i] for i in rows],
        rows=[{new_id[j]: a for j, a in mirror.rows[i].items() if j in new_id} for i in rows],
        sense=mirror.sense, constant=mirror.constant)


def add_more(m: Model, seed: int) -> None:
    """The same additions on either model: unnamed variables (the module names them x{id}, which may
    repeat a surviving name) and rows over old and new ids."""
    rng = random.Random(seed)
    n = m.get_model_attr("Cols")
    new = m.add_variables(2, ubs=[5.0, 7.0])
    assert new == [n, n + 1]
    m.add_constraint([new[0], rng.randrange(n + 2)], [1.0, 2.5], 0.0, "<", 9.0)
    m.add_constraints_csr([0, 1], [new[1]], [-1.5], [-4.0], [INF])
    m.set_objective_coefficient(new[0], 3.0)


def optimum(m: Model) -> tuple[int, float | None]:
    code = m.optimize()
    value = m.get_objective_value()
    return code, None if value is None else round(value, 6)


@pytest.mark.parametrize("seed", range(30))
def test_deleting_then_adding_gives_the_model_built_without_the_deleted_parts(seed, tmp_path):
    rng = random.Random(1000 + seed)
    m, mirror = random_model(seed)
    m.optimize()
    vars_gone = set(rng.sample(range(len(mirror.names)), rng.randint(0, len(mirror.names))))
    cons_gone = set(rng.sample(range(len(mirror.rows)), rng.randint(0, len(mirror.rows))))
    deletion_order = list(vars_gone)
    rng.shuffle(deletion_order)
    m.delete_vars(deletion_order)
    m.delete_constraints(sorted(cons_gone, reverse=True))
    fresh = rebuild(without(mirror, vars_gone, cons_gone))
    if vars_gone or cons_gone:
        assert m.get_var_values() is None
    for model in (m, fresh):
        add_more(model, seed)
    assert read_all(m) == read_all(fresh)
    for suffix in (".mps", ".lp"):
        m.write(tmp_path / f"deleted{suffix}")
        fresh.write(tmp_path / f"fresh{suffix}")
        deleted, built = ((tmp_path / f"{name}{suffix}").read_text() for name in ("deleted", "fresh"))
        if suffix == ".mps":
            # a column's entries stand in the order HiGHS holds them: an entry set_coefficient added comes last
            deleted, built = sorted(deleted.splitlines()), sorted(built.splitlines())
        assert deleted == built
    assert optimum(m) == optimum(fresh)


def test_deleting_keeps_names_types_and_bounds_with_their_columns():
    m = new_model()
    m.add_variables(4, names=["a", "b", "c", "d"], vtypes=["B", "C", "I", "B"], lbs=[0, -1, -2, 0],
                    ubs=[1, 1, 2, 1])
    m.add_constraint([0, 1, 2, 3], [1.0, 2.0, 3.0, 4.0], 0.0, "<", 5.0, "r")
    m.delete_vars([0, 2])
    assert m.get_var_names() == ["b", "d"]
    assert m.get_var_types() == ["C", "B"]
    assert m.get_var_bounds() == ([-1.0, 0.0], [1.0, 1.0])
    assert m.get_row(0) == ([0, 1], [2.0, 4.0])
    assert m.get_model_attr("IsMIP") == 1
    m.delete_vars([1])
    assert m.get_model_attr("IsMIP") == 0  # the last integer column went
    m.set_var_type(0, "B")  # the flags moved with their columns, so column 0 may become binary alone
    assert m.get_var_types() == ["B"] and m.get_var_bounds() == ([0.0], [1.0])


def test_a_default_name_may_repeat_a_surviving_one_and_the_files_stay_readable(tmp_path):
    m = new_model()
    m.add_variables(3, ubs=[1.0, 2.0, 3.0])  # x0, x1, x2
    m.add_constraints([[0, 1], [1, 2]], [[1.0, 1.0], [1.0, 1.0]], [0.0, 0.0], ["<", "<"], [2.0, 4.0])
    m.set_objective([0, 1, 2], [1.0, 1.0, 1.0], 0.0, 1)
    m.delete_vars([0])
    m.delete_constraints([0])
    assert m.add_variable(ub=4.0) == 2
    assert m.add_constraint([2, 0], [1.0, 1.0], 0.0, "<", 5.0) == 1
    assert m.get_var_names() == ["x1", "x2", "x2"]
    assert m.get_constraint_names() == ["c1", "c1"]
    code, value = optimum(m)
    for suffix in (".mps", ".lp"):
        path = tmp_path / f"m{suffix}"
        m.write(path)
        h = highspy.Highs()
        h.setOptionValue("output_flag", False)
        assert h.readModel(str(path)) == highspy.HighsStatus.kOk
        lp = h.getLp()
        assert (lp.num_col_, lp.num_row_) == (3, 2)
        assert len(set(lp.col_names_)) == 3 and len(set(lp.row_names_)) == 2
        h.run()
        assert round(h.getInfo().objective_function_value, 6) == value


def test_a_mip_start_is_dropped_by_a_deletion():
    m = new_model()
    m.add_variables(3, vtypes=["I", "I", "I"], ubs=[3.0, 3.0, 3.0])
    m.add_constraint([0, 1, 2], [1.0, 1.0, 1.0], 0.0, "<", 4.0)
    m.set_objective([0, 1, 2], [1.0, 2.0, 3.0], 0.0, 1)
    m.set_mip_start([2], [3.0])  # names the last column, which no longer exists after the deletion
    m.delete_vars([0])
    assert optimum(m) == (1, 11.0)


def test_refused_deletions_change_nothing():
    m, mirror = random_model(7)
    m.optimize()
    before, values = read_all(m), m.get_var_values()
    n, k = len(mirror.names), len(mirror.rows)
    for call, error in [(lambda: m.delete_vars([0, 0]), ValueError), (lambda: m.delete_vars([n]), IndexError),
                        (lambda: m.delete_constraints([k]), IndexError),
                        (lambda: m.delete_constraints([0, k - 1, 0]), ValueError if k else IndexError)]:
        with pytest.raises(error):
            call()
        assert read_all(m) == before
        assert m.get_var_values() == values


def test_sense_and_constant_read_back_as_set():
    m = new_model()
    assert (m.get_objective_sense(), m.get_objective_constant()) == (0, 0.0)
    m.add_variable()
    m.set_objective([0], [1.0], -0.0, 1)
    assert m.get_objective_sense() == 1 and bits(m.get_objective_constant()) == bits(-0.0)
    m.set_objective([0], [1.0], 0.1, -1)  # anything but 1 minimizes
    assert (m.get_objective_sense(), m.get_objective_constant()) == (0, 0.1)
