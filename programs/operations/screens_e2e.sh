#!/usr/bin/env bash
# QBRANI as a user meets it, under tmux on a fresh demo database: the
# opening state, a browse frame with its tees at 80 and at 120 columns, the
# calculator's face, "Terminare", a resize while a browse is open (before,
# larger, too small, back), the command browser's view window whole over
# its bar, and SIGTERM ending the run in order (the terminal given back, the
# end in the operations log, level 1). Prints "N passed, N failed".
#   programs/operations/screens_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" qbrani_screens

start() {  # start <window> <columns> <rows>
  qbrani_window scr "$1" A
  tmux -L "$sock" resize-window -t "scr:$1" -x "$2" -y "$3" 2>/dev/null
}
# Tabele, then the operations log ("Lista evenimente", fifth in the list).
open_log() {
  qbrani_pad "Tabele"
  qbrani_entry "Tabele"
  check "the table list" "CATALOG FISIERE"
  keys Down Down Down Down
  keys Enter
}

tmux -L "$sock" new-session -d -s scr -x 80 -y 25 -n idle "sleep 120"
pane=w80
start w80 80 25
check "opening on Intrari with its pull-down, nothing chosen" "│ Receptii/Intrari"
open_log
check "log browse: titles for headings" "Nr.secv."
check "log browse: heading line with its tees" "├──────────┴───┴──────────┴"
check "log browse: top frame with its tees" "┌──────────┬───┬"
check "log browse: dates with two-digit years" "$(date +%d/%m/%y)"
absent "no year cut short" "$(date +%d/%m/)20 "
keys Escape
check "Esc goes back to the table list" "CATALOG FISIERE"
keys Escape
keys F9
check "calculator: title over a clean display" "│       Calculator        │"
check "calculator: its display box" "│┌───────────────────────┐│"
keys Escape
keys Right
check "the end entry" "Terminare"
keys Enter
check "Terminare ends the run" "EXIT=0"

pane=w120
start w120 120 40
check "120 columns: the menu" "Contab.│Parti│Tipuri"
open_log
check "120 columns: heading line with its tees" "├──────────┴───┴──────────┴"
check "120 columns: the right tee" "┤"
keys Escape
keys Escape

# A resize while the operations log is open: the whole stack drawn again at
# each size, one line below 80x25, the very same screen back at 80x25.
pane=rsz
start rsz 80 25
check "resize: the opening menu" "│ Receptii/Intrari"
open_log
check "resize: the log at 80x25" "0000000001"
before=$(screen)
tmux -L "$sock" resize-window -t scr:rsz -x 120 -y 35
check "resize: the browse to the new right edge" "│     Calculator     │"
check "resize: its bottom frame 120 wide" "└$(printf '─%.0s' $(seq 1 118))┘"
check "resize: the status line at the new width" "$(printf ' %.0s' $(seq 1 60))MERIDIAN TRADE SRL"
tmux -L "$sock" resize-window -t scr:rsz -x 70 -y 20
check "resize: one line below 80x25" "Fereastra prea mica (70x20): minim 80x25 !"
tmux -L "$sock" resize-window -t scr:rsz -x 80 -y 25
check "resize: the browse back" "0000000001"
sleep 0.5
if [ "$(screen)" = "$before" ]; then ok "resize: the same screen at 80x25 again"; else
  bad "resize: the screen at 80x25 differs"
  diff <(echo "$before") <(screen)
fi
keys Escape
check "resize: Esc back to the table list" "CATALOG FISIERE"
keys Escape

# The command browser (past the developer password of this month, made with
# a key of the test's own): "Vizualizare" draws its form whole over the bar.
printf 'cheia-de-test-a-instalatiei\n' >"$work/devkey"
devpass=$("$(dirname "$bin")/../../tools/qvdevpass" -k "$work/devkey" D01a 2>/dev/null)
if [ -n "$devpass" ]; then
  pane=cmd
  qbrani_window scr cmd A "H_DEVKEYFILE=$work/devkey"
  tmux -L "$sock" resize-window -t scr:cmd -x 80 -y 25 2>/dev/null
  check "commands: the menu" "Contab.│Parti│Tipuri"
  qbrani_pad "Comenzi si utilitare"
  qbrani_entry "Comenzi si utilitare"
  check "commands: the developer password asked" "Parola dezvoltator:"
  tmux -L "$sock" send-keys -t cmd -l "$devpass"
  keys Enter
  check "commands: the browser" "Listare selectiva"
  keys Enter
  check "view: the form's title whole over the bar" "│                       VIZUALIZARE COMANDA                       │"
  check "view: its first field" "│ Cod:"
  absent "view: no tee of the bar across the form" "┬LIZARE"
  keys Escape
  keys Escape
else
  bad "commands: qvdevpass gave no password"
fi

pane=sig
start sig 80 25
check "a run to stop" "Contab.│Parti│Tipuri"
pid=$(pgrep -n -f "$bin $work/db")
kill -TERM "$pid"
check "SIGTERM: level 1" "EXIT=1"
absent "SIGTERM: the terminal given back" "Gestiunea si"
python3 - "$work/db/HLOG.DBF" <<'PY' && ok "SIGTERM: the end in the operations log" || bad "SIGTERM: no end in the log"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if b"Program oprit de semnalul SIGTERM" in data else 1)
PY
e2e_summary
