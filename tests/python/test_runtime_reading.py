"""Reading models on the HiGHS runtime: every model the tests solve, written as MPS and LP and read back, is
the same model (ids, counts, names, bounds, types, the same optimum); files HiGHS's readers cannot parse, or
warn about, are refused with the reader's reason and leave the model empty; LP files name every column in id
order and give empty rows and an empty objective a term that other readers accept."""

from __future__ import annotations

import errno
import functools
import math
import shutil
import subprocess
from pathlib import Path

import highspy
import pytest

import quorlix_highs
from quorlix_copt import Model
from test_runtime_models import LPS, MIPS, build_hard_knapsack, infeasible_lp, infeasible_mip, maximize_x, unbounded_lp

SUFFIXES = [".mps", ".lp"]


def new_model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


def named_mixed(m: Model) -> None:
    """Every kind of column (named, binary, integer, free, fixed, negative, one in no row and without cost) and
    rows of every sense, one of them empty; columns first appear in the rows out of id order."""
    m.add_variables(7, names=["unbounded", "yes", "count", "fixed", "neg", "lonely", "last"],
                    vtypes=["C", "B", "I", "C", "I", "C", "C"], lbs=[-math.inf, 0, -3, 2.5, -7, 0, 0],
                    ubs=[math.inf, 1, 8, 2.5, -1, math.inf, 4])
    m.add_constraint([6, 2, 0], [1.5, -2.0, 1.0], 0.0, "<", 10.0, name="cap")
    m.add_constraint([4, 1], [1.0, 3.0], 0.0, ">", -5.0, name="floor")
    m.add_constraint([0, 3, 6], [1.0, 1.0, -1.0], 0.0, "=", 1.25, name="balance")
    m.add_constraint([], [], 0.0, "<", 3.0, name="nothing")
    m.set_objective([0, 1, 2, 4, 6], [1.0, -4.0, 2.0, 0.5, -1.0], 7.5, 0)


def empty_objective(m: Model) -> None:
    """No objective coefficient at all, and a column that appears nowhere else."""
    m.add_variables(3, ubs=[2.0, 3.0, math.inf])
    m.add_constraint([1, 0], [1.0, 1.0], 0.0, ">", 1.0)


# Every model of the runtime's model tests, and the two above.
MODELS = [
    *LPS, *MIPS, infeasible_lp, infeasible_mip, unbounded_lp,
    functools.partial(maximize_x, ub=1e25), functools.partial(maximize_x, row_rhs=1e20),
    functools.partial(maximize_x, ub=5.0, cost=1e20), functools.partial(maximize_x, ub=9.99e29),
    functools.partial(maximize_x, ub=1e30), functools.partial(maximize_x, row_rhs=1e30),
    build_hard_knapsack, named_mixed, empty_objective,
]
MODEL_IDS = [getattr(b, "__name__", None) or f"maximize_x-{'-'.join(f'{k}={v:g}' for k, v in b.keywords.items())}"
             for b in MODELS]


def highs_lp(path: Path) -> highspy.HighsLp:
    """The model as highspy itself reads the file."""
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(str(path)) == highspy.HighsStatus.kOk
    return h.getLp()


def held(m: Model) -> dict:
    """Everything the getters read back, with "B" as "I": no file holds a binary type."""
    rows = range(m.get_model_attr("Rows"))
    return {
        "var_names": m.get_var_names(), "var_bounds": m.get_var_bounds(),
        "var_types": ["I" if t == "B" else t for t in m.get_var_types()],
        "objective": m.get_objective_coefficients(), "sense": m.get_objective_sense(),
        "constant": m.get_objective_constant(), "con_names": m.get_constraint_names(),
        "con_bounds": m.get_constraint_bounds(), "rows": [dict(zip(*m.get_row(i))) for i in rows],
        "counts": [m.get_model_attr(attr) for attr in ("Cols", "Rows", "Elems", "IsMIP")],
    }


def written(m: Model, path: Path) -> bytes:
    m.write(path)
    return path.read_bytes()


