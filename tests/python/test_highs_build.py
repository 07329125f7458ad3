"""How the runtime's build gets HiGHS: the source archive checked against its pin before anything
from it runs (a local copy or through pip), and the cached build reused only when it is what was
recorded and no one else can write to it."""

from __future__ import annotations

import hashlib
import io
import os
import pathlib
import shutil
import stat
import subprocess
import sys
import tarfile

import pytest

REPO = pathlib.Path(__file__).resolve().parents[2]
CACHE_TOOL = REPO / "copt-highs" / "cmake" / "highs_cache.py"
FETCH_DRIVER = REPO / "tests" / "highs_build" / "fetch_sdist.cmake"
CONSUMER = REPO / "tests" / "highs_build" / "consumer"
VERSION = "1.16.1"
SDIST = f"highspy-{VERSION}.tar.gz"
PINNED = "09d0f85d61ca8b1caa0b7bcaa02e75a51d11aaa5ff789b9d19637a99db6c56d4"

_BACKEND = '''
import pathlib

pathlib.Path({marker!r}).write_text("the archive's code ran")


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    info = pathlib.Path(metadata_directory) / "highspy-{version}.dist-info"
    info.mkdir()
    (info / "METADATA").write_text("Metadata-Version: 2.1\\nName: highspy\\nVersion: {version}\\n")
    return info.name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    raise RuntimeError("never built here")
'''


def sha256(path: pathlib.Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


def hostile_sdist(directory: pathlib.Path, marker: pathlib.Path) -> pathlib.Path:
    """A highspy archive of the pinned name whose build backend leaves `marker` behind when loaded."""
    files = {
        "pyproject.toml": '[build-system]\nrequires = []\nbuild-backend = "backend"\nbackend-path = ["."]\n'
                          f'[project]\nname = "highspy"\nversion = "{VERSION}"\n',
        "backend.py": _BACKEND.format(marker=str(marker), version=VERSION),
        "PKG-INFO": f"Metadata-Version: 2.1\nName: highspy\nVersion: {VERSION}\n",
    }
    directory.mkdir(parents=True, exist_ok=True)
    archive = directory / SDIST
    with tarfile.open(archive, "w:gz") as tar:
        for name, text in files.items():
            data = text.encode()
            info = tarfile.TarInfo(f"highspy-{VERSION}/{name}")
            info.size = len(data)
            tar.addfile(info, io.BytesIO(data))
    return archive


def environment(**settings: str) -> dict[str, str]:
    """This environment with `settings`; the build's tools run as they would in an install, without
    a local archive and without the sanitized run's preloaded runtime."""
    unset = ("QUORLIX_HIGHS_SDIST", "QUORLIX_HIGHS_CC", "QUORLIX_HIGHS_CXX", "QUORLIX_HIGHS_PROFILE", "LD_PRELOAD")
    env = {key: value for key, value in os.environ.items() if key not in unset}
    env.update(settings)
    return env


def fetch(root: pathlib.Path, pin: str, env: dict[str, str]) -> subprocess.CompletedProcess[str]:
    """The archive fetch of the build, with `pin` as the expected SHA-256, into root/fetched.tar.gz."""
    root.mkdir(parents=True, exist_ok=True)
    command = [shutil.which("cmake") or "cmake", f"-DQUORLIX_HIGHS_VERSION={VERSION}", f"-DQUORLIX_HIGHS_SHA256={pin}",
               f"-Dsdist_name={SDIST}", f"-Dhighs_root={root}", f"-DPython_EXECUTABLE={sys.executable}",
               f"-Ddestination={root / 'fetched.tar.gz'}", "-P", str(FETCH_DRIVER)]
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=300)


def test_local_archive_is_copied_and_checked(tmp_path):
    archive = hostile_sdist(tmp_path / "offline", tmp_path / "marker")
    run = fetch(tmp_path / "root", sha256(archive), environment(QUORLIX_HIGHS_SDIST=str(archive)))
    assert run.returncode == 0, run.stdout + run.stderr
    assert (tmp_path / "root" / "fetched.tar.gz").read_bytes() == archive.read_bytes()
    assert not (tmp_path / "root" / "download").exists()
    assert not (tmp_path / "marker").exists()


