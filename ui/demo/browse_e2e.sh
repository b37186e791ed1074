#!/usr/bin/env bash
# End-to-end run of the browse and form windows under tmux on a real
# terminal: browse the article table, type a filter, open a record in a form,
# make a validation error, fix it, save, and see the change in the browse.
# Prints "N passed, N failed".
#   ui/demo/browse_e2e.sh <path of qv_browse_demo>
set -uo pipefail
bin=${1:?qv_browse_demo path}
[ -x "$bin" ] || { echo "qv_browse_demo missing" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux missing" >&2; exit 1; }
work=$(mktemp -d /tmp/qv_browse_e2e_XXXXXX)
sock="qvbrowse$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

passed=0; failed=0
ok() { passed=$((passed + 1)); echo "ok   $1"; }
bad() { failed=$((failed + 1)); echo "FAIL $1"; }
screen() { tmux -L "$sock" capture-pane -p -t e2e; }
check() {  # check <name> <text expected on the screen>
  local s
  for _ in $(seq 1 100); do
    s=$(screen)
    if grep -qF -- "$2" <<<"$s"; then ok "$1"; return; fi
    sleep 0.1
  done
  bad "$1: \"$2\" not on the screen"; echo "$s"
}
absent() {  # absent <name> <text that must not be on the screen>
  sleep 0.5
  if screen | grep -qF -- "$2"; then bad "$1"; screen; else ok "$1"; fi
}
keys() { tmux -L "$sock" send-keys -t e2e "$@"; sleep 0.4; }

tmux -L "$sock" new-session -d -s e2e -x 80 -y 25 \
  "TERM=xterm-256color $bin $work; echo EXIT=\$?; sleep 60"
check "browse shows the first article" "A001"
check "browse title" "Articole"
check "browse shows prices" "1.50"
keys PageDown
check "page down reaches later articles" "A018"
keys Home
check "home comes back" "A001"
keys A 0 1 4
check "typed filter narrows to one article" "Lacat mare"
absent "filtered-out articles are gone" "Surub M6"
keys Enter
check "the form opens on the record" "Modificare articol"
keys C-y Enter        # the name emptied: a validation error
check "validation error is shown" "Lipseste denumirea"
keys C-y
keys -l "Lacat urias"
keys Enter C-y
keys -l "123.45"
keys C-w
check "saved" "Articol salvat"
check "the browse shows the change" "Lacat urias"
check "the browse shows the new price" "123.45"
keys C-y
check "filter cleared, the other articles are back" "Surub M6"
keys End
check "the change stays in the whole table" "Lacat urias"
keys Escape
check "program ends" "EXIT=0"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
