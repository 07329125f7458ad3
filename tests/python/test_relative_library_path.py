"""A relative dll_path or COPT_HOME: the library opened is the file that was checked in the working
directory, never one the system's library path names by the same file name."""

from __future__ import annotations

import os
import pathlib
import subprocess
import sys
import textwrap

import pytest

import quorlix_copt
from conftest import SANITIZED
from fakecopt import variant_home

# Makes a model from the library the arguments name and prints every libcopt.so the process then maps.
_MAPPED_AFTER_LOADING = textwrap.dedent(
    """
    import sys
    import quorlix_copt

    dll_path = sys.argv[1] if len(sys.argv) > 1 else None
    model = quorlix_copt.Model(dll_path=dll_path)
    with open("/proc/self/maps") as maps:
        mapped = {line.split(maxsplit=5)[5].strip() for line in maps if line.rstrip().endswith("/libcopt.so")}
    print("\\n".join(sorted(mapped)))
    """
)


def runtime_lib() -> pathlib.Path:
    import quorlix_highs

    return pathlib.Path(quorlix_highs.home()) / "lib"


def mapped_libraries(cwd: pathlib.Path, arguments: list[str], environment: dict[str, str]) -> list[str]:
    env = {key: value for key, value in os.environ.items() if key not in ("LD_LIBRARY_PATH", "COPT_HOME")}
    env.update(environment)
    if SANITIZED:
        # The double keeps its log in memory it never frees; unloaded as the child ends, that
        # memory is unreachable, which LeakSanitizer would report against the child.
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    run = subprocess.run([sys.executable, "-c", _MAPPED_AFTER_LOADING, *arguments], cwd=cwd, env=env,
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    return run.stdout.split()


@pytest.mark.parametrize(
    "library_path",
    [
        pytest.param(lambda: None, id="nothing-on-the-library-path"),
        pytest.param(lambda: variant_home("ok") / "lib", id="another-double-on-the-library-path"),
        pytest.param(runtime_lib, id="the-runtime-on-the-library-path"),
    ],
)
@pytest.mark.parametrize(
    ("cwd_below_home", "arguments", "environment"),
    [
        pytest.param("lib", ["libcopt.so"], {}, id="bare-file-name"),
        pytest.param("lib", ["./libcopt.so"], {}, id="dot-slash-file-name"),
        pytest.param("", ["lib/libcopt.so"], {}, id="relative-file"),
        pytest.param("", ["."], {}, id="relative-directory"),
        pytest.param("lib", [], {"COPT_HOME": "libcopt.so"}, id="home-naming-a-bare-file-name"),
        pytest.param("", [], {"COPT_HOME": ""}, id="empty-home"),
    ],
)
def test_relative_path_opens_the_checked_file(library_path, cwd_below_home, arguments, environment):
    checked = variant_home("optional")
    environment = dict(environment)
    if (directory := library_path()) is not None:
        environment["LD_LIBRARY_PATH"] = str(directory)
    mapped = mapped_libraries(checked / cwd_below_home, arguments, environment)
    assert mapped == [str((checked / "lib" / "libcopt.so").resolve())]


def test_load_failure_names_the_relative_path_as_checked(monkeypatch):
    library = (variant_home("unloadable") / "lib" / "libcopt.so").resolve()
    monkeypatch.chdir(library.parent)
    with pytest.raises(RuntimeError) as raised:
        quorlix_copt.Env(dll_path="libcopt.so")
    assert str(raised.value) == "failed to load COPT library: failed to open COPT library libcopt.so: dlopen failed"
    # The loader's own reason names the file it was handed: the one checked.
    assert raised.value.__notes__ == [f"{library}: file too short"]