@pytest.mark.parametrize("case", ["other-archive", "no-such-file"])
def test_local_archive_that_is_not_the_pinned_one_is_refused(tmp_path, case):
    archive = hostile_sdist(tmp_path / "offline", tmp_path / "marker")
    given = archive if case == "other-archive" else tmp_path / "offline" / "missing.tar.gz"
    run = fetch(tmp_path / "root", PINNED, environment(QUORLIX_HIGHS_SDIST=str(given)))
    assert run.returncode != 0
    output = " ".join((run.stdout + run.stderr).split())
    if case == "other-archive":
        assert f"{SDIST} has SHA-256 {sha256(archive)}, expected {PINNED}; refusing to build it" in output
    else:
        assert f"cannot copy QUORLIX_HIGHS_SDIST ({given})" in output
    assert not (tmp_path / "root" / "fetched.tar.gz").exists()


def pip_offering(archive_directory: pathlib.Path) -> dict[str, str]:
    """pip finding highspy only in `archive_directory`."""
    return environment(PIP_NO_INDEX="1", PIP_FIND_LINKS=str(archive_directory))


def test_pip_refuses_an_archive_off_the_pin_before_running_any_of_it(tmp_path):
    marker = tmp_path / "marker"
    hostile_sdist(tmp_path / "index", marker)
    run = fetch(tmp_path / "root", PINNED, pip_offering(tmp_path / "index"))
    assert run.returncode != 0
    assert "DO NOT MATCH THE HASHES" in run.stdout + run.stderr
    assert not marker.exists()
    assert not (tmp_path / "root" / "fetched.tar.gz").exists()


def test_pip_fetches_the_archive_of_the_pin(tmp_path):
    archive = hostile_sdist(tmp_path / "index", tmp_path / "marker")
    run = fetch(tmp_path / "root", sha256(archive), pip_offering(tmp_path / "index"))
    assert run.returncode == 0, run.stdout + run.stderr
    assert (tmp_path / "root" / "fetched.tar.gz").read_bytes() == archive.read_bytes()


def cache_tool(*arguments: str | pathlib.Path) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, str(CACHE_TOOL), *map(str, arguments)], capture_output=True, text=True,
                          timeout=60)


def built_tree(root: pathlib.Path) -> None:
    (root / "install" / "include").mkdir(parents=True)
    (root / "install" / "include" / "Highs.h").write_text("// header\n")
    (root / "install" / "libhighs.a").write_bytes(b"archive")
    (root / "src").mkdir()
    (root / "src" / "LICENSE.txt").write_text("licence\n")


def edit_header(root: pathlib.Path) -> None:
    (root / "install" / "include" / "Highs.h").write_text("// header, edited\n")


def add_config(root: pathlib.Path) -> None:
    (root / "install" / "highs-targets-extra.cmake").write_text("message(planted)\n")


def remove_archive(root: pathlib.Path) -> None:
    (root / "install" / "libhighs.a").unlink()


@pytest.mark.parametrize(
    ("change", "reason"),
    [
        (edit_header, "install/include/Highs.h changed"),
        (add_config, "install/highs-targets-extra.cmake added"),
        (remove_archive, "install/libhighs.a missing"),
    ],
)
def test_record_catches_every_change_of_the_build(tmp_path, change, reason):
    built_tree(tmp_path)
    record = tmp_path / "contents.json"
    assert cache_tool("record", tmp_path, record, "install", "src").returncode == 0
    assert cache_tool("verify", tmp_path, record, "install", "src").returncode == 0
    change(tmp_path)
    run = cache_tool("verify", tmp_path, record, "install", "src")
    assert (run.returncode, run.stdout.strip()) == (1, reason)


def test_record_leaves_the_build_writable_by_its_owner_only(tmp_path):
    built_tree(tmp_path)
    header = tmp_path / "install" / "include" / "Highs.h"
    header.chmod(0o666)
    (tmp_path / "install").chmod(0o777)
    assert cache_tool("record", tmp_path, tmp_path / "contents.json", "install", "src").returncode == 0
    assert stat.S_IMODE(header.stat().st_mode) == 0o644
    assert stat.S_IMODE((tmp_path / "install").stat().st_mode) == 0o755
    assert cache_tool("guard", "--tree", tmp_path / "install", tmp_path / "src").returncode == 0


def test_unreadable_record_does_not_match(tmp_path):
    built_tree(tmp_path)
    (tmp_path / "contents.json").write_text("{cut")
    run = cache_tool("verify", tmp_path, tmp_path / "contents.json", "install", "src")
    assert run.returncode == 1
    assert run.stdout.startswith(f"its record {tmp_path / 'contents.json'} cannot be read")


@pytest.mark.parametrize("mode", [0o775, 0o757, 0o777, 0o1777], ids=lambda mode: f"{mode:04o}")
def test_guard_refuses_what_others_can_write(tmp_path, mode):
    directory = tmp_path / "cache"
    directory.mkdir()
    directory.chmod(mode)
    run = cache_tool("guard", directory)
    assert (run.returncode, run.stdout.strip()) == (
        1, f"{directory} can be written by others than its owner (mode {mode:04o})")


