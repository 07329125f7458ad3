"""Conversion of each parameter kind: what is accepted, what is refused and with which note."""

import array
import math
import operator

import numpy as np
import pytest


class Floaty:
    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


class Indexy:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


STRING_REFUSAL = "a string cannot be converted into a list"

# (call on a model with three variables, exception type, exact message, parameter of the note)
REFUSALS = [
    # float
    (lambda m: m.add_constraint([0], [1.0], "1", "<", 1.0), TypeError, "must be real number, not str", "constant"),
    (lambda m: m.add_constraint([0], [1.0], None, "<", 1.0), TypeError, "must be real number, not NoneType", "constant"),
    (lambda m: m.add_variable(lb=2**1024), OverflowError, "int too large to convert to float", "lb"),
    (lambda m: m.add_variable(ub=[1.0]), TypeError, "must be real number, not list", "ub"),
    # index
    (lambda m: m.get_var_value(-1), OverflowError, "can't convert negative int to unsigned", "var_id"),
    (lambda m: m.get_var_value(2**64), OverflowError, "int too big to convert", "var_id"),
    (lambda m: m.get_var_value(1.0), TypeError, "'float' object cannot be interpreted as an integer", "var_id"),
    (lambda m: m.get_var_value("0"), TypeError, "'str' object cannot be interpreted as an integer", "var_id"),
    (lambda m: m.get_var_value(None), TypeError, "'NoneType' object cannot be interpreted as an integer", "var_id"),
    (lambda m: m.get_var_value(var_id=-1), OverflowError, "can't convert negative int to unsigned", "var_id"),
    (lambda m: m.get_var_value(**{"var_id": 1.0}), TypeError, "'float' object cannot be interpreted as an integer",
     "var_id"),
    (lambda m: m.add_variables(-1), OverflowError, "can't convert negative int to unsigned", "n"),
    # 32-bit integer
    (lambda m: m.set_objective([0], [1.0], 0.0, 2**31), OverflowError,
     "out of range integral type conversion attempted", "sense"),
    (lambda m: m.set_objective([0], [1.0], 0.0, -(2**31) - 1), OverflowError,
     "out of range integral type conversion attempted", "sense"),
    (lambda m: m.set_objective([0], [1.0], 0.0, 2**63), OverflowError,
     "int too big to convert", "sense"),
    (lambda m: m.set_objective([0], [1.0], 0.0, 1.0), TypeError,
     "'float' object cannot be interpreted as an integer", "sense"),
    # character
    (lambda m: m.add_constraint([0], [1.0], 0.0, "<=", 1.0), ValueError, "expected a string of length 1", "sense"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, "", 1.0), ValueError, "expected a string of length 1", "sense"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, 60, 1.0), TypeError, "'int' object is not an instance of 'str'", "sense"),
    (lambda m: m.add_constraint([0], [1.0], 0.0, None, 1.0), TypeError, "'None' is not an instance of 'str'", "sense"),
    (lambda m: m.add_variable(vtype="BI"), ValueError, "expected a string of length 1", "vtype"),
    (lambda m: m.add_variable(vtype=b"B"), TypeError, "'bytes' object is not an instance of 'str'", "vtype"),
    # text
    (lambda m: m.set_optimizer_attr(5, 1.0), TypeError, "'int' object is not an instance of 'str'", "attr"),
    (lambda m: m.set_optimizer_attr(None, 1.0), TypeError, "'None' is not an instance of 'str'", "attr"),
    (lambda m: m.add_variable(name=3.5), TypeError, "'float' object is not an instance of 'str'", "name"),
    (lambda m: m.add_variable(name="\ud800"), UnicodeEncodeError, None, "name"),
    # list of K
    (lambda m: m.set_objective("012", [1.0], 0.0, 1), TypeError, STRING_REFUSAL, "vars"),
    (lambda m: m.add_variables(2, vtypes="CI"), TypeError, STRING_REFUSAL, "vtypes"),
    (lambda m: m.set_objective({0}, [1.0], 0.0, 1), TypeError, "'set' object is not an instance of 'Sequence'", "vars"),
    (lambda m: m.set_objective({0: 1}, [1.0], 0.0, 1), TypeError, "'dict' object is not an instance of 'Sequence'", "vars"),
    (lambda m: m.set_objective(iter([0]), [1.0], 0.0, 1), TypeError,
     "'list_iterator' object is not an instance of 'Sequence'", "vars"),
    (lambda m: m.set_objective(None, [1.0], 0.0, 1), TypeError, "'None' is not an instance of 'Sequence'", "vars"),
    (lambda m: m.set_objective(0, [1.0], 0.0, 1), TypeError, "'int' object is not an instance of 'Sequence'", "vars"),
    (lambda m: m.set_objective([0, "1"], [1.0, 1.0], 0.0, 1), TypeError,
     "'str' object cannot be interpreted as an integer", "vars"),
    (lambda m: m.set_objective([0, 1], [1.0, "x"], 0.0, 1), TypeError, "must be real number, not str", "coeffs"),
    (lambda m: m.add_variables(1, names=[1]), TypeError, "'int' object is not an instance of 'str'", "names"),
    (lambda m: m.add_variables(1, vtypes=["CI"]), ValueError, "expected a string of length 1", "vtypes"),
    (lambda m: m.add_variables(1, lbs=[None]), TypeError, "must be real number, not NoneType", "lbs"),
    # list of lists of K
    (lambda m: m.add_constraints([0], [[1.0]], [0.0], ["<"], [1.0]), TypeError,
     "'int' object is not an instance of 'Sequence'", "fs_vars"),
    (lambda m: m.add_constraints(["01"], [[1.0]], [0.0], ["<"], [1.0]), TypeError, STRING_REFUSAL, "fs_vars"),
    (lambda m: m.add_constraints([[0], [-1]], [[1.0], [1.0]], [0.0, 0.0], ["<", "<"], [1.0, 1.0]), OverflowError,
     "can't convert negative int to unsigned", "fs_vars"),
    (lambda m: m.add_constraints([[0]], [[None]], [0.0], ["<"], [1.0]), TypeError,
     "must be real number, not NoneType", "fs_coeffs"),
    (lambda m: m.add_constraints([[0]], "a", [0.0], ["<"], [1.0]), TypeError, STRING_REFUSAL, "fs_coeffs"),
    (lambda m: m.add_constraints([[0]], [[1.0]], [0.0], "<", [1.0]), TypeError, STRING_REFUSAL, "senses"),
    (lambda m: m.add_constraints([[0]], [[1.0]], [0.0], ["<"], [1.0], names="a"), TypeError, STRING_REFUSAL, "names"),
    # parameters are converted in order: the first failure wins
    (lambda m: m.add_constraint("01", None, None, "<=", None), TypeError, STRING_REFUSAL, "vars"),
    (lambda m: m.add_variable(name=1, vtype="XY", lb="a"), TypeError, "'int' object is not an instance of 'str'", "name"),
]


