#!/usr/bin/env bash
# Two workstations of QBRANI under tmux on one fresh demo database. A1, in
# designer mode, gives the definable file N6 an operation 02 (the demo has
# its own 01) whose formula (on the first contract) lets go of the file's
# lock, begins the transaction and waits for a key before it ends it; A1
# runs it as a plain workstation and holds the transaction. B2 runs the
# same operation: its H_BEGTRANSACTION shows the wait box naming A1's
# station, Esc gives up with "Ati renuntat la asteptarea tranzactiei." and
# B2 is back on its pull-down. A key on A1 ends its transaction; B2 runs
# the operation again and now goes through (A1's journal gone), and both
# programs end with level 0.
#   programs/operations/transaction_wait_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" trwait
db="$work/db"
# The journal of a running transaction, beside the transaction's lock table.
jur_file() { find "$db" -iname JURVELTO.JUR -size +0 2>/dev/null | head -1; }

# The journal of a running transaction is there (and stays while it runs).
journal_held() {  # <name>
  for _ in $(seq 1 "$(polls 10)"); do
    if [ -n "$(jur_file)" ]; then
      ok "$1"
      return
    fi
    sleep 0.1
  done
  bad "$1: no journal JURVELTO.JUR in $db"
  screen
}

tmux -L "$sock" new-session -d -s trwait -x 132 -y 25 -n idle "sleep 600"
tmux -L "$sock" new-window -d -t trwait -n one \
  "TERM=xterm-256color STATION=A1 QV_MESSAGE_LOG=$messages $bin $db '\$'; echo EXIT=\$?; sleep 600"
pane=one
check "A1: the main menu" "Terminare"

# Operation 02 of N6: the transaction held until a key is pressed.
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "A1: the file's pull-down in designer mode" "operatii/ferestre/liste"
qbrani_entry "           operatii/ferestre/liste"
check "A1: the definitions of N6" "Operatii, ferestre si liste / Contracte"
qbrani_bar "Adaugare"
keys Enter
check "A1: the kinds to add" "OPERATIE"
qbrani_entry "OPERATIE"
check "A1: the operation's form" "ADAUGARE TIP OPERATIE / Contracte"
keys 02 Enter
type_in "Asteapta"
for _ in 1 2 3 4 5 6 7; do keys Enter; done
tmux -L "$sock" send-keys -t "$pane" -l \
  "N601='C00001'.AND.H_UNLOCK().AND.H_BEGTRANSACTION()==.T. .AND.H_INKEY(0)>0.AND.H_ENDTRANSACTION()"
for _ in 1 2 3 4 5; do keys Enter; done
check "A1: the save question" "Salvati ?"
keys Enter
check "A1: the operation listed" "OPERATIE 02 ASTEAPTA"
keys Escape
keys Escape
keys Escape
check "A1: back on the main menu" "Contracte"
keys Escape
check "A1: end question" "Sfirsit program ?"
keys Enter
check "A1: designer mode ends with 0" "EXIT=0"

# A1 again as a plain workstation, on its file's pull-down.
tmux -L "$sock" kill-window -t one
tmux -L "$sock" new-window -d -t trwait -n one "$(qbrani_command A1)"
check "A1: the main menu again" "Terminare"
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "A1: the operation in the file's pull-down" "02 Asteapta"

# The second workstation, on its file's pull-down.
tmux -L "$sock" new-window -d -t trwait -n two "$(qbrani_command B2)"
pane=two
check "B2: the main menu" "Terminare"
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "B2: the operation in the file's pull-down" "02 Asteapta"

# A1 runs the operation and holds the transaction.
pane=one
qbrani_entry "           02 Asteapta"
check "A1: the question" "Executati ?"
keys Left Enter
journal_held "A1 holds the transaction"

# B2 runs it: the box names A1; Esc gives up.
pane=two
qbrani_entry "           02 Asteapta"
check "B2: the question" "Executati ?"
keys Left Enter
check "B2: the wait box names the holder's station" "Tranzactia JURVELTO este in lucru pe statia A1."
check "B2: Esc is offered" "Asteptati ... (Esc - renuntare)"
keys Escape
check "B2: giving up is said" "Ati renuntat la asteptarea tranzactiei."
check "B2: and who holds it" "Tranzactia JURVELTO este in lucru pe statia A1."
keys Enter
wait_for "B2: the box is gone, the pull-down back" "02 Asteapta"
absent "B2: no wait box left" "Asteptati ... (Esc - renuntare)"
if [ -n "$(jur_file)" ]; then ok "A1's transaction still runs"; else bad "A1's journal is gone"; fi

# A key on A1 ends its transaction; B2 then goes through.
pane=one
keys Enter
for _ in $(seq 1 "$(polls 10)"); do
  [ -n "$(jur_file)" ] || break
  sleep 0.1
done
if [ -n "$(jur_file)" ]; then bad "A1 ended its transaction: the journal stays"; else ok "A1 ended its transaction"; fi
pane=two
qbrani_entry "           02 Asteapta"
check "B2: the question again" "Executati ?"
keys Left Enter
journal_held "B2 holds the transaction now"
absent "B2: no wait box" "este in lucru pe statia"
keys Enter

# Both end.
for p in one two; do
  pane=$p
  qbrani_to_menu "$p: back on the menu"
  keys Escape
  check "$p: end question" "Sfirsit program ?"
  keys Enter
  check "$p: exit level 0" "EXIT=0"
done
e2e_summary