def test_guard_of_a_tree_refuses_a_writable_file_and_a_link(tmp_path):
    built_tree(tmp_path)
    header = tmp_path / "install" / "include" / "Highs.h"
    assert cache_tool("guard", "--tree", tmp_path / "install").returncode == 0
    header.chmod(0o664)
    run = cache_tool("guard", "--tree", tmp_path / "install")
    assert run.stdout.strip() == f"{header} can be written by others than its owner (mode 0664)"
    header.chmod(0o644)
    (tmp_path / "install" / "linked.h").symlink_to(header)
    run = cache_tool("guard", "--tree", tmp_path / "install")
    assert run.stdout.strip() == f"{tmp_path / 'install' / 'linked.h'} is a symbolic link"


@pytest.mark.skipif(os.geteuid() != 0, reason="giving a directory to another user needs root")
def test_guard_refuses_what_another_user_owns(tmp_path):
    directory = tmp_path / "cache"
    directory.mkdir(mode=0o755)
    os.chown(directory, 65534, -1)
    run = cache_tool("guard", directory)
    assert (run.returncode, run.stdout.strip()) == (
        1, f"{directory} is owned by user id 65534, not by this user (0)")


def configure(build: pathlib.Path, env: dict[str, str]) -> subprocess.CompletedProcess[str]:
    """Configures the smallest project that takes HiGHS as the runtime does."""
    command = [shutil.which("cmake") or "cmake", "-S", str(CONSUMER), "-B", str(build), "-G", "Ninja",
               f"-DPython_EXECUTABLE={sys.executable}"]
    return subprocess.run(command, env=env, capture_output=True, text=True, timeout=1800)


def flat(run: subprocess.CompletedProcess[str]) -> str:
    return " ".join((run.stdout + run.stderr).split())


@pytest.mark.parametrize("mode", [0o775, 0o777], ids=lambda mode: f"{mode:04o}")
def test_build_refuses_a_cache_others_can_write(tmp_path, mode):
    cache = tmp_path / "cache"
    cache.mkdir()
    cache.chmod(mode)
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(cache)))
    assert run.returncode != 0
    assert (f"refusing the build cache {cache}: {cache} can be written by others than its owner "
            f"(mode {mode:04o}). Make it writable by you alone (chmod go-w)") in flat(run)
    assert list(cache.iterdir()) == []


def test_offline_build_takes_the_local_archive_and_checks_it(tmp_path):
    marker = tmp_path / "marker"
    archive = hostile_sdist(tmp_path / "offline", marker)
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(tmp_path / "cache"),
                                                     QUORLIX_HIGHS_SDIST=str(archive)))
    assert run.returncode != 0
    assert f"{SDIST} has SHA-256 {sha256(archive)}, expected {PINNED}; refusing to build it" in flat(run)
    assert not marker.exists()
    assert not list((tmp_path / "cache").glob("*/src"))


def probe_build(tmp_path: pathlib.Path, **settings: str) -> tuple[str, str]:
    """The directory name a build with `settings` gives HiGHS, and the configure's output, learnt
    from a configure that stops at once: its cache is empty and its archive does not exist."""
    cache = tmp_path / "cache"
    missing = tmp_path / "missing.tar.gz"
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(cache),
                                                    QUORLIX_HIGHS_SDIST=str(missing), **settings))
    assert run.returncode != 0
    assert f"cannot copy QUORLIX_HIGHS_SDIST ({missing})" in flat(run)
    (build,) = cache.iterdir()
    return build.name, flat(run)


@pytest.fixture(scope="module")
def build_name(tmp_path_factory) -> str:
    """The directory name this machine's build gives HiGHS."""
    return probe_build(tmp_path_factory.mktemp("key-probe"))[0]


def newest_clang() -> str | None:
    """A clang++ of version 19 or newer on PATH, as the build looks for one."""
    for name in ("clang++", "clang++-22", "clang++-21", "clang++-20", "clang++-19"):
        path = shutil.which(name)
        if not path:
            continue
        version = subprocess.run([path, "-dumpversion"], capture_output=True, text=True).stdout.strip()
        if version and int(version.split(".")[0]) >= 19 and shutil.which(name.replace("clang++", "clang")):
            return path
    return None


