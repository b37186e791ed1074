#!/usr/bin/env bash
# A definable file through QBRANI in designer mode ("$") under tmux on a
# fresh demo database: Tipuri / Contracte, its definitions (record window 01
# "VMAS", list 01 grouped by partner with the value totalled), then the
# browse: two contracts added through record window 01 (the value computed
# from quantity and price as the form is filled, the memo under the form and
# full screen with F6), a filter typed on the partner, "Listare selectiva"
# of list 01 to the screen with the partner's group and totals; the data
# file read back. Prints "N passed, N failed".
#   programs/operations/definable_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" definable
mkdir -p "$work/db/LISTE"

pane=one
tmux -L "$sock" new-session -d -s "$pane" -x 80 -y 25 \
  "TERM=xterm-256color STATION=A1 $bin $work/db '\$'; echo EXIT=\$?; sleep 60"
check "menu bar" "Tipuri"
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the file's pull-down" "operatii/ferestre/liste"
# The definitions editor is the last entry.
keys End
keys Enter
check "definitions: record window 01" "N6     ARTICOL  01 CONTRACT                       VMAS"
check "definitions: list 01" "N6     LISTA    01 LISTA CONTRACTELOR             L"
keys Escape
keys Home
keys Enter
check "browse" "Contracte / Contracte"
check "browse menu" "Fereastra│Vizual.│Modif.│Adaugare│Stergere│Listare selectiva"

# Two contracts of partner 0002; the memo of the first under the form, then
# full screen and back with F6.
keys Right
keys Right
keys Right
keys Enter
check "add pull-down" "01 Contract"
keys Enter
check "add form" "ADAUGARE CONTRACT / Contract"
keys C00003 Enter
keys 0002 Enter
keys 2 Enter
keys 50 Enter
keys N Enter
check "the value computed in the form" "Valoare             :         100.00"
keys 150126 Enter
keys -l "Nota test"
check "the memo under the form" "│Nota test"
check "the form above it" "ADAUGARE CONTRACT / Contract"
keys F6
check "F6: the memo over the whole screen, titled with its label" "│Observatii"
absent "F6: the form hidden" "ADAUGARE CONTRACT / Contract"
keys F6
check "F6 again: the form back" "ADAUGARE CONTRACT / Contract"
keys C-w
check "save question" "Salvati ?"
keys Enter
check "first contract in the browse" "C00003       0002           2.00        50.00 N"
keys Enter
check "second add pull-down" "01 Contract"
keys Enter
keys C00004 Enter
keys 0002 Enter
keys 3 Enter
keys 10 Enter
keys B Enter
check "the value with VAT computed in the form" "Valoare             :          35.70"
keys 200126 Enter
keys C-w
check "second save question" "Salvati ?"
keys Enter
check "second contract in the browse" "C00004       0002           3.00        10.00 B"

# A filter typed under the partner's column.
keys C-Right
keys 0002
check "filtered browse" "│0002    │"
absent "the other partner's contracts filtered out" "C00001"

# Listare selectiva / 01 to the screen.
keys Right
keys Right
keys Enter
check "list pull-down" "01 Lista contractelor"
keys Enter
check "list dialog" "Listare sel. contracte"
keys Down
keys Down
keys Enter
check "screen destination" "Destinatia:      ECRAN"
keys Enter
check "list on the screen" "Lista contractelor - "
check "the partner's group" "Partener: 0002"
check "first row" "│C00003      │"
check "second row" "│C00004      │"
check "the group's total" "Total 0002:                                           135.70"
check "the list's total" "TOTAL:                                                135.70"
absent "no other partner in the list" "C00001"
keys Escape
check "back in the browse" "Contracte / Contracte"

# Vizual. of the first contract: the memo under the form; PgDn pages to the
# browse's next record.
keys Left
keys Left
keys Left
keys Left
keys Enter
check "view pull-down" "01 Contract"
keys Enter
check "view form" "VIZUALIZARE CONTRACT / Contract"
check "view of the first contract" "Cod contract        : C00003"
check "its memo" "│Nota test"
keys PageDown
check "PgDn: the next contract" "Cod contract        : C00004"
absent "PgDn: its own (empty) memo" "│Nota test"
keys Escape
check "back in the browse after the view" "Contracte / Contracte"
keys Escape
keys Escape
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# The data file holds both contracts, the memo of the first.
row_check "row read back: C00003" "$work/db/CONTRACT.DBF" SN601=C00003 SN602=0002 SN603=2.00 \
  SN604=50.00 SN605=N SN606=100.00 SN607=20260115
row_check "row read back: C00004" "$work/db/CONTRACT.DBF" SN601=C00004 SN602=0002 SN603=3.00 \
  SN604=10.00 SN605=B SN606=35.70 SN607=20260120
if grep -qaF "Nota test" "$work/db/CONTRACT.DBT"; then ok "memo read back"; else bad "memo read back"; fi
e2e_summary
