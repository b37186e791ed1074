#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database with a currency invoice of
# F-0001 (qv_cards_fixture --valuta: 000778, 100.00 EUR worth 450.00 lei) and
# a sheet form of the bank journal (--fila: "MIB  FILA A"): in "MIB" a
# collection of 50.00 EUR on the invoice added and validated, which settles
# half its lei, 225.00; then "Fila utilizator": its dialog names the form
# and keeps both sheets inside its frame, and the sheet printed through the
# form on the screen (the opening balance, the row, the closing line); out
# of the program, and the row and the invoice read back from the tables.
#   cash/currency_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" cash_currency
"${1:-build}/accounts/qv_cards_fixture" --valuta --fila "$work/db" || {
  echo "the invoice or the sheet form was not added" >&2
  exit 1
}

yy=$(date +%y)
qbrani_start C1 132 40
check "menu bar" "Cataloage│Intrari│"
qbrani_bar "Incasari/Plati"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
# The list opens on MIC; the bank journal is the one above it.
keys Up Enter
check "the bank journal" "Incasari si plati / Banca"
check "its opening balance" "1000.00 EUR      4950.00"
# Adaugare: INCB; sheet, dates and number as proposed; the invoice typed.
qbrani_bar "Adaugare"
keys Enter
check "document types" "Adaugare document"
keys Home Enter
check "add form" "ADAUGARE INCASARE / Banca"
keys Enter Enter Enter Enter Enter Enter
type_in 000778
check "the invoice's partner" "ALFA COM SRL"
check "what is left of it" "DE INCASAT:       100.00 x    4.500000 =       450.00"
keys Enter Enter Enter
# The collected currency amount: 50.00 at the day's rate.
keys C-y
type_in 50
check "the lei at the day's rate" "INCASAT:           50.00 x    4.980000 =       249.00"
keys Enter
check "the validation menu" "VALIDARE/INVALIDARE"
keys Enter
wait_for "the collection validated" "${yy}0001 I INCB  ${yy}0001 +000778 +50\.00 EUR +249\.00 V"
# Listare / "Fila utilizator": the current sheet twice, the form's name.
qbrani_bar "Listare"
keys Enter
qbrani_entry "Fila utilizator"
check "the dialog" "Listare selectiva - Fila utilizator"
check "the sheet form named" "Model       : A --> Fila utilizator banca"
check "the first sheet" "Fila: de la  : ${yy}0001  / "
check "the last sheet inside the frame" "      pana la: ${yy}0001  / "
keys Enter Enter Enter
check "print dialog" "Listare Fila: ${yy}0001 din: MIB"
# The sheet form's page leaves the printer to choose: down, a field at a
# time, to the empty destination, which opens its menu.
for _ in $(seq 1 10); do
  screen | grep -qF "│ Destinatia │" && break
  keys Down
  settle
done
check "destinations" "│ Destinatia │"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the opening balance through the form" "Fila ${yy}0001 din MIB     sold initial:      4950.00  lei"
check "the row through the form" "INCB ${yy}0001"
check "the closing line, the sheet still open" "Sold final:         0.00  lei   exemplarul  1"
keys Escape
check "the sheets' report" "    MIB/${yy}0001"
escape_until "Terminare"
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
# Half of the currency settles half of the open lei, whatever the day's rate.
row_check "the collection" "$work/db/INC.DBF" NRJUR=MIB "NRFILA=${yy}0001" TIPIP=I NRFAC=000778 \
  SUMAVAL=50.00 SUMA=249.00 SUMAFAC=225.00 STARE=V
row_check "the invoice half collected" "$work/db/FAC.DBF" NRFAC=000778 VALINC=450.00 \
  VALPLA=225.00 DOLPLA=50.00
e2e_summary