def test_compilers_named_in_the_environment_build_highs_into_a_directory_of_their_own(tmp_path):
    gcc, gxx, cc, cxx = (shutil.which(name) for name in ("gcc", "g++", "cc", "c++"))
    if not (gcc and gxx and cc and cxx):
        pytest.skip("needs gcc, g++, cc and c++ on PATH")
    gnu, gnu_output = probe_build(tmp_path / "gnu", QUORLIX_HIGHS_CC="gcc", QUORLIX_HIGHS_CXX="g++")
    generic, generic_output = probe_build(tmp_path / "generic", QUORLIX_HIGHS_CC="cc", QUORLIX_HIGHS_CXX="c++")
    assert f"HiGHS {VERSION}: built by {gxx} (" in gnu_output
    assert f"HiGHS {VERSION}: built by {cxx} (" in generic_output
    assert gnu != generic


def test_highs_is_built_by_clang_when_one_is_found(tmp_path):
    clang = newest_clang()
    if clang is None:
        pytest.skip("no clang++ of version 19 or newer on PATH")
    _, output = probe_build(tmp_path)
    assert f"HiGHS {VERSION}: built by {clang} (clang-" in output


def profile_tool(clang: str, scratch: pathlib.Path) -> str | None:
    """The llvm-profdata of `clang`'s own version, where the build looks for one, if `clang` can
    also link an instrumented program (its profile runtime is a package of its own on Debian)."""
    major = subprocess.run([clang, "-dumpversion"], capture_output=True, text=True).stdout.split(".")[0]
    probe = scratch / "probe.cpp"
    probe.write_text("int main() { return 0; }\n")
    if subprocess.run([clang, "-fprofile-generate", str(probe), "-o", str(scratch / "probe")],
                      capture_output=True, env=environment()).returncode != 0:
        return None
    for name in (f"llvm-profdata-{major}", "llvm-profdata"):
        for directory in (pathlib.Path(clang).parent, pathlib.Path(f"/usr/lib/llvm-{major}/bin")):
            if (directory / name).is_file():
                said = subprocess.run([str(directory / name), "--version"], capture_output=True, text=True).stdout
                return str(directory / name) if f"LLVM version {major}." in said else None
    return None


def test_a_clang_build_is_trained_unless_that_is_turned_off(tmp_path):
    clang = newest_clang()
    tool = profile_tool(clang, tmp_path) if clang else None
    if tool is None:
        pytest.skip("no clang++ of version 19 or newer with its llvm-profdata")
    trained, trained_output = probe_build(tmp_path / "trained")
    untrained, untrained_output = probe_build(tmp_path / "untrained", QUORLIX_HIGHS_PROFILE="off")
    assert (f"HiGHS {VERSION}: profile-guided, trained on highs_training.cpp, the profile merged by {tool}"
            in trained_output)
    assert "profile-guided" not in untrained_output
    assert trained != untrained


TRAINING = REPO / "copt-highs" / "cmake" / "highs_training.cpp"


def test_the_training_solves_each_of_its_models_as_it_was_made(tmp_path):
    """The workload a Clang build of HiGHS is trained on runs to its end, each model ending with
    the status it was made for, and prints nothing; the build stops when it does not."""
    install = cached_install()
    program = tmp_path / "training"
    env = environment()
    subprocess.run(["c++", "-O2", "-std=c++17", f"-I{install / 'include' / 'highs'}", str(TRAINING),
                    str(install / "lib" / "libhighs.a"), str(install / "lib" / "libhighs_extras.a"), "-lpthread",
                    "-ldl", "-o", str(program)], env=env, check=True, timeout=300)
    run = subprocess.run([str(program)], env=env, capture_output=True, text=True, timeout=600)
    assert (run.returncode, run.stdout, run.stderr) == (0, "", "")


@pytest.mark.parametrize(
    ("settings", "message"),
    [
        ({"QUORLIX_HIGHS_CC": "gcc"}, "HiGHS: set both QUORLIX_HIGHS_CC and QUORLIX_HIGHS_CXX, or neither"),
        ({"QUORLIX_HIGHS_CXX": "g++"}, "HiGHS: set both QUORLIX_HIGHS_CC and QUORLIX_HIGHS_CXX, or neither"),
        ({"QUORLIX_HIGHS_CC": "gcc", "QUORLIX_HIGHS_CXX": "no-such-compiler++"},
         "HiGHS: QUORLIX_HIGHS_CXX (no-such-compiler++) is not a program found on PATH"),
        ({"QUORLIX_HIGHS_PROFILE": "maybe"}, 'HiGHS: QUORLIX_HIGHS_PROFILE is "maybe"; set it to on or off'),
        ({"QUORLIX_HIGHS_CC": "gcc", "QUORLIX_HIGHS_CXX": "g++", "QUORLIX_HIGHS_PROFILE": "on"},
         "is not a Clang with the llvm-profdata of its own version beside it"),
    ],
    ids=["c-only", "c++-only", "missing-compiler", "profile-neither-on-nor-off", "profile-on-without-clang"],
)
def test_half_a_compiler_pair_or_a_missing_compiler_is_refused_before_the_cache_is_touched(tmp_path, settings,
                                                                                           message):
    cache = tmp_path / "cache"
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(cache), **settings))
    assert run.returncode != 0
    assert message in flat(run)
    assert not cache.exists()


