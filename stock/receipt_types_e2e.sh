#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: every receipt type the demo's
# type table opens in the journal "MR" (read from TDOC.DBF), each added in
# "Receptii/Intrari" (the header, one lot of CALC01 10 x 80.00; an import
# type's value 1000.00 in EUR, its rate shown as the rate of the day), saved,
# calculated with "Calcul" (the lot's book price written, the receipt left
# open), opened again with "Modificare" and validated with "Validare
# finala"; the screen stays on the receipts' browse, which shows the receipt
# validated, and python3's dbf module reads back its state, totals and lot.
# "Contare automata" then posts them: each its goods and, for the types that
# carry the supplier document's VAT, that VAT (4426 = 401).
# One QBRANI start for the whole table. The VAT-status query, switched on,
# goes to a closed loopback port: the run says so once and waits for nothing.
#   stock/receipt_types_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
py=/usr/bin/python3
"$py" -c 'import dbf' 2>/dev/null || {
  echo "python3-dbf missing: skipped"
  exit 77
}
qbrani_run_setup "${1:-build}" receipt_types
anaf_offline
yy=$(date +%y)

# The open types of the journal "MR" and the euro's latest rate up to today.
mapfile -t types < <("$py" - "$work/db" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1] + '/TDOC.DBF'); t.open()
for r in t:
    if not dbf.is_deleted(r) and r.nrjur.strip() == 'MR' and r.desch:
        print(r.cod.strip())
PY
)
rate=$("$py" - "$work/db" <<'PY'
import sys, datetime, dbf
t = dbf.Table(sys.argv[1] + '/CSCH.DBF'); t.open()
rows = [r for r in t if not dbf.is_deleted(r) and r.moneda.strip() == 'EUR'
        and r.datac <= datetime.date.today()]
print('%.6f' % max(rows, key=lambda r: r.datac).curs)
PY
)
if [ "${#types[@]}" -ge 3 ]; then ok "the demo's receipt types: ${types[*]}"; else
  bad "the demo's receipt types: ${types[*]} (NIR, NIRC and NIRI at least)"
fi

# An import type's header (its form shows "Valoare:"): the currency value,
# the currency typed and left with Enter; the rate of the day shows at once
# and the lei value follows it.
import_header() {
  screen | grep -qF "Valoare:" || return 0
  type_in 1000
  tmux -L "$sock" send-keys -t "$pane" -l EUR
  keys Enter
  check "$type: the rate of the day shown" \
    "EUR x $(printf '%9s' "$rate") = $(printf '%14.2f' "$(awk -v r="$rate" 'BEGIN { print 1000 * r }')")"
}
receipt_header_keys=import_header

qbrani_start R1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the journal's browse" "Receptii [ 1. Receptii]"
n=4
for type in "${types[@]}"; do
  number=$(printf '%s%04d' "$yy" "$n")
  n=$((n + 1))
  qbrani_receipt "$type" "$number" 0002 "7$n" "CALC01 10 80"
  check "$type: the lot in the window" "CALC01                10.000"
  keys Enter
  check "$type: validation pull-down" "VALIDARE / ANULARE"
  choose "Calcul"
  # Calculated: back in the browse, the receipt still open.
  wait_for "$type: calculated, still open" "$number $type +A .*\.[0-9][0-9] +│$"
  check "$type: the browse's menu" "Fereastra│Vizualizare│Modificare│Adaugare│"
  qbrani_bar Modificare
  keys Enter
  check "$type: edit form" "MODIFICARE RECEPTIE"
  keys Tab
  # The lot's book price, written by the calculation.
  wait_for "$type: the calculated lot" "CALC01 +10\.000 +[0-9.]+ +[1-9][0-9]*\.[0-9][0-9] "
  keys Enter
  check "$type: validation pull-down again" "VALIDARE / ANULARE"
  choose "Validare finala"
  # The validation's warnings go by on their own; the browse stays, its
  # menu bar waiting, and shows the receipt validated.
  wait_for "$type: validated, still in the browse" "$number $type +A .* V +│"
  check "$type: the browse's title" "Receptii [ 1. Receptii]"
  check "$type: the browse's menu" "Fereastra│Vizualizare│Modificare│Adaugare│"
  for _ in $(seq 1 "$(polls 10)"); do
    screen | tail -1 | grep -q "Help   Fx   Esc" && break
    sleep 0.1
  done
