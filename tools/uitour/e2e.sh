#!/usr/bin/env bash
# End-to-end run of the toolkit's tools under tmux: a menu bar and its
# pull-down, a memo edit saved with Ctrl-W, the viewer on a large file
# (Ctrl-PgDn to its end, Ctrl-PgUp back). Prints "N passed, N failed".
#   tools/uitour/e2e.sh <build-dir or the qvuitour program>
# Exits 77 (skipped) when tmux is missing.
set -uo pipefail
arg=${1:-build}
bin="$arg"
[ -d "$arg" ] && bin="$arg/tools/uitour/qvuitour"
[ -x "$bin" ] || { echo "qvuitour missing: build the qvuitour target" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing: skipped" >&2; exit 77; }
dir=$(mktemp -d /tmp/qv_uitour_XXXXXX)
sock="qvuitour$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$dir"' EXIT
printf 'prima linie\r\na doua linie\r\n' > "$dir/NOTA.TXT"
awk 'BEGIN { for (i = 1; i <= 200000; i++) printf "Raport linia %d\r\n", i }' > "$dir/RAPORT.TXT"

passed=0; failed=0
check() {  # check <name> <text expected on the screen>
  local screen
  for _ in $(seq 1 50); do
    screen=$(tmux -L "$sock" capture-pane -p -t e2e)
    if grep -qF -- "$2" <<<"$screen"; then passed=$((passed + 1)); echo "ok   $1"; return; fi
    sleep 0.1
  done
  failed=$((failed + 1)); echo "FAIL $1: \"$2\" not on the screen"; echo "$screen"
}
keys() { tmux -L "$sock" send-keys -t e2e "$@"; sleep 0.3; }

tmux -L "$sock" new-session -d -s e2e -x 80 -y 25 "TERM=xterm-256color $bin $dir"
check "menu bar" "Fisier"
check "automatic pull-down" "Editare nota"
keys Enter
check "memo editor opened" "prima linie"
keys End
keys -l " salvat"
keys C-w
check "back in the menu" "Vizualizare raport"
if grep -q "prima linie salvat" "$dir/NOTA.TXT"; then passed=$((passed + 1)); echo "ok   memo saved with Ctrl-W"
else failed=$((failed + 1)); echo "FAIL memo saved with Ctrl-W"; cat -A "$dir/NOTA.TXT"; fi
keys Down
keys Enter
check "viewer first page" "Raport linia 1 "
keys C-PageDown
check "viewer end" "Raport linia 200000"
keys C-PageUp
check "viewer start" "Raport linia 1 "
keys Escape
check "menu again" "Fisier"
keys Right
keys Enter
sleep 0.5
if tmux -L "$sock" has-session -t e2e 2>/dev/null; then
  failed=$((failed + 1)); echo "FAIL program ended from the menu"
else
  passed=$((passed + 1)); echo "ok   program ended from the menu"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