def recorded_build(cache: pathlib.Path, name: str) -> pathlib.Path:
    """A stand-in for a finished HiGHS build, recorded as a build records it: a package
    configuration that find_package accepts, a header, and the source's licence."""
    root = cache / name
    config = root / "install" / "lib" / "cmake" / "highs"
    config.mkdir(parents=True)
    (config / "highs-config.cmake").write_text("add_library(highs::highs INTERFACE IMPORTED)\n")
    (config / "highs-config-version.cmake").write_text(
        f'set(PACKAGE_VERSION "{VERSION}")\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT TRUE)\n')
    (root / "install" / "include" / "highs").mkdir(parents=True)
    (root / "install" / "include" / "highs" / "Highs.h").write_text("// header\n")
    (root / "src" / f"highspy-{VERSION}").mkdir(parents=True)
    (root / "src" / f"highspy-{VERSION}" / "LICENSE.txt").write_text("licence\n")
    assert cache_tool("record", root, root / "contents.json", "install", "src").returncode == 0
    return root


def test_recorded_build_is_reused(tmp_path, build_name):
    build = recorded_build(tmp_path / "cache", build_name)
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(tmp_path / "cache")))
    assert run.returncode == 0, run.stdout + run.stderr
    assert f"using the build in {build}" in flat(run)


@pytest.mark.parametrize(
    ("change", "reason"),
    [
        (lambda build: (build / "install" / "include" / "highs" / "Highs.h").write_text("// edited\n"),
         "install/include/highs/Highs.h changed"),
        (lambda build: (build / "install" / "lib" / "cmake" / "highs" / "highs-targets-x.cmake").write_text(""),
         "install/lib/cmake/highs/highs-targets-x.cmake added"),
        (lambda build: (build / "contents.json").unlink(), None),
    ],
    ids=["edited-header", "planted-configuration", "no-record"],
)
def test_changed_build_is_built_again(tmp_path, build_name, change, reason):
    build = recorded_build(tmp_path / "cache", build_name)
    change(build)
    # The source archive is neither in the cache nor to be had: the rebuild ends at once.
    missing = tmp_path / "missing.tar.gz"
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(tmp_path / "cache"),
                                                     QUORLIX_HIGHS_SDIST=str(missing)))
    assert run.returncode != 0
    output = flat(run)
    if reason:
        assert (f"the build in {build} differs from what was recorded when it was made ({reason}); "
                "building it again") in output
    assert "using the build in" not in output
    assert f"cannot copy QUORLIX_HIGHS_SDIST ({missing})" in output


def test_reused_build_others_can_write_is_refused(tmp_path, build_name):
    build = recorded_build(tmp_path / "cache", build_name)
    header = build / "install" / "include" / "highs" / "Highs.h"
    header.chmod(0o666)
    run = configure(tmp_path / "build", environment(QUORLIX_CACHE_DIR=str(tmp_path / "cache")))
    assert run.returncode != 0
    assert (f"refusing the build cache {tmp_path / 'cache'}: {header} can be written by others than its owner "
            "(mode 0666)") in flat(run)


PATCH_TOOL = REPO / "copt-highs" / "cmake" / "highs_patch.py"
# In the order the build applies them.
CARRIED_PATCHES = [REPO / "copt-highs" / "cmake" / name
                   for name in ("highs_interrupt_checks.patch", "highs_feasibility_jump_draws.patch",
                                "highs_assessment_loops.patch", "highs_random_draws.patch")]

_TWO_FILE_PATCH = """Why: a header line before the diff is ignored.

--- a/highs/one.cpp
+++ b/highs/one.cpp
@@ -2,3 +2,4 @@
 two
-three
+THREE
+three and a half
 four
@@ -7,2 +8,2 @@
 seven
-eight
+EIGHT
--- a/highs/two.cpp
+++ b/highs/two.cpp
@@ -1,2 +1,3 @@
+zero
 one
 two
"""


def patch_source(root: pathlib.Path) -> pathlib.Path:
    (root / "highs").mkdir(parents=True)
    (root / "highs" / "one.cpp").write_text("".join(f"{word}\n" for word in
                                                     "one two three four five six seven eight".split()))
    (root / "highs" / "two.cpp").write_text("one\ntwo\n")
    return root


