#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Iesiri", "Facturi/Iesiri", a
# document of the general type added (number 000777, partner F-0001) with
# one row of item CALC01 on its lot; the rows and the validation pull-down
# left with Esc; Alt L on it: the list dialog with the destination ECRAN
# chosen from its F1 list shows the document on the screen; Esc back to the
# browse, then out of the program.
#   invoicing/print_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" print

# The demo's receipts are numbered in the current year.
yy=$(date +%y)
qbrani_start P1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the browse" "Facturi/iesiri [ 1. Facturi-lei]"
# Adaugare: the general exit type (the first), number, date, due date and
# model as proposed, the partner F-0001.
keys Right Right Right Enter
check "document types" "Adaugare document"
keys Home Enter
check "add form" "ADAUGARE FACTURA/DOC.IESIRE"
type_in 000777
keys Enter Enter Enter Enter
type_in 0001
# The rows' first add: the item, its description; its one lot with stock
# chosen from the lot list; the prices as proposed.
check "the row's form" "ADAUGARE LOT DE IESIRE"
type_in CALC01
check "the item's name" "Calculator portabil"
keys Enter Enter
check "the item's lots" "${yy}0003"
keys Enter
check "the lot taken" "Receptie: ${yy}0003"
keys Enter Enter Enter
# The next row's form: Esc; then the rows, then the validation pull-down.
check "the next row" "Numar rind:  2"
keys Escape
check "the row in the window" "CALC01          MARF   01   ${yy}0003"
keys Escape
check "validation pull-down" "VALIDARE / ANULARE"
keys Escape
check "back in the browse" "MV    FAC   A 000777"
# Alt L: the list dialog of the document; F1 on the printer field lists the
# destinations, ECRAN chosen; the document on the screen.
keys M-l
check "print dialog" "Listare Factura/iesire: FAC 000777"
check "its list code" "Cod lista:       F000777"
keys Enter Enter Enter Enter Enter F1
check "destinations" "ECRAN"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the document on the screen" "FACTURA FISCALA  Nr. 000777"
check "its client" "ALFA COM SRL"
check "its row" "Calculator portabil"
keys Escape
check "browse again" "Facturi/iesiri [ 1. Facturi-lei]"
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
