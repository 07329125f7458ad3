"""Soak: many calls of every Model method on its success path and on an error path, on the HiGHS-based
runtime, reporting per call the growth of traced memory (tracemalloc), of the interpreter's allocated
blocks (sys.getallocatedblocks) and of the resident set (RSS). Each should be about zero.

    python bench/soak.py              # 10**5 calls per method and path
    python bench/soak.py --calls 2000 --only add_variables

The calls run on fresh models of 1000 calls each, every one released before the next, so that what a
model rightly holds (its columns, rows, solution) is gone when the figures are taken; a warm-up round
first fills the interpreter's and the allocator's caches.
"""

from __future__ import annotations

import argparse
import gc
import os
import sys
import tracemalloc
from collections.abc import Callable
from typing import Any

import quorlix_copt
import quorlix_highs

CHUNK = 1000
PAGE = os.sysconf("SC_PAGE_SIZE")


def rss() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE


def base_model(env: quorlix_copt.Env) -> quorlix_copt.Model:
    """Three columns in [0, 10], two rows, solved; silent."""
    model = quorlix_copt.Model(env=env)
    model.set_optimizer_attr("Silent", True)
    model.add_variables(3, ubs=[10.0, 10.0, 10.0])
    model.add_constraints([[0, 1], [1, 2]], [[1.0, 2.0], [1.0, -1.0]], [0.0, 0.0], ["<", ">"], [4.0, 1.0])
    model.set_objective([0, 1, 2], [-1.0, -1.0, 1.0], 0.0, 0)
    model.optimize()
    return model


# (method, arguments that succeed, arguments that are refused)
CALLS: list[tuple[str, tuple[Any, ...], tuple[Any, ...]]] = [
    ("add_variable", ("x", "C", 0.0, 1.0), (None, "Q")),
    ("add_variables", (3, ["a", "b", "c"]), (3, None, None, [0.0, 1.0])),
    ("add_constraint", ([0, 1], [1.0, 1.0], 0.0, "<", 5.0, "r"), ([0, 99], [1.0, 1.0], 0.0, "<", 5.0)),
    ("add_constraints", ([[0], [1, 2]], [[1.0], [1.0, 1.0]], [0.0, 0.0], ["<", ">"], [1.0, 0.0]),
     ([[0], [1]], [[1.0], [1.0]], [0.0, 0.0], ["<", "?"], [1.0, 0.0])),
    ("add_constraints_csr", ([0, 1, 3], [0, 1, 2], [1.0, 1.0, 1.0], [0.0, 0.0], [1.0, 2.0]),
     ([0, 1, 3], [0, 1, 9], [1.0, 1.0, 1.0], [0.0, 0.0], [1.0, 2.0])),
    ("set_objective", ([0, 1], [1.0, 2.0], 0.5, 1), ([0, 1], [1.0], 0.0, 0)),
    ("optimize", (), None),
    ("update", (), None),
    ("get_var_value", (1,), ("x",)),
    ("get_objective_value", (), None),
    ("get_var_values", ([0, 2],), ([0, 7],)),
    ("get_reduced_costs", (), ([9],)),
    ("get_constraint_duals", (), ([9],)),
    ("get_constraint_values", ([1],), ([-1],)),
    ("get_model_attr", ("Cols",), ("NoSuchAttribute",)),
    ("set_optimizer_attr", ("TimeLimit", 10.0), ("TimeLimit", "long")),
    ("set_var_bounds", (0, 0.0, 5.0), (0, 5.0, 1.0)),
    ("set_vars_bounds", ([0, 1], [0.0, 0.0], [4.0, 4.0]), ([0, 1], [0.0], None)),
    ("set_var_type", (2, "I"), (2, "Z")),
    ("set_constraint_bounds", (0, -1.0, 4.0), (0, 4.0, -1.0)),
    ("set_coefficient", (0, 2, 0.5), (0, 2, float("nan"))),
    ("set_objective_coefficient", (1, 3.0), (7, 3.0)),
    ("set_mip_start", ([0, 1], [1.0, 1.0]), ([0, 1], [1.0])),
    ("get_var_names", (), ([0, 3],)),
    ("get_var_bounds", ([2, 0],), ([5],)),
    ("get_var_types", (), ("01",)),
    ("get_constraint_bounds", (), ([2],)),
    ("get_objective_coefficients", (), ([-1],)),
    ("get_coefficient", (0, 1), (0, 3)),
    ("get_row", (1,), (2,)),
    ("get_objective_constant", (), None),
    ("delete_constraints", ([],), ([0, 0],)),
]


def run_path(env: quorlix_copt.Env, method: str, args: tuple[Any, ...], calls: int) -> None:
    done = 0
    while done < calls:
        model = base_model(env)
        bound: Callable[..., Any] = getattr(model, method)
        for _ in range(min(CHUNK, calls - done)):
            try:
                bound(*args)
            except (TypeError, ValueError, OverflowError, IndexError, RuntimeError):
                pass
        done += CHUNK
        del bound, model


def measure(env: quorlix_copt.Env, method: str, args: tuple[Any, ...], calls: int) -> tuple[float, float, float]:
    run_path(env, method, args, CHUNK)  # warm-up
    gc.collect()
    traced0, blocks0, rss0 = tracemalloc.get_traced_memory()[0], sys.getallocatedblocks(), rss()
    run_path(env, method, args, calls)
    gc.collect()
    traced1, blocks1, rss1 = tracemalloc.get_traced_memory()[0], sys.getallocatedblocks(), rss()
    return (traced1 - traced0) / calls, (blocks1 - blocks0) / calls, (rss1 - rss0) / calls


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--calls", type=int, default=100_000, help="calls per method and path")
    parser.add_argument("--only", nargs="*", help="methods to soak (default: all)")
    options = parser.parse_args()
    env = quorlix_copt.Env(dll_path=quorlix_highs.home())
    tracemalloc.start()
    print(f"{'method':28} {'path':8} {'traced B/call':>14} {'blocks/call':>12} {'RSS B/call':>11}")
    for method, success, error in CALLS:
        if options.only and method not in options.only:
            continue
        if not hasattr(quorlix_copt.Model, method):
            print(f"{method:28} (not in this build)")
            continue
        for path, args in (("success", success), ("error", error)):
            if args is None:
                continue
            traced, blocks, grown = measure(env, method, args, options.calls)
            print(f"{method:28} {path:8} {traced:14.4f} {blocks:12.5f} {grown:11.3f}", flush=True)


if __name__ == "__main__":
    main()