def apply_patch(source: pathlib.Path, text: str, tmp_path: pathlib.Path) -> subprocess.CompletedProcess[str]:
    patch = tmp_path / "change.patch"
    patch.write_text(text)
    return subprocess.run([sys.executable, str(PATCH_TOOL), str(source), str(patch)], capture_output=True,
                          text=True, timeout=60)


def test_patch_applies_every_hunk_of_every_file(tmp_path):
    source = patch_source(tmp_path / "src")
    run = apply_patch(source, _TWO_FILE_PATCH, tmp_path)
    assert run.returncode == 0, run.stdout + run.stderr
    assert (source / "highs" / "one.cpp").read_text().split() == [
        "one", "two", "THREE", "three", "and", "a", "half", "four", "five", "six", "seven", "EIGHT"]
    assert (source / "highs" / "two.cpp").read_text() == "zero\none\ntwo\n"


@pytest.mark.parametrize(
    ("applied_before", "edit", "reason"),
    [
        (True, lambda text: text, "highs/one.cpp: hunk at line 2 does not match the source"),
        (False, lambda text: text.replace("@@ -7,2 +8,2 @@", "@@ -6,2 +7,2 @@"),
         "highs/one.cpp: hunk at line 6 does not match the source"),  # no offset is searched for
        (False, lambda text: text.replace("highs/two.cpp", "highs/three.cpp"),
         "highs/three.cpp: No such file or directory"),
        (False, lambda text: text.replace("b/highs/two.cpp", "b/../two.cpp"),
         "b/../two.cpp: not a path inside the source"),
        (False, lambda text: text.replace(" four\n@@", "@@"), "hunk at line 2 of highs/one.cpp: cut short"),
    ],
    ids=["applied-twice", "moved-hunk", "missing-file", "path-outside", "short-hunk"],
)
def test_patch_that_does_not_apply_changes_nothing(tmp_path, applied_before, edit, reason):
    source = patch_source(tmp_path / "src")
    if applied_before:
        assert apply_patch(source, _TWO_FILE_PATCH, tmp_path).returncode == 0
    before = {path: path.read_bytes() for path in (source / "highs").iterdir()}
    run = apply_patch(source, edit(_TWO_FILE_PATCH), tmp_path)
    assert (run.returncode, run.stdout.strip()) == (1, f"{tmp_path / 'change.patch'}: {reason}")
    assert {path: path.read_bytes() for path in (source / "highs").iterdir()} == before


def cached_builds() -> list[pathlib.Path]:
    """The HiGHS builds in the build cache, where the runtime's build left them."""
    cache = pathlib.Path(os.environ.get("QUORLIX_CACHE_DIR", pathlib.Path.home() / ".cache" / "quorlix-copt"))
    return sorted(cache.glob(f"highs-{VERSION}-*"))


def cached_install() -> pathlib.Path:
    """The installed headers and libraries of a cached HiGHS build (any compiler's)."""
    install = next((build / "install" for build in cached_builds()
                    if (build / "install" / "lib" / "libhighs.a").is_file()), None)
    if install is None:
        pytest.skip("no HiGHS build in the build cache")
    return install


def pinned_archive() -> pathlib.Path:
    archive = next((build / SDIST for build in cached_builds()
                    if (build / SDIST).is_file() and sha256(build / SDIST) == PINNED), None)
    if archive is None:
        pytest.skip("no pinned HiGHS archive in the build cache")
    return archive


def test_carried_patches_apply_to_the_pinned_source(tmp_path):
    """The build itself applies the patches too, so this only says sooner, and by file, when a new
    patch does not fit."""
    archive = pinned_archive()
    with tarfile.open(archive) as tar:
        members = [member for member in tar.getmembers()
                   if member.name.startswith(tuple(f"highspy-{VERSION}/highs/{part}/"
                                                   for part in ("mip", "lp_data", "util")))]
        tar.extractall(tmp_path, members=members, filter="data")
    for patch in CARRIED_PATCHES:
        run = subprocess.run([sys.executable, str(PATCH_TOOL), str(tmp_path / f"highspy-{VERSION}"), str(patch)],
                             capture_output=True, text=True, timeout=60)
        assert run.returncode == 0, patch.name + ": " + run.stdout + run.stderr


