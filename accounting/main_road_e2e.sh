#!/usr/bin/env bash
# The main road through QBRANI under tmux on a fresh demo database: 10 pieces
# of CALC01 received from F-0002 at 80.00 lei + 19 % (supplier document
# 952.00, VAT 152.00) and validated; the receivable account 4111 typed on
# firm F-0001; 4 of them invoiced to it at 100.00 lei (476.00, VAT 76.00,
# book value 320.00) and validated; 476.00 collected in "MIC" on the invoice
# and validated; the customer cards ("- fise in lei") showing 476.00
# invoiced and 476.00 collected; "Contare automata" for the month. Then the
# tables are read back and agree to the cent: the lot's stock 6 (10 in, 4
# out), the invoice 476.00 / 320.00 / collected 476.00, and the entries
# 371 = 401 800.00, 4426 = 401 152.00, 4111 = 707 400.00, 4111 = 4427
# 76.00, 607 = 371 320.00, 5311 = 4111 476.00 (the entries' amounts are
# kept with 3 decimals). The VAT-status queries of the
# validations go to a closed loopback port, so they only warn.
#   accounting/main_road_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" mainroad
mkdir -p "$work/db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:9/tva"\r\nTIMEOUT = 2\r\n' \
  >"$work/db/E5P/D394/D394.INI"

cursor_row() { tmux -L "$sock" display -p -t "$pane" '#{cursor_y}'; }

yy=$(date +%y)
qbrani_start R1
check "menu bar" "Cataloage│Intrari│"

# The receipt: "MR", type NIRC, warehouse 01, supplier F-0002, its document
# 952 of 952.00 with VAT 152.00; the lot: 10 x 80.00, markup 25 % (delivery
# price 100.00); validated.
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the receipts" "Receptii [ 1. Receptii]"
keys Right Right Right Enter
check "receipt types" "NIRC"
keys Down Enter
check "receipt form" "ADAUGARE RECEPTIE"
keys Enter Enter Enter
type_in 01
keys Enter
type_in 0002
type_in F
type_in 952
keys Enter
type_in 952
type_in 152
keys Tab
check "lot form" "ADAUGARE LOT DE INTRARE/STOC"
type_in CALC01
type_in 10
type_in 80
keys Enter Enter Enter Enter
type_in 25
check "the delivery price" "Pret de livrare:       100.00"
keys C-w
check "the lot's save question" "Salvati ?"
keys Enter
keys Escape
check "lot form left" "ESC apasat => Abandon"
keys Enter
check "the lot" "CALC01                10.000        80.00"
keys Enter
check "receipt validation" "VALIDARE / ANULARE"
keys Enter
check "the receipt validated" "MR    01   ${yy}0004 NIRC  A"
check "its supplier document" "952.00       952.00 V"
qbrani_to_menu "menu after the receipt"

# Parti / Firme, "Modificare Firma" of F-0001: "Cont creanta:" 4111.
qbrani_pad "Firme"
qbrani_entry "Firme"
check "the firms" "0001    ALFA COM SRL"
keys Right Right Enter
check "the edit's pull-down" "Modificare Firma"
keys Enter
check "firm form" "MODIFICARE FIRMA"
for _ in 1 2 3 4 5 6; do
  [ "$(cursor_row)" = 10 ] && break
  keys Enter
done
tmux -L "$sock" send-keys -t "$pane" -l 4111
keys C-w
check "the firm's save question" "Salvati ?"
keys Enter
qbrani_to_menu "menu after the firm"

# The invoice: "MVF  FACT" of the range QVA to F-0001, 4 pieces from the new
# lot; validated final with its totals.
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices" "Facturi/iesiri [ 1. Facturi-lei]"
keys Right Right Right Enter
check "invoice types" "Adaugare document"
keys Down Enter
check "invoice form" "ADAUGARE FACTURA/DOC.IESIRE"
type_in QVA
keys Enter Enter Enter Enter Enter
type_in 0001
check "the invoice row form" "ADAUGARE LOT DE IESIRE"
type_in CALC01
keys Enter Enter
check "the lot pick list" "${yy}0004"
keys Down
keys Enter
check "the new lot" "Receptie: ${yy}0004"
type_in 4
keys C-w
for _ in 1 2 3; do
  screen | grep -qF -e "ADAUGARE LOT DE IESIRE" -e "ESC apasat" || break
  keys Escape
