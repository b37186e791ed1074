#!/usr/bin/env bash
# Forms that keep what users type, through QBRANI under tmux on a fresh demo
# database, each record read back with python3-dbf:
#   - the item form's price chain: CALC01 (EUR, VAT 19) edited four times,
#     typing in turn the currency price, the rate, the price in lei and the
#     sale price; ZAH01 (no currency, VAT 9) its price in lei; each saved
#     record holds what the form showed, as Python's decimal computes it
#     (ROUND_HALF_UP);
#   - "Contracte": the price of the first contract changed in record window
#     01, its stored value recomputed (quantity x price);
#   - a new locality whose country is changed takes that country's hour
#     offset, and names its country beside the code.
# Prints "N passed, N failed".
#   programs/operations/forms_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" forms
py=/usr/bin/python3
"$py" -c 'import dbf' 2>/dev/null || {
  echo "python3-dbf missing: skipped"
  exit 77
}

# The fields of the row of <table> whose <key field> is <key>, "F=v|...",
# numbers with their decimals, read with python3-dbf.
record() {  # <dbf file> <key field> <key> <field>...
  "$py" - "$@" <<'PY'
import sys, dbf
path, keyf, key, fields = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
out = '?'
for r in t:
    if dbf.is_deleted(r) or str(r[keyf.lower()]).strip() != key:
        continue
    parts = []
    for f in fields:
        v = r[f.lower()]
        dec = t.field_info(f.lower()).decimal
        if v is None and t.field_info(f.lower()).field_type == ord('N'):
            v = 0  # a number field left blank
        parts.append(f + '=' + (('%.*f' % (dec, v)) if isinstance(v, (int, float)) else str(v).strip()))
    out = '|'.join(parts)
t.close()
print(out)
PY
}
# A check: the row read back is what is expected.
record_check() {  # <name> <expected> <dbf file> <key field> <key> <field>...
  local name=$1 want=$2 got
  shift 2
  got=$(record "$@")
  if [ -n "$want" ] && [[ "$want" != *"?"* ]] && [ "$got" = "$want" ]; then
    ok "$name"
  else
    bad "$name: $got, expected $want"
  fi
}
# The price chain after <field> := <typed> from the given state, as
# Python's decimal says: "PVINV=..|PVIN=..|PVINA=..".
chain() {  # <pvinv> <rate> <pvin> <pvina> <vat> <field> <typed>
  "$py" - "$@" <<'PY'
import sys
from decimal import Decimal as D, ROUND_HALF_UP as H
pvinv, rate, pvin, pvina, vat = (D(x) for x in sys.argv[1:6])
field, typed = sys.argv[6], D(sys.argv[7])
r = lambda x, n: x.quantize(D(1).scaleb(-n), rounding=H)
sale = lambda p: r(p * (1 + vat / 100), 2)
if field == 'PVINV':
    pvinv = typed; pvin = r(pvinv * rate, 2); pvina = sale(pvin)
elif field == 'CURS':
    rate = typed; pvin = r(pvinv * rate, 2); pvina = sale(pvin)
elif field == 'PVIN':
    pvin = typed; pvina = sale(pvin)
else:
    pvina = typed; pvin = r(pvina / (100 + vat) * 100, 2)
print('PVINV=%s|PVIN=%s|PVINA=%s' % (r(pvinv, 3), r(pvin, 2), r(pvina, 2)))
PY
}
# The rate of the chain's state, as the form derives it (0 without a
# currency price).
rate_of() {  # <pvinv> <pvin>
  "$py" -c 'import sys
from decimal import Decimal as D, ROUND_HALF_UP as H
a, b = D(sys.argv[1]), D(sys.argv[2])
print(0 if a == 0 else (b / a).quantize(D("0.000001"), rounding=H))' "$1" "$2"
}

nomm=$work/db/NOMM.DBF
pane=one
qbrani_start F1
check "menu bar" "Cataloage"
qbrani_pad "Nomenclator articole"
keys Enter
check "item browse" "Nomenclator articole [ 1. Pret livrare si vanzare in lei]"

