"""Which COPT library the examples use: the one under COPT_HOME when that is set, else the
HiGHS runtime installed with quorlix_copt."""

import os

from quorlix_copt import Model

TERMINATION = {0: "no conclusion", 1: "optimal", 2: "infeasible", 3: "unbounded", 4: "stopped at a limit"}


def new_model(name: str) -> Model:
    if os.environ.get("COPT_HOME"):
        return Model(name=name)  # the module reads COPT_HOME itself
    import quorlix_highs

    return Model(name=name, dll_path=quorlix_highs.home())
