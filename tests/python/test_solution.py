"""The solution getters beyond one value: what they return, the COPT calls they make, and their refusals."""

import array

import numpy as np
import pytest

from quorlix_copt import Model
from test_reentrancy import CallsBack
from test_threads import run_in_thread

LIST_GETTERS = ["get_var_values", "get_reduced_costs", "get_constraint_duals", "get_constraint_values"]
SINGLE_GETTERS = ["get_var_value", "get_reduced_cost", "get_constraint_dual", "get_constraint_value"]
# Each list getter's ids count variables or constraints.
COUNTED = {"get_var_values": "variable", "get_reduced_costs": "variable", "get_constraint_duals": "constraint",
           "get_constraint_values": "constraint"}


@pytest.fixture
def solved(model, fake):
    """An LP of three variables and two rows, solved on the double with distinct outputs:
    x = (1, 2, 4), rows x0 + 2 x1 and 3 x2 - x0 (activities 5 and 11), duals (-1.5, 2.5),
    reduced costs (0.25, -0.5, 0.75)."""
    model.add_variables(3)
    model.add_constraints([[0, 1], [2, 0]], [[1.0, 2.0], [3.0, -1.0]], [10.0, 0.0], ["<", ">"], [20.0, 0.0])
    fake.set_solution([1.0, 2.0, 4.0])
    fake.set_row_duals([-1.5, 2.5])
    fake.set_reduced_costs([0.25, -0.5, 0.75])
    assert model.optimize() == 1
    fake.reset()  # an empty log; the scripted values are set again
    fake.set_solution([1.0, 2.0, 4.0])
    fake.set_row_duals([-1.5, 2.5])
    fake.set_reduced_costs([0.25, -0.5, 0.75])
    return model


