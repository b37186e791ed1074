#!/usr/bin/env bash
# QBRANI started with "$" under tmux on a fresh demo database: in
# "Contracte", "Descriere: cimpuri" adds a field N609 with marks and a
# calculation formula, narrows the price N604 from 12 to 5 (one price does
# not fit: the question, answered "D"), gives the date N607 the new code
# N610; the browse of the contracts still shows both, and an operation
# exporting them in the delimited form writes both with the new layout
# (the date kept under its new code); the program ends with exit level 0.
#   definable/fields_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" fields

tmux -L "$sock" new-session -d -s "$pane" -x 80 -y 25 \
  "TERM=xterm-256color STATION=F1 $bin $work/db '\$'; echo EXIT=\$?; sleep 60"
check "the main menu" "Terminare"
qbrani_pad "Contracte"

# The field editor of N6, its bar on "Fereastra" each time it opens.
fields() {
  qbrani_entry "Contracte"
  check "the file's pull-down in designer mode" "Descriere: cimpuri"
  qbrani_entry "Descriere: cimpuri"
  check "the field editor" "Cimpuri / Contracte"
}
# Leaves the editor (and the pull-down its last command left open).
leave() {
  keys Escape
  keys Escape
  check "back in the file's pull-down" "Descriere: cimpuri"
  keys Escape
}

fields
keys Right Right Right Enter
check "the add pull-down" "Creare"
keys Enter
check "the add form" "ADAUGARE CIMP / Contracte"
keys C-y "N609" Enter "Comision" Enter "N" C-y "8" Enter C-y "2" Enter
keys Enter Enter Enter
keys "X" Enter F1 Enter "M" Enter F1 Enter "X" Enter
keys Tab
check "saved, the form goes on as an edit" "MODIFICARE CIMP / Contracte"
keys M-a
check "the formula form" "ADAUGARE FORMULA"
keys "ROUND(N606*0.01, 2)" C-w
check "the formula in the pane" "ROUND(N606*0.01, 2)"
leave
check "the main menu again" "Terminare"

fields
check "the new field listed" "Comision"
for _ in 1 2 3; do keys Down; done
keys Right Right Enter
check "the edit pull-down" "Cod cimp"
keys Enter
check "the edit form of the price" "MODIFICARE CIMP / Contracte"
keys Enter C-y "5" Enter C-w
check "the narrowing question" "Valori care nu incap in noua latime: 1. Continuati ? [D/N] :"
keys "D" Enter
leave

fields
for _ in 1 2 3 4 5 6; do keys Down; done
keys Right Right Enter Down Down Enter
check "the new-code window" "MODIFICARE COD CIMP"
check "of the date" "Cimpul: N607 --> Data"
keys C-y "N610" Enter
check "the question" "Modificati ? [D/N] :"
keys Enter
check "the new code listed" "N610"
leave

keys Enter
check "the file's pull-down" "Descriere: cimpuri"
qbrani_entry "Contracte"
check "the contracts' browse, first" "C00001"
check "the contracts' browse, second" "C00002"
keys Escape
check "back in the file's pull-down" "Descriere: cimpuri"
qbrani_entry "           operatii/ferestre/liste"
check "the definitions of N6" "Operatii, ferestre si liste / Contracte"
for _ in 1 2 3; do keys Right; done
keys Enter
check "the kinds to add" "OPERATIE"
qbrani_entry "OPERATIE"
check "the operation's form" "ADAUGARE TIP OPERATIE / Contracte"
keys "01" Enter "Export DEL" Enter Enter
for _ in 1 2 3 4 5; do keys Enter; done
keys "OPEXPORT(NIL, NIL, 'DEL')"
for _ in 1 2 3 4 5 6; do keys Enter; done
check "the save question" "Salvati ?"
keys Enter
check "the new operation listed" "OPERATIE 01 EXPORT DEL"
keys Escape
keys Escape
keys Escape
check "back on the main menu" "Contracte"
keys Enter
check "the operation in the file's pull-down" "01 Export DEL"
qbrani_entry "           01 Export DEL"
check "the question" "Executati ?"
keys Left Enter
out="$work/db/CONTRX.TXT"
for _ in $(seq 1 50); do [ -s "$out" ] && break; sleep 0.1; done
if [ -s "$out" ] && grep -q '^"C00001","0001",10.00,25.50,"N",255.00,[^,]*,20260105,""' "$out" &&
  grep -q '^"C00002","0001",4.00,' "$out"; then
  ok "both contracts in CONTRX.TXT, the new field before the date under its new code"
else
  bad "CONTRX.TXT: $(cat -A "$out" 2>&1 | head -3)"
fi
keys Escape
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