@pytest.mark.parametrize(("call", "error", "message", "parameter"), REFUSALS)
def test_refused_argument_raises_with_the_parameter_note(model, fake, call, error, message, parameter, copt_calls):
    model.add_variables(3)
    calls_before = len(copt_calls())
    with pytest.raises(error) as raised:
        call(model)
    assert type(raised.value) is error
    if message is not None:
        assert str(raised.value) == message
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert len(copt_calls()) == calls_before


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        (2, 2.0),
        (True, 1.0),
        (Floaty(2.5), 2.5),
        (Indexy(3), 3.0),
        (np.float32(0.25), 0.25),
        (float("inf"), 1e30),
        (-(2**1000), -1e30),
    ],
)
def test_float_accepts_what_float_accepts(model, fake, value, expected):
    model.add_variable(lb=value, ub=math.inf)
    assert fake.calls_of("COPT_AddCols")[-1]["lb"] == [expected]


def test_float_passes_nan_on_to_the_model(model):
    with pytest.raises(RuntimeError, match="^Invalid input: lower bounds cannot contain NaN, got NaN$"):
        model.add_variable(lb=math.nan)


@pytest.mark.parametrize(("value", "index"), [(True, 1), (Indexy(2), 2), (np.int64(0), 0)])
def test_index_accepts_ints_and_index_objects(model, fake, value, index):
    model.add_variables(3)
    fake.set_solution([10.0, 11.0, 12.0])
    model.optimize()
    assert model.get_var_value(value) == 10.0 + index


