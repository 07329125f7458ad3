"""Reading a model file on the double's variant with the optional entry points: the exact COPT calls, the
counts the model learns from them (the ids go on from the file's), and the refusals, which change nothing.
The double reads back the text its writer wrote."""

from __future__ import annotations

import errno
import json
import math
import os
from pathlib import Path

import pytest

from fakecopt import variant_home
from quorlix_copt import Model


def new_model() -> Model:
    return Model(dll_path=str(variant_home("optional")))


@pytest.fixture
def written(optional_fake, tmp_path) -> Path:
    """A file the double wrote: x0 in [0, 10], "b" binary, x2 free; rows c0: x0 + 2 b <= 4 and "cap": b - x2 >= 1,
    and the objective max 3 x0 - b + 5. The double's log is emptied afterwards."""
    model = new_model()
    model.add_variables(3, names=["x0", "b", "x2"], vtypes=["C", "B", "C"], lbs=[0.0, 0.0, -math.inf],
                        ubs=[10.0, 1.0, math.inf])
    model.add_constraints([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 0.0], ["<", ">"], [4.0, 1.0],
                          names=["c0", "cap"])
    model.set_objective([0, 1], [3.0, -1.0], 5.0, 1)
    path = tmp_path / "model.lp"
    model.write(path)
    optional_fake.reset()
    return path


def calls(fake) -> list[dict]:
    return [{k: v for k, v in c.items() if k not in ("prob", "rc")} for c in fake.calls()
            if not c["fn"].startswith("COPT_Delete")]


def model_part(prob: dict) -> dict:
    return {key: prob[key] for key in ("cols", "rows", "obj_const", "obj_sense")}


def test_read_has_only_its_signature_as_doc():
    assert Model.read.__text_signature__ == "($self, path)"


@pytest.mark.parametrize(("name", "entry_point", "as_path"), [
    ("m.mps", "COPT_ReadMps", False), ("M.MpS", "COPT_ReadMps", True), ("m.lp", "COPT_ReadLp", True),
    ("dots.in.name.LP", "COPT_ReadLp", False),
])
def test_read_picks_the_entry_point_by_suffix_then_learns_the_counts(optional_fake, written, name, entry_point,
                                                                     as_path):
    path = written.with_name(name)
    written.rename(path)
    model = new_model()
    optional_fake.reset()
    assert model.read(path if as_path else str(path)) is None
    assert calls(optional_fake) == [
        {"fn": entry_point, "path": str(path)},
        {"fn": "COPT_GetIntAttr", "name": "Cols", "initial": 0, "value": 3},
        {"fn": "COPT_GetIntAttr", "name": "Rows", "initial": 0, "value": 2},
    ]
    assert model_part(optional_fake.prob(1)) == model_part(json.loads(path.read_text()))


def test_every_getter_reads_the_model_that_was_written(optional_fake, tmp_path):
    built = new_model()
    built.add_variables(3, names=["x0", "b", "x2"], vtypes=["C", "B", "I"], lbs=[0.0, 0.0, -math.inf],
                        ubs=[10.0, 1.0, math.inf])
    built.add_constraints([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 0.0], ["<", ">"], [4.0, 1.0])
    built.set_objective([0, 1], [3.0, -1.0], 5.0, 1)
    built.write(tmp_path / "m.mps")
    read = new_model()
    read.read(tmp_path / "m.mps")

    def held(m: Model) -> tuple:
        return (m.get_var_names(), m.get_var_bounds(), m.get_var_types(), m.get_objective_coefficients(),
                m.get_constraint_names(), m.get_constraint_bounds(), [m.get_row(i) for i in range(2)],
                m.get_objective_sense(), m.get_objective_constant())

    assert held(read) == held(built)
    assert read.get_var_types() == ["C", "B", "I"]  # the double's file holds the type; no MPS or LP file does


def test_the_ids_go_on_from_the_files_and_every_method_takes_them(optional_fake, written):
    model = new_model()
    model.read(written)
    assert model.add_variable() == 3
    assert model.add_constraint([3, 2], [1.0, 1.0], 0.0, "<", 2.0) == 2
    model.set_var_bounds(2, lb=-1.0)
    model.set_coefficient(1, 0, 4.0)
    with pytest.raises(IndexError, match=r"variable index 4 is out of range \(the model has 4 variables\)"):
        model.set_var_bounds(4, lb=0.0)
    with pytest.raises(IndexError, match=r"constraint index 3 is out of range \(the model has 3 constraints\)"):
        model.set_constraint_bounds(3, ub=1.0)
    model.set_objective([0, 3], [1.0, 1.0], 0.0, 0)
    optional_fake.set_solution([1.0, 2.0, 3.0, 4.0])
    assert model.optimize() == 1
    assert model.get_var_values() == [1.0, 2.0, 3.0, 4.0]
    assert model.get_constraint_values() == [5.0, 3.0, 7.0]  # activities of rows 0..2 at those values
    prob = optional_fake.prob(1)
    assert [c["name"] for c in prob["cols"]] == ["x0", "b", "x2", "x3"]  # default names go on from the count
    assert [r["name"] for r in prob["rows"]] == ["c0", "cap", "c2"]
    assert prob["cols"][2]["lb"] == -1.0 and prob["rows"][1]["entries"] == [[1, 1.0], [2, -1.0], [0, 4.0]]


