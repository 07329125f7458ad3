"""Writing models on the HiGHS runtime: a file is replaced whole or not at all, and what is written reads back
with HiGHS's own readers as the same model, whatever the names."""

from __future__ import annotations

import json
import os
import signal
import stat
import subprocess
import sys
import tempfile
import textwrap
from pathlib import Path

import highspy
import pytest

import quorlix_highs
from quorlix_copt import Model


def new_model() -> Model:
    m = Model(dll_path=quorlix_highs.home())
    m.set_optimizer_attr("Silent", True)
    return m


def chain_model(columns: list[str], rows: list[str]) -> tuple[Model, dict]:
    """max sum (j+1) x_j, x_j in [0, j+2] (every third integer), row i: (i+1) x_i + 2 x_{i+1} <= 10 + i (>= for odd i).

    Returns the model and what HiGHS should read back, keyed by position."""
    m = new_model()
    n = len(columns)
    vtypes = ["I" if j % 3 == 0 else "C" for j in range(n)]
    ubs = [float(j + 2) for j in range(n)]
    m.add_variables(n, names=columns, vtypes=vtypes, ubs=ubs)
    terms = [[i % n, (i + 1) % n] for i in range(len(rows))]
    coefs = [[float(i + 1), 2.0] for i in range(len(rows))]
    senses = ["<" if i % 2 == 0 else ">" for i in range(len(rows))]
    rhs = [10.0 + i for i in range(len(rows))]
    m.add_constraints(terms, coefs, [0.0] * len(rows), senses, rhs, names=rows)
    m.set_objective(list(range(n)), [float(j + 1) for j in range(n)], 0.0, 1)
    expected = {
        "costs": [float(j + 1) for j in range(n)],
        "ubs": ubs,
        "integer": [t == "I" for t in vtypes],
        "rows": [({terms[i][0]: coefs[i][0], terms[i][1]: coefs[i][1]},
                  rhs[i] if senses[i] == ">" else -highspy.kHighsInf,
                  rhs[i] if senses[i] == "<" else highspy.kHighsInf) for i in range(len(rows))],
    }
    return m, expected


def read_back(path: Path) -> highspy.HighsLp:
    h = highspy.Highs()
    h.setOptionValue("output_flag", False)
    assert h.readModel(str(path)) == highspy.HighsStatus.kOk
    return h.getLp()


def by_name(lp: highspy.HighsLp) -> tuple[dict, dict]:
    """The columns (cost, bounds, integrality, entries by row name) and rows (bounds) that HiGHS read, by name."""
    a = lp.a_matrix_
    assert a.format_ == highspy.MatrixFormat.kColwise
    integer = list(lp.integrality_) or [highspy.HighsVarType.kContinuous] * lp.num_col_
    columns = {}
    for j, name in enumerate(lp.col_names_):
        entries = {lp.row_names_[a.index_[k]]: a.value_[k] for k in range(a.start_[j], a.start_[j + 1])}
        columns[name] = (lp.col_cost_[j], lp.col_lower_[j], lp.col_upper_[j],
                         integer[j] == highspy.HighsVarType.kInteger, entries)
    rows = {name: (lp.row_lower_[i], lp.row_upper_[i]) for i, name in enumerate(lp.row_names_)}
    return columns, rows


def assert_same_model(lp: highspy.HighsLp, expected: dict, columns: list[str], rows: list[str]) -> None:
    """The model read back is the one built, its columns and rows named `columns` and `rows` (the file's names)."""
    assert lp.sense_ == highspy.ObjSense.kMaximize
    read_columns, read_rows = by_name(lp)
    assert sorted(read_columns) == sorted(columns) and sorted(read_rows) == sorted(rows)
    for j, name in enumerate(columns):
        entries = {rows[i]: row[0][j] for i, row in enumerate(expected["rows"]) if j in row[0]}
        assert read_columns[name] == (expected["costs"][j], 0.0, expected["ubs"][j], expected["integer"][j], entries)
    for i, name in enumerate(rows):
        assert read_rows[name] == expected["rows"][i][1:]


def file_names(names: list[str], replaced: set[str], prefix: str) -> list[str]:
    return [f"{prefix}{i}" if name in replaced else name for i, name in enumerate(names)]


def cases(words: list[str]) -> list[str]:
    """Each word as written, in upper, lower and mixed case (first letter upper), each spelling once."""
    spellings = (spelling for word in words for spelling in (word, word.upper(), word.lower(), word.capitalize()))
    return list(dict.fromkeys(spellings))


