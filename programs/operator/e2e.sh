#!/usr/bin/env bash
# End-to-end runs of QBRANO under tmux on a fresh demo database: QBRANI
# writes GESTIUNI_07 = {"01"} into the section QBRANO of the parameters;
# QBRANO as workstation 07 opens its own bar (no "Intrari"), an invoice row in
# store 02 is refused, the lot pick list offers store 01 only and the row is
# added there, the invoice ("MVF  FACT", numbered from the demo's range of
# series QVA) validated to the end ("Validare finala", its totals saved); as
# workstation 08 (no setting) store 02 is not refused. The
# operations log holds the start record "QBRANO". Prints "N passed, N failed".
#   programs/operator/e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
build=${1:-build}
qbrani_run_setup "$build" qbrano
# The VAT-status query of the validation goes to a closed loopback port.
mkdir -p "$work/db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:9/tva"\r\nTIMEOUT = 2\r\n' \
  >"$work/db/E5P/D394/D394.INI"
qbrano="$build/programs/operator/QBRANO"
[ -x "$qbrano" ] || {
  echo "QBRANO missing" >&2
  exit 1
}

operator() {  # <window> <station>
  tmux -L "$sock" new-window -d -t e2e -n "$1" \
    "TERM=xterm-256color STATION=$2 $qbrano $work/db; echo EXIT=\$?; sleep 60"
}

tmux -L "$sock" new-session -d -s e2e -x 80 -y 25 -n idle "sleep 300"

# 1. The workstation's stores, through QBRANI's parameter editor.
qbrani_window e2e setup A
pane=setup
check "QBRANI's menu bar" "Cataloage│Intrari│"
qbrani_pad "Parametri"
qbrani_entry "Parametri"
check "parameter editor" "Lin:"
keys C-Home Down Down Down Down Down Down End Enter
tmux -L "$sock" send-keys -t "$pane" -l 'GESTIUNI_07 = {"01"}'
check "the setting typed" 'GESTIUNI_07 = {"01"}'
keys C-w
check "save question" "Salvati ?"
keys D
check "back in the menu" "Terminare"
keys Escape
keys Enter
check "QBRANI ends" "EXIT=0"

# 2. Workstation 07.
operator seven 07
pane=seven
check "QBRANO's bar" "Cataloage│Iesiri│Terminare"
absent "no Intrari on its bar" "Intrari"
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices" "Facturi/iesiri [ 1."
keys Right Right Right Enter
check "document types" "Adaugare document"
keys Home Down Enter
check "add form" "ADAUGARE FACTURA/DOC.IESIRE"
check "the number from the range" "Nr.fac: 000001"
type_in QVA
keys Enter Enter Enter Enter Enter
type_in 0001
check "the row form" "ADAUGARE LOT DE IESIRE"
type_in CALC01
check "the item's name" "Calculator portabil"
keys Enter
type_in 02
check "store 02 refused at workstation 07" "Gestiune nepermisa pe aceasta statie de lucru !"
yy=$(date +%y)
keys Enter
keys C-y
keys Enter
check "the lot pick list" "${yy}0003"
keys Enter
check "the chosen lot in store 01" "Receptie: ${yy}0003"
type_in 1
keys C-w
escape_while "ADAUGARE LOT DE IESIRE"
check "the rows" "Loturi de iesire"
keys Escape
check "validation pull-down" "VALIDARE / ANULARE"
check "final validation offered" "Validare finala"
keys Enter
# The status query only warns; the totals form (1 piece of the lot at
# 2485.00, VAT 19 %), each total confirmed with Enter, asks to save them.
check "the totals" "Total livrare:                 2485.00"
check "their VAT" "Total TVA:                      472.15"
keys Enter Enter Enter Enter Enter
check "the save question" "Salvati ?"
keys Enter
wait_for "the invoice validated in store 01" "MVF   FACT  A 000001 .* F-0001 .* V"
escape_until "Terminare"
check "QBRANO's menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "QBRANO ends with 0" "EXIT=0"
grep -aq "QBRANO" "$work/db/HLOG.DBF" && ok "start record QBRANO" || bad "start record QBRANO"

# 3. Workstation 08 has no setting: store 02 is not refused (its lot is
# looked for and none is found).
operator eight 08
pane=eight
check "QBRANO at workstation 08" "Cataloage│Iesiri│Terminare"
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices (08)" "Facturi/iesiri [ 1."
keys Right Right Right Enter
check "document types (08)" "Adaugare document"
keys Home Enter
check "add form (08)" "ADAUGARE FACTURA/DOC.IESIRE"
type_in 000778
keys Enter Enter Enter Enter
type_in 0001
check "the row form (08)" "ADAUGARE LOT DE IESIRE"
type_in CALC01
check "the item's name (08)" "Calculator portabil"
keys Enter
type_in 02
check "store 02 passes the workstation's limit" "Receptie INEXISTENTA !"
absent "no refusal at workstation 08" "Gestiune nepermisa"
e2e_summary
