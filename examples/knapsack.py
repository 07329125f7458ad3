"""Packing a knapsack as a mixed-integer program.

A hiker can carry 15 kg. Each item has a weight and a value to the hiker, and water can be
taken in whole 1 kg bottles, up to 3 of them. Which items (and how many bottles) give the most
value without going over the weight?
"""

from solver_home import TERMINATION, new_model

ITEMS = {  # name: (weight in kg, value)
    "tent": (5.0, 10.0),
    "sleeping bag": (3.0, 7.0),
    "stove": (2.0, 4.0),
    "camera": (1.0, 3.0),
    "book": (1.0, 1.0),
    "extra jacket": (4.0, 6.0),
}
CAPACITY = 15.0
BOTTLE_WEIGHT, BOTTLE_VALUE, MAX_BOTTLES = 1.0, 2.5, 3.0


def main() -> None:
    model = new_model("knapsack")
    model.set_optimizer_attr("Silent", True)
    take = model.add_variables(len(ITEMS), names=list(ITEMS), vtypes=["B"] * len(ITEMS))
    bottles = model.add_variable(name="bottles", vtype="I", ub=MAX_BOTTLES)
    weights = [weight for weight, _ in ITEMS.values()] + [BOTTLE_WEIGHT]
    values = [value for _, value in ITEMS.values()] + [BOTTLE_VALUE]
    model.add_constraint(take + [bottles], weights, 0.0, "<", CAPACITY, name="capacity")
    model.set_objective(take + [bottles], values, 0.0, 1)  # 1: maximize

    code = model.optimize()
    print(f"status: {TERMINATION[code]}")
    if code != 1:
        return
    packed = [name for name, variable in zip(ITEMS, take) if model.get_var_value(variable) > 0.5]
    print(f"  pack: {', '.join(packed)}")
    print(f"  water bottles: {round(model.get_var_value(bottles))}")
    print(f"total value: {model.get_objective_value():.1f}")


if __name__ == "__main__":
    main()