# Every word HiGHS's MPS readers (free and fixed) look for: sections, bound types, the vector names and the
# objective name HiGHS writes, row types, integrality markers, cone types.
MPS_WORDS = cases([
    "NAME", "OBJSENSE", "OBJSENSE MAX", "MAX", "MIN", "MAXIMIZE", "MINIMIZE", "ROWS", "COLUMNS", "RHS", "BOUNDS",
    "RANGES", "QSECTION", "QMATRIX", "QUADOBJ", "QCMATRIX", "CSECTION", "DELAYEDROWS", "MODELCUTS", "USERCUTS",
    "INDICATORS", "SETS", "SOS", "GENCONS", "PWLOBJ", "PWLNAM", "PWLCON", "ENDATA", "UP", "LO", "FX", "MI", "PL",
    "BV", "LI", "UI", "FR", "SI", "SC", "RHS_V", "BOUND", "RANGE", "Obj", "NoObj", "N", "G", "L", "E", "MARKER",
    "'MARKER'", "'INTORG'", "'INTEND'", "ZERO", "QUAD", "RQUAD", "PEXP", "PPOW", "DEXP", "DPOW", "*", "$",
])
MPS_REPLACED = {w for w in MPS_WORDS if " " in w} | set(cases(
    ["NAME", "OBJSENSE", "QCMATRIX", "QSECTION", "CSECTION", "RHS_V", "BOUND", "'MARKER'"]))

# Every word HiGHS's LP reader looks for: sections (the words of "subject to", "such that" and
# "semi-continuous" too), "free", the infinities, and the names HiGHS writes (the objective, ranged rows' suffixes).
LP_WORDS = cases([
    "minimize", "minimise", "minimum", "min", "maximize", "maximise", "maximum", "max", "st", "s.t.", "st.",
    "subject", "to", "such", "that", "bounds", "bound", "general", "generals", "gen", "integer", "integers",
    "binary", "binaries", "bin", "semi", "semis", "semi-continuous", "continuous", "sos", "end", "free", "inf",
    "infinity", "obj", "lo", "up", "e", "e1", "nan",
])
LP_REPLACED = set(cases([
    "minimize", "minimise", "minimum", "min", "maximize", "maximise", "maximum", "max", "st", "s.t.", "st.",
    "subject", "such", "bounds", "bound", "general", "generals", "gen", "integer", "integers", "binary", "binaries",
    "bin", "semi", "semis", "semi-continuous", "sos", "end", "free", "inf", "infinity",
]))


@pytest.mark.parametrize(("suffix", "words", "replaced"), [(".mps", MPS_WORDS, MPS_REPLACED),
                                                           (".lp", LP_WORDS, LP_REPLACED)], ids=["mps", "lp"])
def test_names_that_are_the_formats_words_read_back_as_the_same_model(tmp_path, suffix, words, replaced):
    m, expected = chain_model(words, words)
    path = tmp_path / f"words{suffix}"
    m.write(path)
    lp = read_back(path)
    columns, rows = file_names(words, replaced, "x"), file_names(words, replaced, "c")
    assert_same_model(lp, expected, columns, rows)
    if suffix == ".mps":  # the MPS reader keeps the order
        assert list(lp.col_names_) == columns and list(lp.row_names_) == rows


def test_long_lp_names_are_kept_up_to_the_writers_limit_and_replaced_beyond(tmp_path):
    # Names longer than the limit, alike in their first 559 characters, would be cut to one name.
    stem = "n" * 559
    names = [stem, stem + "a", stem + "b", "m" * 600, "short"]
    m, expected = chain_model(names, names)
    path = tmp_path / "long.lp"
    m.write(path)
    replaced = {stem + "a", stem + "b", "m" * 600}
    assert_same_model(read_back(path), expected, file_names(names, replaced, "x"), file_names(names, replaced, "c"))


def test_long_mps_names_are_kept(tmp_path):
    names = ["n" * 2000, "n" * 2001]
    m, expected = chain_model(names, names)
    m.write(tmp_path / "long.mps")
    assert_same_model(read_back(tmp_path / "long.mps"), expected, names, names)


# --- a file is replaced whole or not at all ------------------------------------------------------------------

OLD_TEXT = "the previous, good file\n"


def small_model() -> Model:
    m, _ = chain_model(["a", "b", "c"], ["r", "s"])
    return m