done
check "the invoice rows" "Loturi de iesire"
keys Escape
check "invoice validation" "Validare finala"
keys Enter
check "the delivery" "Total livrare:                  400.00"
check "the VAT" "Total TVA:                       76.00"
check "the book value" "Total valoare contabila:        320.00"
keys Enter Enter Enter Enter Enter
check "the totals' save question" "Salvati ?"
keys Enter
check "the invoice validated" "MVF   FACT  A 000001"
qbrani_to_menu "menu after the invoice"

# The collection: "MIC", CHIT on invoice 000001, its open 476.00 as it comes,
# validated from the menu that follows the save.
qbrani_bar "Incasari/Plati"
keys Enter
check "journal choice of the cash" "Selectare jurnal/familie de jurnale"
keys Enter
check "the cash journal" "Incasari si plati / Casa"
qbrani_bar "Adaugare"
keys Enter
check "cash document types" "Adaugare document"
keys Enter
check "collection form" "ADAUGARE INCASARE / Casa"
keys Enter Enter Enter Enter Enter Enter
type_in 000001
check "the invoice's account" "CONT CORESPONDENT: 4111"
check "its open amount" "476.00"
keys Enter Enter Enter Enter
check "the collection's validation" "VALIDARE/INVALIDARE"
keys Enter
check "the collection validated" "000001       476.00 V"
qbrani_to_menu "menu after the collection"

# The customer cards, "- fise in lei": 476.00 invoiced, 476.00 collected.
qbrani_pad "Fise clienti"
qbrani_entry "Fise clienti    "
check "the cards" "Fise clienti [1. Clienti in lei si valuta]"
keys Right Right Enter
qbrani_entry "- fise in lei"
check "the extraction form" "EXTRAGERE"
keys C-w
check "the extraction's end" "Extragere cu criteriile curente"
keys Escape
check "the invoice on the card" "FACT  QVA000001            476.00         0.00"
check "the collection on the card" "CHIT  ${yy}0001                 0.00       476.00"
check "the card's totals" "TSUME                      476.00       476.00"
for _ in 1 2 3; do
  screen | grep -qF "Golire fise clienti" && break
  keys Escape
done
check "the question on leaving the cards" "Golire fise clienti ? [D,N]:"
keys D Enter
check "menu after the cards" "Terminare"

# The month's postings.
qbrani_pad "Contare"
qbrani_entry "Contare"
check "the entries browse" "Inregistrari valorice"
keys Right Right Enter
check "the run window" "CONTARE AUTOMATA"
keys C-w
check "the run's log" "Contare automata perioada:"
keys Escape
check "the month in the title" "Inregistrari valorice  luna: "
check "the collection's entry" "CHIT  ${yy}0001 "
keys Escape
check "menu at the end" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# The tables agree.
db=$work/db
row_check "the receipt" "$db/TRAN.DBF" "NRTRAN=${yy}0004" VAL=952.00 TVA=152.00
row_check "the lot: 10 in, 4 out" "$db/LOTM.DBF" "NRTRAN=${yy}0004" CODMAT=CALC01 PCONT=80.00 \
  STOCI=10.000 IESIRI=4.000
row_check "the invoice" "$db/FAC.DBF" NRFAC=000001 VALINC=476.00 VALINR=320.00 VALPLA=476.00 \
  CONT=4111
row_check "the collection" "$db/INC.DBF" NRFAC=000001 SUMA=476.00 STARE=V
for entry in "371 401 800.000 ${yy}0004" "4426 401 152.000 ${yy}0004" \
  "4111 707 400.000 000001" "4111 4427 76.000 000001" "607 371 320.000 000001" \
  "5311 4111 476.000 ${yy}0001"; do
  read -r db_ cr val doc <<<"$entry"
  row_check "entry $db_ = $cr $val" "$db/CEXP.DBF" "NRDOC=$doc" "CONTDB=$db_" "CONTCR=$cr" "VAL=$val"
done
e2e_summary
