#!/usr/bin/env bash
# Checks what scripts/build-wheel.sh left in dist/, as PyPI and a user would see it:
# the manylinux tag (auditwheel show), the stable ABI (abi3audit), the metadata
# and README (twine check), the runtime kept whole and nothing grafted beside it,
# then installs the wheel into a fresh virtual environment, solves the example on
# the bundled runtime and runs the packaging tests (licences) against that install.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

shopt -s nullglob
wheels=(dist/quorlix_copt-*-cp311-abi3-manylinux_*_x86_64.whl)
sdists=(dist/quorlix_copt-*.tar.gz)
[ ${#wheels[@]} -eq 1 ] && [ ${#sdists[@]} -eq 1 ] ||
  { echo "check-wheel.sh: expected one manylinux wheel and one sdist in dist/; run scripts/build-wheel.sh" >&2; exit 1; }
wheel="${wheels[0]}"
tag="$(basename "$wheel" .whl)"
tag="${tag##*-}"

tools=build/wheel-tools
if [ ! -x "$tools/bin/python" ]; then
  "${QUORLIX_PYTHON:-python3}" -m venv "$tools"
fi
"$tools/bin/python" -m pip install -q auditwheel abi3audit twine

shown="$("$tools/bin/auditwheel" show "$wheel" | tr -s ' \n' ' ')"
echo "$shown"
grep -q "consistent with the following platform tag: \"$tag\"" <<<"$shown" ||
  { echo "check-wheel.sh: auditwheel does not confirm the tag $tag" >&2; exit 1; }
"$tools/bin/abi3audit" --strict --summary "$wheel"
"$tools/bin/twine" check --strict "$wheel" "${sdists[0]}"

# The runtime is found through quorlix_highs/lib/libcopt.so: it must be there, and
# no library grafted by the repair may sit beside the code.
"$tools/bin/python" - "$wheel" <<'EOF'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
assert "quorlix_highs/lib/libcopt.so" in names, "libcopt.so is missing from the wheel"
grafted = [n for n in names if ".libs/" in n]
assert not grafted, f"auditwheel grafted libraries into the wheel: {grafted}"
EOF

env_dir="$(mktemp -d)"
trap 'rm -rf "$env_dir"' EXIT
"${QUORLIX_PYTHON:-python3}" -m venv "$env_dir/venv"
"$env_dir/venv/bin/python" -m pip install -q "$wheel" pytest
# From outside the checkout, so that only the installed package can be imported.
(cd "$env_dir" && env -u COPT_HOME "$env_dir/venv/bin/python" "$root/examples/production_plan.py")
"$env_dir/venv/bin/python" -m pytest -q -p no:cacheprovider tests/python/test_packaging.py
echo "check-wheel.sh: $wheel passes"
