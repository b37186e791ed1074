#!/usr/bin/env bash
# make demo: checks that the terminal is at least 80x25, builds only QBRANI
# and the demo-database builder, makes the demo data directory when missing
# and starts QBRANI on it as workstation STATION (default "01").
#   tools/demo.sh [build-dir]
set -euo pipefail
build=${1:-build}
data=${QV_DEMO_DIR:-demo-data}
rows=0 cols=0
if [ -t 0 ] || [ -t 1 ]; then
  read -r rows cols < <(stty size </dev/tty 2>/dev/null || echo "0 0")
fi
if [ "$rows" -lt 25 ] || [ "$cols" -lt 80 ]; then
  echo "Terminalul are ${cols}x${rows}; QBRANI cere cel putin 80 de coloane si 25 de rinduri." >&2
  echo "Mariti fereastra (sau porniti demo-ul intr-un terminal de 80x25) si reluati 'make demo'." >&2
  exit 1
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" --target QBRANI qvdemodb -j "${JOBS:-$(nproc)}"
[ -f "$data/FILES.DBF" ] || "$build/tools/qvdemodb" --luna-goala "$data"
# The demo names its workstation, so the "Atentie !" warning of an
# unnamed workstation does not greet every start.
export STATION=${STATION:-01}
exec "$build/programs/operations/QBRANI" "$data"
