#!/usr/bin/env bash
# End-to-end run of QBRANI under tmux on a fresh demo database: the menu bar,
# a pull-down, the parameter editor, the end by "Terminare" and by Esc and " Da ", the end
# line, the operations log's two records, and two runs at the same time on
# the same directory. Prints "N passed, N failed".
#   programs/operations/e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" qbrani

records() { python3 -c 'import struct,sys; print(struct.unpack("<I", open(sys.argv[1],"rb").read()[4:8])[0])' "$1"; }
start() {  # start <pane>
  qbrani_window e2e "$1" A
}

tmux -L "$sock" new-session -d -s e2e -x 80 -y 25 -n idle "sleep 120"
start one
on one check "menu bar" "Gestiunea si contabilitatea activitatii comerciale"
on one check "box frames" "┌──"
on one check "bar entries" "Contab.│Parti│Tipuri│Terminare"
start two
on two check "second run at the same time" "Contab.│Parti│Tipuri│Terminare"
on one keys F7
on one check "information window (F7)" "INFORMATII"
on one keys Escape
on one keys F9
on one check "calculator (F9)" "MS  MR  M+"
on one keys Escape
on one check "back in the menu after the hot keys" "Contab."
on one qbrani_pad "Parametri"
on one check "the definable file N6 in Tipuri" "Contracte"
on one qbrani_entry "Parametri"
on one check "parameter editor opens" "Lin:"
on one keys Escape
on one check "back in the menu" "Terminare"
on one qbrani_pad "Nomenclator articole"
on one keys Enter
on one check "item browse" "Nomenclator articole [ 1. Pret livrare si vanzare in lei]"
on one check "demo item" "CALC01"
on one keys Escape
on one check "back in the menu after the items" "Terminare"
on one keys Left
on one check "the end entry" "Terminare"
on one keys Enter
on one check "end line (by Terminare)" "qVELTO 0.1.0 sfirsit"
on one check "start line, printed before the full screen" "qVELTO 0.1.0 inceput"
on one check "exit level 0" "EXIT=0"
if tmux -L "$sock" capture-pane -p -t one | grep -qF "Gestiunea si"; then
  bad "terminal restored"
else ok "terminal restored"; fi
on two keys Escape
on two keys Enter
on two check "second run ends with 0" "EXIT=0"
n=$(records "$work/db/HLOG.DBF")
[ "$n" = 4 ] && ok "operations log holds start and end of both runs" || bad "log records: $n"
e2e_summary
