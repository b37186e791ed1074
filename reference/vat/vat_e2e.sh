#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: a VAT type with a new rate is
# added in "Cote TVA"; it is stored not current, so the current rows leave
# it out and the third layout shows it with "NU".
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
# The Adaugare pull-down stays open over the title.
check "back in the browse" " curente]"
absent "the new row is not among the current ones" "Taxa noua"
row_check "stored not current" "$work/db/ICM.DBF" ICMPOZ=TN CRT=F ICM=5
# Fereastra, the third layout: the new row with its flag "NU".
keys Escape Left Left Left Enter Down Down Enter
check "third layout" "[3. Tip urmator/precedent]"
check "the new row, not current" "2024.01.01   NU  TN     Taxa noua"
keys Escape Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
