"""The libraries export what the contract's list says: the double's main variant the required entry
points only, its optional variant all of them."""

from __future__ import annotations

import shutil
import subprocess

import pytest

from entry_point_list import OPTIONAL, REQUIRED
from fakecopt import variant_home


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm from binutils")
@pytest.mark.parametrize(("variant", "expected"), [("ok", REQUIRED), ("optional", REQUIRED | OPTIONAL)])
def test_the_double_exports_the_entry_points_of_its_variant(variant, expected):
    library = variant_home(variant) / "lib" / "libcopt.so"
    listing = subprocess.run(["nm", "-D", "--defined-only", str(library)], check=True, capture_output=True,
                             text=True).stdout
    exported = {line.split()[-1] for line in listing.splitlines() if line.strip()}
    assert {name for name in exported if name.startswith("COPT_")} == expected
