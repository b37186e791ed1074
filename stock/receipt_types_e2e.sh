#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: the receipt types of the
# journal "MR", each added in "Receptii/Intrari" (the header, one lot of
# CALC01 10 x 80.00), saved, and validated with "Validare finala" from the
# pull-down that follows; the screen stays on the receipts' browse, which
# shows the receipt validated, and python3's dbf module reads back its state
# and its lot. One QBRANI start for the whole table. The VAT-status query
# goes to a closed loopback port, so it only warns.
#   stock/receipt_types_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
py=/usr/bin/python3
"$py" -c 'import dbf' 2>/dev/null || {
  echo "python3-dbf missing: skipped"
  exit 77
}
qbrani_run_setup "${1:-build}" receipt_types
mkdir -p "$work/db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:9/tva"\r\nTIMEOUT = 2\r\n' \
  >"$work/db/E5P/D394/D394.INI"
yy=$(date +%y)

# type, its place in "Adaugare document" (Down presses), the number it gets.
types=(
  "NIR 0 ${yy}0004"
  "NIRC 1 ${yy}0005"
)

qbrani_start R1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the journal's browse" "Receptii [ 1. Receptii]"
for row in "${types[@]}"; do
  read -r type downs number <<<"$row"
  qbrani_bar Adaugare
  keys Enter
  check "$type: document types" "Adaugare document"
  for _ in $(seq 1 "$downs"); do keys Down; done
  keys Enter
  check "$type: add form" "ADAUGARE RECEPTIE"
  check "$type: proposed number" "$number Tip: $type"
  # Number, model and date as proposed; warehouse 01; supplier F-0002; its
  # invoice F 78 of today.
  keys Enter Enter Enter
  tmux -L "$sock" send-keys -t "$pane" -l "01"
  keys Enter Enter
  tmux -L "$sock" send-keys -t "$pane" -l "0002"
  keys Enter
  tmux -L "$sock" send-keys -t "$pane" -l "F"
  keys Enter
  tmux -L "$sock" send-keys -t "$pane" -l "78"
  keys Enter Enter
  # Tab saves the header and opens a new lot's form.
  keys Tab
  check "$type: lot form" "ADAUGARE LOT DE INTRARE/STOC"
  type_in CALC01
  check "$type: the item's name" "Calculator portabil"
  type_in 10
  type_in 80
  keys C-w
  check "$type: save question" "Salvati ?"
  keys Enter
  # The next lot's empty form left with Esc; the window shows the lot.
  check "$type: the next lot's form" "ADAUGARE LOT DE INTRARE/STOC"
  keys Escape
  check "$type: form abandoned" "ESC apasat => Abandon"
  keys Enter
  check "$type: the lot in the window" "CALC01                10.000        80.00"
  keys Enter
  check "$type: validation pull-down" "VALIDARE / ANULARE"
  check "$type: final validation offered" "Validare finala"
  keys Enter
  # The validation's warnings go by on their own; the browse stays, its
  # menu bar waiting, and shows the receipt validated.
  wait_for "$type: validated, still in the browse" "$number $type +A .* V +│"
  check "$type: the browse's title" "Receptii [ 1. Receptii]"
  check "$type: the browse's menu" "Fereastra│Vizualizare│Modificare│Adaugare│"
done
keys Escape
check "menu again" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# The receipts and their lots as the disk holds them.
for row in "${types[@]}"; do
  read -r type downs number <<<"$row"
  if "$py" - "$work/db" "$number" "$type" <<'PY'; then ok "$type: state and lot read back"; else bad "$type: state and lot read back"; fi
import sys, dbf
db, number, kind = sys.argv[1:4]
tran = dbf.Table(db + '/TRAN.DBF'); tran.open()
heads = [r for r in tran if r.nrtran.strip() == number and not dbf.is_deleted(r)]
assert len(heads) == 1, heads
h = heads[0]
assert h.tipdcm.strip() == kind and 'V' in h.stare, (h.tipdcm, h.stare)
assert h.upd_id.strip(), 'no audit id'
lotm = dbf.Table(db + '/LOTM.DBF'); lotm.open()
lots = [r for r in lotm if r.nrtran.strip() == number and not dbf.is_deleted(r)]
assert len(lots) == 1, lots
l = lots[0]
assert (l.codmat.strip(), l.gest.strip(), l.stoci, l.pach) == ('CALC01', '01', 10, 80), l
PY
done
e2e_summary