@pytest.mark.parametrize("suffix", SUFFIXES)
@pytest.mark.parametrize("build", MODELS, ids=MODEL_IDS)
def test_a_written_model_reads_back_as_the_same_model(tmp_path, build, suffix):
    built = new_model()
    build(built)
    first = written(built, tmp_path / f"built{suffix}")
    read = new_model()
    read.read(tmp_path / f"built{suffix}")
    # Every getter reads back exactly what was built, at the same ids.
    assert held(read) == held(built)
    # The files hold every value to 17 digits, every name and every type the runtime keeps.
    assert written(read, tmp_path / f"again{suffix}") == first
    # Outside our code: HiGHS reads both files as the same model, names and column order included.
    original, again = highs_lp(tmp_path / f"built{suffix}"), highs_lp(tmp_path / f"again{suffix}")
    assert list(again.col_names_) == list(original.col_names_) and len(original.col_names_) == built.get_model_attr(
        "Cols")
    assert list(again.col_lower_) == list(original.col_lower_) and list(again.col_upper_) == list(original.col_upper_)
    assert list(again.integrality_) == list(original.integrality_)
    for m in (built, read):
        m.set_optimizer_attr("NodeLimit", 50)  # the hard knapsack stops there, alike in both
    code = built.optimize()
    assert read.optimize() == code
    assert read.get_model_attr("Status") == built.get_model_attr("Status")
    if built.get_objective_value() is None:
        assert read.get_objective_value() is None
    else:
        assert read.get_objective_value() == pytest.approx(built.get_objective_value(), rel=1e-12, abs=1e-12)
        if code == 1 and not built.get_model_attr("IsMIP"):
            # The same ids: each variable's value is where it was (these LPs have one optimum each).
            assert read.get_var_values() == pytest.approx(built.get_var_values(), abs=1e-9)


@pytest.mark.parametrize("suffix", SUFFIXES)
def test_the_names_read_are_the_files_and_new_ids_follow_them(tmp_path, suffix):
    built = new_model()
    named_mixed(built)
    built.write(tmp_path / f"m{suffix}")
    read = new_model()
    read.read(str(tmp_path / f"m{suffix}"))
    assert read.get_var_names() == ["unbounded", "yes", "count", "fixed", "neg", "lonely", "last"]
    assert read.get_constraint_names() == ["cap", "floor", "balance", "nothing"]
    assert read.add_variable() == 7 and read.add_constraint([7], [1.0], 0.0, "<", 1.0) == 4
    read.write(tmp_path / f"more{suffix}")
    lp = highs_lp(tmp_path / f"more{suffix}")
    assert list(lp.col_names_) == ["unbounded", "yes", "count", "fixed", "neg", "lonely", "last", "x7"]
    assert sorted(lp.row_names_) == sorted(["cap", "floor", "balance", "nothing", "c4"])


def test_the_suffix_is_matched_in_any_letter_case(tmp_path):
    built = new_model()
    named_mixed(built)
    for name in ("m.MPS", "m.Lp"):
        built.write(tmp_path / name)
        read = new_model()
        read.read(tmp_path / name)
        assert read.get_model_attr("Cols") == 7


@pytest.mark.parametrize("suffix", SUFFIXES)
def test_a_binary_column_reads_back_as_an_integer_one(tmp_path, suffix):
    built = new_model()
    built.add_variables(2, vtypes=["B", "I"], ubs=[1.0, 1.0])
    built.write(tmp_path / f"b{suffix}")
    read = new_model()
    read.read(tmp_path / f"b{suffix}")
    assert read.get_var_types() == ["I", "I"] and read.get_var_bounds() == ([0.0, 0.0], [1.0, 1.0])
    # A binary column would keep its upper bound at 1; an integer one takes 3.
    read.set_vars_bounds([0, 1], ubs=[3.0, 3.0])
    read.write(tmp_path / f"wider{suffix}")
    assert list(highs_lp(tmp_path / f"wider{suffix}").col_upper_) == [3.0, 3.0]
    built.set_vars_bounds([0, 1], ubs=[3.0, 3.0])
    built.write(tmp_path / f"built{suffix}")
    assert list(highs_lp(tmp_path / f"built{suffix}").col_upper_) == [1.0, 3.0]


def test_an_integer_column_with_a_fractional_bound_reads_from_lp_but_its_mps_file_is_warned_about(tmp_path):
    built = new_model()
    built.add_variable(vtype="I", ub=2.5)
    built.write(tmp_path / "m.mps")
    built.write(tmp_path / "m.lp")
    with pytest.raises(RuntimeError, match='warns about: Bound for LI/UI/SI column "x0" is 2.5: not integer'):
        new_model().read(tmp_path / "m.mps")
    read = new_model()
    read.read(tmp_path / "m.lp")
    assert written(read, tmp_path / "again.lp") == (tmp_path / "m.lp").read_bytes()


# --- what a read cannot keep ------------------------------------------------------------------------------


