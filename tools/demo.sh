#!/usr/bin/env bash
# Builds the demo data directory when missing and starts the operations program on it.
set -euo pipefail
build=${1:-build}
data=${QV_DEMO_DIR:-demo-data}
if [ ! -x "$build/programs/operations/QBRANI" ]; then
  echo "QBRANI nu exista inca in aceasta versiune: s-a construit doar biblioteca." >&2
  exit 0
fi
[ -f "$data/FILES.DBF" ] || "$build/tools/qvdemodb" "$data"
exec "$build/programs/operations/QBRANI" "$data"
