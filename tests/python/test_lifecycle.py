"""Env and Model construction and release: what is allocated, what is refused, in which order."""

import os
from pathlib import Path

import pytest

from quorlix_copt import Env, Model


def counters(fake):
    return fake.live_envs(), fake.live_probs()


def test_env_holds_one_environment_until_released(fake, fake_home):
    before = counters(fake)
    e = Env(dll_path=fake_home)
    assert counters(fake) == (before[0] + 1, before[1])
    del e
    assert counters(fake) == before
    assert fake.lifecycle() == ["create_env 1", "delete_env 1"]


def test_env_without_dll_path_is_the_same_as_none(fake, fake_home, monkeypatch):
    monkeypatch.setenv("COPT_HOME", fake_home)
    Env()
    Env(dll_path=None)
    assert fake.call_count("COPT_CreateEnv") == 2


def test_directory_without_library_is_not_found(tmp_path):
    with pytest.raises(RuntimeError) as raised:
        Env(dll_path=str(tmp_path))
    assert str(raised.value) == f"COPT native library was not found; checked {tmp_path}/lib/libcopt.so"


@pytest.mark.parametrize("make", [Env, Model])
def test_zero_character_in_dll_path_names_no_library(make, fake, fake_home):
    # Read only up to the zero character, this path would name the double's library.
    path = f"{fake_home}/lib/libcopt.so\0garbage"
    with pytest.raises(RuntimeError) as raised:
        make(dll_path=path)
    assert str(raised.value) == f"COPT native library was not found; checked {path}/lib/libcopt.so"
    assert fake.call_count("COPT_CreateEnv") == 0


@pytest.mark.skipif(os.path.exists("/opt/copt80/lib/libcopt.so"), reason="a COPT library is installed in the default directory")
@pytest.mark.parametrize("make", [Env, Model])
def test_search_without_dll_path_lists_copt_home_then_the_default(make, tmp_path, monkeypatch):
    monkeypatch.delenv("COPT_HOME", raising=False)
    with pytest.raises(RuntimeError) as raised:
        make()
    assert str(raised.value) == "COPT native library was not found; checked /opt/copt80/lib/libcopt.so"
    monkeypatch.setenv("COPT_HOME", str(tmp_path))
    with pytest.raises(RuntimeError) as raised:
        make()
    assert str(raised.value) == (
        f"COPT native library was not found; checked {tmp_path}/lib/libcopt.so /opt/copt80/lib/libcopt.so"
    )


@pytest.mark.parametrize(
    ("variant", "detail"),
    [
        ("unloadable", "failed to open COPT library {path}: dlopen failed"),
        ("missing-setobjsense", "failed to load COPT symbol COPT_SetObjSense from {path}: dlsym failed"),
        ("missing-banner", "failed to load COPT symbol COPT_GetBanner from {path}: dlsym failed"),
    ],
)
@pytest.mark.parametrize("make", [Env, Model])
def test_unloadable_library_names_the_failure(make, variant, detail):
    from fakecopt import variant_home

    home = str(variant_home(variant))
    path = os.path.join(home, "lib", "libcopt.so")
    with pytest.raises(RuntimeError) as raised:
        make(dll_path=home)
    assert str(raised.value) == "failed to load COPT library: " + detail.format(path=path)


@pytest.mark.parametrize("make", [Env, Model])
def test_symbol_resolving_to_null_is_a_failed_load(make):
    from fakecopt import variant_home

    home = str(variant_home("null-symbol"))
    with pytest.raises(RuntimeError) as raised:
        make(dll_path=home)
    assert str(raised.value) == (
        f"failed to load COPT library: failed to load COPT symbol COPT_Update from {home}/lib/libcopt.so: dlsym failed"
    )


# (scripting of the double, exact message)
ENV_FAILURES = [
    (lambda f: f.fail("COPT_CreateEnv", 5), "COPT error in COPT_CreateEnv: code 5"),
    (lambda f: (f.fail("COPT_CreateEnv", 6), f.set_message(6, "  no licence\n")), "COPT error in COPT_CreateEnv: code 6: no licence"),
    (lambda f: f.set_create_mode("COPT_CreateEnv", 1), "Backend state error: COPT_CreateEnv succeeded without returning an environment"),
    (lambda f: f.set_create_mode("COPT_CreateEnv", 2), "COPT error in COPT_CreateEnv: code 99"),
]


@pytest.mark.parametrize(("script", "message"), ENV_FAILURES)
@pytest.mark.parametrize("make", [Env, Model])
def test_failed_environment_leaves_nothing_allocated(fake, fake_home, make, script, message):
    before = counters(fake)
    script(fake)
    with pytest.raises(RuntimeError) as raised:
        make(dll_path=fake_home)
    assert str(raised.value) == message
    assert counters(fake) == before
    assert fake.call_count("COPT_CreateProb") == 0


