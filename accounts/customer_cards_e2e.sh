#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database with one unpaid invoice of the
# month (qv_cards_fixture): "Iesiri", "Fise clienti", the cards extracted
# with the preset "- calcul penalitati" (the form accepted as proposed), the
# invoice on its card, the penalty list printed to the screen (destination
# ECRAN) with the invoice's total, the cards emptied on leaving, and the
# program left with exit level 0.
#   accounts/customer_cards_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" customer_cards
"${1:-build}/accounts/qv_cards_fixture" "$work/db" || {
  echo "the invoice was not added" >&2
  exit 1
}

qbrani_start A1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Fise clienti"
qbrani_entry "Fise clienti    "
check "the browse" "Fise clienti [1. Clienti in lei si valuta]"
keys Right Right Enter
qbrani_entry "- calcul penalitati"
check "the form" "EXTRAGERE"
check "its grouping" "Nivelul 4.: F-pe facturi"
keys C-w
check "the invoice's card" "000777"
check "its totals row" "RS"
keys Escape Right Right Enter
qbrani_entry "Penalitati de intirziere"
check "the parameters" "PARAMETRII CALCUL PENALITATI"
check "the percent" "Procent penalitate/zi:"
check "the calculation date" "Data calcularii:"
keys C-w
check "list dialog" "Cod lista:"
check "its list code" "PENCLI"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the penalties on the screen" "Partener: F-0001"
check "the invoice's total" " Total: 000777-"
keys Escape
keys Escape Escape
check "the question on leaving" "Golire fise clienti ? [D,N]:"
keys D Enter
check "main menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
