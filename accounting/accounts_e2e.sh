#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Contab." / "Functii de
# conturi" shows the account functions; a new row for warehouse 02 and
# group ALIM takes its stock account with F1 from the accounting product's
# chart (the account's title shown beside it), the chart's account view
# pages through the list, and the row is saved.
#   accounting/accounts_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" accounts

qbrani_start A1
check "menu bar" "Contab.│Parti│Tipuri"
qbrani_pad "Functii de conturi"
keys Down Enter
check "account functions browse" "Functii de conturi [1. Contab.financiara]"
check "financial columns" "Cont diferente"
check "the demo's rows" "ALIM"
# Adaugare / Creare.
keys Right Right Right Enter Enter
check "add form" "ADAUGARE FUNCTIE DE CONTURI"
check "financial accounts" "CONTURI in contabilitatea financiara:"
tmux -L "$sock" send-keys -t "$pane" -l "02"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "ALIM"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "MF"
keys Enter
# F1 on the stock account: the chart from its top.
keys F1
check "chart pick list" "Titlu cont"
keys Down Down Down Down Down
keys M-v
check "account view" "VIZUALIZARE CONT"
check "its units" "Um1: BUC"
keys PageDown
check "the next account, past the unit rows" "Titlu cont:      Diferente de pret la marfuri"
keys PageUp
check "back to 371" "Titlu cont:      Marfuri"
keys Escape
keys Enter
check "the chosen account typed" "-Intrare/stoc:   371"
keys Enter
check "its title beside it" "--> Marfuri"
keys C-w
check "save question" "Salvati ?"
keys Enter
check "the new row in the browse" "02   ALIM"
keys Escape Escape
check "back in the menu" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
