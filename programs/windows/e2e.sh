#!/usr/bin/env bash
# End-to-end runs of QBRANS under tmux on a fresh demo database: a new
# archive date saved (read back from STAT.DBF with python3-dbf, bracketed in
# the operations log), Esc and a log held by another process leaving the
# date as it was, an empty working month starting on today, the screen
# recorder run from the notes (a screen inserted, a text pasted, saved into
# DEMO.DBF and read back). Prints "N passed, N failed".
#   programs/windows/e2e.sh <build-dir> [<QBRANS.exe>]
# With the Windows build's QBRANS.exe the same runs go through wine (its
# console on the terminal), over the demo database of <build-dir>.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
build=${1:-build}
exe=${2:-}
qbrani_run_setup "$build" qbrans
bin="$build/programs/windows/QBRANS"
if [ -n "$exe" ]; then
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  [ -f "$exe" ] && [ -x "$wine" ] || {
    echo "QBRANS.exe or wine64 missing" >&2
    exit 1
  }
  # The prefix of the Windows build's tests, made once beside the program.
  bin="WINEDEBUG=-all WINEPREFIX=$(cd "$(dirname "$exe")/../.." && pwd)/wine $wine $exe"
fi
[ -n "$exe" ] || [ -x "$bin" ] || {
  echo "QBRANS missing" >&2
  exit 1
}
py=/usr/bin/python3

records() { $py -c 'import struct,sys; print(struct.unpack("<I", open(sys.argv[1],"rb").read()[4:8])[0])' "$1"; }
# A field of the state record, read with python3-dbf ("" for an empty date).
state() {
  $py - "$work/db/STARE.DBF" "$1" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
v = t[0][sys.argv[2].lower()]
print("" if v is None else v.strftime("%Y-%m-%d"))
t.close()
PY
}
# Enter until the run has ended (a key typed while a message is still being
# drawn may be dropped by the message's wait).
until_ended() {  # <name>
  for _ in 1 2 3 4 5; do
    screen | grep -qF "EXIT=" && break
    keys Enter
    sleep 1
  done
  check "$1" "EXIT=0"
}
start() {  # start <window>
  tmux -L "$sock" new-window -d -t e2e -n "$1" "$(qbrani_command A)"
}

tmux -L "$sock" new-session -d -s e2e -x 80 -y 25 -n idle "sleep 300"

# 1. A new date accepted.
start one
on one check "the archive-date form" "Modificare Data Arhiva"
on one check "its date field" "Data Arhiva:"
on one check "status line with product and version" "qVELTO 0.1.0"
on one keys 3 1 1 2 2 0 2 5 Enter
on one check "saved" "Data arhiva a fost modificata cu succes !"
on one until_ended "exit level 0"
on one check "end line" "qVELTO 0.1.0 sfirsit"
[ "$(state ARHDATA)" = 2025-12-31 ] && ok "ARHDATA read back" || bad "ARHDATA: $(state ARHDATA)"
n=$(records "$work/db/HLOG.DBF")
[ "$n" = 3 ] && ok "log: start, the change (closed in place), end" || bad "log records after a change: $n"
grep -aq "QBRANS" "$work/db/HLOG.DBF" && ok "start record QBRANS" || bad "start record QBRANS"
grep -aq "Modificare Data Arhiva" "$work/db/HLOG.DBF" && ok "log text of the change" ||
  bad "log text of the change"

# 2. Esc: nothing changes, no log record beside start and end.
start two
on two check "the form again" "Data Arhiva:"
on two check "the form shows the stored date" "31/12/2025"
on two keys Escape
on two check "Esc refused" "Data arhiva nu a fost modificata !"
on two until_ended "exit level 0 after Esc"
[ "$(state ARHDATA)" = 2025-12-31 ] && ok "ARHDATA kept after Esc" || bad "ARHDATA: $(state ARHDATA)"
n=$(records "$work/db/HLOG.DBF")
[ "$n" = 5 ] && ok "Esc writes no log record" || bad "log records after Esc: $n"

