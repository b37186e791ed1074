#!/usr/bin/env bash
# The item catalogue through QBRANI under tmux on a fresh demo database:
# Cataloage / Nomenclator articole, an add, a copy, an edit, a view, a delete
# the stock lots refuse, and the catalogue listed to the screen. Prints
# "N passed, N failed".
#   programs/operations/items_e2e.sh <build-dir>
#
# The table screen's menu bar keeps its highlight on the command last run:
# the moves below count from there (Fereastra 0, Vizual. 1, Modif. 2,
# Adaugare 3, Stergere 4, Recalc.pret 5, Listare sel. 6).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" items
mkdir -p "$work/db/LISTE"

pane=one
qbrani_start A1
check "menu bar" "Cataloage"
# Right along the main menu until the catalogue's pull-down is open.
qbrani_pad "Nomenclator articole"
check "catalogue pull-down" "Nomenclator articole"
keys Enter
check "item browse" "Nomenclator articole [ 1. Pret livrare si vanzare in lei]"
check "browse menu" "Fereastra│Vizual.│Modif.│Adaugare│Stergere│Recalc.pret│Listare sel."

# Add: Adaugare / Creare, the form filled, "Salvati ?" answered D.
keys Right
keys Right
keys Right
keys Enter
check "add pull-down" "Copiere"
keys Enter
check "add form" "ADAUGARE ARTICOL"
keys TST01 Enter
keys Enter
keys "Articol de test" Enter
keys Enter
keys MARF Enter
keys BUC Enter
keys C-w
check "save question" "Salvati ?"
keys Enter
check "added item in the browse" "TST01           Articol de test"

# Copy: Adaugare / Copiere of the item added, under a new code.
keys Down
keys Enter
check "copy form" "Cod: TST01"
keys TST02 Enter
keys C-w
keys Enter
check "copied item in the browse" "TST02           Articol de test"
keys Escape

# Edit: Modif. of the copy, a new name.
keys Left
keys Enter
check "edit form" "MODIFICARE ARTICOL"
keys Enter
keys C-y
keys "Articol modificat" Enter
keys C-w
keys Enter
check "edited name in the browse" "TST02           Articol modificat"

# View: Vizual., then back.
keys Left
keys Enter
check "view form" "VIZUALIZARE ARTICOL"
check "view paging help" "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire"
keys Escape

# Delete refused: CALC01 has a stock lot.
keys Up
keys Up
keys Up
keys Right
keys Right
keys Right
keys Enter
check "delete form" "STERGERE ARTICOL"
check "delete of the item with a lot" "Cod: CALC01"
keys Enter
check "delete refused" "Articol existent in loturi de intrare/stoc. STERGERE ABANDONATA !"
keys Enter
check "item kept" "CALC01          Calculator portabil"

# The catalogue listed to the screen.
keys Right
keys Right
keys Enter
check "list pull-down" "Catalog pret-valuta"
keys Enter
check "list dialog" "Listare nomenclator de articole"
keys F1
keys Down
keys Down
keys Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "list on the screen" "Nomenclator de articole"
check "list rows" "TST02          Articol modificat"
check "list count" "TOTAL:    4"
keys Escape
check "back in the browse" "TST02           Articol modificat"
keys Escape
keys Escape
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