# One edit of the item under the cursor: <enters> to the field, the value
# typed over it, Ctrl-W, "Salvati ?" D; the record read back against the
# chain computed from the record as it was.
typed_in() {  # <name> <code> <vat> <enters> <field> <typed>
  local name=$1 code=$2 vat=$3 enters=$4 field=$5 typed=$6 was pvinv pvin pvina want
  was=$(record "$nomm" COD "$code" PVINV PVIN PVINA)
  pvinv=$(sed 's/.*PVINV=\([^|]*\).*/\1/' <<<"$was")
  pvin=$(sed 's/.*|PVIN=\([^|]*\).*/\1/' <<<"$was")
  pvina=$(sed 's/.*PVINA=\([^|]*\).*/\1/' <<<"$was")
  want=$(chain "$pvinv" "$(rate_of "$pvinv" "$pvin")" "$pvin" "$pvina" "$vat" "$field" "$typed")
  keys Enter
  check "$name: edit form" "MODIFICARE ARTICOL"
  for _ in $(seq 1 "$enters"); do keys Enter; done
  keys C-y
  tmux -L "$sock" send-keys -t "$pane" -l "$typed"
  keys Enter
  check "$name: the form shows the price in lei" "$(sed 's/.*|PVIN=\([^|]*\).*/\1/' <<<"$want") lei"
  keys C-w
  check "$name: save question" "Salvati ?"
  keys Enter
  check "$name: back in the browse" "Nomenclator articole ["
  record_check "$name: read back" "$want" "$nomm" COD "$code" PVINV PVIN PVINA
}

# Modif. of CALC01, the first row (the bar keeps its highlight there).
qbrani_bar "Modif."
typed_in "currency price 16.50" CALC01 19 6 PVINV 16.50
typed_in "rate 4.9735" CALC01 19 8 CURS 4.9735
typed_in "price in lei 100" CALC01 19 9 PVIN 100
typed_in "sale price 22.50" CALC01 19 10 PVINA 22.50
# ZAH01, the next row: a price in lei without a currency.
keys Down
typed_in "price in lei 10.50 without currency" ZAH01 9 9 PVIN 10.50
qbrani_to_menu "back in the main menu"

# "Contracte", record window 01: the first contract's price 77.
qbrani_pad "Contracte"
qbrani_entry "Contracte"
check "the file's pull-down" "operatii/ferestre/liste"
keys Home
keys Enter
check "contracts browse" "Contracte / Contracte"
qbrani_bar "Modif."
keys Enter
check "edit pull-down" "01 Contract"
keys Enter
check "edit form" "MODIFICARE CONTRACT / Contract"
check "the value as stored" "255.00"
keys Enter Enter Enter C-y
tmux -L "$sock" send-keys -t "$pane" -l "77"
keys Enter
check "the value follows the price" "Valoare             :         770.00"
keys C-w
check "Ctrl-W from the fields: the save question" "Salvati ?"
keys Enter
check "back in the contracts browse" "Contracte / Contracte"
record_check "contract read back" "SN603=10.00|SN604=77.00|SN606=770.00" \
  "$work/db/CONTRACT.DBF" SN601 C00001 SN603 SN604 SN606
qbrani_to_menu "main menu again"

# Parti / Localitati: Graz added, its country changed from RO to DE.
qbrani_pad "Localitati"
qbrani_entry "Localitati"
check "localities browse" "Localitati"
qbrani_bar "Adaugare"
keys Enter
check "add pull-down" "Creare"
keys Enter
check "locality form" "ADAUGARE LOCALITATE"
check "a new locality's country named" "--> Romania"
tmux -L "$sock" send-keys -t "$pane" -l "Graz"
keys Enter C-y
tmux -L "$sock" send-keys -t "$pane" -l "DE"
keys Enter
check "the country's name" "--> Germania"
check "the country's hour offset" "Decalaj orar:  -1"
keys C-w
check "locality save question" "Salvati ?"
keys Enter
check "Graz in the browse" "Graz"
record_check "locality read back" "TARA=DE|DECORA=-1" "$work/db/LOC.DBF" DENUM Graz TARA DECORA
qbrani_to_menu "main menu at the end"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
