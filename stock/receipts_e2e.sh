#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Intrari", "Receptii/Intrari",
# the journal "MR" chosen, an internal receipt added (warehouse 01, supplier
# F-0001, its invoice), saved, validated with "Validare finala" from the
# pull-down that follows, and the browse shows it validated ("V"). The
# VAT-status query of the validation goes to a closed loopback port, so it
# only warns.
#   stock/receipts_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" receipts
mkdir -p "$work/db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:9/tva"\r\nTIMEOUT = 2\r\n' \
  >"$work/db/E5P/D394/D394.INI"

# The demo's receipts are numbered in the current year.
yy=$(date +%y)
qbrani_start R1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the journal's browse" "Receptii [ 1. Receptii]"
check "its menu" "Fereastra│Vizualizare│Modificare│Adaugare│Stergere│"
check "the validated demo receipt" "${yy}0003"
# Adaugare: the internal type, the proposed number, model and date; the
# warehouse, the supplier, its invoice letter and number; Ctrl-W saves.
keys Right Right Right Enter
check "document types" "NIRC"
keys Down Enter
check "add form" "ADAUGARE RECEPTIE"
check "proposed number" "${yy}0004"
keys Enter Enter Enter
tmux -L "$sock" send-keys -t "$pane" -l "01"
keys Enter Enter
tmux -L "$sock" send-keys -t "$pane" -l "0001"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "F"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "77"
keys Enter Enter
keys C-w
# The lot window follows, on a new lot's form; Esc leaves the form and the
# window (the lots need a form of their own, not run here).
for _ in 1 2 3 4; do
  screen | grep -qF "VALIDARE / ANULARE" && break
  keys Escape
done
check "validation pull-down" "VALIDARE / ANULARE"
check "final validation offered" "Validare finala"
keys Enter
check "back in the browse" "Receptii [ 1. Receptii]"
for _ in $(seq 1 100); do
  screen | grep -q "${yy}0004 NIRC .* V " && break
  sleep 0.1
done
if screen | grep -q "${yy}0004 NIRC .* V "; then ok "the new receipt validated"; else
  bad "the new receipt validated"
  screen
fi
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
