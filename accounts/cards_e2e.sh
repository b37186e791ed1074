#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Intrari", "Fise furnizori":
# the cards extracted with the preset "- calcul penalitati" (the form
# accepted as proposed), the demo's unpaid receipt on its card, the penalty
# list printed to the screen (destination ECRAN), the cards emptied on
# leaving, "Furnizori/articole" at the end of "Intrari", and the program
# left with exit level 0.
#   accounts/cards_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" accounts

yy=$(date +%y)
qbrani_start A1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Fise furnizori"
qbrani_entry "Fise furnizori    "
check "the browse" "Fise furnizori [1. Furnizori in lei si valuta]"
keys Right Right Enter
qbrani_entry "- calcul penalitati"
check "the form" "EXTRAGERE"
check "its grouping" "Nivelul 4.: F-pe facturi"
keys C-w
check "the receipt's card" "${yy}0003"
check "its totals row" "RS"
keys Escape Right Right Enter
qbrani_entry "Penalitati de intirziere"
check "the parameters" "PARAMETRII CALCUL PENALITATI"
check "the percent" "Procent penalitate/zi:"
check "the calculation date" "Data calcularii:"
keys C-w
check "list dialog" "Cod lista:"
check "its list code" "PENFUR"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the penalties on the screen" "Penalitati calculate privind neplata"
check "the receipt's total" " Total: ${yy}0003-F"
keys Escape
keys Escape Escape
check "the question on leaving" "Golire fise furnizori ? [D,N]:"
keys D Enter
check "main menu again" "Terminare"
# "Intrari" ends with the suppliers' item lists, after a separator.
qbrani_pad "Furnizori/articole"
qbrani_entry "Furnizori/articole"
check "the supplier item lists" "Furnizori - articole"
keys Escape
check "main menu after the item lists" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
