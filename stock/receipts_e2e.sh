#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Intrari", "Receptii/Intrari",
# the journal "MR" chosen, an internal receipt added (warehouse 01, supplier
# F-0001, its invoice), saved with Tab, two lots added in the lot window (the
# price build-up recomputed as they are typed), validated with "Validare
# finala" from the pull-down that follows; the browse shows it validated
# ("V") and Alt L prints it to the screen. The VAT-status query of the
# validation goes to a closed loopback port, so it only warns.
#   stock/receipts_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" receipts
anaf_offline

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
# warehouse, the supplier, its invoice letter and number; Tab saves the
# header and goes on to the lot window, which starts adding a lot: two lots
# typed, the price build-up recomputed as their fields change; Esc leaves the
# next lot's empty form.
qbrani_receipt NIRC "${yy}0004" 0001 77 \
  "CALC01 3 100 Pret de vinzare:       119.00" "ZAH01 10 4.5 Valoare:        45.00"
check "first lot in the window" "CALC01                 3.000       100.00"
check "second lot in the window" "ZAH01                 10.000         4.50"
keys Enter
check "validation pull-down" "VALIDARE / ANULARE"
check "final validation offered" "Validare finala"
keys Enter
check "back in the browse" "Receptii [ 1. Receptii]"
# The validation's warnings (the status query, the lots' value against the
# document's) go by on their own.
for _ in $(seq 1 200); do
  s=$(screen)
  grep -q "${yy}0004 NIRC .* V " <<<"$s" && tail -1 <<<"$s" | grep -q "Help   Fx   Esc" && break
  sleep 0.1
done
if screen | grep -q "${yy}0004 NIRC .* V "; then ok "the new receipt validated"; else
  bad "the new receipt validated"
  screen
fi
# Alt L prints it to the screen: the list dialog's destination ECRAN.
keys M-l
check "print dialog" "Listare Receptie: NIRC ${yy}0004"
keys Enter Enter Enter Enter Enter Enter Enter F1
check "destinations" "ECRAN"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the receipt on the screen" "NOTA DE RECEPTIE Nr. ${yy}0004"
check "its lots" "ZAH01                   10.000           4.50          45.00"
keys Escape
check "browse again" "Receptii [ 1. Receptii]"
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
