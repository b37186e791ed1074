#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database, in designer mode ("$"): F6's
# month dialog moving its day with the month typed; the contracts'
# operation "Recalculare valori" asked and run, its progress kept off the
# message line and the pull-down back after it; a date field's description
# opened and left through its formula pane without a change (CMPS.DBF read
# back); the notes file with its group field checked against the heritage
# file G_ (F1 its pick list, a group that is not there refused) and a group
# in use kept from deletion. Prints "N passed, N failed".
#   programs/operations/files_month_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" filesmonth
py=/usr/bin/python3

# A field of a description row of CMPS.DBF (python3-dbf).
cmps() {  # <code> <field>
  $py - "$work/db/CMPS.DBF" "$1" "$2" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
print(*[r[sys.argv[3].lower()] for r in t if r["comp"].strip() == sys.argv[2]])
t.close()
PY
}
# The month before this one as typed in the dialog, and its last day.
read -r typed last <<<"$($py -c '
import datetime as d, calendar as c
n = d.date.today().replace(day=1) - d.timedelta(days=1)
print(n.strftime("%Y%m"), c.monthrange(n.year, n.month)[1])')"

pane=one
tmux -L "$sock" new-session -d -s "$pane" -x 80 -y 25 \
  "TERM=xterm-256color STATION=A1 QV_MESSAGE_LOG=$messages $bin $work/db '\$'; echo EXIT=\$?; sleep 600"
check "menu bar" "Terminare"

# 1. F6: the month before this one typed, the day becomes its last.
keys F6
check "the temporary month dialog" "Luna si ziua curenta - temporara"
keys C-y
tmux -L "$sock" send-keys -t "$pane" -l "$typed"
keys Enter
check "the day follows the month" "Ziua          :$last"
keys Escape
# The abandon's message stays a moment before the dialog closes.
for _ in $(seq 1 "$(polls 5)"); do screen | grep -qF "Luna si ziua curenta" || break; sleep 0.1; done
absent "the dialog left" "Luna si ziua curenta"

# 2. The contracts' operation, asked and run.
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the file's pull-down offers the operation" "01 Recalculare valori"
qbrani_entry "           01 Recalculare valori"
check "the question" "Executati ?"
check "its explanation" "Valoarea si erorile fiecarui contract"
keys Enter
check "back in the file's pull-down" "Descriere: cimpuri"
absent "no progress line left on the message line" "Observatii"
check "the key bar back" "Esc"
grep -aq "Recalculare valori" "$work/db/HLOG.DBF" && ok "the operation in the operations log" ||
  bad "the operation in the operations log"

# 3. The date N607 opened and left without a change: nothing written.
qbrani_entry "Descriere: cimpuri"
check "the fields of Contracte" "Cimpuri / Contracte"
for _ in 1 2 3 4 5 6; do keys Down; done
keys Right
keys Right
keys Enter
keys Enter
check "the field form" "MODIFICARE CIMP / Contracte"
check "the date shows 10 wide" "Latime cimp        :  10"
keys Enter
keys Tab
check "the formula pane" "Formula calcul"
keys Escape
keys Escape
keys Escape
[ "$(cmps N607 LGE) $(cmps N607 NB_UPD)" = "8 0" ] && ok "CMPS: N607 as it was" ||
  bad "CMPS: N607 LGE/NB_UPD $(cmps N607 LGE) $(cmps N607 NB_UPD)"
keys Escape

# 4. The notes: the group field against G_.
qbrani_pad "Notite"
qbrani_entry "Notite"
qbrani_entry "Notite"
check "the notes browse" "Notite / Notite"
keys Right
keys Right
keys Enter
keys Enter
check "the note's form" "MODIFICARE NOTITA / Notita"
keys Enter
keys Enter
keys F1
check "F1: the groups' pick list" "Grupe de note"
check "with every group" "PERSONALE"
keys Escape
keys C-y
tmux -L "$sock" send-keys -t "$pane" -l "XXXX"
keys Enter
said "a group that is not there refused" "Grupa de note inexistent !"
# The form left: Esc until the browse is back (a key typed while the
# abandon message waits may be taken by it).
for _ in 1 2 3; do
  s=$(screen)
  grep -qF "Notite / Notite" <<<"$s" && ! grep -qF "MODIFICARE NOTITA" <<<"$s" && break
  keys Escape
  sleep 2
done
check "the notes browse again" "Notite / Notite"

# 5. The groups' browse from the note (F10), a group in use not deleted.
keys F10
check "the note's operations" "02 Grupe de note"
keys Down
keys Enter
check "the groups' browse" "Grupe de note / Grupe de note"
keys Down
keys Right
keys Right
keys Right
keys Right
keys Enter
check "the delete question" "Stergeti ?"
keys Enter
check "a group in use kept" "Grupa de note existenta in Notite"
$py - "$work/db/GRUPE.DBF" <<'PY' && ok "GRUPE: both groups still there" || bad "GRUPE: a group deleted"
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
sys.exit(0 if sorted(r["sg_12"] for r in t if not dbf.is_deleted(r)) == ["PERS", "SERV"] else 1)
PY
e2e_summary