@pytest.mark.parametrize(
    ("name", "signature"),
    [("get_var_values", "($self, var_ids=None)"), ("get_reduced_costs", "($self, var_ids=None)"),
     ("get_reduced_cost", "($self, var_id)"), ("get_constraint_duals", "($self, con_ids=None)"),
     ("get_constraint_dual", "($self, con_id)"), ("get_constraint_values", "($self, con_ids=None)"),
     ("get_constraint_value", "($self, con_id)"), ("get_model_attr", "($self, name)")],
)
def test_method_has_only_its_signature_as_doc(name, signature):
    method = getattr(Model, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ is None


def lp_solution_calls(fake):
    return [(c["values_null"], c["slack_null"], c["dual_null"], c["redcost_null"])
            for c in fake.calls_of("COPT_GetLpSolution")]


def test_getters_return_the_values_of_the_solve_in_id_order(solved):
    assert solved.get_var_values() == [1.0, 2.0, 4.0]
    assert solved.get_constraint_values() == [5.0, 11.0]  # the constant 10 moved into the bounds is left out
    assert solved.get_constraint_duals() == [-1.5, 2.5]
    assert solved.get_reduced_costs() == [0.25, -0.5, 0.75]
    assert [solved.get_constraint_value(1), solved.get_constraint_dual(1), solved.get_reduced_cost(2)] == [
        11.0, 2.5, 0.75]


@pytest.mark.parametrize(
    "ids",
    [[2, 0, 2], (2, 0, 2), np.array([2, 0, 2]), array.array("q", [2, 0, 2]), [np.int32(2), False, 2]],
    ids=["list", "tuple", "numpy", "array", "index-objects"],
)
def test_list_arguments_take_every_list_form(solved, ids):
    assert solved.get_var_values(ids) == [4.0, 1.0, 4.0]
    assert solved.get_reduced_costs(var_ids=ids) == [0.75, 0.25, 0.75]
    assert solved.get_constraint_values(range(1, -1, -1)) == [11.0, 5.0]
    assert solved.get_var_values([]) == []


def test_activities_and_duals_are_fetched_once_on_first_request(solved, fake):
    solved.get_constraint_values()
    solved.get_constraint_value(0)
    assert lp_solution_calls(fake) == [(False, False, True, True)]  # values and slack only
    solved.get_reduced_costs()
    solved.get_constraint_duals()
    solved.get_constraint_dual(1)
    assert lp_solution_calls(fake) == [(False, False, True, True), (False, True, False, False)]
    assert [c["fn"] for c in fake.calls()] == ["COPT_GetLpSolution"] * 2
    solved.get_var_values()
    assert fake.call_count("COPT_GetLpSolution") == 2  # the values come from the solve's cache


def test_optimize_fetches_neither_activities_nor_duals(model, fake):
    model.add_variables(2)
    model.add_constraint([0, 1], [1.0, 1.0], 0.0, "<", 1.0)
    model.optimize()
    assert lp_solution_calls(fake) == [(False, True, True, True)]


@pytest.mark.parametrize(
    "change",
    [
        lambda m: m.add_variable(),
        lambda m: m.add_constraint([0], [1.0], 0.0, "<", 1.0),
        lambda m: m.set_objective([0], [1.0], 0.0, 1),
        lambda m: m.optimize(),
    ],
    ids=["add_variable", "add_constraint", "set_objective", "optimize"],
)
def test_a_change_discards_what_was_fetched(solved, fake, change):
    solved.get_constraint_values()
    solved.get_constraint_duals()
    change(solved)
    if fake.call_count("COPT_Solve") == 0:
        assert [getattr(solved, name)() for name in LIST_GETTERS] == [None] * 4
        solved.optimize()
    fake.reset()
    solved.get_constraint_values()
    solved.get_reduced_costs()
    assert fake.call_count("COPT_GetLpSolution") == 2  # both fetched again


def test_parameters_and_update_keep_what_was_fetched(solved, fake):
    solved.get_constraint_values()
    solved.get_constraint_duals()
    solved.set_optimizer_attr("TimeLimit", 5.0)
    solved.update()
    assert solved.get_constraint_values() == [5.0, 11.0]
    assert solved.get_reduced_costs() == [0.25, -0.5, 0.75]
    assert fake.call_count("COPT_GetLpSolution") == 2


def test_a_refused_fetch_raises_the_solvers_error_and_changes_nothing(solved, fake):
    fake.fail("COPT_GetLpSolution", 7, times=2)
    fake.set_message(7, "dual values are not available for a model with integer columns")
    for getter in (lambda: solved.get_constraint_duals(), lambda: solved.get_reduced_cost(0)):
        with pytest.raises(RuntimeError) as raised:
            getter()
        assert str(raised.value) == ("COPT error in COPT_GetLpSolution(duals): code 7: "
                                     "dual values are not available for a model with integer columns")
    fake.fail("COPT_GetLpSolution", 3, times=1)
    with pytest.raises(RuntimeError, match=r"^COPT error in COPT_GetLpSolution\(slack\): code 3$"):
        solved.get_constraint_value(0)
    assert solved.get_var_values() == [1.0, 2.0, 4.0]  # the solution stays
    assert solved.get_constraint_duals() == [-1.5, 2.5]  # and the next request fetches again
    assert solved.get_constraint_values() == [5.0, 11.0]


def test_without_a_solution_every_getter_returns_none_without_calling_copt(model, fake, copt_calls):
    model.add_variables(2)
    model.add_constraint([0, 1], [1.0, 1.0], 0.0, "<", 1.0)
    assert [getattr(model, name)() for name in LIST_GETTERS] == [None] * 4
    assert [getattr(model, name)(0) for name in SINGLE_GETTERS] == [None] * 4
    fake.set_int_attr("HasSol", 0)
    fake.set_int_attr("Status", 2)
    assert model.optimize() == 2
    calls = len(copt_calls())
    assert [getattr(model, name)([0]) for name in LIST_GETTERS] == [None] * 4
    assert [getattr(model, name)(1) for name in SINGLE_GETTERS] == [None] * 4
    assert len(copt_calls()) == calls


def test_single_getters_past_the_end_give_none_without_calling_copt(solved, fake):
    assert [solved.get_reduced_cost(3), solved.get_constraint_dual(2), solved.get_constraint_value(2**64 - 1)] == [
        None, None, None]
    assert fake.calls() == []


@pytest.mark.parametrize("name", LIST_GETTERS)
@pytest.mark.parametrize("with_solution", [True, False])
def test_list_getters_refuse_an_id_past_the_end_before_any_copt_call(model, fake, copt_calls, name, with_solution):
    model.add_variables(3)
    model.add_constraints([[0], [1]], [[1.0], [1.0]], [0.0, 0.0], ["<", "<"], [1.0, 1.0])
    if with_solution:
        model.optimize()
    calls = len(copt_calls())
    kind = COUNTED[name]
    count = 3 if kind == "variable" else 2
    with pytest.raises(IndexError) as raised:
        getattr(model, name)([0, count, count + 1])
    assert str(raised.value) == f"{kind} index {count} is out of range (the model has {count} {kind}s)"
    assert len(copt_calls()) == calls


def test_empty_model_gives_empty_lists_without_fetching(model, fake):
    fake.set_dbl_attr("ObjVal", 2.0)
    assert model.optimize() == 1
    assert [getattr(model, name)() for name in LIST_GETTERS] == [[]] * 4
    assert fake.call_count("COPT_GetLpSolution") == 0


@pytest.mark.parametrize(
    ("call", "error", "message", "parameter"),
    [
        (lambda m: m.get_var_values("012"), TypeError, "a string cannot be converted into a list", "var_ids"),
        (lambda m: m.get_reduced_costs({0: 1}), TypeError, "'dict' object is not an instance of 'Sequence'",
         "var_ids"),
        (lambda m: m.get_constraint_duals([-1]), OverflowError, None, "con_ids"),
        (lambda m: m.get_constraint_values([0.5]), TypeError, None, "con_ids"),
        (lambda m: m.get_reduced_cost(-1), OverflowError, None, "var_id"),
        (lambda m: m.get_constraint_value("0"), TypeError, None, "con_id"),
    ],
)
def test_conversion_refusals_carry_the_parameter_note(solved, fake, call, error, message, parameter):
    with pytest.raises(error) as raised:
        call(solved)
    if message:
        assert str(raised.value) == message
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert fake.calls() == []


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda m: m.get_var_values([0], [1]),
         "Model.get_var_values() takes from 0 to 1 positional arguments but 2 were given"),
        (lambda m: m.get_constraint_dual(), "Model.get_constraint_dual() missing 1 required positional argument: "
         "'con_id'"),
        (lambda m: m.get_constraint_values(ids=[0]), "Model.get_constraint_values() got an unexpected keyword "
         "argument 'ids'"),
    ],
)
def test_binding_refusals(solved, call, message):
    with pytest.raises(TypeError) as raised:
        call(solved)
    assert str(raised.value) == message


