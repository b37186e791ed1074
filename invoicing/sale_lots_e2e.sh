#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: two receipts of CALC01 in
# warehouse 01 (3 and 2 pieces) added and validated; then a sales invoice
# ("MVF  FACT", flag "S") numbered from the demo's range of series QVA, for
# F-0001, with one row of 4 pieces on the first new lot: the row is spread
# over that lot and the oldest other lot of the same kind, the demo's
# validated receipt (3 + 1); "Validare finala" from the pull-down that
# follows, its totals saved; the browse shows it validated and the stock
# lots show what is left (0 on the first new lot, the second untouched). The VAT-status query of the validations
# goes to a closed loopback port, so it only warns.
#   invoicing/sale_lots_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" salelots
anaf_offline

# A receipt of CALC01 (warehouse 01, supplier F-0001) from the main menu:
# the journal "MR", added, its lot typed, validated final; back in the menu.
receipt() {  # <number> <quantity>
  qbrani_pad "Receptii/Intrari"
  keys Enter
  check "journal choice ($1)" "Selectare jurnal/familie de jurnale"
  keys Enter
  check "the receipts ($1)" "Receptii [ 1. Receptii]"
  qbrani_receipt NIRC "$1" 0001 "$1" "CALC01 $2 100"
  check "the lot ($1)" "CALC01                 $2.000       100.00"
  keys Enter
  check "validation pull-down ($1)" "VALIDARE / ANULARE"
  keys Enter
  wait_for "receipt $1 validated" "$1 NIRC .* V "
  qbrani_to_menu "main menu ($1)"
}

yy=$(date +%y)
qbrani_start S1
check "menu bar" "Cataloage│Intrari│"
receipt "${yy}0004" 3
receipt "${yy}0005" 2

# The invoice: the type "MVF  FACT", the series typed (its special number and
# the invoice number come from the range), date, due date and model as
# proposed, the partner F-0001; Enter on the partner saves the header and
# starts the rows' add.
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices" "Facturi/iesiri [ 1. Facturi-lei]"
keys Right Right Right Enter
check "document types" "Adaugare document"
keys Home Down Enter
check "invoice form" "ADAUGARE FACTURA/DOC.IESIRE"
check "the number from the range" "Nr.fac: 000001"
type_in QVA
check "the special number from the range" "Nr.regim sp.: QVA - 000001"
keys Enter Enter Enter Enter Enter
type_in 0001
check "the row form" "ADAUGARE LOT DE IESIRE"
type_in CALC01
check "the item's name" "Calculator portabil"
keys Enter Enter
check "the lot pick list" "${yy}0005"
keys Down
keys Enter
check "the chosen lot" "Receptie: ${yy}0004"
type_in 4
keys C-w
# The next row's form, and its abandon, are left with Esc.
escape_while "ADAUGARE LOT DE IESIRE"
check "the rows" "Loturi de iesire"
wait_for "3 from the first lot" "CALC01 .* ${yy}0004 +3\.000"
wait_for "1 from the demo's lot" "CALC01 .* ${yy}0003 +1\.000"
absent "no rest on the last lot" "Ultimul lot are"
keys Escape
check "validation pull-down" "VALIDARE / ANULARE"
check "final validation offered" "Validare finala"
keys Enter
# The status query only warns; the totals form (delivery 4 x 100.00, VAT
# 19 %), its first total confirmed with Enter and left with Ctrl W from the
# second, asks to save them.
check "the totals" "Total livrare:                  400.00"
check "their VAT" "Total TVA:                       76.00"
check "the book value line" "Total valoare contabila:"
keys Enter C-w
check "the save question" "Salvati ?"
keys Enter
wait_for "the invoice validated" "MVF   FACT  A 000001 .* V"
qbrani_to_menu "main menu again"

# The stock lots: nothing left on the first lot, the second keeps its 2.
qbrani_pad "Loturi de stoc"
qbrani_entry "Loturi de stoc"
check "the stock lots" "Loturi"
wait_for "first lot emptied" "CALC01 .* ${yy}0004 .* 0\.000"
wait_for "second lot keeps 2" "CALC01 .* ${yy}0005 .* 2\.000"
keys Escape
check "menu at the end" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