done
keys Escape
check "menu again" "Terminare"
# The month's postings: "Contare automata" over the receipts validated.
qbrani_pad "Contare"
qbrani_entry "Contare"
check "the entries' browse" "Inregistrari valorice"
keys Right Right Enter
check "the posting run's window" "CONTARE AUTOMATA"
keys C-w
check "the run's log" "Contare intrari:"
keys Escape
check "the month's entries" "Inregistrari valorice  luna: "
keys Escape
check "menu after the postings" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# The receipts and their lots as the disk holds them: validated with an
# audit id; the lot's purchase price in lei (an import's from its currency
# price at the receipt's rate) and its book price written by the type's
# script; an import's totals in currency and lei.
n=4
for type in "${types[@]}"; do
  number=$(printf '%s%04d' "$yy" "$n")
  n=$((n + 1))
  if "$py" - "$work/db" "$number" "$type" "$rate" <<'PY'; then ok "$type: state, totals and lot read back"; else bad "$type: state, totals and lot read back"; fi
import sys, dbf
db, number, kind, rate = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
tran = dbf.Table(db + '/TRAN.DBF'); tran.open()
heads = [r for r in tran if r.nrtran.strip() == number and not dbf.is_deleted(r)]
assert len(heads) == 1, heads
h = heads[0]
assert h.tipdcm.strip() == kind and h.stare.strip() == 'V', (h.tipdcm, h.stare)
assert h.upd_id.strip(), 'no audit id'
lotm = dbf.Table(db + '/LOTM.DBF'); lotm.open()
lots = [r for r in lotm if r.nrtran.strip() == number and not dbf.is_deleted(r)]
assert len(lots) == 1, lots
l = lots[0]
assert (l.codmat.strip(), l.gest.strip(), l.stoci) == ('CALC01', '01', 10), l
imported = h.moneda.strip() == 'EUR'
price = round(80 * rate, 2) if imported else 80
assert abs(l.pach - price) < 0.005, (l.pach, price)
assert l.pinr >= l.pach - 0.005 and l.pini == l.pinr, (l.pach, l.pinr, l.pini)
if imported:
    assert (h.valdol, h.val) == (1000, round(1000 * rate, 2)), (h.valdol, h.val)
    assert abs(l.pachdol - 80) < 0.00005, l.pachdol
PY
done
# The VAT-status service out of reach is one state of the run: said once, in
# one wording, as a note that holds nothing up, however many validations ask.
said "the service's state said" "Acces nereusit la pagina ANAF/Internet nefunctional!"
told=$(grep -cF -e "Acces nereusit la pagina ANAF" -e "Interogare WS ANAF" "$messages")
if [ "$told" = 1 ]; then ok "the service's state said once, in one wording"; else
  bad "the service's state said $told times"
  grep -F "ANAF" "$messages"
fi

# Every receipt posts its goods and the VAT of its supplier document: a
# type that carries the document's VAT (NIR, NIRC: 152.00 of 952.00) posts
# 4426 = 401 for it.
if "$py" - "$work/db" "$yy" "${types[@]}" <<'PY'; then ok "every type posts its goods and VAT"; else bad "every type posts its goods and VAT"; fi
import sys, dbf
db, yy, kinds = sys.argv[1], sys.argv[2], sys.argv[3:]
tran = dbf.Table(db + '/TRAN.DBF'); tran.open()
cexp = dbf.Table(db + '/CEXP.DBF'); cexp.open()
entries = [(r.nrdoc.strip(), r.contdb.strip(), r.contcr.strip(), round(float(r.val), 2))
           for r in cexp if not dbf.is_deleted(r)]
for n, kind in enumerate(kinds, start=4):
    number = '%s%04d' % (yy, n)
    h = [r for r in tran if r.nrtran.strip() == number and not dbf.is_deleted(r)][0]
    goods = [e for e in entries if e[0] == number and e[1] == '371']
    assert goods, (kind, 'no goods entry', entries)
    if h.tva:
        assert (number, '4426', '401', round(h.tva - h.tvaned, 2)) in entries, (kind, h.tva, entries)
        assert h.tva == 152, (kind, h.tva)
PY
e2e_summary
