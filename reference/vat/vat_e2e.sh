#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: a VAT type with a new rate is
# added in "Cote TVA" and becomes the current row of its type at once, so
# the item form takes it from the type pick list (F1) with its rate.
#   reference/vat/vat_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" vat

qbrani_start A
check "menu bar" "Contab.│Parti│Tipuri"
# Cataloage / Cote TVA: the current rows.
qbrani_pad "Cote TVA"
keys Down Down Down Down Enter
check "VAT browse, current rows" "Cote TVA [1. Cote curente]"
check "standard rate" "Cota standard"
# Adaugare / Creare: a new type TN from 01/01/2024 at 5 %.
keys Right Right Right Enter Enter
check "add form" "ADAUGARE COTE TVA"
keys 0 1 0 1 2 4 Enter
keys C-y T N Enter Enter
keys T a x a Space n o u a Enter
keys 5 Enter
keys C-w
check "save question" "Salvati ?"
keys Enter
check "the new row is current" "Taxa noua"
keys Escape Escape
check "back in the menu" "Terminare"
# Cataloage / Nomenclator articole: edit CALC01, F1 on "Tip TVA:" (the sixth field).
keys Up Up Up Up Enter
check "item browse" "Nomenclator articole ["
keys Right Right Enter
check "item form" "MODIFICARE ARTICOL"
keys Enter Enter Enter Enter Enter F1
check "VAT type pick list" "Cote TVA"
keys End
check "the new type is offered" "Taxa noua"
keys Enter Enter
check "the rate of the new type" "Cota TVA:   5 %"
keys C-w Enter
check "saved" "Nomenclator articole ["
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
