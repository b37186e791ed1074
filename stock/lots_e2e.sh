#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Intrari", "Loturi de
# intrare": the lot of the validated demo receipt, viewed with its receipt;
# "Stocuri", "Loturi de stoc": the stock browse with its menu, F3 the lots
# of the item's equivalent items, and the program left with exit level 0.
# Menu pads and pull-down entries are found by their text.
#   stock/lots_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" lots

# The demo's receipts are numbered in the current year.
yy=$(date +%y)
qbrani_start L1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Loturi de intrare"
qbrani_entry "Loturi de intrare"
check "lots of receipts" "Loturi de intrare [1. Loturi de intrare]"
check "their menu" "│ Fereastra │ Vizualizare │ Listare selectiva │ ESC-revenire"
check "the validated receipt's lot" "V  MR    01   CALC01          NIRC  ${yy}0003"
absent "the open receipts' lots" "${yy}0001"
keys Right Enter
qbrani_entry "Lot de intrare"
check "the lot" "VIZUALIZARE LOT DE INTRARE/STOC"
check "its receipt in the form" "Nr.recep: ${yy}0003"
keys Escape
qbrani_entry "Receptie/document intrare"
check "the lot's receipt" "VIZUALIZARE RECEPTIE"
keys Escape Escape Escape
check "main menu again" "Terminare"
qbrani_pad "Loturi de stoc"
qbrani_entry "Loturi de stoc"
check "stock lots" "Loturi de stoc [1. Loturi de stoc]"
check "their menu" "Fereastra│Vizualizare│Modificare│Transfer│Modificari sel│Listare sel│Revenire"
check "the stock of the lot" "CALC01          ${yy}0003    2000.00      1.000"
keys F3
check "equivalent items" "Articole echivalente cu CALC01"
keys Escape Escape
check "main menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
