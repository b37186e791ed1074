#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Contab." / "Contare" opens
# the month's entries (empty); "Contare automata" with the window's
# defaults posts the demo's validated receipt (its lot 371 = 401 and its
# deductible VAT 4426 = 401), the run's log is shown in the viewer, the
# open browse then lists the two rows, and so do the entries opened again;
# the program ends with exit level 0.
#   accounting/postings_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" postings

qbrani_start P1
check "menu bar" "Contab.│Parti│Tipuri"
qbrani_pad "Contare"
qbrani_entry "Contare"
check "the entries browse" "Inregistrari valorice"
check "its menu" "Contare automata"
keys Right Right Enter
check "the run window" "CONTARE AUTOMATA"
check "the lock question" "Blocare actualizare in timpul contarii ? [D/N] :"
keys C-w
check "the run's log" "Contare automata perioada:"
check "the receipts not validated" "nu este validata"
keys Escape
# The open browse shows what the run wrote.
check "the lot's entry at once" "371         401"
check "its amount at once" "2000.00"
# The entries again from the menu.
keys Escape
check "back in the menu" "Terminare"
qbrani_pad "Contare"
qbrani_entry "Contare"
check "the lot's entry" "371         401"
check "its amount" "2000.00"
check "the receipt's VAT" "4426        401"
check "its VAT amount" "380.00"
keys Escape
check "back in the menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
