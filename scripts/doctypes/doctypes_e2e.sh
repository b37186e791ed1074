#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: a document type is created on
# journal MI in "Tipuri / Documente", its VALIDARE section is written with an
# error (a plain line) and saved: the error is told and the section's entry
# is marked "?" at once; corrected, the mark goes; exported through
# "Export", the section is in its text file.
#   scripts/doctypes/doctypes_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" doctypes

qbrani_start A
check "menu bar" "Contab.│Parti│Tipuri"
qbrani_pad "Documente"
qbrani_entry "Documente"
check "document types browse" "Tipuri de documente"
check "a demo type" "Incasare banca"
# Adaugare / Creare: type TST, model A, on journal MI.
keys Right Right Enter Enter
check "add form" "ADAUGARE TIP DOCUMENT"
keys M I Enter
keys T S T Enter
keys A Enter
keys T e s t Space M I Enter
keys C-w
check "save question" "Salvati ?"
keys Enter
check "the new type" "Test MI"
keys Escape
# Modif. / VALIDARE with a plain line; the record form comes first.
keys Left Enter
check "sections of the type" "VALIDARE/ Formule"
check "the record form first" "Tip document"
keys Down Down Down Down Enter
check "the editor, titled with the type" "Test MI"
keys X : = 1
keys C-w
check "the error is told" "EROARE: linie de expresii in formule de validare. Pag:  1, linia:  1"
keys Enter
check "the mark shows at once in the pull-down still open" "? VALIDARE/ Formule"
keys Escape
keys Enter
check "the section is marked" "? VALIDARE/ Formule"
# Corrected: the mark goes.
keys Down Down Down Down Enter
check "the editor again" "X:=1"
keys C-y
keys '#' Space X : = 1
keys C-w
keys Escape
keys Enter
check "the mark is gone" "■ VALIDARE/ Formule"
# Export / VALIDARE: the section goes to its text file.
keys Escape Right Right Enter
check "the export's sections" "in DBF sel."
keys Down Enter
for _ in $(seq 1 100); do
  grep -qaF "# X:=1" "$work/db/TMP/TST__AV.TXT" 2>/dev/null && break
  sleep 0.1
done
grep -qaF "# X:=1" "$work/db/TMP/TST__AV.TXT" 2>/dev/null && ok "the section exported" ||
  bad "the section exported"
keys Escape Escape
check "back in the menu" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
