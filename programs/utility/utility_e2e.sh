#!/usr/bin/env bash
# QBRANU as a user meets it, under tmux on a fresh demo database: the menu
# "Utilitar qVELTO", the view of the report before any check (its
# missing-file text), "- coerenta globala" with its introduction and
# question, the progress window, the report shown at its end and again
# through "- vizualizare ultima coerenta globala", the online update of the
# demo's "Utilitare" command from a signed package in a folder (the
# alternative source) named and logged after the product served (qVELTO)
# and noted in the notes file, and "Terminare".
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

# A key pair of the test, and the signed package of version 0.2.0 that
# changes the dictionary, in the folder given as the alternative source.
updpack="$(cd "${1:-build}" && pwd)/tools/qvupdpack"
mkdir -p "$work/upd"
"$updpack" keygen "$work/priv.pem" "$work/pub.pem" || exit 1
printf '%s\r\n' "//Inceput update: 0.2.0" "//V 0.1" "//Se converteste dictionarul" "//#DO" \
  "//Inceput script" 'DBSELECTAREA("dict")' "DBGOTOP()" 'FIELDPUT(FIELDPOS("DEN2"), "CONVERTIT")' \
  "//Sfarsit script" "//Sfarsit update: 0.2.0" >"$work/update.txt"
"$updpack" pack "$work/update.txt" "$work/priv.pem" "$work/upd/QVELT10.UPD" || exit 1

pane=u
tmux -L "$sock" new-session -d -s "$pane" -x 80 -y 25 \
  "$(qbrani_command A H_UPD_LINK="$work/upd/" H_UPD_KEYS="$work/pub.pem")"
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
qbrani_pad "Update online al bazei de date"
qbrani_entry "Update online al bazei de date"
check "the command's question" "Aduce pachetul de update semnat si il aplica"
keys Left Enter
check "the source choice" "Alegeti sursa de unde se descarca update-ul:"
keys Right Enter
check "the signed package's message" "Se converteste dictionarul"
keys Enter
check "the update's log" "Fisier jurnal upgrade:"
check "the log titled with the product served" "Update qVELTO 0.2.0"
absent "the log's end-of-file byte is no glyph" "→"
keys Escape
check "the update's end" "Terminat"
keys Enter
check "the new version on the status line" "QBRANU 0.2.0"
grep -qaF "0.2.0" "$work/db/APL.DBF" && ok "the database version" || bad "the database version"
grep -qaF "CONVERTIT" "$work/db/DICT.DBF" && ok "the script ran" || bad "the script ran"
# The run noted in the notes file J_: numbered by J_INCR, kind "UPG", its
# title, the log as its memo.
/usr/bin/python3 - "$work/db/NOTITE.DBF" <<'PY' && ok "the update's note" || bad "the update's note"
import sys, dbf
t = dbf.Table(sys.argv[1]); t.open(dbf.READ_ONLY)
n = [r for r in t if r["sj_02c"] == "UPG"]
sys.exit(0 if len(n) == 1 and n[0]["sj_02a"].strip() == "000001"
         and n[0]["sj_a1"].strip() == "Update qVELTO 0.2.0"
         and "Fisier jurnal upgrade:" in n[0]["sj_o"] else 1)
PY
qbrani_bar " Terminare"
keys Enter
check "Terminare ends the run" "EXIT=0"
e2e_summary