def test_a_ranged_row_reads_back_from_lp_as_two_rows_and_a_free_row_stays(tmp_path):
    built = new_model()
    x = built.add_variable()
    built.add_constraints_csr([0, 1, 2, 3], [x, x, x], [1.0, 1.0, 1.0], [-math.inf, 1.0, -math.inf],
                              [4.0, 2.0, math.inf])
    built.write(tmp_path / "m.mps")
    read = new_model()
    read.read(tmp_path / "m.mps")
    assert held(read) == held(built)
    assert written(read, tmp_path / "again.mps") == (tmp_path / "m.mps").read_bytes()
    # The LP format has no ranged rows: HiGHS writes the range as the rows c1lo and c1up.
    built.write(tmp_path / "m.lp")
    read = new_model()
    read.read(tmp_path / "m.lp")
    assert read.get_model_attr("Rows") == 4
    assert written(read, tmp_path / "again.lp") == (tmp_path / "m.lp").read_bytes()
    assert read.get_constraint_names() == ["c0", "c1lo", "c1up", "c2"]
    assert read.get_constraint_bounds() == ([-math.inf, 1.0, -math.inf, -math.inf], [4.0, math.inf, 2.0, math.inf])
    lp = highs_lp(tmp_path / "m.lp")
    assert (lp.row_lower_[3], lp.row_upper_[3]) == (-highspy.kHighsInf, highspy.kHighsInf)  # HiGHS reads it free too


# --- refusals ---------------------------------------------------------------------------------------------


def assert_still_empty(m: Model) -> None:
    assert (m.get_model_attr("Cols"), m.get_model_attr("Rows")) == (0, 0)
    assert m.add_variable() == 0 and m.add_constraint([0], [1.0], 0.0, "<", 1.0) == 0


@pytest.mark.parametrize(("make", "kind", "number"), [
    pytest.param(lambda d: d / "missing.lp", FileNotFoundError, errno.ENOENT, id="missing"),
    pytest.param(lambda d: d / "nowhere" / "m.mps", FileNotFoundError, errno.ENOENT, id="missing-directory"),
    pytest.param(lambda d: (d / "dir.lp").mkdir() or d / "dir.lp", IsADirectoryError, errno.EISDIR, id="directory"),
])
def test_a_file_that_cannot_be_opened_is_the_systems_error_and_the_model_stays_empty(tmp_path, make, kind, number):
    path = make(tmp_path)
    m = new_model()
    with pytest.raises(kind) as raised:
        m.read(path)
    assert (raised.value.errno, raised.value.filename) == (number, str(path))
    assert_still_empty(m)


PARSE_FAILURES = [
    pytest.param("m.lp", "min\n obj: x y\nst\n c: x >= 1\nend\n",
                 "expected `+` or `-`, found `y`\n --> {path}:2:9", id="lp-syntax"),
    pytest.param("m.lp", "min\n obj: x\nst\n c: x >= 1\n", "expected `end`, found end of file", id="lp-no-end"),
    pytest.param("m.lp", "min\n obj: x\nst\n s1: S1:: x:1 y:2\nend\n", "SOS constraints are not supported by HiGHS",
                 id="lp-sos"),
    pytest.param("m.mps", "NAME\nROWS\n N  obj\n X  r\nCOLUMNS\nENDATA\n",
                 'Entry "X  r" in ROWS section of MPS file is unidentified', id="mps-row-type"),
    pytest.param("m.mps", "this is no model\n", "", id="mps-garbage"),
]


@pytest.mark.parametrize(("name", "text", "reason"), PARSE_FAILURES)
def test_a_file_that_cannot_be_parsed_is_refused_with_the_readers_reason(tmp_path, capfd, name, text, reason):
    path = tmp_path / name
    path.write_text(text)
    m = new_model()
    entry_point = "COPT_ReadMps" if name.endswith(".mps") else "COPT_ReadLp"
    with pytest.raises(RuntimeError) as raised:
        m.read(path)
    message = str(raised.value)
    assert message.startswith(f"COPT error in {entry_point}: code 3: cannot read {path}: ")
    assert reason.format(path=path) in message
    assert capfd.readouterr() == ("", "")  # the reason came from HiGHS's log, which printed nothing
    assert_still_empty(m)


