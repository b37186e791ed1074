#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Incasari/Plati" (a menu-bar
# pad without a pull-down), the journal "MIC" with its menu (the sheet's
# closing before the delete); a collection of 100.00 lei from F-0001 on
# account 4111 added and validated from the menu that follows its save;
# the sheet closed ("Inchidere", its balance row 5100.00); the register of
# the sheet printed to the screen; out of the program.
#   cash/cash_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" cash

# The demo's sheets are numbered in the current year.
yy=$(date +%y)
qbrani_start C1
check "menu bar" "Cataloage│Intrari│"
qbrani_bar "Incasari/Plati"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the cash journal" "Incasari si plati / Casa"
check "its menu" "Fereastra│Vizualiz│Modificare│Adaugare│Inchidere│Stergere│Listare│"
check "its opening balance" "MIC   ${yy}0000"
# Adaugare: the first type (CHIT); journal, sheet, date, model, number and
# its date as proposed; no invoice; an explanation, the partner F-0001,
# the account 4111, 100.00 lei.
qbrani_bar "Adaugare"
keys Enter
check "document types" "Adaugare document"
keys Enter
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
# Inchidere: the sheet proposed; its balance row.
qbrani_bar "Inchidere"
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
check "browse again" "Incasari si plati / Casa"
# The list's pull-down, then the browse.
for _ in 1 2 3; do
  screen | grep -qF "Terminare" && break
  keys Escape
done
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
