#!/usr/bin/env bash
# End-to-end run of QBRANI under tmux on a fresh demo database: the menu bar,
# a pull-down, the parameter editor, the end with Esc and " Da ", the end
# line, the operations log's two records, and two runs at the same time on
# the same directory. Prints "N passed, N failed".
#   programs/operations/e2e.sh <build-dir>
set -uo pipefail
build=${1:-build}
bin="$build/programs/operations/QBRANI"
mkdb="$build/tools/qvdemodb"
[ -x "$bin" ] && [ -x "$mkdb" ] || { echo "QBRANI or qvdemodb missing" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 1; }
work=$(mktemp -d /tmp/qv_qbrani_XXXXXX)
sock="qbrani$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
"$mkdb" "$work/db" >/dev/null || { echo "demo database not built" >&2; exit 1; }

passed=0; failed=0
ok() { passed=$((passed + 1)); echo "ok   $1"; }
bad() { failed=$((failed + 1)); echo "FAIL $1"; }
check() {  # check <pane> <name> <text expected on the screen>
  local screen
  for _ in $(seq 1 100); do
    screen=$(tmux -L "$sock" capture-pane -p -t "$1")
    if grep -qF -- "$3" <<<"$screen"; then ok "$2"; return; fi
    sleep 0.1
  done
  bad "$2: \"$3\" not on the screen"; echo "$screen"
}
keys() { tmux -L "$sock" send-keys -t "$1" "${@:2}"; sleep 0.4; }
records() { python3 -c 'import struct,sys; print(struct.unpack("<I", open(sys.argv[1],"rb").read()[4:8])[0])' "$1"; }
start() {  # start <pane>
  tmux -L "$sock" new-window -d -t e2e -n "$1" \
    "TERM=xterm-256color STATION=A $bin $work/db; echo EXIT=\$?; sleep 60"
}

tmux -L "$sock" new-session -d -s e2e -x 80 -y 25 -n idle "sleep 120"
start one
check one "menu bar" "Gestiunea si contabilitatea activitatii comerciale"
check one "box frames" "┌──"
check one "bar entries" "Contab.│Tipuri│Cataloage│Terminare"
start two
check two "second run at the same time" "Contab.│Tipuri│Cataloage│Terminare"
keys one F7
check one "information window (F7)" "INFORMATII"
keys one Escape
keys one F9
check one "calculator (F9)" "MS  MR  M+"
keys one Escape
check one "back in the menu after the hot keys" "Contab."
keys one Right
check one "pull-down opens" "Parametri"
keys one Enter
check one "parameter editor opens" "Lin:"
keys one Escape
check one "back in the menu" "Terminare"
keys one Right
check one "catalogue pull-down" "Nomenclator articole"
keys one Enter
check one "item browse" "Nomenclator articole [ 1. Pret livrare si vanzare in lei]"
check one "demo item" "CALC01"
keys one Escape
check one "back in the menu after the items" "Terminare"
keys one Escape
check one "end question" "Sfirsit program ?"
keys one Enter
check one "end line" "qVELTO 0.1.0 sfirsit"
check one "exit level 0" "EXIT=0"
if tmux -L "$sock" capture-pane -p -t one | grep -qF "Gestiunea si"; then
  bad "terminal restored"
else ok "terminal restored"; fi
keys two Escape
keys two Enter
check two "second run ends with 0" "EXIT=0"
n=$(records "$work/db/HLOG.DBF")
[ "$n" = 4 ] && ok "operations log holds start and end of both runs" || bad "log records: $n"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
