#!/usr/bin/env bash
# QBRANI started with "$" under tmux on a fresh demo database: "Tipuri",
# "Contracte", "operatii/ferestre/liste": an operation 02 (after the demo's
# own 01) whose file formula exports the contracts to their outside file (n6x) in the delimited form,
# then run from the file's pull-down ("Executati ?" answered "Da"); the file
# CONTRX.TXT holds both contracts, ends with CHR(26), and the program ends
# with exit level 0.
#   definable/exports_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" exports

tmux -L "$sock" new-session -d -s "$pane" -x 80 -y 25 \
  "TERM=xterm-256color STATION=E1 $bin $work/db '\$'; echo EXIT=\$?; sleep 60"
check "the main menu" "Terminare"
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the file's pull-down in designer mode" "operatii/ferestre/liste"
qbrani_entry "           operatii/ferestre/liste"
check "the definitions of N6" "Operatii, ferestre si liste / Contracte"
for _ in 1 2 3; do keys Right; done
keys Enter
check "the kinds to add" "OPERATIE"
qbrani_entry "OPERATIE"
check "the operation's form" "ADAUGARE TIP OPERATIE / Contracte"
keys "02" Enter "Export DEL" Enter Enter
for _ in 1 2 3 4 5; do keys Enter; done
keys "OPEXPORT(NIL, NIL, 'DEL')"
for _ in 1 2 3 4 5 6; do keys Enter; done
check "the save question" "Salvati ?"
keys Enter
check "the new operation listed" "OPERATIE 02 EXPORT DEL"
keys Escape
keys Escape
keys Escape
check "back on the main menu" "Contracte"
keys Enter
check "the operation in the file's pull-down" "02 Export DEL"
qbrani_entry "           02 Export DEL"
check "the question" "Executati ?"
keys Left Enter
out="$work/db/CONTRX.TXT"
for _ in $(seq 1 50); do [ -s "$out" ] && break; sleep 0.1; done
if [ -s "$out" ] && grep -q '^"C00001","0001",10.00,25.50,"N",255.00,20260105,""' "$out" &&
  grep -q '^"C00002"' "$out" && [ "$(tail -c 1 "$out" | od -An -tx1 | tr -d ' ')" = "1a" ]; then
  ok "both contracts in CONTRX.TXT, CHR(26) at the end"
else
  bad "CONTRX.TXT: $(cat -A "$out" 2>&1 | head -3)"
fi
keys Escape
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