def test_keyword_and_none_arguments_bind(solved):
    assert solved.get_var_values(var_ids=None) == [1.0, 2.0, 4.0]
    assert solved.get_constraint_dual(con_id=0) == -1.5
    assert solved.get_constraint_duals(con_ids=[1]) == [2.5]


def test_getters_take_shared_access(solved):
    seen = []
    assert solved.get_var_values([CallsBack(lambda: seen.append(solved.get_constraint_values()), 1)]) == [2.0]
    assert seen == [[5.0, 11.0]]
    with pytest.raises(RuntimeError) as raised:
        solved.get_reduced_costs([CallsBack(lambda: solved.add_variable(), 0)])
    assert str(raised.value) == "Already borrowed"
    assert raised.value.__notes__ == ["while processing 'var_ids'"]
    assert solved.get_var_values() == [1.0, 2.0, 4.0]


@pytest.mark.parametrize("name", LIST_GETTERS)
def test_getters_refuse_another_thread(solved, fake, name):
    error = run_in_thread(lambda: getattr(solved, name)())
    assert type(error).__name__ == "InternalFailure"
    assert fake.calls() == []


def attr_calls(fake):
    return [(c["fn"], c["name"], c["initial"]) for c in fake.calls() if c["fn"].endswith("Attr")]


