#!/usr/bin/env bash
# run_tests.sh <build folder> <jobs> [<start, seconds since the epoch> [<ctest
# arguments>...]]: the test
# run of `make test`. ctest over the build folder (every test, -j <jobs>), then
# how long the whole command took (from <start>, when make began) and, when
# something failed, one line per failed test with the file that keeps its
# output (<build>/test-logs/<test>.log), and one line per skipped test with
# the reason it gave; the summary line counts the skipped tests and names them.
# The runs of the real programs (label e2e) go in a ctest of their own beside
# the other tests: they spend most of their time waiting on the program
# between keys (a run of two minutes uses a few seconds of processor), so on
# a machine of few cores they would leave the cores idle if they took turns
# with the rest. Each takes a slot of the resource "program_runs": half the
# cores, at least four, side by side; their lines are marked "[runs]".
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
runs=$(($(nproc) / 2))
[ "$runs" -ge 4 ] || runs=4
printf '{"version": {"major": 1, "minor": 0}, "local": [{"program_runs": [{"id": "0", "slots": %d}]}]}\n' \
  "$runs" >resources.json
common=(--output-on-failure --timeout $((900 * scale)) --resource-spec-file resources.json)
rm -f test-results.xml test-results-runs.xml runs-status
{
  ctest -L e2e -j "$runs" "${common[@]}" --output-junit test-results-runs.xml "$@" 2>&1
  echo $? >runs-status
} | sed -u 's/^/[runs] /' &
runs_pid=$!
ctest -LE e2e -j "$jobs" "${common[@]}" --output-junit test-results.xml "$@"
status=$?
wait "$runs_pid"
[ "$(cat runs-status 2>/dev/null)" = 0 ] || status=1
python3 - test-logs test-results.xml test-results-runs.xml <<'PY'
import os, sys, xml.etree.ElementTree as ET
cases = []
for path in sys.argv[2:]:
    if not os.path.exists(path):
        continue  # a selection without tests of that kind
    try:
        cases += list(ET.parse(path).getroot().iter("testcase"))
    except (OSError, ET.ParseError) as e:
        print("make test: no test results in %s (%s)" % (path, e))
failed = []
skipped = []
total = 0
for c in cases:
    total += 1
    if c.get("status") in ("fail",) or c.find("failure") is not None:
        failed.append(c)
    elif c.get("status") in ("notrun", "disabled", "skipped") or c.find("skipped") is not None:
        skipped.append(c)

def skip_reason(c):
    # GoogleTest writes "Skipped" and then the reason on the next line; a
    # script that skips says why on its last line.
    lines = [l.strip() for l in (c.findtext("system-out") or "").splitlines()]
    for i, l in enumerate(lines):
        if l.endswith("Skipped") and i + 1 < len(lines) and lines[i + 1]:
            return lines[i + 1]
    for l in reversed(lines):
        if l and not l.startswith("["):
            return l
    s = c.find("skipped")
    return (s.get("message") if s is not None else "") or c.get("status") or ""
if failed:
    os.makedirs(sys.argv[1], exist_ok=True)
    print("\nFailed tests, each with its output:")
for c in failed:
    name = c.get("name")
    out = c.findtext("system-out") or ""
    path = os.path.join(sys.argv[1], "".join(ch if ch.isalnum() or ch in "._-" else "_" for ch in name) + ".log")
    with open(path, "w") as f:
        f.write(out)
    print("  FAILED %s (%.1f s): %s" % (name, float(c.get("time") or 0), os.path.abspath(path)))
if skipped:
    print("\nSkipped tests, each with the reason it gave:")
for c in skipped:
    print("  SKIPPED %s: %s" % (c.get("name"), skip_reason(c)))
names = ", ".join(c.get("name") for c in skipped)
print("make test: %d tests, %d failed, %d skipped%s"
      % (total, len(failed), len(skipped), " (" + names + ")" if skipped else ""))
PY
took=$(($(date +%s) - start))
printf 'make test took %d min %02d s (build and tests), time limits scaled by %s\n' \
  $((took / 60)) $((took % 60)) "$scale"
exit $status
