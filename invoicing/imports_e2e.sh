#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database, started in the folder of the
# package files: "Iesiri", "Facturi/Iesiri", the browse's "ImpExp" pull-down
# with its two groups; "Import facturi/iesiri" imports FAC.TXT and the new
# document shows in the browse; an invoice of an item without lots is
# refused with its message and nothing of it shows; a missing FAC.TXT is
# refused with the file's name and the program goes on; Esc leaves.
#   invoicing/imports_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
qbrani_run_setup "$(cd "${1:-build}" && pwd)" imports

# The package files are read from QBRANI's current folder. The invoices are
# dated in the demo's working month (the current one), as an add would have
# them.
cd "$work" || exit 1
day="$(date +%Y%m)10"
shown_day="10/$(date +%m/%y)"
printf 'MVF|FACT|000321||A|%s||F|0001|||0|0|0|0|01|CALC01||1|2500|0|0|\r\n' "$day" >"$work/FAC.TXT"

# Down the open pull-down to the import and Enter (the headings are skipped).
import_entry() {
  qbrani_bar "ImpExp"
  keys Enter
  check "the import group" "Import facturi/iesiri"
  qbrani_entry "Import facturi/iesiri"
}

qbrani_start F1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the browse" "Facturi/iesiri [ 1. Facturi-lei]"
check "its menu" "Listare│ImpExp│Esc-revenire"
import_entry
check "the export group" "Export facturi/iesiri"
check "the imported document" "MVF   FACT  A 000321 $shown_day F-0001"

# A refused invoice: its message; the browse has no trace of it.
keys Escape
printf 'MVF|FACT|000322||A|%s||F|0001|||0|0|0|0|01|ZAH01||1|5|0|0|\r\n' "$day" >"$work/FAC.TXT"
import_entry
check "the refusal" "s-a vindut, si nu exista in loturi"
keys Enter
absent "nothing of the refused invoice" "000322"

# No package file: refused with its name, the program still runs.
keys Escape
rm -f "$work/FAC.TXT"
import_entry
check "the missing file" "Fisierul pachetului nu exista: FAC.TXT"
keys Enter
check "still in the browse" "MVF   FACT  A 000321 $shown_day F-0001"
absent "the program did not end" "EXIT="

keys Escape
check "back in the browse" "Facturi/iesiri [ 1. Facturi-lei]"
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
