#!/usr/bin/env bash
# Every document kind's round trip through the real programs: a demo
# database with a validated invoice, its rows and cash rows added
# (testing/roundtrip_fixture_main.cpp, "documente") is the source; QBRANI's
# batch exports its items (ENOMM1), receipts with their lots (ETRAN1),
# invoices with their rows (EFAC_1) and cash rows (EINC_1); a database made
# without items and documents (qvdemodb --fara-documente) takes them in, in
# that order (INOMM1, ITRAN1, IFAC_1, IINC_1). A package carries no
# validation: before the invoices, the target's receipts are marked
# validated as the source has them ("validari"), so the invoice rows find
# the same lots. python3's dbf module then compares the two databases table
# by table (testing/packages_compare.py). Exit 77 (skipped) without
# python3-dbf.
#   programs/operations/roundtrip_e2e.sh <build-dir>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
bin="$build/programs/operations/QBRANI"
mkdb="$build/tools/qvdemodb"
fixture="$build/programs/operations/qv_roundtrip_fixture"
py=/usr/bin/python3
[ -x "$bin" ] && [ -x "$mkdb" ] && [ -x "$fixture" ] || {
  echo "QBRANI, qvdemodb or qv_roundtrip_fixture missing" >&2
  exit 1
}
"$py" -c 'import dbf' 2>/dev/null || {
  echo "python3-dbf missing: skipped"
  exit 77
}
work=$(mktemp -d /tmp/qv_roundtrip_XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pac"
"$mkdb" "$work/src" >/dev/null && "$mkdb" --fara-documente "$work/dst" >/dev/null &&
  "$fixture" documente "$work/src" || {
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
for cmd in ENOMM1 ETRAN1 EFAC_1 EINC_1; do run src "$cmd"; done
run dst INOMM1
run dst ITRAN1
"$fixture" validari "$work/src" "$work/dst" || exit 1
run dst IFAC_1
run dst IINC_1
"$py" "$here/testing/packages_compare.py" "$work/src" "$work/dst" nomm tran lotm fac facr inc
