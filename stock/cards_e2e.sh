#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Stocuri", "Fise de magazie":
# the cards of the working month extracted ("Extragere", "Luna curenta"),
# costed (" Calcul iesiri ", "C.M.P. lunar"), the analytic balance
# ("Balanta analitica/A4 ") printed to the screen (destination ECRAN), the
# cards emptied on leaving, and the program left with exit level 0. Menu pads and pull-down entries are found by their text.
#   stock/cards_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" cards

yy=$(date +%y)
qbrani_start C1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Fise de magazie"
qbrani_entry "Fise de magazie"
check "the cards' menu" "Vizualizare │ Extragere │ Calcul iesiri │ Listare │Export│ Esc-revenire"
keys Right Enter
qbrani_entry "Luna curenta"
check "the form" "EXTRAGERE"
check "its grouping" "Fise pe articole/Pu/Lot [' ',P,L]"
keys C-w
check "the confirmation" "Corect ?"
# The question still waits, and is seen, across a resize and back.
tmux -L "$sock" resize-window -t "$pane" -x 100 -y 30
check "the confirmation at 100x30" "Corect ? "
tmux -L "$sock" resize-window -t "$pane" -x 80 -y 25
check "the confirmation back at 80x25" "Corect ? "
keys D
check "the opening row" "CALC01          STOCP"
check "the receipt's entry" "NIRC  N  ${yy}0003"
check "the total row" "CALC01          TSUME"
keys Escape Right Enter
qbrani_entry "C.M.P. lunar"
check "the costing's question" "C.M.P.lunar se aplica pentru:"
keys Left Enter
check "the cards still there" "CALC01          TSUME"
keys Escape Right Enter
qbrani_entry "Balanta analitica/A4 "
check "list dialog" "Listare balanta analitica: "
check "its list code" "Cod lista:       BALA"
check "destinations" "ECRAN"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the balance on the screen" "Balanta analitica: "
check "its card" "CALC01           Calculator portabil             BUC"
check "its total" " TOTAL CONT: 371"
keys Escape
check "the lists again" "Balanta analitica/A4"
keys Escape Escape
check "the question on leaving" "Golire fise de magazie ? [D,N]:"
keys D Enter
check "main menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