PROB_FAILURES = [
    (lambda f: f.fail("COPT_CreateProb", 4), "COPT error in COPT_CreateProb: code 4"),
    (lambda f: (f.fail("COPT_CreateProb", 4), f.set_message(4, "out of memory")), "COPT error in COPT_CreateProb: code 4: out of memory"),
    (lambda f: f.set_create_mode("COPT_CreateProb", 1), "Backend state error: COPT_CreateProb succeeded without returning a problem"),
    (lambda f: f.set_create_mode("COPT_CreateProb", 2), "COPT error in COPT_CreateProb: code 99"),
]


@pytest.mark.parametrize(("script", "message"), PROB_FAILURES)
def test_failed_problem_deletes_the_models_own_environment(fake, fake_home, script, message):
    before = counters(fake)
    script(fake)
    with pytest.raises(RuntimeError) as raised:
        Model(dll_path=fake_home)
    assert str(raised.value) == message
    assert counters(fake) == before


@pytest.mark.parametrize(("script", "message"), PROB_FAILURES)
def test_failed_problem_keeps_a_shared_environment(env, fake, script, message):
    before = counters(fake)
    script(fake)
    with pytest.raises(RuntimeError) as raised:
        Model(env=env)
    assert str(raised.value) == message
    assert counters(fake) == before
    fake.reset()
    Model(env=env)  # the environment is still usable
    assert fake.call_count("COPT_CreateProb") == 1


def test_env_with_dll_path_is_refused_before_anything_loads(env, fake, tmp_path, copt_calls):
    calls = len(copt_calls())
    with pytest.raises(ValueError, match="env cannot be provided together with dll_path"):
        Model(env=env, dll_path=str(tmp_path))  # a directory without a library: nothing was searched
    assert len(copt_calls()) == calls
    Model(env=env, dll_path=None)
    assert fake.call_count("COPT_CreateProb") == 1


@pytest.mark.parametrize(
    ("kwargs", "error", "message", "parameter"),
    [
        ({"name": 5}, TypeError, "'int' object is not an instance of 'str'", "name"),
        ({"dll_path": b"/opt"}, TypeError, "'bytes' object is not an instance of 'str'", "dll_path"),
        ({"env": "x"}, TypeError, "'str' object is not an instance of 'Env'", "env"),
        ({"name": 5, "env": "x"}, TypeError, "'int' object is not an instance of 'str'", "name"),
        ({"dll_path": "\udcff"}, UnicodeEncodeError, None, "dll_path"),
    ],
)
def test_model_arguments_are_checked_in_order(fake, kwargs, error, message, parameter):
    with pytest.raises(error) as raised:
        Model(**kwargs)
    if message is not None:
        assert str(raised.value) == message
    assert raised.value.__notes__ == [f"while processing '{parameter}'"]
    assert fake.calls() == []


def test_model_name_is_checked_but_not_used(fake, fake_home):
    models = [Model(name="m1", dll_path=fake_home), Model(dll_path=fake_home)]
    assert [c["fn"] for c in fake.calls()] == ["COPT_CreateEnv", "COPT_CreateProb"] * len(models)


def test_models_on_one_env_share_it_and_release_it_last(fake, fake_home):
    env = Env(dll_path=fake_home)
    first = Model(env=env)
    second = Model(env=env)
    assert fake.call_count("COPT_CreateEnv") == 1
    del env
    assert counters(fake) == (1, 2)
    del first
    del second
    assert fake.lifecycle() == [
        "create_env 1",
        "create_prob 1 env 1",
        "create_prob 2 env 1",
        "delete_prob 1",
        "delete_prob 2",
        "delete_env 1",
    ]


def test_model_outlives_its_env_object(fake, fake_home):
    env = Env(dll_path=fake_home)
    m = Model(env=env)
    del env
    m.add_variable()
    assert m.optimize() == 1
    assert fake.live_envs() == 1


def test_model_without_env_owns_its_environment(fake, fake_home):
    m = Model(dll_path=fake_home)
    Model(dll_path=fake_home)  # released at once
    del m
    assert fake.lifecycle() == [
        "create_env 1",
        "create_prob 1 env 1",
        "create_env 2",
        "create_prob 2 env 2",
        "delete_prob 2",
        "delete_env 2",
        "delete_prob 1",
        "delete_env 1",
    ]


def test_library_path_may_name_the_file_itself(fake, fake_home):
    Env(dll_path=str(Path(fake_home) / "lib" / "libcopt.so"))
    assert fake.call_count("COPT_CreateEnv") == 1
