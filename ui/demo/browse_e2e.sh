#!/usr/bin/env bash
# End-to-end run of the browse and form windows under tmux on a real
# terminal: browse the article table, type a filter, open a record in a form,
# make a validation error, fix it, save, and see the change in the browse.
# Prints "N passed, N failed".
#   ui/demo/browse_e2e.sh <path of qv_browse_demo>
set -uo pipefail
bin=${1:?qv_browse_demo path}
[ -x "$bin" ] || { echo "qv_browse_demo missing" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
tmux_run_setup qvbrowse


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
e2e_summary