@pytest.mark.parametrize(("sense", "copt_sense"), [(1, -1), (True, -1), (Indexy(1), -1), (0, 1), (-(2**31), 1), (2**31 - 1, 1)])
def test_32_bit_integer_accepts_its_whole_range(model, fake, sense, copt_sense):
    model.set_objective([], [], 0.0, sense)
    assert fake.calls_of("COPT_SetObjSense")[-1]["sense"] == copt_sense


def test_character_and_text_accept_str_subclasses(model, fake):
    class Text(str):
        pass

    model.add_variable(Text("y"), Text("B"))
    record = fake.calls_of("COPT_AddCols")[-1]
    assert record["names"] == ["y"]
    assert record["types"] in ("B", ["B"])


@pytest.mark.parametrize(
    "vars_",
    [[0, 1], (0, 1), range(2), b"\x00\x01", array.array("q", [0, 1]), np.array([0, 1])],
    ids=["list", "tuple", "range", "bytes", "array", "ndarray"],
)
def test_any_sequence_but_str_is_a_list(model, fake, vars_):
    model.add_variables(2)
    model.add_constraint(vars_, [1.0, 2.0], 0.0, "<", 1.0)
    assert fake.calls_of("COPT_AddRows")[-1]["idx"] == [0, 1]


def test_sequence_without_len_is_still_iterated(model, fake):
    class Items:
        def __getitem__(self, i):
            if i < 2:
                return i
            raise IndexError

        def __len__(self):
            raise RuntimeError("no length")  # only a size hint: its failure is discarded

    model.add_variables(2)
    model.add_constraint(Items(), [1.0, 2.0], 0.0, "<", 1.0)
    assert fake.calls_of("COPT_AddRows")[-1]["idx"] == [0, 1]


class InterruptedLength:
    """A sequence of `items` whose length hint raises `error`."""

    def __init__(self, error, items=(0, 1)):
        self.error = error
        self.items = items

    def __getitem__(self, i):
        return self.items[i]

    def __len__(self):
        raise self.error


# Each reads a list through its length hint: integers, reals, and rows of a batch.
LENGTH_HINT_CALLS = [
    pytest.param(lambda m, e: m.add_constraint(InterruptedLength(e), [1.0, 2.0], 0.0, "<", 1.0), id="indices"),
    pytest.param(lambda m, e: m.add_constraint([0, 1], InterruptedLength(e, (1.0, 2.0)), 0.0, "<", 1.0), id="reals"),
    pytest.param(
        lambda m, e: m.add_constraints(
            InterruptedLength(e, ([0], [1])), [[1.0], [1.0]], [0.0, 0.0], ["<", "<"], [1.0, 1.0]
        ),
        id="rows",
    ),
    pytest.param(lambda m, e: m.set_mip_start(InterruptedLength(e), [1.0, 1.0]), id="index-array"),
]


@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit])
@pytest.mark.parametrize("call", LENGTH_HINT_CALLS)
def test_interrupt_from_a_length_hint_is_never_swallowed(model, fake, copt_calls, call, error):
    model.add_variables(2)
    before = copt_calls()
    with pytest.raises(error):
        call(model, error())
    assert copt_calls() == before


def test_error_while_iterating_is_raised_as_is(model):
    class Broken:
        def __len__(self):
            return 1

        def __getitem__(self, i):
            raise KeyError("boom")

    with pytest.raises(KeyError) as raised:
        model.set_objective(Broken(), [], 0.0, 0)
    assert raised.value.__notes__ == ["while processing 'vars'"]