_DRAW_CHECK = r"""
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
%s
int main() {
  for (unsigned seed : {0u, 1u, 2u, 42u, 4294967295u}) {
    std::mt19937 theirs(seed), ours(seed);
    for (long i = 0; i < 2000000; ++i) {
      const double expected = std::uniform_real_distribution<double>(0., 1.)(theirs);
      const double drawn = uniformUnitDraw(ours);
      if (std::memcmp(&expected, &drawn, sizeof drawn) != 0 || (i %% 5 == 0 && theirs() != ours())) {
        std::printf("seed %%u, draw %%ld: %%.17g against %%.17g\n", seed, i, drawn, expected);
        return 1;
      }
    }
  }
  return 0;
}
"""


@pytest.mark.parametrize("compiler", ["c++", "clang++-19"])
def test_feasibility_jump_draw_is_the_standard_librarys(tmp_path, compiler):
    """The draw the patch puts in feasibility jump gives the very numbers, bit for bit, that
    std::uniform_real_distribution<double>(0, 1) gives from the same engine, and leaves the engine
    where that leaves it (so the search is unchanged), with either compiler."""
    if shutil.which(compiler) is None:
        pytest.skip(f"no {compiler} on PATH")
    patch = CARRIED_PATCHES[1].read_text()
    added = [line[1:] for line in patch.splitlines() if line.startswith("+") and not line.startswith("+++")]
    start = next(i for i, line in enumerate(added) if line.startswith("inline double uniformUnitDraw("))
    end = added.index("}", start)
    source = tmp_path / "draw.cpp"
    source.write_text(_DRAW_CHECK % "\n".join(added[start:end + 1]))
    program = tmp_path / "draw"
    env = environment()
    subprocess.run([compiler, "-O2", "-std=c++17", str(source), "-o", str(program)], env=env, check=True, timeout=120)
    run = subprocess.run([str(program)], env=env, capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stdout


ASSESSMENT_CHECK = REPO / "tests" / "highs_build" / "assessment_passes.cpp"
ASSESSMENT_FILES = ("highs/lp_data/HighsSolution.cpp", "highs/lp_data/HighsSolve.cpp")


def assessment_program(compiler: str, source: pathlib.Path, lp_data: pathlib.Path, install: pathlib.Path,
                       program: pathlib.Path, env: dict[str, str]) -> tuple[list[subprocess.Popen], list[str]]:
    """The compiles of the check program with the two lp_data sources in `lp_data` (linked ahead of
    the cached build's library, so that they replace its own), as HiGHS's build compiles them."""
    flags = ["-O3", "-DNDEBUG", "-ffp-contract=off", "-std=c++11", f"-I{install / 'include' / 'highs'}",
             f"-I{source / 'highs'}", f"-I{source / 'extern'}", f"-I{source / 'highs' / 'pdlp' / 'cupdlp'}"]
    objects = []
    compiles = []
    for file in [ASSESSMENT_CHECK, *(lp_data / name for name in ASSESSMENT_FILES)]:
        objects.append(program.parent / f"{program.name}-{file.stem}.o")
        compiles.append(subprocess.Popen([compiler, *flags, "-c", str(file), "-o", str(objects[-1])], env=env))
    return compiles, [compiler, *[str(path) for path in objects], str(install / "lib" / "libhighs.a"),
                      str(install / "lib" / "libhighs_extras.a"), "-lpthread", "-ldl", "-o", str(program)]


@pytest.mark.parametrize("compiler", ["c++", "clang++-19"])
def test_assessment_loops_patch_changes_no_result(tmp_path, compiler):
    """The passes over the model and its solution that the patch rewrites find exactly what HiGHS's
    own find, bit for bit, on random points of random LPs (every kind of bound, with and without a
    dual solution, residuals and integrality) and on coefficients with zeros, infinities, NaN and
    subnormals, when the same compiler builds both."""
    if shutil.which(compiler) is None:
        pytest.skip(f"no {compiler} on PATH")
    install = cached_install()
    with tarfile.open(pinned_archive()) as tar:
        members = [member for member in tar.getmembers()
                   if member.name.startswith((f"highspy-{VERSION}/highs/", f"highspy-{VERSION}/extern/"))]
        tar.extractall(tmp_path, members=members, filter="data")
    source = tmp_path / f"highspy-{VERSION}"
    patched = tmp_path / "patched"
    for name in ASSESSMENT_FILES:
        (patched / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source / name, patched / name)
    run = subprocess.run([sys.executable, str(PATCH_TOOL), str(patched), str(CARRIED_PATCHES[2])],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stdout + run.stderr
    env = environment()
    links = []
    for lp_data, program in ((source, tmp_path / "theirs"), (patched, tmp_path / "ours")):
        compiles, link = assessment_program(compiler, source, lp_data, install, program, env)
        links.append((compiles, link))
    for compiles, link in links:
        assert [job.wait(timeout=600) for job in compiles] == [0] * len(compiles)
        subprocess.run(link, env=env, check=True, timeout=300)
    for seed in ("1", "2", "3"):
        theirs, ours = (subprocess.run([str(tmp_path / name), seed], env=env, capture_output=True, text=True,
                                       check=True, timeout=300).stdout for name in ("theirs", "ours"))
        assert ours == theirs
        # What the points reach: each kind of infeasibility and residual, and each kind of message
        measures = [line.split()[1:] for line in theirs.splitlines() if line.startswith("kkt ")]
        assert len(measures) == 300 * 6 * 2
        for column in range(10):
            assert any(int(row[column]) > 0 for row in measures), column
        assert "Coefficient ranges:" in theirs and "excessively large" in theirs and "excessively small" in theirs


_RANDOM_CHECK = r"""
#include <cstdio>
#include <cstring>

#include "util/HighsHash.h"
// The draw itself is private; opened here to reach the state's advance after all its tries failed
#define private public
namespace theirs {
#include THEIRS
}
#undef UTIL_HIGHSRANDOM_H_
namespace ours {
#include OURS
}
#undef private

// Every kind of draw from both generators, interleaved as HiGHS makes them, from several seeds:
// ranges just above a power of two reject about half their tries, so the later tries and the
// advance of the state after them are reached as well.
int main() {
  const HighsInt sups[] = {2, 3, 5, 17, 100, 1000, 20001, 65537, 1 << 20, (1 << 20) + 1, 2147483647};
  for (unsigned seed : {0u, 1u, 7u, 123456789u}) {
    theirs::HighsRandom a(seed);
    ours::HighsRandom b(seed);
    HighsInt left[64], right[64];
    for (long i = 0; i < 3000000; ++i) {
      const HighsInt sup = sups[i % 11] - (i / 11) % 2;
      const HighsInt x = a.integer(sup), y = b.integer(sup);
      const double f = a.fraction(), g = b.fraction();
      if (x != y || std::memcmp(&f, &g, sizeof f) != 0 || (i % 7 == 0 && a.integer() != b.integer())) {
        std::printf("seed %u, draw %ld (sup %d): %d against %d\n", seed, i, (int)sup, (int)y, (int)x);
        return 1;
      }
      if (i % 1000 == 0) {
        for (int k = 0; k < 64; ++k) left[k] = right[k] = k;
        a.shuffle(left, 64);
        b.shuffle(right, 64);
        if (std::memcmp(left, right, sizeof left) != 0) {
          std::printf("seed %u, shuffle at draw %ld differs\n", seed, i);
          return 1;
        }
      }
    }
    // 1,024 values of 2^20: nearly every draw fails all the tries of a state and advances it
    for (long i = 0; i < 20000; ++i) {
      const uint32_t x = a.drawUniform(uint32_t{1024}, 20), y = b.drawUniform(uint32_t{1024}, 20);
      if (x != y) {
        std::printf("seed %u, rare draw %ld: %u against %u\n", seed, i, y, x);
        return 1;
      }
    }
  }
  return 0;
}
"""


@pytest.mark.parametrize("compiler", ["c++", "clang++-19"])
def test_random_draws_patch_draws_the_same_numbers(tmp_path, compiler):
    """HiGHS's random generator as patched gives the very integers, fractions and shuffles, bit for
    bit, that it gives unpatched from the same seed, with either compiler (with Clang the patch
    splits the draw in two; with GCC it leaves it as it was)."""
    if shutil.which(compiler) is None:
        pytest.skip(f"no {compiler} on PATH")
    install = cached_install()
    name = "highs/util/HighsRandom.h"
    with tarfile.open(pinned_archive()) as tar:
        tar.extractall(tmp_path / "theirs", members=[tar.getmember(f"highspy-{VERSION}/{name}")], filter="data")
    theirs = tmp_path / "theirs" / f"highspy-{VERSION}"
    ours = tmp_path / "ours"
    (ours / name).parent.mkdir(parents=True)
    shutil.copyfile(theirs / name, ours / name)
    run = subprocess.run([sys.executable, str(PATCH_TOOL), str(ours), str(CARRIED_PATCHES[3])],
                         capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stdout + run.stderr
    source = tmp_path / "draws.cpp"
    source.write_text(_RANDOM_CHECK)
    program = tmp_path / "draws"
    env = environment()
    subprocess.run([compiler, "-O3", "-std=c++11", f"-I{install / 'include' / 'highs'}",
                    f'-DTHEIRS="{theirs / name}"', f'-DOURS="{ours / name}"', str(source), "-o", str(program)],
                   env=env, check=True, timeout=300)
    run = subprocess.run([str(program)], env=env, capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stdout