def entries(directory: Path) -> list[str]:
    return sorted(os.listdir(directory))


def test_a_written_file_replaces_the_old_one_whole_and_leaves_nothing_beside(tmp_path):
    path = tmp_path / "m.mps"
    path.write_text(OLD_TEXT * 10_000)  # longer than the model: nothing of it may stay
    small_model().write(path)
    assert path.read_text().startswith("NAME") and OLD_TEXT not in path.read_text()
    assert entries(tmp_path) == ["m.mps"]


@pytest.mark.parametrize(("umask", "existing", "mode"), [(0o022, None, 0o644), (0o077, None, 0o600),
                                                         (0o022, 0o600, 0o600), (0o077, 0o664, 0o664)],
                         ids=["new-022", "new-077", "private-kept", "shared-kept"])
def test_a_new_file_gets_the_umasks_mode_and_a_replaced_one_keeps_its_own(tmp_path, umask, existing, mode):
    path = tmp_path / "m.lp"
    if existing is not None:
        path.write_text(OLD_TEXT)
        path.chmod(existing)
    previous = os.umask(umask)
    try:
        small_model().write(path)
    finally:
        os.umask(previous)
    assert stat.S_IMODE(path.stat().st_mode) == mode


def test_a_device_is_written_in_place_not_replaced(tmp_path):
    link = tmp_path / "null.lp"
    link.symlink_to("/dev/null")
    small_model().write(link)
    assert link.is_symlink() and stat.S_ISCHR(os.stat("/dev/null").st_mode)
    assert entries(tmp_path) == ["null.lp"]


@pytest.mark.parametrize("exists", [True, False], ids=["existing-target", "new-target"])
@pytest.mark.parametrize("relative", [True, False], ids=["relative", "absolute"])
def test_symbolic_links_are_followed_and_kept(tmp_path, exists, relative):
    (tmp_path / "real").mkdir()
    target = tmp_path / "real" / "m.mps"
    if exists:
        target.write_text(OLD_TEXT)
    (tmp_path / "inner.mps").symlink_to(Path("real") / "m.mps" if relative else target)
    link = tmp_path / "link.mps"
    link.symlink_to("inner.mps" if relative else tmp_path / "inner.mps")  # a link to a link
    small_model().write(link)
    assert link.is_symlink() and (tmp_path / "inner.mps").is_symlink()
    assert target.read_text().startswith("NAME")
    assert entries(tmp_path) == ["inner.mps", "link.mps", "real"] and entries(tmp_path / "real") == ["m.mps"]


# The child builds a model of 400 columns (an MPS file of about 40 kB), may limit its file size or give up
# root, and writes; it reports what write raised. SIGXFSZ has its default action (the end of the process),
# as in a program that, unlike Python, does not ignore it.
CHILD = textwrap.dedent("""
    import json, os, resource, signal, sys
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    import quorlix_highs
    from quorlix_copt import Model
    path, size_limit, user = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    m = Model(dll_path=quorlix_highs.home())
    x = m.add_variables(400, ubs=[5.0] * 400)
    m.add_constraints([[j, (j + 1) % 400] for j in range(400)], [[1.0, 2.0]] * 400, [0.0] * 400,
                      ["<"] * 400, [7.0] * 400)
    m.set_objective(list(x), [1.0] * 400, 0.0, -1)
    if size_limit >= 0:
        resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    if user >= 0:
        os.setgid(user)
        os.setuid(user)
    try:
        m.write(path)
        print(json.dumps(None))
    except OSError as e:
        print(json.dumps([type(e).__name__, str(e), e.errno]))
""")
NOBODY = 65534


