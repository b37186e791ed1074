#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: "Iesiri", "Loturi de iesire":
# the exit lots' browse with its layout in the title, left with Esc,
# and the program left with exit level 0. Menu pads and pull-down entries
# are found by their text.
#   invoicing/rows_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" rows

qbrani_start R1
qbrani_pad "Loturi de iesire"
check "the exits pull-down" "Facturi/Iesiri"
qbrani_entry "Loturi de iesire"
check "the exit lots" "Loturi de iesire [1"
keys Escape
check "main menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