WARNED = [
    pytest.param("m.mps", "NAME\nROWS\n N  obj\n L  r\nCOLUMNS\n    x  obj  1\n    x  nosuch  2\n    x  r  1\n"
                 "RHS\n    rhs  r  4\nENDATA\n", 'Row name "nosuch" in COLUMNS section is not defined: ignored',
                 id="mps-undefined-row"),
    pytest.param("m.mps", "NAME\nROWS\n N  obj\n L  r\nCOLUMNS\n    x  r  1\nRHS\n    rhs  r  4\nBOUNDS\n"
                 " UP BND  x  4\n UP BND  x  5\nENDATA\n", "duplicate upper bound definition: ignored",
                 id="mps-duplicate-bound"),
    pytest.param("m.lp", "min\n obj: x\nst\n c: x + x >= 1\nend\n", "variable `x` appears more than once",
                 id="lp-repeated-term"),
    pytest.param("m.lp", "min\n obj: x\nst\n c: x + 2 >= 1\nend\n", "a constant on the left-hand side",
                 id="lp-constant-in-row"),
]


@pytest.mark.parametrize(("name", "text", "warning"), WARNED)
def test_a_file_the_reader_warns_about_is_refused_with_its_warning(tmp_path, name, text, warning):
    path = tmp_path / name
    path.write_text(text)
    m = new_model()
    with pytest.raises(RuntimeError) as raised:
        m.read(path)
    assert f"code 3: not reading {path}, which HiGHS's reader warns about: " in str(raised.value)
    assert warning in str(raised.value)
    assert_still_empty(m)


UNHELD = [
    pytest.param("min\n obj: x\nst\n c: x >= 1\nbounds\n x <= 5\nsemi\n x\nend\n",
                 "column 0 (x) is semi-continuous or semi-integer", id="semi-continuous"),
    pytest.param("min\n obj: x + [ 4e30 x^2 ]/2\nst\n c: x >= 1\nend\n",
                 "the quadratic objective has a coefficient of 1e30 or more in magnitude", id="infinite-quadratic"),
    pytest.param("min\n obj: 1e30 x\nst\n c: x >= 1\nend\n", "column 0 (x) has objective coefficient "
                 "1000000000000000000000000000000; objective coefficients must be below 1e30", id="infinite-cost"),
    pytest.param("min\n obj: x\nst\n c: -2e30 x >= 1\nend\n", "column 0 (x) has coefficient "
                 "-2000000000000000000000000000000 for row 0 (c)", id="infinite-coefficient"),
    pytest.param("min\n obj: x\nst\n c: x >= 1\nbounds\n x >= inf\nend\n",
                 "column 0 (x) has lower bound inf: a lower bound of +infinity", id="lower-bound-infinity"),
    pytest.param("min\n obj: x\nst\n c: x <= -1e31\nend\n",
                 "row 0 (c) has upper bound -10000000000000000000000000000000: an upper bound of -infinity",
                 id="row-upper-minus-infinity"),
]


@pytest.mark.parametrize(("text", "reason"), UNHELD)
def test_what_the_runtime_cannot_hold_is_refused_as_building_refuses_it(tmp_path, text, reason):
    path = tmp_path / "m.lp"
    path.write_text(text)
    m = new_model()
    with pytest.raises(RuntimeError) as raised:
        m.read(path)
    assert str(raised.value).startswith(f"COPT error in COPT_ReadLp: code 3: cannot read {path}: ")
    assert reason in str(raised.value)
    assert_still_empty(m)


def test_a_model_with_variables_or_constraints_is_refused_before_the_file_is_read(tmp_path):
    source = new_model()
    named_mixed(source)
    source.write(tmp_path / "m.mps")
    for build in (lambda m: m.add_variable(), lambda m: m.add_constraint([], [], 0.0, "<", 1.0)):
        m = new_model()
        build(m)
        assert m.optimize() == 1
        with pytest.raises(ValueError) as raised:
            m.read(tmp_path / "m.mps")
        assert str(raised.value) == ("read: the model already has variables or constraints; read the file into a "
                                     "new Model")
        assert m.get_objective_value() is not None  # unchanged, solution included
        assert m.get_model_attr("Cols") + m.get_model_attr("Rows") == 1


def test_a_wrong_suffix_is_refused_before_anything(tmp_path):
    m = new_model()
    with pytest.raises(ValueError, match="read: the file name must end in .mps or .lp"):
        m.read(tmp_path / "m.txt")
    assert_still_empty(m)


