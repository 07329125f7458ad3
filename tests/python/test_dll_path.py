"""The dll_path argument: a str or an os.PathLike of str; every other kind is refused as before."""

import pathlib

import pytest

from quorlix_copt import Env, Model


class StrPath:
    """A minimal os.PathLike[str] that is not a pathlib path."""

    def __init__(self, path: str) -> None:
        self.path = path

    def __fspath__(self) -> str:
        return self.path


class BytesPath:
    def __fspath__(self) -> bytes:
        return b"/opt/copt80"


class IntPath:
    def __fspath__(self) -> int:
        return 7


class NoPath(pathlib.PurePosixPath):
    __fspath__ = None  # explicitly not a path, as os.fspath reads it


class InstanceOnlyPath:
    """__fspath__ set on the instance only, which os.fspath does not look at."""

    def __init__(self) -> None:
        self.__fspath__ = lambda: "/opt/copt80"


class FailingPath:
    def __fspath__(self) -> str:
        raise ValueError("no path today")


class SurrogatePath:
    def __fspath__(self) -> str:
        return "/opt/\udcff"


@pytest.mark.parametrize(
    "to_argument",
    [
        pytest.param(pathlib.Path, id="Path"),
        pytest.param(pathlib.PurePosixPath, id="PurePosixPath"),
        pytest.param(StrPath, id="own-PathLike"),
        pytest.param(lambda home: pathlib.Path(home) / "lib" / "libcopt.so", id="Path-of-the-file"),
    ],
)
@pytest.mark.parametrize("make", [Env, Model])
def test_path_like_of_str_loads_the_library(make, fake, fake_home, to_argument):
    make(dll_path=to_argument(fake_home))
    assert fake.call_count("COPT_CreateEnv") == 1


def test_path_like_is_searched_like_its_text(tmp_path):
    with pytest.raises(RuntimeError) as raised:
        Env(dll_path=StrPath(str(tmp_path)))
    assert str(raised.value) == f"COPT native library was not found; checked {tmp_path}/lib/libcopt.so"


@pytest.mark.parametrize(
    ("argument", "type_name"),
    [
        (b"/opt/copt80", "bytes"),
        (BytesPath(), "BytesPath"),
        (IntPath(), "IntPath"),
        (NoPath("/opt/copt80"), "NoPath"),
        (InstanceOnlyPath(), "InstanceOnlyPath"),
        (42, "int"),
        (pathlib.Path, "type"),  # the class, not a path
    ],
)
@pytest.mark.parametrize("make", [Env, Model])
def test_other_kinds_keep_the_text_error(make, fake, argument, type_name):
    with pytest.raises(TypeError) as raised:
        make(dll_path=argument)
    assert str(raised.value) == f"'{type_name}' object is not an instance of 'str'"
    assert raised.value.__notes__ == ["while processing 'dll_path'"]
    assert fake.calls() == []


@pytest.mark.parametrize(
    ("argument", "error"),
    [
        ("/opt/\udcff", UnicodeEncodeError),
        (SurrogatePath(), UnicodeEncodeError),
        (FailingPath(), ValueError),  # raised by __fspath__ itself
    ],
)
@pytest.mark.parametrize("make", [Env, Model])
def test_unencodable_or_failing_path_keeps_its_exception(make, fake, argument, error):
    with pytest.raises(error) as raised:
        make(dll_path=argument)
    assert type(raised.value) is error
    assert raised.value.__notes__ == ["while processing 'dll_path'"]
    assert fake.calls() == []