def test_set_objective_after_a_read_removes_a_quadratic_part_the_file_may_have_held(optional_fake, written):
    model = new_model()
    model.read(written)
    optional_fake.reset()
    model.set_objective([0], [1.0], 0.0, 0)
    assert [c["fn"] for c in calls(optional_fake)][0] == "COPT_DelQuadObj"
    optional_fake.reset()
    model.set_objective([0], [2.0], 0.0, 0)  # once removed, set_objective makes its usual calls
    assert "COPT_DelQuadObj" not in [c["fn"] for c in calls(optional_fake)]


def test_a_read_discards_the_last_solution(optional_fake, written):
    model = new_model()
    assert model.optimize() == 1
    assert model.get_objective_value() is not None
    model.read(written)
    assert model.get_objective_value() is None and model.get_var_value(0) is None


def test_a_model_with_variables_or_constraints_is_refused_before_any_call(optional_fake, written):
    for build in (lambda m: m.add_variable(), lambda m: m.add_constraint([], [], 0.0, "<", 1.0)):
        model = new_model()
        build(model)
        before = optional_fake.prob(1)
        optional_fake.reset()
        with pytest.raises(ValueError) as raised:
            model.read(written)
        assert str(raised.value) == ("read: the model already has variables or constraints; read the file into a "
                                     "new Model")
        assert calls(optional_fake) == []
        assert optional_fake.prob(1) == before
        del model


@pytest.mark.parametrize(("path", "kind", "message"), [
    ("m.txt", ValueError, "read: the file name must end in .mps or .lp"),
    ("m.lp\0.mps", RuntimeError, "Invalid name: file name contains an embedded NUL byte"),
    (b"m.lp", TypeError, None),
])
def test_a_bad_path_is_refused_before_any_call(optional_fake, path, kind, message):
    model = new_model()
    optional_fake.reset()
    with pytest.raises(kind) as raised:
        model.read(path)
    if message is not None:
        assert str(raised.value) == message
    assert calls(optional_fake) == []


def assert_empty_and_usable(model: Model, fake) -> None:
    assert model_part(fake.prob(1)) == {"cols": [], "rows": [], "obj_const": 0.0, "obj_sense": 1}
    assert model.add_variable() == 0 and model.add_constraint([0], [1.0], 0.0, "<", 1.0) == 0


def test_a_file_that_cannot_be_opened_is_the_systems_error(optional_fake, tmp_path):
    model = new_model()
    path = tmp_path / "missing.mps"
    with pytest.raises(FileNotFoundError) as raised:
        model.read(path)
    assert (raised.value.errno, raised.value.strerror, raised.value.filename) == (
        errno.ENOENT, os.strerror(errno.ENOENT), str(path))
    assert optional_fake.call_count("COPT_GetIntAttr") == 0
    assert_empty_and_usable(model, optional_fake)


def test_a_failure_without_errno_is_the_solvers_runtime_error(optional_fake, tmp_path):
    (tmp_path / "m.lp").write_text("not what the double writes")
    model = new_model()
    with pytest.raises(RuntimeError) as raised:
        model.read(tmp_path / "m.lp")
    assert str(raised.value) == "COPT error in COPT_ReadLp: code 2"
    optional_fake.fail("COPT_ReadMps", 7, 1)
    optional_fake.set_message(7, "the file is not a model")
    with pytest.raises(RuntimeError) as raised:
        model.read(tmp_path / "m.mps")
    assert str(raised.value) == "COPT error in COPT_ReadMps: code 7: the file is not a model"
    assert optional_fake.call_count("COPT_GetIntAttr") == 0
    assert_empty_and_usable(model, optional_fake)


def test_counts_the_library_cannot_give_are_its_runtime_error(optional_fake, written):
    model = new_model()
    optional_fake.fail("COPT_GetIntAttr(Rows)", 9, 1)
    with pytest.raises(RuntimeError) as raised:
        model.read(written)
    assert str(raised.value) == "COPT error in COPT_GetIntAttr(Rows): code 9"


def test_a_library_without_the_entry_points_refuses_and_reads_nothing(fake, fake_home, written):
    model = Model(dll_path=fake_home)
    made = len(fake.calls())
    library = os.path.join(fake_home, "lib", "libcopt.so")
    for path, entry_point in ((written, "COPT_ReadLp"), (written.with_suffix(".mps"), "COPT_ReadMps")):
        with pytest.raises(RuntimeError) as raised:
            model.read(path)
        assert str(raised.value) == f"COPT library {library} does not provide {entry_point}"
    assert fake.calls()[made:] == []
    assert model.add_variable() == 0