@pytest.mark.parametrize(
    ("name", "script", "value", "calls"),
    [
        ("Status", lambda f: f.set_int_attr("Status", 8), 8, [("COPT_GetIntAttr", "Status", 0)]),
        ("NodeCnt", lambda f: f.set_int_attr("NodeCnt", 12), 12, [("COPT_GetIntAttr", "NodeCnt", 0)]),
        ("ObjVal", lambda f: f.set_dbl_attr("ObjVal", 2.5), 2.5, [("COPT_GetDblAttr", "ObjVal", 0.0)]),
        # a documented real attribute is never read as an integer, whatever the solver would say
        ("BestBnd", lambda f: (f.set_int_attr("BestBnd", 3), f.set_dbl_attr("BestBnd", -1.5)), -1.5,
         [("COPT_GetDblAttr", "BestBnd", 0.0)]),
        ("Custom", lambda f: f.set_int_attr("Custom", 4), 4, [("COPT_GetIntAttr", "Custom", 0)]),
        ("Custom", lambda f: f.set_dbl_attr("Custom", 0.125), 0.125,
         [("COPT_GetIntAttr", "Custom", 0), ("COPT_GetDblAttr", "Custom", 0.0)]),
    ],
    ids=["int", "int-count", "double", "double-by-kind", "unknown-int", "unknown-double"],
)
def test_model_attr_is_read_by_its_kind(solved, fake, name, script, value, calls):
    script(fake)
    read = solved.get_model_attr(name)
    assert (read, type(read)) == (value, type(value))
    assert attr_calls(fake) == calls
    assert fake.call_count("COPT_GetRetcodeMsg") == 0  # a failed try builds no error


@pytest.mark.parametrize(
    ("name", "script", "message"),
    [
        ("Nope", lambda f: None, "COPT error in COPT_GetDblAttr(Nope): code 3"),
        ("Nope", lambda f: f.set_message(3, " unknown attribute 'Nope'\n"),
         "COPT error in COPT_GetDblAttr(Nope): code 3: unknown attribute 'Nope'"),
        ("Status", lambda f: f.fail("COPT_GetIntAttr(Status)", 5), "COPT error in COPT_GetIntAttr(Status): code 5"),
        ("SolvingTime", lambda f: f.fail("COPT_GetDblAttr", 6), "COPT error in COPT_GetDblAttr(SolvingTime): code 6"),
        ("Sta\0tus", lambda f: None, "Invalid input: COPT attribute name contains an embedded NUL byte"),
    ],
    ids=["unknown", "unknown-with-message", "int-refused", "double-refused", "nul"],
)
def test_refused_model_attr_raises_and_changes_nothing(solved, fake, name, script, message):
    script(fake)
    with pytest.raises(RuntimeError) as raised:
        solved.get_model_attr(name)
    assert str(raised.value) == message
    if name == "Status":
        assert fake.call_count("COPT_GetDblAttr") == 0
    if "\0" in name:
        assert fake.calls() == []
    assert solved.get_var_values() == [1.0, 2.0, 4.0]


def test_model_attr_name_is_text_with_its_note(model):
    with pytest.raises(TypeError) as raised:
        model.get_model_attr(5)
    assert str(raised.value) == "'int' object is not an instance of 'str'"
    assert raised.value.__notes__ == ["while processing 'name'"]


def test_model_attr_takes_shared_access(solved, fake):
    fake.set_int_attr("Custom", 7)
    seen = []
    solved.get_var_values([CallsBack(lambda: seen.append(solved.get_model_attr("Custom")), 0)])
    assert seen == [7]
