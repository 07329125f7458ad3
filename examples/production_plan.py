"""A weekly production plan as a linear program.

A workshop makes tables, chairs and shelves. Each product earns a profit and takes hours of
carpentry and finishing and units of wood; the week has 120 carpentry hours and 80 finishing
hours, there are 150 units of wood, and no more than 40 chairs can be sold. How much of each
should the workshop make to earn the most? (Quantities may be fractional: it is an LP.)
"""

from solver_home import TERMINATION, new_model

PRODUCTS = ["tables", "chairs", "shelves"]
PROFIT = [45.0, 20.0, 30.0]
RESOURCES = {  # name: (use per unit of each product, amount available)
    "carpentry hours": ([3.0, 1.0, 2.0], 120.0),
    "finishing hours": ([2.0, 1.0, 1.0], 80.0),
    "wood": ([4.0, 1.0, 3.0], 150.0),
}
MAX_CHAIRS = 40.0


def main() -> None:
    model = new_model("production plan")
    model.set_optimizer_attr("Silent", True)
    make = model.add_variables(len(PRODUCTS), names=PRODUCTS, ubs=[float("inf"), MAX_CHAIRS, float("inf")])
    for name, (use, available) in RESOURCES.items():
        model.add_constraint(make, use, 0.0, "<", available, name=name)
    model.set_objective(make, PROFIT, 0.0, 1)  # 1: maximize

    code = model.optimize()
    print(f"status: {TERMINATION[code]}")
    if code != 1:
        return
    for product, variable in zip(PRODUCTS, make):
        print(f"  make {model.get_var_value(variable):6.2f} {product}")
    print(f"weekly profit: {model.get_objective_value():.2f}")


if __name__ == "__main__":
    main()
