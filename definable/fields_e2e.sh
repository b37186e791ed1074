#!/usr/bin/env bash
# QBRANI started with "$" under tmux (132 columns, so the browse of N6 shows
# every column) on a fresh demo database: "Tipuri", "Contracte",
# "Descriere: cimpuri". A field N609 "Referinta" is added with the file code
# held before its id, marked in file window 1 and list 1, with the
# calculation formula TRIM(N601)+'/'+N602; an operation 02 (the demo holds
# 01) computes it in every record; the field is narrowed from 12 to 8 (the
# question about the two values that do not fit answered "D"); N602 is given the new code
# N602P ("Modificati ?" answered "D"). The browse then shows both contracts
# with the new field's values cut, as many rows as the data file holds;
# the data file's header and the descriptions are read back.
#   definable/fields_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" fields
db="$work/db"

tmux -L "$sock" new-session -d -s "$pane" -x 132 -y 25 \
  "TERM=xterm-256color STATION=F1 $bin $db '\$'; echo EXIT=\$?; sleep 60"
check "the main menu" "Terminare"
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the file's pull-down in designer mode" "Descriere: cimpuri"
qbrani_entry "Descriere: cimpuri"
check "the field editor of N6" "Cimpuri / Contracte"
check "its fields" "N6Z1   ERORI"

# Adaugare / Creare: N609, its marks and titles (F1 types the name), then
# Tab saves it and moves to the formula pane, where Alt A adds the formula.
qbrani_bar "Adaugare"
keys Enter
check "the add pull-down" "Copiere"
keys Enter
check "the add form" "ADAUGARE CIMP / Contracte"
check "the file code held before the id" "Cimp          : N6 "
keys 09 Enter
type_in "Referinta"
keys C Enter
keys C-y 12 Enter
for _ in 1 2 3 4; do keys Enter; done
keys X Enter F1 Enter Enter Enter X Enter F1
check "the code as typed after N6" "Cimp          : N609"
check "the file-window mark" "Fereastra fisier       : X                       Titlu: Referinta"
check "the list mark and title" "Lista                  : X                       Titlu: Referinta"
keys Tab
check "saved: the form goes on as an edit" "MODIFICARE CIMP / Contracte"
keys M-a
check "the formula's form" "ADAUGARE FORMULA"
tmux -L "$sock" send-keys -t "$pane" -l "TRIM(N601)+'/'+N602"
keys C-w
check "the formula in the pane" "~~~~~~~~~~~~~~~ TRIM(N601)+'/'+N602"
keys Escape
check "the new field in the editor" "N609   REFERINTA"
keys Escape
keys Escape

# Operation 02 (after the demo's own 01) computes every field of every record.
check "the file's pull-down again" "operatii/ferestre/liste"
qbrani_entry "           operatii/ferestre/liste"
check "the definitions of N6" "Operatii, ferestre si liste / Contracte"
qbrani_bar "Adaugare"
keys Enter
check "the kinds to add" "OPERATIE"
qbrani_entry "OPERATIE"
check "the operation's form" "ADAUGARE TIP OPERATIE / Contracte"
keys 02 Enter
type_in "Recalculare"
for _ in 1 2 3 4 5 6 7; do keys Enter; done
tmux -L "$sock" send-keys -t "$pane" -l "SAL_CALC1('C', '')"
for _ in 1 2 3 4 5; do keys Enter; done
check "the save question" "Salvati ?"
keys Enter
check "the operation listed" "OPERATIE 02 RECALCULARE"
keys Escape
keys Escape
keys Escape
check "back on the main menu" "Contracte"
keys Enter
check "the operation in the file's pull-down" "02 Recalculare"
qbrani_entry "           02 Recalculare"
check "the question" "Executati ?"
keys Left Enter
check "the pull-down after the operation" "Descriere: cimpuri"
row_check "the new field computed: C00001" "$db/CONTRACT.DBF" SN601=C00001 SN609=C00001/0001
row_check "the new field computed: C00002" "$db/CONTRACT.DBF" SN601=C00002 SN609=C00002/0001

# Modificare / Cimp of N609 (found by the code typed under its column): the
# width 8, Ctrl-W, the question answered D.
qbrani_entry "Descriere: cimpuri"
check "the field editor again" "Cimpuri / Contracte"
keys N609
check "N609 alone" "│N609  │"
qbrani_bar "Modificare"
keys Enter
qbrani_entry "Cimp"
check "the edit form" "MODIFICARE CIMP / Contracte"
keys Enter C-y 8 Enter C-w
check "the narrowing question" "Valori care nu incap in noua latime: 2. Continuati ?"
keys D
check "saved: back on the pull-down" "Atasare cimp la ferestre/liste"
row_check "the values cut: C00001" "$db/CONTRACT.DBF" SN601=C00001 SN609=C00001/0
row_check "the values cut: C00002" "$db/CONTRACT.DBF" SN601=C00002 SN609=C00002/0
keys Escape

# Modificare / Cod cimp of N602: N602P after the fixed N6, "Modificati ?" D.
keys BSpace BSpace BSpace BSpace N602
check "N602 alone" "│N602  │"
qbrani_bar "Modificare"
keys Enter
qbrani_entry "Cod cimp"
check "the new code's window" "MODIFICARE COD CIMP"
check "the field named" "Cimpul: N602 --> Partener"
check "the new code held after N6" "Cod nou: N6 "
keys 02P Enter
check "the rename question" "Modificati ?"
keys D
check "the field under its new code" "N602P  PARTENER"
keys Escape
keys Escape

# The browse: every record, the new field's values.
check "the file's pull-down after the editor" "Descriere: cimpuri"
qbrani_entry "Contracte"
check "the browse" "Contracte / Contracte"
check "the new field's column" "│Referinta"
check "C00001 with its value cut" "2026.01.05 C00001/0 "
check "C00002 with its value cut" "2026.01.12 C00002/0 "
shown_rows=$(screen | grep -cE '^│C0000[0-9] ')
file_rows=$(dbf_rows "$db/CONTRACT.DBF" | wc -l)
if [ "$shown_rows" -eq "$file_rows" ] && [ "$file_rows" -eq 2 ]; then
  ok "the browse shows every record ($shown_rows)"
else
  bad "the browse shows $shown_rows records, the data file holds $file_rows"
  screen
fi
keys Escape
keys Escape
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# Read back: the columns, the values, the descriptions that name the codes.
fields=$(dbf_fields "$db/CONTRACT.DBF" | tr '\n' ' ')
if [[ " $fields" == *" SN602P:C:7 "* && " $fields" == *" SN609:C:8 "* &&
  " $fields" != *" SN602:"* ]]; then
  ok "the data file's columns: SN602P, SN609 8 wide, no SN602"
else
  bad "the data file's columns: $fields"
fi
row_check "C00001 read back" "$db/CONTRACT.DBF" SN601=C00001 SN602P=0001 SN603=10.00 \
  SN606=255.00 SN609=C00001/0
row_check "C00002 read back" "$db/CONTRACT.DBF" SN601=C00002 SN602P=0001 SN603=4.00 \
  SN606=476.00 SN609=C00002/0
row_check "N609 described" "$db/CMPS.DBF" COMP=N609 DENUM=Referinta TIP=C LGE=8 FF=X \
  TF=Referinta LL=X TL1=Referinta
row_check "its formula names the new code" "$db/CMPF.DBF" COMP=N609 "FCALC=TRIM(N601)+'/'+N602P"
row_check "list 01 grouped by the new code" "$db/TFL.DBF" FIS=N6 TIP=LISTA NR=01 GR1=N602P
e2e_summary
