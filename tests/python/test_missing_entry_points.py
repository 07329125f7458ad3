"""A library without the optional entry points (the double's working variant): every method that needs
one refuses with the entry point's name, reaches no COPT call, leaves the model as it was and writes no
file."""

from __future__ import annotations

import os

import pytest

from quorlix_copt import Model

MISSING = [
    # reading back and deleting
    (lambda m: m.get_var_names(), "COPT_GetColName"),
    (lambda m: m.get_var_names([]), "COPT_GetColName"),
    (lambda m: m.get_var_name(0), "COPT_GetColName"),
    (lambda m: m.get_constraint_names(), "COPT_GetRowName"),
    (lambda m: m.get_constraint_name(0), "COPT_GetRowName"),
    (lambda m: m.get_var_bounds(), "COPT_GetColInfo"),
    (lambda m: m.get_var_types(), "COPT_GetColType"),
    (lambda m: m.get_constraint_bounds(), "COPT_GetRowInfo"),
    (lambda m: m.get_objective_coefficients(), "COPT_GetColInfo"),
    (lambda m: m.get_coefficient(0, 0), "COPT_GetElem"),
    (lambda m: m.get_row(0), "COPT_GetRows"),
    (lambda m: m.delete_vars([0]), "COPT_DelCols"),
    (lambda m: m.delete_vars([]), "COPT_DelCols"),
    (lambda m: m.delete_constraints([0]), "COPT_DelRows"),
    # changing, the MIP start, writing and interrupting
    (lambda m: m.set_var_bounds(0, 1, 2), "COPT_SetColLower"),
    (lambda m: m.set_var_bounds(0, ub=2), "COPT_SetColUpper"),
    (lambda m: m.set_vars_bounds([0], None, [2]), "COPT_SetColUpper"),
    (lambda m: m.set_var_type(0, "I"), "COPT_SetColType"),
    (lambda m: m.set_constraint_bounds(0, 1, 2), "COPT_SetRowLower"),
    (lambda m: m.set_constraint_bounds(0, ub=2), "COPT_SetRowUpper"),
    (lambda m: m.set_coefficient(0, 0, 2.0), "COPT_SetElem"),
    (lambda m: m.set_mip_start([0], [1.0]), "COPT_AddMipStart"),
    (lambda m: m.set_mip_start([], []), "COPT_AddMipStart"),
    (lambda m: m.write("m.mps"), "COPT_WriteMps"),
    (lambda m: m.write("m.lp"), "COPT_WriteLp"),
    (lambda m: m.interrupter(), "COPT_Interrupt"),
]


@pytest.mark.parametrize(("call", "entry_point"), MISSING)
def test_a_library_without_the_entry_point_refuses_and_changes_nothing(fake, fake_home, copt_calls, call,
                                                                       entry_point, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    model = Model(dll_path=fake_home)
    model.add_variables(2)
    model.add_constraint([0, 1], [1.0, 1.0], 0.0, "<", 1.0)
    model.optimize()
    fake.reset()
    with pytest.raises(RuntimeError) as raised:
        call(model)
    library = os.path.join(fake_home, "lib", "libcopt.so")
    assert str(raised.value) == f"COPT library {library} does not provide {entry_point}"
    assert copt_calls() == []
    assert model.get_var_value(0) == 0.0
    assert list(tmp_path.iterdir()) == []
