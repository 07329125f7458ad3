"""Help attached to library failures as exception notes; the messages themselves stay as they are."""

import os

import pytest

from quorlix_copt import Env, Model

NOT_FOUND_HINT = (
    "set COPT_HOME (or pass dll_path) to a COPT installation, or pass dll_path=quorlix_highs.home() "
    "to use the HiGHS-based runtime installed with quorlix_copt"
)


@pytest.mark.parametrize(
    ("variant", "message", "loader_note"),
    [
        ("unloadable", "failed to open COPT library {path}: dlopen failed", "{path}: file too short"),
        (
            "missing-setobjsense",
            "failed to load COPT symbol COPT_SetObjSense from {path}: dlsym failed",
            "{path}: undefined symbol: COPT_SetObjSense",
        ),
    ],
)
@pytest.mark.parametrize("make", [Env, Model])
def test_load_failure_carries_the_loaders_description(make, variant, message, loader_note):
    from fakecopt import variant_home

    home = str(variant_home(variant))
    path = os.path.join(home, "lib", "libcopt.so")
    with pytest.raises(RuntimeError) as raised:
        make(dll_path=home)
    assert str(raised.value) == "failed to load COPT library: " + message.format(path=path)
    assert raised.value.__notes__ == [loader_note.format(path=path)]


def test_symbol_resolving_to_null_has_no_loader_note():
    from fakecopt import variant_home

    home = str(variant_home("null-symbol"))
    with pytest.raises(RuntimeError) as raised:
        Env(dll_path=home)
    assert str(raised.value) == (
        f"failed to load COPT library: failed to load COPT symbol COPT_Update from {home}/lib/libcopt.so: dlsym failed"
    )
    assert not hasattr(raised.value, "__notes__")


@pytest.mark.parametrize("make", [Env, Model])
def test_library_not_found_at_dll_path_says_where_to_get_one(make, tmp_path):
    with pytest.raises(RuntimeError) as raised:
        make(dll_path=str(tmp_path))
    assert str(raised.value) == f"COPT native library was not found; checked {tmp_path}/lib/libcopt.so"
    assert raised.value.__notes__ == [NOT_FOUND_HINT]


@pytest.mark.skipif(os.path.exists("/opt/copt80/lib/libcopt.so"), reason="a COPT library is installed in the default directory")
def test_library_not_found_by_the_search_says_where_to_get_one(tmp_path, monkeypatch):
    monkeypatch.setenv("COPT_HOME", str(tmp_path))
    with pytest.raises(RuntimeError) as raised:
        Model()
    assert str(raised.value) == (
        f"COPT native library was not found; checked {tmp_path}/lib/libcopt.so /opt/copt80/lib/libcopt.so"
    )
    assert raised.value.__notes__ == [NOT_FOUND_HINT]