def write_in_child(path: Path, size_limit: int = -1, user: int = -1):
    done = subprocess.run([sys.executable, "-c", CHILD, str(path), str(size_limit), str(user)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, (done.returncode, done.stderr)  # not killed by SIGXFSZ
    return json.loads(done.stdout)


@pytest.fixture
def open_directory():
    """A directory another user can reach (pytest's own are private), removed afterwards."""
    with tempfile.TemporaryDirectory() as top:
        Path(top).chmod(0o755)
        directory = Path(top) / "open"
        directory.mkdir()
        yield directory
        directory.chmod(0o755)


def failure(path, reason):
    return ["OSError", f"COPT error in COPT_WriteMps: code 10: cannot write {path}: {reason}", None]


def test_a_write_past_the_file_size_limit_fails_and_keeps_the_old_file(open_directory):
    path = open_directory / "m.mps"
    path.write_text(OLD_TEXT)
    assert write_in_child(path, size_limit=16_384) == failure(path, "File too large")
    assert path.read_text() == OLD_TEXT and entries(open_directory) == ["m.mps"]
    assert write_in_child(path, size_limit=1 << 20) is None  # the same write within a larger limit
    assert path.read_text().startswith("NAME")


@pytest.mark.parametrize("existing", [False, True], ids=["new", "existing"])
def test_a_directory_one_may_not_write_is_the_systems_reason_and_nothing_changes(open_directory, existing):
    path = open_directory / "m.mps"
    if existing:
        path.write_text(OLD_TEXT)
    open_directory.chmod(0o555)
    user = NOBODY if os.geteuid() == 0 else -1
    assert write_in_child(path, user=user) == failure(path, "Permission denied")
    assert entries(open_directory) == (["m.mps"] if existing else [])
    if existing:
        assert path.read_text() == OLD_TEXT


def test_a_file_one_may_not_write_is_not_replaced_though_the_directory_allows_it(open_directory):
    path = open_directory / "m.mps"
    path.write_text(OLD_TEXT)
    path.chmod(0o444)
    open_directory.chmod(0o777)
    user = NOBODY if os.geteuid() == 0 else -1
    assert write_in_child(path, user=user) == failure(path, "Permission denied")
    assert path.read_text() == OLD_TEXT and entries(open_directory) == ["m.mps"]


@pytest.mark.parametrize(
    ("make", "reason"),
    [
        (lambda d: (d / "m.mps").mkdir() or d / "m.mps", "Is a directory"),
        (lambda d: (d / "m.mps").symlink_to("/dev/full") or d / "m.mps", "No space left on device"),
        (lambda d: (d / "m.mps").symlink_to(d / "missing" / "m.mps") or d / "m.mps", "No such file or directory"),
        (lambda d: (d / "f").write_text(OLD_TEXT) and d / "f" / "m.mps", "Not a directory"),
    ],
    ids=["a-directory", "dev-full", "dangling-link", "file-as-directory"],
)
def test_a_path_that_cannot_be_written_is_an_os_error_and_nothing_is_left(tmp_path, make, reason):
    path = make(tmp_path)
    before = entries(tmp_path)
    m = small_model()
    m.optimize()
    with pytest.raises(OSError) as raised:
        m.write(path)
    assert [type(raised.value).__name__, str(raised.value), raised.value.errno] == failure(path, reason)
    assert entries(tmp_path) == before
    assert m.get_objective_value() is not None  # the solution is kept


# Reads a FIFO slowly and, after each piece, sends SIGUSR1 to every thread of the writing process.
SIGNALLING_READER = textwrap.dedent("""
    import ctypes, os, signal, sys, time
    libc = ctypes.CDLL(None, use_errno=True)
    SYS_TGKILL = 234  # x86-64
    writer = os.getppid()
    with open(sys.argv[1], "rb") as pipe, open(sys.argv[2], "wb") as out:
        while chunk := pipe.read1(4096):
            out.write(chunk)
            for thread in os.listdir(f"/proc/{writer}/task"):
                libc.syscall(SYS_TGKILL, writer, int(thread), signal.SIGUSR1)
            time.sleep(0.0005)
""")


def test_signals_arriving_throughout_a_write_lose_nothing(tmp_path):
    # The file is a FIFO that another process reads slowly, so that the writer often waits for
    # room, and every thread gets signals all the while: the calling thread's waits are cut short
    # and resumed, the writer's thread blocks them (a write it cut short would lose data).
    n = 20_000
    m, _ = chain_model([f"v{j}" for j in range(n)], [f"r{i}" for i in range(n)])
    m.write(tmp_path / "quiet.lp")
    fifo = tmp_path / "noisy.lp"
    os.mkfifo(fifo)
    caught = 0

    def count(signum, frame):
        nonlocal caught
        caught += 1

    previous = signal.signal(signal.SIGUSR1, count)
    try:
        reader = subprocess.Popen([sys.executable, "-c", SIGNALLING_READER, str(fifo), str(tmp_path / "received")])
        m.write(fifo)
        assert reader.wait(timeout=60) == 0
    finally:
        signal.signal(signal.SIGUSR1, previous)
    assert caught > 0
    assert (tmp_path / "received").read_bytes() == (tmp_path / "quiet.lp").read_bytes()
