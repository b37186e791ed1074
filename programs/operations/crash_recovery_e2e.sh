#!/usr/bin/env bash
# A QBRANI killed inside a transaction, under tmux on a fresh demo database.
# A1, in designer mode, gives the definable file N6 an operation 02 whose
# formula begins the transaction and waits for a key; run as a plain
# workstation, the program is killed (SIGKILL) while it waits, leaving the
# journal behind. The next start shows the recovery window with every line;
# " NU " goes on to the menu and keeps the journal for the next start; the
# start after that answers " DA ": the journal is rolled back and gone, the
# operations log holds the recovery's record, and the program goes on to the
# menu and ends with level 0.
#   programs/operations/crash_recovery_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" crashrec
db="$work/db"
jur_file() { find "$db" -iname JURVELTO.JUR -size +0 2>/dev/null | head -1; }

tmux -L "$sock" new-session -d -s crashrec -x 80 -y 25 -n idle "sleep 600"
tmux -L "$sock" new-window -d -t crashrec -n one \
  "TERM=xterm-256color STATION=A1 QV_MESSAGE_LOG=$messages $bin $db '\$'; echo EXIT=\$?; sleep 600"
pane=one
check "designer mode: the main menu" "Terminare"

# Operation 02 of N6: a transaction begun, then a wait for a key.
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the file's pull-down in designer mode" "operatii/ferestre/liste"
qbrani_entry "           operatii/ferestre/liste"
check "the definitions of N6" "Operatii, ferestre si liste / Contracte"
qbrani_bar "Adaugare"
keys Enter
check "the kinds to add" "OPERATIE"
qbrani_entry "OPERATIE"
check "the operation's form" "ADAUGARE TIP OPERATIE / Contracte"
keys 02 Enter
type_in "Cade"
for _ in 1 2 3 4 5 6 7; do keys Enter; done
tmux -L "$sock" send-keys -t "$pane" -l \
  "N601='C00001'.AND.H_UNLOCK().AND.H_BEGTRANSACTION()==.T. .AND.H_INKEY(0)>0.AND.H_ENDTRANSACTION()"
for _ in 1 2 3 4 5; do keys Enter; done
check "the save question" "Salvati ?"
keys Enter
check "the operation listed" "OPERATIE 02 CADE"
for _ in 1 2 3; do keys Escape; done
check "back on the main menu" "Contracte"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "designer mode ends with 0" "EXIT=0"

# A1 as a plain workstation runs the operation and is killed inside it.
tmux -L "$sock" kill-window -t one
tmux -L "$sock" new-window -d -t crashrec -n one "$(qbrani_command A1)"
check "the main menu" "Terminare"
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the operation in the file's pull-down" "02 Cade"
qbrani_entry "           02 Cade"
check "the question" "Executati ?"
keys Left Enter
for _ in $(seq 1 "$(polls 10)"); do
  [ -n "$(jur_file)" ] && break
  sleep 0.1
done
if [ -n "$(jur_file)" ]; then ok "the transaction runs"; else bad "no journal JURVELTO.JUR"; fi
shell_pid=$(tmux -L "$sock" display-message -p -t "$pane" '#{pane_pid}')
qbrani_pid=$(pgrep -P "$shell_pid" -x QBRANI | head -1)
if [ -n "$qbrani_pid" ]; then
  kill -KILL "$qbrani_pid"
  ok "QBRANI killed"
else
  bad "no QBRANI under the pane"
fi
check "killed: exit level of SIGKILL" "EXIT=137"
if [ -n "$(jur_file)" ]; then ok "the journal is left behind"; else bad "the journal is gone"; fi

# The next start: the recovery window, every line; " NU " keeps the journal.
tmux -L "$sock" kill-window -t one
tmux -L "$sock" new-window -d -t crashrec -n one "$(qbrani_command A1)"
check "the recovery window" "Incident in ultima operatie de actualizare !"
for line in \
  "               Incident in ultima operatie de actualizare !" \
  "                  la statia:A1 data:" \
  "   Baza de date este incoerenta, dar operatia a fost jurnalizata si prin" \
  "   refacere puteti sa-o readuceti in starea de dinaintea operatiei  care" \
  "   a cauzat incidentul. In functie de natura  incidentului, cauza lui se" \
  "   poate elimina fie inaintea refacerii, fie dupa." \
  " Refaceti baza de date, raspunzind DA." \
  "       ATENTIE ! Nu reorganizati baza de date inaintea refacerii !" \
  " Daca refacerea nu s-a terminat corect, la urmatoarea lansare a" \
  "       programului  raspundeti NU  si nu  mai  executati operatii  de" \
  "       actualizare, in schimb  puteti executa operatii de consultare." \
  " In final, daca nu aveti alta solutie, restaurati  ultima copie" \
  "       de pe discheta." \
  "                                 Refaceti ?" \
  " DA " " NU "; do
  check "line \"${line# *}\"" "$line"
done
wait_for "the station, date and time" "la statia:A1 data:[0-9]{2}/[0-9]{2}/[0-9]{2,4} ora:[0-9]{2}:[0-9]{2} "
wait_for "the window spans the full width" "^.{79}.$"
keys Right Enter
check "NU: the main menu" "Terminare"
if [ -n "$(jur_file)" ]; then ok "NU: the journal stays"; else bad "NU: the journal is gone"; fi
keys Escape
check "NU: end question" "Sfirsit program ?"
keys Enter
check "NU: exit level 0" "EXIT=0"

# The start after: " DA " rolls the transaction back.
tmux -L "$sock" kill-window -t one
tmux -L "$sock" new-window -d -t crashrec -n one "$(qbrani_command A1)"
check "the recovery window again" "Incident in ultima operatie de actualizare !"
keys Enter
check "DA: the main menu" "Terminare"
absent "DA: the window gone" "Refaceti ?"
if [ -z "$(jur_file)" ]; then ok "DA: the journal is gone"; else bad "DA: the journal stays"; fi
logged=$(grep -l "Refacere BD dupa incident la operatia de actualiz." "$db"/*.DBF "$db"/*.dbf 2>/dev/null | head -1)
if [ -n "$logged" ]; then ok "DA: the recovery's record in the operations log"; else bad "DA: no recovery record in the log"; fi
keys Escape
check "DA: end question" "Sfirsit program ?"
keys Enter
check "DA: exit level 0" "EXIT=0"
e2e_summary
