#!/usr/bin/env bash
# QBRANI under tmux on a fresh demo database: every outgoing document type the
# demo's type table opens in the family "MV" (read from TDOC.DBF), after a
# receipt of CALC01 (10 pieces) validated for their stock. Each type added in
# "Facturi/Iesiri" for F-0001 (a return refers to the sales invoice added
# before it and picks its row), one row of 1 CALC01, "Calcul" (the totals
# form confirmed, the document left open), opened again with "Modificare"
# and validated with "Validare finala"; the browse shows it validated and
# python3's dbf module reads back its state, totals and row; "Contare
# automata" then posts each with its VAT (4111 = 4427). The VAT-status
# query goes to a closed loopback port, so it only warns.
#   invoicing/invoice_types_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
py=/usr/bin/python3
"$py" -c 'import dbf' 2>/dev/null || {
  echo "python3-dbf missing: skipped"
  exit 77
}
qbrani_run_setup "${1:-build}" invoice_types
anaf_offline
yy=$(date +%y)

# "journal type" of each open type of the family "MV".
mapfile -t types < <("$py" - "$work/db" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1] + '/TDOC.DBF'); t.open()
for r in t:
    if not dbf.is_deleted(r) and r.nrjur.strip().startswith('MV') and r.desch:
        print(r.nrjur.strip(), r.cod.strip())
PY
)
if [ "${#types[@]}" -ge 3 ]; then ok "the demo's outgoing types: ${types[*]}"; else
  bad "the demo's outgoing types: ${types[*]} (FAC, FACT and RETUR at least)"
fi

qbrani_start I1
check "menu bar" "Cataloage│Intrari│"
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the receipts" "Receptii [ 1. Receptii]"
qbrani_receipt NIRC "${yy}0004" 0001 90 "CALC01 10 100"
keys Enter
check "receipt: validation pull-down" "VALIDARE / ANULARE"
choose "Validare finala"
wait_for "the receipt validated" "${yy}0004 NIRC .* V "
qbrani_to_menu "main menu"

qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices" "Facturi/iesiri [ 1. Facturi-lei]"
invoice=""  # the last sales invoice's number, for the return
for row in "${types[@]}"; do
  read -r jur type <<<"$row"
  qbrani_bar Adaugare
  keys Enter
  check "$type: document types" "Adaugare document"
  doc_type "$jur" "$type"
  check "$type: add form" "ADAUGARE FACTURA/DOC.IESIRE"
  case "$jur" in
    MVF)
      type_in QVA
      keys Enter Enter Enter Enter Enter
      type_in 0001
      ;;
    MVR)
      type_in "$invoice"
      check "$type: the referenced invoice's partner" "F - 0001"
      type_in QVA
      keys Enter Enter Enter Enter Enter
      ;;
    *)
      type_in 000001
      keys Enter Enter Enter Enter
      type_in 0001
      ;;
  esac
  if [ "$jur" = MVR ]; then
    # The rows of the referenced invoice: its one row taken back.
    check "$type: the referenced rows" "CALC01"
    keys Enter
    check "$type: the return's row form" "LOT DE IESIRE"
    check "$type: the quantity taken back" "-1.000"
    keys C-w
  else
    check "$type: the row form" "ADAUGARE LOT DE IESIRE"
    type_in CALC01
    keys Enter Enter
    check "$type: the lot pick list" "${yy}0004"
    keys Enter
    type_in 1
    keys C-w
  fi
  # Esc, each after the program took the one before, while a row's form
  # shows; the abandon's message is waited out, never answered.
  escape_while "ADAUGARE LOT DE IESIRE" "Factura: "
  check "$type: the rows" "Loturi de iesire"
  keys Escape
  check "$type: validation pull-down" "VALIDARE / ANULARE"
  choose "Calcul"
  check "$type: the totals" "Total valoare contabila:"
  keys Enter Enter Enter Enter Enter
  check "$type: the totals' save question" "Salvati ?"
  keys Enter
  wait_for "$type: calculated, back in the browse" "$jur +$type +A [0-9]{6} .*│$"
  for _ in $(seq 1 "$(polls 10)"); do
    screen | tail -1 | grep -q "Help   Fx   Esc" && break
    sleep 0.1
  done
  qbrani_bar Modificare
  keys Enter
  check "$type: edit form" "MODIFICARE FACTURA/DOC.IESIRE"
  keys C-w
  check "$type: validation pull-down again" "VALIDARE / ANULARE"
  choose "Validare finala"
  check "$type: the final totals" "Total valoare contabila:"
  keys Enter Enter Enter Enter Enter
  check "$type: the final save question" "Salvati ?"
  keys Enter
  wait_for "$type: validated, still in the browse" "$jur +$type +A [0-9]{6} .* V"
  check "$type: the browse's menu" "Fereastra│Vizualizare│Modificare│Adaugare│"
  for _ in $(seq 1 "$(polls 10)"); do
    screen | tail -1 | grep -q "Help   Fx   Esc" && break
    sleep 0.1
  done
  [ "$jur" = MVF ] && invoice=$(screen | grep -oE "MVF +$type +A [0-9]{6}" | tail -1 | awk '{ print $4 }')
