#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Iesiri", "Facturi/Iesiri",
# a document of the family added (the first type, the number typed, the
# date, due date and model as proposed, the partner F-0001), saved by Enter
# on the header's last field; the rows' first add and the rows left with Esc;
# the validation pull-down that follows is left with Esc; the browse shows the new document; Esc leaves.
#   invoicing/invoices_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" invoices

qbrani_start F1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the browse" "Facturi/iesiri [ 1. Facturi-lei]"
check "its menu" "Fereastra│Vizualizare│Modificare│Adaugare│Stergere│Listare│"
# Adaugare: the document types of the family, the first one.
keys Right Right Right Enter
check "document types" "Adaugare document"
keys Home Enter
check "add form" "ADAUGARE FACTURA/DOC.IESIRE"
check "the number's field" "Nr.fac:"
check "the partner's field" "Client:"
# A full field waits for Enter here (the fields' confirmation is on).
type_in 000777
keys Enter Enter Enter Enter
type_in 0001
# The header saved, the rows below it start with a row's add: Esc leaves the
# row form (and the notice of its abandon), then the rows.
check "the rows' first add" "ADAUGARE LOT DE IESIRE"
escape_while "ADAUGARE LOT DE IESIRE"
check "the rows" "Loturi de iesire"
keys Escape
check "validation pull-down" "VALIDARE / ANULARE"
check "the calculation offered" "Calcul"
keys Escape
check "back in the browse" "Facturi/iesiri [ 1. Facturi-lei]"
check "the new document" "MV    FAC   A 000777"
check "its partner" "F-0001"
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
