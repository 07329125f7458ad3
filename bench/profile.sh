#!/usr/bin/env bash
# Where the time of one batch build goes: perf samples of the module's builds of
# MODEL (lp or queens) at size N, taken only while the builds run (making the input
# lists and releasing models are left out).
#
#     bash bench/profile.sh lp 300 [REPEAT]   # report in build/bench/profile-quorlix-lp-300.txt
#     BUILDER=quorlix-csr bash bench/profile.sh lp 300   # another builder of bench/builders
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?model: lp or queens}
n=${2:?size N}
repeat=${3:-20}
out=build/bench/profile-${BUILDER:-quorlix}-$kind-$n
mkdir -p build/bench
fifos=$(mktemp -d)
trap 'rm -rf "$fifos"' EXIT
mkfifo "$fifos/ctl" "$fifos/ack"
export QUORLIX_BENCH_PERF_CTL="$fifos/ctl" QUORLIX_BENCH_PERF_ACK="$fifos/ack"
task=$(printf '{"task": "build", "builder": "%s", "kind": "%s", "n": %d, "repeat": %d, "path": ["bench"]}' "${BUILDER:-quorlix}" \
  "$kind" "$n" "$repeat")
# Installed libraries are stripped; give perf the unstripped build outputs with the same build ids.
for installed in $(python3 -c 'import os, quorlix_copt, quorlix_highs
print(quorlix_copt.__file__, os.path.join(quorlix_highs.home(), "lib", "libcopt.so"))'); do
  id=$(readelf -n "$installed" | awk '/Build ID/ {print $3}')
  for candidate in $(find build -name "$(basename "$installed")" -type f); do
    if [ "$(readelf -n "$candidate" 2> /dev/null | awk '/Build ID/ {print $3}')" = "$id" ]; then
      perf buildid-cache -u "$candidate" 2> /dev/null || perf buildid-cache -a "$candidate"
      break
    fi
  done
done
perf record -q -F ${PERF_FREQUENCY:-4999} --call-graph ${PERF_CALL_GRAPH:-fp} -D -1 --control "fifo:$fifos/ctl,$fifos/ack" -o "$out.data" \
  -- python3 bench/child.py "$task" > /dev/null
{
  perf report -i "$out.data" --no-children -g none --sort dso --stdio 2> /dev/null
  perf report -i "$out.data" --no-children -g none --sort dso,symbol --percent-limit 0.3 --stdio 2> /dev/null
} | grep -v -e '^$' -e '^#' > "$out.txt"
echo "perf report: $out.txt"