done
keys Escape
check "menu again" "Terminare"
# The month's postings: "Contare automata" over the documents validated.
qbrani_pad "Contare"
qbrani_entry "Contare"
check "the entries' browse" "Inregistrari valorice"
keys Right Right Enter
check "the posting run's window" "CONTARE AUTOMATA"
keys C-w
check "the run's log" "Contare iesiri:"
keys Escape
check "the month's entries" "Inregistrari valorice  luna: "
keys Escape
check "menu after the postings" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# Every document as the disk holds it: validated with an audit id, its
# totals filled, one row; the lot keeps what the sales took and the return
# gave back.
if "$py" - "$work/db" "${yy}0004" "${types[@]}" <<'PY'; then ok "documents, rows and lot read back"; else bad "documents, rows and lot read back"; fi
import sys, dbf
db, receipt, kinds = sys.argv[1], sys.argv[2], [k.split()[1] for k in sys.argv[3:]]
fac = dbf.Table(db + '/FAC.DBF'); fac.open()
facr = dbf.Table(db + '/FACR.DBF'); facr.open()
heads = {r.tip.strip(): r for r in fac if not dbf.is_deleted(r)}
out = 0
for kind in kinds:
    h = heads[kind]
    assert h.stare.strip() == 'V', (kind, h.stare)
    assert h.upd_id.strip(), (kind, 'no audit id')
    rows = [r for r in facr if not dbf.is_deleted(r) and r.tip == h.tip and r.nrfac == h.nrfac]
    assert len(rows) == 1 and rows[0].codmat.strip() == 'CALC01', (kind, rows)
    q = rows[0].cant
    assert abs(h.valinc) > 0 and (h.valinc > 0) == (q > 0), (kind, h.valinc, q)
    out += q if rows[0].nrtran.strip() == receipt else 0
lotm = dbf.Table(db + '/LOTM.DBF'); lotm.open()
lot = [r for r in lotm if not dbf.is_deleted(r) and r.nrtran.strip() == receipt][0]
assert abs(lot.iesiri - out) < 0.0005, (lot.iesiri, out)
PY
# Every type is a VAT document and posts its sale and its VAT: 4111 = 707
# for the value and 4111 = 4427 for the VAT (a return's negative).
if "$py" - "$work/db" "${types[@]}" <<'PY'; then ok "every type posts its sale and VAT"; else bad "every type posts its sale and VAT"; fi
import sys, dbf
db, kinds = sys.argv[1], [k.split()[1] for k in sys.argv[2:]]
fac = dbf.Table(db + '/FAC.DBF'); fac.open()
cexp = dbf.Table(db + '/CEXP.DBF'); cexp.open()
entries = [(r.coddcm.strip(), r.nrdoc.strip(), r.contdb.strip(), r.contcr.strip(),
            round(float(r.val), 2)) for r in cexp if not dbf.is_deleted(r)]
for h in fac:
    if dbf.is_deleted(h) or h.tip.strip() not in kinds:
        continue
    key = (h.tip.strip(), h.nrfac.strip())
    assert h.factva and h.valicm, (key, 'no VAT')
    assert key + ('4111', '4427', round(h.valicm, 2)) in entries, (key, h.valicm, entries)
    assert [e for e in entries if e[:2] == key and e[3] == '707'], (key, entries)
PY
e2e_summary
