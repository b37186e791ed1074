#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database with one unpaid invoice of
# F-0001 (qv_cards_fixture: 000777, 1190.00): "Incasari/Plati" (a menu-bar
# pad without a pull-down), the journal "MIC" with its menu (the sheet's
# closing before the delete); a collection of 100.00 lei from F-0001 on
# account 4111 added and validated from the menu that follows its save;
# the sheet closed ("Inchidere", its balance row 5100.00); the register of
# the sheet printed to the screen. Then in the next sheet a collection of
# 1500.00 on the invoice spread with " Repartizare ": /01 the invoice's
# 1190.00, /02 the rest of 310.00 without a document, its explanation and
# account typed; both validated, the sheet closed (6600.00) and its
# register printed; out of the program, and the rows read back from the
# tables.
#   cash/cash_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" cash
"${1:-build}/accounts/qv_cards_fixture" "$work/db" || {
  echo "the invoice was not added" >&2
  exit 1
}

# The demo's sheets are numbered in the current year.
yy=$(date +%y)
qbrani_start C1
check "menu bar" "Cataloage│Intrari│"
qbrani_bar "Incasari/Plati"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the cash journal" "Incasari si plati / Casa"
check "its menu" "Fereastra│Vizual.│Modif.│Adaugare│Inchid.│Stergere│Listare│ImpExp│Esc-revenire"
check "its opening balance" "MIC   ${yy}0000"
# Adaugare: the first type (CHIT); journal, sheet, date, model, number and
# its date as proposed; no invoice; an explanation, the partner F-0001,
# the account 4111, 100.00 lei.
qbrani_bar "Adaugare"
keys Enter
check "document types" "Adaugare document"
keys Home Enter
check "add form" "ADAUGARE INCASARE / Casa"
check "the new sheet" "Nr.fila: ${yy}0001"
keys Enter Enter Enter Enter Enter Enter Enter
type_in Avans
keys Enter
type_in F
type_in 0001
check "the partner's name" "ALFA COM SRL"
keys Enter
type_in 4111
check "the account's name" "Clienti"
keys Enter
type_in 100
check "the validation menu" "VALIDARE/INVALIDARE"
check "Validare offered" "Validare"
keys Enter
check "the collection validated" "I CHIT  A ${yy}0001                          100.00 V"
check "the message line the journal's again" "Help   Fx   Esc"
# Inchidere: the sheet proposed; its balance row.
qbrani_bar "Inchid."
keys Enter
check "closing form" "Inchidere FILA"
check "the sheet proposed" "Fila: ${yy}0001"
keys Enter
check "the balance row" "MIC   ${yy}0001"
check "the balance" "5100.00"
# Listare / "Fila tip registru": the sheet, then ECRAN from the list of
# destinations; the register on the screen.
qbrani_bar "Listare"
keys Enter
qbrani_entry "Fila tip registru"
check "the sheet's form" "Listare fila tip registru"
keys Enter
check "print dialog" "Listare Fila:${yy}0001 din:MIC"
check "destinations" "ECRAN"
keys Down Down Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "the register on the screen" "Fila:${yy}0001 din:MIC"
check "its collection" "1. CHIT ${yy}0001       "
check "its explanations" "Avans ALFA COM SRL"
check "the sheet's turnover" "RULAJ FILA: ${yy}0001"
keys Escape
# The list's pull-down, still open, covers the title's last letter.
check "browse again" "Incasari si plati / Cas│"
# The list's pull-down closed: the browse's menu bar again.
escape_while "Fila tip borderou"
absent "the list's pull-down closed" "Fila tip borderou"
# Adaugare in the next sheet: the invoice 000777 gives the partner and the
# account; 1500.00 collected on it, 310.00 more than it owes.
qbrani_bar "Adaugare"
keys Enter
check "document types again" "Adaugare document"
keys Home Enter
check "second add form" "ADAUGARE INCASARE / Casa"
check "the next sheet" "Nr.fila: ${yy}0002"
keys Enter Enter Enter Enter Enter Enter
type_in 000777
check "the invoice's partner" "ALFA COM SRL"
check "the invoice's account" "CONT CORESPONDENT: 4111"
keys Enter Enter Enter
type_in 1500
check "the spread question" "Repartizati diferenta pe facturile neincasate ale clientului: 0001 - "
check "the difference" "Diferenta:       310.00 lei"
check "the spread's buttons" "Repartizare"
keys Enter
# /01: the invoice's share, the form accepted as it stands, "Validare".
check "the first generated row" "${yy}0002/01"
check "the rest to spread" "SUMA RAMASA:"
keys Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter
check "validation menu of /01" "VALIDARE/INVALIDARE"
keys Enter
# /02: no further open invoice; the rest without a document, its
# explanation and account typed, then "Validare".
check "the rest's row" "${yy}0002/02"
keys Enter Enter Enter Enter Enter Enter Enter
type_in "Rest avans"
keys Enter Enter Enter Enter
type_in 4111
check "the rest's account name" "Clienti"
keys Enter Enter
check "validation menu of /02" "VALIDARE/INVALIDARE"
keys Enter
check "/01 validated" "I CHIT  A ${yy}0002/01 "
wait_for "/01 on the invoice, 1190.00" "${yy}0002/01 .*000777 .*1190\.00 V"
wait_for "/02 without a document, 310.00" "${yy}0002/02 .* 310\.00 V"
# Inchidere of the spread's sheet.
qbrani_bar "Inchid."
keys Enter
check "closing form again" "Inchidere FILA"
check "the spread's sheet proposed" "Fila: ${yy}0002"
keys Enter
check "the new balance" "6600.00"
# Its register on the screen.
qbrani_bar "Listare"
keys Enter
qbrani_entry "Fila tip registru"
check "the sheet's form again" "Listare fila tip registru"
check "its sheet proposed" "Fila: ${yy}0002"
keys Enter
check "print dialog again" "Listare Fila:${yy}0002 din:MIC"
keys Down Down Enter
check "screen destination again" "Destinatia:      ECRAN"
keys Enter
check "the spread's register" "Fila:${yy}0002 din:MIC"
check "its invoice row" "1. CHIT ${yy}0002/01"
check "its invoice named" "F-000777"
check "its rest row" "2. CHIT ${yy}0002/02"
check "the rest's explanation" "Rest avans ALFA COM SRL"
check "the spread sheet's turnover" "RULAJ FILA: ${yy}0002"
keys Escape
check "browse once more" "Incasari si plati / Cas│"
# The list's pull-down, then the browse.
escape_until "Terminare"
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
# The rows as the tables hold them.
row_check "/01 saved" "$work/db/INC.DBF" "NRDOC=${yy}0002/01" NRFAC=000777 TIPPART=F \
  PARTENER=0001 CONTCR=4111 SUMA=1190.00 SUMAFAC=1190.00 STARE=V
row_check "/02 saved whole" "$work/db/INC.DBF" "NRDOC=${yy}0002/02" NRFAC= TIPPART=F \
  PARTENER=0001 "OBS1FAC=Rest avans" CONTCR=4111 SUMA=310.00 STARE=V
row_check "the sheet's balance" "$work/db/INC.DBF" NRJUR=MIC "NRFILA=${yy}0002" TIPIP=S \
  SUMA=6600.00
row_check "the invoice collected" "$work/db/FAC.DBF" NRFAC=000777 VALINC=1190.00 VALPLA=1190.00
e2e_summary