# 3. Another process holds the log's file lock when the form is accepted.
start three
on three check "the form a third time" "Data Arhiva:"
$py - "$work/db/HLOG.DBF" "$work/locked" <<'PY' &
import fcntl, os, sys, time
f = open(sys.argv[1], "r+b")
fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB, 1000000000, 1000000001)
open(sys.argv[2], "w").close()
time.sleep(120)
PY
locker=$!
for _ in $(seq 1 50); do [ -e "$work/locked" ] && break; sleep 0.1; done
on three keys 0 1 0 1 2 0 2 6 Enter
on three wait_for "the log's lock waited for, then offered" "Reluare +Abandon"
on three keys Right Enter
on three check "locked log refused" "Data arhiva nu a fost modificata !"
kill "$locker" 2>/dev/null
wait "$locker" 2>/dev/null
on three until_ended "exit level 0 after the refusal"
[ "$(state ARHDATA)" = 2025-12-31 ] && ok "ARHDATA kept with the log locked" ||
  bad "ARHDATA: $(state ARHDATA)"
n=$(records "$work/db/HLOG.DBF")
[ "$n" = 7 ] && ok "the refused change wrote no log record" || bad "log records after the refusal: $n"

# 4. An empty working month starts on today, without asking.
$py - "$work/db/STARE.DBF" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)
with t[0] as r:
    r.data = None
t.close()
PY
[ -z "$(state DATA)" ] && ok "working month emptied" || bad "DATA: $(state DATA)"
month=$($py -c 'import datetime as d; n=d.date.today(); print(["ianuarie","februarie","martie","aprilie","mai","iunie","iulie","august","septembrie","octombrie","noiembrie","decembrie"][n.month-1], n.year)')
start four
on four check "empty month: the form, no month dialog" "Data Arhiva:"
on four check "status line on today's month" "$month"
on four keys Escape
on four check "nothing changed" "Data arhiva nu a fost modificata !"
on four until_ended "exit level 0 with an empty month"

# 5. The screen recorder from the notes: Ctrl F1 opens the notes file J_, F10
# its record operation, which runs H_DEMOSCREEN; the live screen is inserted
# from the buffer, a text typed in the text window is pasted on it, the
# screens are saved into DEMO.DBF (read back) and Esc leaves the recorder.
start five
on five check "the form again" "Data Arhiva:"
on five keys C-F1
on five check "the notes file" "Notite / Notite"
on five keys F10
on five check "its record operation" "Demonstratie ecrane (qSCRIVA)"
on five keys Enter
on five check "the recorder started" "S-a activat rutina qSCRIVA!"
on five keys M-IC
on five check "the live screen inserted from the buffer" "s-a inserat din buffer."
on five check "the inserted screen is the notes browse" "Notite / Notite"
on five keys M-t
on five keys D e m o Space q S C R I V A
on five check "typed in the text window" "Demo qSCRIVA"
on five keys M-l
on five check "the text window pasted" "Fereastra text s-a lipit pe ecran."
on five keys M-w
on five check "saved" "1 ecrane au fost salvate."
on five keys Escape
on five check "left with the changes saved" "Iesire din qSCRIVA cu modificari salvate..."
on five check "back in the notes" "Notite / Notite"
# The notes left: a key typed while the leaving message waits may be taken
# by it, so Esc until the form is back.
for _ in 1 2 3; do
  on five screen | grep -qF "Data Arhiva:" && break
  on five keys Escape
  sleep 2
done
on five check "back in the form" "Data Arhiva:"
on five keys Escape
on five until_ended "exit level 0 after the recorder"
# DEMO.DBF read raw (its 4000-byte image field is wider than python3-dbf
# reads): the live records, and whether one holds the text.
demo=$($py - "$work/db/DEMO.DBF" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
n, hl, rl = struct.unpack("<IHH", b[4:12])
live = [b[hl + i * rl:hl + (i + 1) * rl] for i in range(n)]
live = [r for r in live if r[:1] != b"*"]
print(len(live), any(b"Demo qSCRIVA" in r[9:][0::2] for r in live))
PY
)
[ "$demo" = "1 True" ] && ok "DEMO.DBF: one screen holding the pasted text" || bad "DEMO.DBF: $demo"
e2e_summary
