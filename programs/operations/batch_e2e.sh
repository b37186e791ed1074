#!/usr/bin/env bash
# The batch of QBRANI run as real processes without a terminal, each under a
# timeout, on fresh demo databases: an export and an import of the demo's
# item package, a refused document, a command that is no package,
# the demo's invoice export and an invoice import, refused or not,
# the log records of each step, and the exit levels of a
# run that cannot start unattended (log not writable, read-only run).
# Prints "N passed, N failed".
#   programs/operations/batch_e2e.sh <build-dir>
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
bin="$build/programs/operations/QBRANI"
mkdb="$build/tools/qvdemodb"
[ -x "$bin" ] && [ -x "$mkdb" ] || {
  echo "QBRANI or qvdemodb missing" >&2
  exit 1
}
work=$(mktemp -d /tmp/qv_batch_XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
passed=0
failed=0
ok() {
  passed=$((passed + 1))
  echo "ok   $1"
}
bad() {
  failed=$((failed + 1))
  echo "FAIL $1"
}
# run <db> <command>: QBRANI in folder $work/pac, no terminal, stdin closed;
# $rc, $work/out, $work/err.
# The runs are made by the user of the array "as" when it is set.
as=()
run() {
  (cd "$work/pac" && ${as[@]+"${as[@]}"} env -u TERM STATION=B1 timeout 120 "$bin" "$work/$1" "$2" \
    </dev/null >"$work/out" 2>"$work/err")
  rc=$?
}
expect_rc() {  # <name> <level>
  [ "$rc" = "$2" ] && ok "$1 (exit $2)" || bad "$1: exit $rc, stderr: $(head -c 300 "$work/err")"
}
has() {  # <name> <file> <text>
  grep -qaF -- "$3" "$2" && ok "$1" || bad "$1: \"$3\" not in $2"
}
lacks() {  # <name> <file> <text>
  grep -qaF -- "$3" "$2" && bad "$1: \"$3\" in $2" || ok "$1"
}
mkdir -p "$work/pac"
"$mkdb" "$work/a" >/dev/null && "$mkdb" "$work/b" >/dev/null || {
  echo "demo databases not built" >&2
  exit 1
}

# An export, the command given in lower case.
run a enomm1
expect_rc "item export" 0
has "the package holds the demo items" "$work/pac/NOMM.TXT" "CALC01|Calculator portabil|MARF|BUC"
has "the log names the export" "$work/a/HLOG.DBF" "Export: ENOMM1"

# Two new items into the second database.
printf 'B1|Articol unu||BUC|10.50|AS|||0\r\nB2|Articol doi||KG|1|AR|||0\r\n' >"$work/pac/NOMM.TXT"
run b INOMM1
expect_rc "item import" 0
has "first item imported" "$work/b/NOMM.DBF" "Articol unu"
has "second item imported" "$work/b/NOMM.DBF" "Articol doi"
has "the log's opening record" "$work/b/HLOG.DBF" "Import: INOMM1-inceput"
has "the log's closing record" "$work/b/HLOG.DBF" "Import: INOMM1-sfarsit"

# A refused document: level 1, its message on the error output.
printf 'B3|Articol trei||XYZ|1|AS|||0\r\n' >"$work/pac/NOMM.TXT"
run b INOMM1
expect_rc "refused document" 1
has "the refusal on stderr" "$work/err" "Unitate de masura inexistenta: XYZ"
lacks "nothing of the refused document" "$work/b/NOMM.DBF" "Articol trei"

# The demo's invoices: the export writes FAC.TXT; an invoice of the
# validated lot imported into the second database; an item without lots
# refuses its invoice (level 1, the message on the error output). The
# invoices are dated in the demo's working month (the current one), as an
# add would have them.
day="$(date +%Y%m)10"
run a EFAC_1
expect_rc "invoice export" 0
[ -f "$work/pac/FAC.TXT" ] && ok "the invoice package written" || bad "no FAC.TXT"
printf 'MVF|FACT|000321||A|%s||F|0001|||0|0|0|0|01|CALC01||1|2500|0|0|\r\n' "$day" \
  >"$work/pac/FAC.TXT"
run b IFAC_1
expect_rc "invoice import" 0
has "the imported invoice" "$work/b/FAC.DBF" "000321"
has "its row on the lot" "$work/b/FACR.DBF" "CALC01"
has "the import's closing record" "$work/b/HLOG.DBF" "Import: IFAC_1-sfarsit"
printf 'MVF|FACT|000322||A|%s||F|0001|||0|0|0|0|01|ZAH01||1|5|0|0|\r\n' "$day" \
  >"$work/pac/FAC.TXT"
run b IFAC_1
expect_rc "refused invoice" 1
has "the invoice's refusal on stderr" "$work/err" "s-a vindut, si nu exista in loturi"

# A command that is no package runs as a user command; a missing one fails.
run a RAPORT1
expect_rc "missing user command" 1

# A run that cannot write its log, or could only read the database, asks
# nothing and ends with 1. Permissions mean nothing to root: as root these
# runs are made by the user "nobody" (setpriv), every file theirs to write
# but the one made read-only; skipped when that cannot be.
if [ "$(id -u)" = 0 ]; then
  if setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    chmod -R a+rwX "$work"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work")
  else
    as=(skip)
  fi
fi
if [ "${as[0]:-}" != skip ]; then
  writable=u+w
  [ ${#as[@]} = 0 ] || writable=a+w
  chmod a-w "$work/b/HLOG.DBF"
  run b ENOMM1
  expect_rc "log not writable" 1
  chmod $writable "$work/b/HLOG.DBF"
  chmod a-w "$work/b/STARE.DBF"
  run b ENOMM1
  expect_rc "read-only run" 1
  chmod $writable "$work/b/STARE.DBF"
  as=()
else
  echo "skip log not writable, read-only run (root, and no user nobody to run them)"
fi

# The database as it was: the next export runs.
run b ENOMM1
expect_rc "the database usable again" 0
has "the exported package holds the imported item" "$work/pac/NOMM.TXT" "B1|Articol unu"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