def test_a_refused_read_leaves_the_model_open_to_a_good_one(tmp_path):
    (tmp_path / "bad.lp").write_text("min\n obj: x y\nend\n")
    source = new_model()
    named_mixed(source)
    source.write(tmp_path / "good.lp")
    m = new_model()
    with pytest.raises(RuntimeError):
        m.read(tmp_path / "bad.lp")
    m.read(tmp_path / "good.lp")
    assert written(m, tmp_path / "again.lp") == (tmp_path / "good.lp").read_bytes()


# --- the runtime's entry points -------------------------------------------------------------------------


@pytest.mark.parametrize(("entry_point", "name", "code", "message"), [
    ("COPT_ReadMps", None, 2, "the file name is null"),
    ("COPT_ReadMps", b"m.lp", 3, "the file name must end in .mps, got 'm.lp'"),
    ("COPT_ReadLp", b"m.mps", 3, "the file name must end in .lp, got 'm.mps'"),
])
def test_the_entry_points_check_the_file_name_first(prob, entry_point, name, code, message):
    assert getattr(prob.lib, entry_point)(prob.handle, name) == code
    assert prob.message(code) == message


def test_a_file_that_cannot_be_opened_is_code_11_with_errno_set(tmp_path):
    import ctypes

    from runtime_support import Problem, load_runtime

    lib = load_runtime(use_errno=True)
    problem = Problem(lib)
    try:
        path = tmp_path / "missing.lp"
        assert lib.COPT_ReadLp(problem.handle, str(path).encode()) == 11
        assert ctypes.get_errno() == errno.ENOENT
        assert problem.message(11) == f"cannot open {path}: No such file or directory"
        (tmp_path / "bad.lp").write_text("nonsense\n")
        assert lib.COPT_ReadLp(problem.handle, str(tmp_path / "bad.lp").encode()) == 3
        assert ctypes.get_errno() == 0  # only a file that cannot be opened leaves a reason
    finally:
        problem.close()


def test_the_runtime_refuses_to_read_into_a_problem_with_columns(prob, tmp_path):
    (tmp_path / "m.lp").write_text("min\n obj: x\nst\n c: x >= 1\nend\n")
    assert prob.add_cols([0.0], [1.0]) == 0
    assert prob.lib.COPT_ReadLp(prob.handle, str(tmp_path / "m.lp").encode()) == 3
    assert prob.message(3) == ("the problem has 1 columns and 0 rows; a model file is read only into a problem "
                               "without columns and rows")
    assert prob.int_attr("Cols") == 1


# --- LP files other readers accept ----------------------------------------------------------------------


def test_an_lp_file_names_every_column_in_id_order_in_its_objective(tmp_path):
    m = new_model()
    empty_objective(m)
    m.add_constraint([], [], 0.0, ">", -1.0, name="empty")
    m.write(tmp_path / "m.lp")
    lines = (tmp_path / "m.lp").read_text().splitlines()
    assert lines[2] == " obj: +0 x0 +0 x1 +0 x2 "
    assert " empty: +0 x0 >= -1" in lines


def test_an_objective_too_long_for_one_line_is_wrapped_and_read_back(tmp_path):
    m = new_model()
    n = 200
    m.add_variables(n, names=[f"column_with_a_long_name_{j}" for j in range(n)])
    m.set_objective(list(range(n)), [1.0 / (j + 3) for j in range(n)], 1.0 / 3, 0)
    text = written(m, tmp_path / "m.lp").decode()
    assert max(len(line) for line in text.splitlines()) < 560
    read = new_model()
    read.read(tmp_path / "m.lp")
    assert written(read, tmp_path / "again.lp").decode() == text


GLPSOL = shutil.which("glpsol")


def named_mixed_without_constant(m: Model) -> None:
    named_mixed(m)
    m.set_objective([0, 1, 2], [1.0, -4.0, 2.0], 0.0, 0)  # glpsol takes no objective constant


@pytest.mark.skipif(GLPSOL is None, reason="glpsol (Debian's glpk-utils) is not installed")
@pytest.mark.parametrize("build", [empty_objective, named_mixed_without_constant, LPS[0], *MIPS],
                         ids=lambda b: b.__name__)
def test_glpsol_reads_the_lp_files_with_empty_free_rows_and_objectives(tmp_path, build):
    m = new_model()
    build(m)
    m.add_constraint([], [], 0.0, ">", -1.0)  # an empty row and a free one in every model
    m.add_constraint([0], [1.0], 0.0, "<", math.inf)
    path = tmp_path / "m.lp"
    m.write(path)
    checked = subprocess.run([GLPSOL, "--lp", str(path), "--check"], capture_output=True, text=True)
    assert checked.returncode == 0, checked.stdout + checked.stderr
