"""The C++ baseline on one model: the arrays are written here, the program reads them in advance."""

from __future__ import annotations

import gc
import json
import os
import subprocess

from models import make_model, write_native


def runtime_library() -> str:
    import quorlix_highs

    return os.path.join(quorlix_highs.home(), "lib", "libcopt.so")


def run(program: str, data_dir: str, kind: str, n: int, repeat: int = 1, names: bool = True) -> dict:
    os.makedirs(data_dir, exist_ok=True)
    path = os.path.join(data_dir, f"{kind}-{n}-{os.getpid()}.bin")
    gc.disable()
    data = make_model(kind, n)
    write_native(data, path)
    del data
    gc.enable()
    try:
        completed = subprocess.run([program, runtime_library(), path, str(repeat), *([] if names else ["no-names"])], check=True, capture_output=True, text=True)
    finally:
        os.remove(path)
    return json.loads(completed.stdout)


def run_single_rows(program: str, count: int, chunk: int) -> dict:
    completed = subprocess.run(
        [program, runtime_library(), "--single-rows", str(count), str(chunk)],
        check=True,
        capture_output=True,
        text=True,
    )
    return json.loads(completed.stdout)
