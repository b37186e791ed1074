#!/usr/bin/env bash
# The item catalogue's round trip through the real programs: QBRANI's batch
# exports the demo's items (ENOMM1), a database made without items and
# documents (qvdemodb --fara-documente) takes the package in (INOMM1), and
# python3's dbf module reads both item tables and compares them
# (testing/items_compare.py). Exit 77 (skipped) without python3-dbf.
#   programs/operations/roundtrip_e2e.sh <build-dir>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
bin="$build/programs/operations/QBRANI"
mkdb="$build/tools/qvdemodb"
py=/usr/bin/python3
[ -x "$bin" ] && [ -x "$mkdb" ] || {
  echo "QBRANI or qvdemodb missing" >&2
  exit 1
}
"$py" -c 'import dbf' 2>/dev/null || {
  echo "python3-dbf missing: skipped"
  exit 77
}
work=$(mktemp -d /tmp/qv_roundtrip_XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pac"
"$mkdb" "$work/src" >/dev/null && "$mkdb" --fara-documente "$work/dst" >/dev/null || {
  echo "demo databases not built" >&2
  exit 1
}
# run <db> <command>: QBRANI in folder $work/pac, no terminal, stdin closed.
run() {
  (cd "$work/pac" && env -u TERM STATION=B1 timeout 120 "$bin" "$work/$1" "$2" \
    </dev/null >"$work/out" 2>"$work/err") || {
    echo "FAIL $2 on $1: exit $?, $(head -c 300 "$work/err")"
    exit 1
  }
}
run src ENOMM1
run dst INOMM1
"$py" "$here/testing/items_compare.py" "$work/src/NOMM.DBF" "$work/dst/NOMM.DBF"
