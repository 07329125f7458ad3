"""Runs one measurement in this fresh process: `child.py TASK_JSON`; the last line printed is the result as JSON.

TASK_JSON is an object with "task" (one of TASKS), "path" (directories put in front of
sys.path) and that task's keyword arguments.
"""

from __future__ import annotations

import importlib
import json
import sys

TASKS = {
    "build": ("measure_build", "run"),
    "native": ("measure_native", "run"),
    "single-rows": ("measure_native", "run_single_rows"),
    "percall": ("measure_percall", "run"),
    "readout": ("measure_readout", "run"),
    "conversion": ("measure_conversion", "run"),
    "loop": ("measure_loop", "run"),
}


def main() -> None:
    task = json.loads(sys.argv[1])
    sys.path[:0] = task.pop("path", [])
    module_name, function_name = TASKS[task.pop("task")]
    function = getattr(importlib.import_module(module_name), function_name)
    result = function(**task)
    print()  # the result goes on a line of its own, after anything a solver printed
    print(json.dumps(result))


if __name__ == "__main__":
    main()