class FloatMethod:
    """An item whose float conversion runs `run` first."""

    def __init__(self, run):
        self.run = run

    def __float__(self):
        self.run()
        return 0.5


class IntWithFloat(int):
    """An int subclass: float() calls its own __float__."""

    def __new__(cls, run):
        item = super().__new__(cls, 7)
        item.run = run
        return item

    def __float__(self):
        self.run()
        return 0.5


class IndexMethod:
    """An item whose index conversion runs `run` first."""

    def __init__(self, run):
        self.run = run

    def __index__(self):
        self.run()
        return 2


class IntWithIndex(int):
    """An int subclass: index conversion takes its int value and never calls __index__."""

    def __new__(cls, run):
        item = super().__new__(cls, 1)
        item.run = run
        return item

    def __index__(self):
        self.run()
        return 2


@pytest.mark.parametrize("mutation", ["shrink", "grow", "clear"])
@pytest.mark.parametrize("position", [0, 1])
@pytest.mark.parametrize(
    ("parameter", "item_type"),
    [("coeffs", FloatMethod), ("coeffs", IntWithFloat), ("vars", IndexMethod), ("vars", IntWithIndex)],
)
def test_list_changed_by_its_own_item_converts_as_iteration_does(model, fake, parameter, item_type, position, mutation):
    def items():
        values = [1, 2, 0]

        def change():
            if mutation == "shrink":
                values.pop()
            elif mutation == "grow":
                values.append(3)
            else:
                values.clear()  # the list held the item's only reference

        values[position] = item_type(change)
        return values

    convert = float if parameter == "coeffs" else operator.index
    expected = [convert(item) for item in items()]  # what iterating gives
    n = len(expected)
    model.add_variables(4)
    if parameter == "coeffs":
        model.add_constraint([0] * n, items(), 0.0, "<", 1.0)
        assert fake.calls_of("COPT_AddRows")[-1]["val"] == expected
    else:
        model.add_constraint(items(), [1.0] * n, 0.0, "<", 1.0)
        assert fake.calls_of("COPT_AddRows")[-1]["idx"] == expected


@pytest.mark.parametrize(
    ("make", "expected"),
    [
        (lambda run: (1, FloatMethod(run), 2), [1.0, 0.5, 2.0]),
        (lambda run: (IntWithFloat(run), True, 2.5), [0.5, 1.0, 2.5]),
    ],
)
def test_tuple_items_that_run_code_convert_in_order(model, fake, make, expected):
    ran = []
    model.add_variables(3)
    model.add_constraint([0, 1, 2], make(lambda: ran.append(True)), 0.0, "<", 1.0)
    assert fake.calls_of("COPT_AddRows")[-1]["val"] == expected
    assert ran == [True]


@pytest.mark.parametrize("row_type", [list, tuple])
@pytest.mark.parametrize(
    ("parameter", "item_type", "converted"),
    [("fs_vars", IndexMethod, [0, 2]), ("fs_coeffs", FloatMethod, [1.0, 0.5])],
)
def test_batch_row_whose_item_drops_the_rows_converts_as_iteration_does(
    model, fake, parameter, item_type, converted, row_type
):
    # Row 0's second item clears the list of rows, which held the row's only
    # reference: the row is read to its end, and the rows end after it.
    def rows(first, second):
        values = [row_type([first, item_type(lambda: values.clear())]), row_type([second])]
        return values

    model.add_variables(3)
    if parameter == "fs_vars":
        ids = model.add_constraints(rows(0, 1), [[1.0, 1.0]], [0.0], ["<"], [1.0])
        assert fake.calls_of("COPT_AddRows")[-1]["idx"] == converted
    else:
        ids = model.add_constraints([[0, 1]], rows(1.0, 2.0), [0.0], ["<"], [1.0])
        assert fake.calls_of("COPT_AddRows")[-1]["val"] == converted
    assert ids == [0]
