"""update, optimize and the cached results read by get_var_value and get_objective_value."""

import pytest


def read_calls(fake):
    """The COPT calls optimize made, as (fn, attribute name) pairs."""
    return [(c["fn"], c.get("name")) for c in fake.calls() if c["fn"] not in ("COPT_CreateEnv", "COPT_CreateProb", "COPT_AddCols")]


def test_new_model_has_no_results(model):
    assert model.get_var_value(0) is None
    assert model.get_objective_value() is None


def test_mip_solution_is_read_and_cached(model, fake):
    model.add_variables(2)
    fake.set_int_attr("IsMIP", 1)
    fake.set_solution([1.5, -2.0])
    fake.set_dbl_attr("ObjVal", 9.0)
    assert model.optimize() == 1
    assert read_calls(fake) == [
        ("COPT_Solve", None),
        ("COPT_GetIntAttr", "Status"),
        ("COPT_GetIntAttr", "HasSol"),
        ("COPT_GetIntAttr", "IsMIP"),
        ("COPT_GetSolution", None),
        ("COPT_GetDblAttr", "ObjVal"),
    ]
    assert fake.calls_of("COPT_GetSolution")[0]["values_null"] is False
    assert (model.get_var_value(0), model.get_var_value(1), model.get_objective_value()) == (1.5, -2.0, 9.0)


def test_lp_solution_passes_three_null_outputs(model, fake):
    model.add_variables(2)
    fake.set_solution([3.0, 4.0])
    assert model.optimize() == 1
    (record,) = fake.calls_of("COPT_GetLpSolution")
    assert (record["values_null"], record["slack_null"], record["dual_null"], record["redcost_null"]) == (
        False, True, True, True)
    assert fake.call_count("COPT_GetSolution") == 0
    assert model.get_var_value(1) == 4.0


@pytest.mark.parametrize(
    ("status", "has_sol", "code"),
    [(1, 1, 1), (20, 0, 1), (2, 0, 2), (21, 1, 2), (3, 1, 3), (8, 1, 4), (8, 0, 0), (10, 1, 4), (12, 0, 0),
     (5, 1, 0), (0, 0, 0), (-1, 1, 0), (22, 1, 0)],
)
def test_termination_code_and_what_is_cached(model, fake, status, has_sol, code):
    model.add_variable()
    fake.set_int_attr("Status", status)
    fake.set_int_attr("HasSol", has_sol)
    fake.set_solution([6.0])
    fake.set_dbl_attr("ObjVal", 3.0)
    assert model.optimize() == code
    if has_sol:
        assert (model.get_var_value(0), model.get_objective_value()) == (6.0, 3.0)
    else:
        assert (model.get_var_value(0), model.get_objective_value()) == (None, None)
        assert [name for _, name in read_calls(fake)] == [None, "Status", "HasSol"]


def test_model_without_variables_reads_only_the_objective_value(model, fake):
    fake.set_dbl_attr("ObjVal", -1.25)
    assert model.optimize() == 1
    assert fake.call_count("COPT_GetLpSolution") + fake.call_count("COPT_GetSolution") == 0
    assert model.get_var_value(0) is None
    assert model.get_objective_value() == -1.25


def test_index_at_the_solved_count_is_absent(model):
    model.add_variables(2)
    model.optimize()
    assert model.get_var_value(1) is not None
    assert model.get_var_value(2) is None
    assert model.get_var_value(2**64 - 1) is None


@pytest.mark.parametrize(
    ("script", "message"),
    [
        (lambda f: (f.fail("COPT_Solve", 10), f.fail_retcode_msg(1)), "COPT error in COPT_Solve: code 10"),
        (lambda f: (f.fail("COPT_Solve", 10), f.set_message(10, " \n\t ")), "COPT error in COPT_Solve: code 10"),
        (lambda f: (f.fail("COPT_Solve", 10), f.set_message(10, "  interrupted\n")),
         "COPT error in COPT_Solve: code 10: interrupted"),
        (lambda f: f.fail("COPT_GetIntAttr", 3), "COPT error in COPT_GetIntAttr(Status): code 3"),
        (lambda f: f.fail("COPT_GetIntAttr(HasSol)", 3), "COPT error in COPT_GetIntAttr(HasSol): code 3"),
        (lambda f: f.fail("COPT_GetIntAttr(IsMIP)", 3), "COPT error in COPT_GetIntAttr(IsMIP): code 3"),
        (lambda f: (f.set_int_attr("IsMIP", 1), f.fail("COPT_GetSolution", 6)),
         "COPT error in COPT_GetSolution: code 6"),
        (lambda f: f.fail("COPT_GetLpSolution", 4), "COPT error in COPT_GetLpSolution: code 4"),
        (lambda f: f.fail("COPT_GetDblAttr", 5), "COPT error in COPT_GetDblAttr(ObjVal): code 5"),
    ],
)
def test_failed_solve_discards_the_previous_results(model, fake, script, message):
    model.add_variable()
    model.optimize()
    assert model.get_objective_value() is not None
    script(fake)
    with pytest.raises(RuntimeError) as raised:
        model.optimize()
    assert str(raised.value) == message
    assert (model.get_var_value(0), model.get_objective_value()) == (None, None)


def test_update_calls_copt_and_keeps_the_results(model, fake):
    model.add_variable()
    model.optimize()
    assert model.update() is None
    assert fake.call_count("COPT_Update") == 1
    assert model.get_var_value(0) is not None
    fake.fail("COPT_Update", 2, 1)
    fake.set_message(2, "stale")
    with pytest.raises(RuntimeError, match="^COPT error in COPT_Update: code 2: stale$"):
        model.update()
    assert model.get_var_value(0) is not None
