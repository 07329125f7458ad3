"""What the installed distribution carries besides code: licences and the runtime's place."""

from __future__ import annotations

import importlib.metadata
import re
import tomllib
from pathlib import Path

import pytest

import quorlix_highs

ROOT = Path(__file__).resolve().parents[2]
PROJECT = tomllib.loads((ROOT / "pyproject.toml").read_text(encoding="utf-8"))["project"]
SHIPPED_LICENCES = ["LICENSE", *sorted(f"LICENSES/{p.name}" for p in (ROOT / "LICENSES").iterdir())]


@pytest.fixture(scope="module")
def distribution() -> importlib.metadata.Distribution:
    return importlib.metadata.distribution("quorlix-copt")


def test_metadata_declares_the_licence_expression_and_every_licence_file(distribution):
    assert distribution.metadata["License-Expression"] == PROJECT["license"]
    assert sorted(distribution.metadata.get_all("License-File")) == SHIPPED_LICENCES
    for needed in ["LICENSE", "LICENSES/HiGHS-MIT.txt", "LICENSES/THIRD_PARTY_NOTICES.md"]:
        assert needed in SHIPPED_LICENCES


@pytest.mark.parametrize("name", SHIPPED_LICENCES)
def test_installed_licence_file_is_the_one_in_the_checkout(distribution, name):
    assert distribution.read_text(f"licenses/{name}") == (ROOT / name).read_text(encoding="utf-8")


def test_notice_names_every_licence_text_and_each_licence_of_the_expression():
    notice = (ROOT / "LICENSES" / "THIRD_PARTY_NOTICES.md").read_text(encoding="utf-8")
    for name in SHIPPED_LICENCES:
        if name.endswith(".txt"):
            assert f"`{name}`" in notice
    compiled_in = notice.split("Not compiled in")[0]
    for licence in re.split(r" AND ", PROJECT["license"]):
        assert f"| {licence} |" in compiled_in


def test_home_finds_the_runtime_in_any_directory_of_the_package_path(monkeypatch, tmp_path):
    # An editable install: the package's Python files in the checkout, the built library elsewhere.
    installed = quorlix_highs.home()
    monkeypatch.setattr(quorlix_highs, "__path__", [str(tmp_path), installed])
    assert quorlix_highs.home() == installed

    monkeypatch.setattr(quorlix_highs, "__path__", [str(tmp_path)])
    with pytest.raises(FileNotFoundError, match=re.escape(str(tmp_path.resolve() / "lib" / "libcopt.so"))):
        quorlix_highs.home()
