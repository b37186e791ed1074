#!/usr/bin/env bash
# QBRANU as a user meets it, under tmux on a fresh demo database: the menu
# "Utilitar qVELTO", the view of the report before any check (its
# missing-file text), "- coerenta globala" with its introduction and
# question, the progress window, the report shown at its end and again
# through "- vizualizare ultima coerenta globala", and "Terminare".
# Prints "N passed, N failed".
#   programs/utility/utility_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" qbranu
bin="$(cd "${1:-build}" && pwd)/programs/utility/QBRANU"
[ -x "$bin" ] || {
  echo "QBRANU missing" >&2
  exit 1
}

pane=u
qbrani_start A
check "the menu's title" "Utilitar qVELTO"
check "the checks' entry and its pull-down" "- coerenta globala"
check "the separator of the checks" "─────────────────────────────────────"
qbrani_entry "- vizualizare ultima coerenta globala"
check "no report yet" "Nu exista fisierul \"erori de coerenta globala\" !"
keys Enter
qbrani_pad "- coerenta globala"
qbrani_entry "- coerenta globala"
check "the introduction" "VERIFICARE COERENTA GLOBALA"
check "the question" "Executati?"
# With a mouse the letter answers at once; without one Enter confirms it.
keys D
sleep 0.5
screen | grep -qF "Executati?" && keys Enter
check "the report at the end" "Erori de coerenta globala"
check "its header" "Societatea:"
check "its stop line" "Stop  "
keys Escape
qbrani_pad "- vizualizare ultima coerenta globala"
qbrani_entry "- vizualizare ultima coerenta globala"
check "the report again" "Statia de lucru: A"
keys Escape
qbrani_bar " Terminare"
keys Enter
check "Terminare ends the run" "EXIT=0"
e2e_summary
