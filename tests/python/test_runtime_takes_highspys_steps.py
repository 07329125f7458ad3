"""The runtime's HiGHS takes the steps highspy's HiGHS takes: the same simplex iterations and MIP
nodes to the same optimum, on a model of each family the solve benchmark times. However HiGHS is
built here (its compiler, the patches it carries, the profile that guides it), only the speed of
those steps may differ from highspy's release build."""

from __future__ import annotations

import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "bench"))

highspy = pytest.importorskip("highspy")

from builders import highspy_arrays, quorlix  # noqa: E402
from solve_models import all_models  # noqa: E402

MODELS = {data.name: data for data in all_models()}
# The middle size of each family: solved in well under a second each, yet through presolve, many
# simplex iterations, and for the MIPs cuts, heuristics and branching.
NAMES = ["lp-40", "queens-16", "transport-30x60", "packing-200x400", "flow-20x20", "assignment-40",
         "production-30x40", "knapsack-30x3", "setcover-150x200", "facility-10x40", "lotsizing-6x20"]


def ours(data) -> tuple[int, int, float]:
    model, _ = quorlix.build(data)
    assert model.optimize() == 1
    nodes = model.get_model_attr("NodeCnt") if data.vtypes else 0
    return model.get_model_attr("SimplexIter"), nodes, model.get_objective_value()


def theirs(data) -> tuple[int, int, float]:
    h, _ = highspy_arrays.build(data)
    h.run()
    assert h.getModelStatus() == highspy.HighsModelStatus.kOptimal
    info = h.getInfo()
    nodes = info.mip_node_count if data.vtypes else 0
    return info.simplex_iteration_count, nodes, info.objective_function_value


@pytest.mark.parametrize("name", NAMES)
def test_same_iterations_and_nodes_to_the_same_optimum(name):
    data = MODELS[name]
    iterations, nodes, objective = ours(data)
    their_iterations, their_nodes, their_objective = theirs(data)
    assert (iterations, nodes) == (their_iterations, their_nodes)
    assert objective == pytest.approx(their_objective, rel=1e-9, abs=1e-9)
