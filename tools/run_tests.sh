#!/usr/bin/env bash
# run_tests.sh <build folder> <jobs> [<start, seconds since the epoch> [<ctest
# arguments>...]]: the test
# run of `make test`. ctest over the build folder (every test, -j <jobs>), then
# how long the whole command took (from <start>, when make began) and, when
# something failed, one line per failed test with the file that keeps its
# output (<build>/test-logs/<test>.log).
# The runs of the real programs take one slot each of the resource
# "program_runs" (half the cores, at least two).
# The default time limit of a test (900 s) is multiplied by QV_TIMEOUT_SCALE
# like the limits of the program runs (cmake/qvelto.cmake chose it when the
# build was configured and wrote it to <build>/timeout_scale).
set -uo pipefail
build=$1
jobs=$2
start=${3:-$(date +%s)}
shift $(($# < 3 ? $# : 3))
scale=$(cat "$build/timeout_scale" 2>/dev/null || echo 1)
cd "$build" || exit 1
rm -rf test-logs
# The runs of the real programs (label e2e) take a slot each of
# "program_runs": half the cores, at least two, run side by side.
runs=$(($(nproc) / 2))
[ "$runs" -ge 2 ] || runs=2
printf '{"version": {"major": 1, "minor": 0}, "local": [{"program_runs": [{"id": "0", "slots": %d}]}]}\n' \
  "$runs" >resources.json
ctest --output-on-failure -j "$jobs" --timeout $((900 * scale)) --output-junit test-results.xml \
  --resource-spec-file resources.json "$@"
status=$?
python3 - test-results.xml test-logs <<'PY'
import os, sys, xml.etree.ElementTree as ET
try:
    suite = ET.parse(sys.argv[1]).getroot()
except (OSError, ET.ParseError) as e:
    print("make test: no test results (%s)" % e)
    sys.exit(0)
cases = suite.iter("testcase")
failed = []
total = 0
for c in cases:
    total += 1
    if c.get("status") in ("fail",) or c.find("failure") is not None:
        failed.append(c)
if failed:
    os.makedirs(sys.argv[2], exist_ok=True)
    print("\nFailed tests, each with its output:")
for c in failed:
    name = c.get("name")
    out = c.findtext("system-out") or ""
    path = os.path.join(sys.argv[2], "".join(ch if ch.isalnum() or ch in "._-" else "_" for ch in name) + ".log")
    with open(path, "w") as f:
        f.write(out)
    print("  FAILED %s (%.1f s): %s" % (name, float(c.get("time") or 0), os.path.abspath(path)))
print("make test: %d tests, %d failed" % (total, len(failed)))
PY
took=$(($(date +%s) - start))
printf 'make test took %d min %02d s (build and tests), time limits scaled by %s\n' \
  $((took / 60)) $((took % 60)) "$scale"
exit $status
