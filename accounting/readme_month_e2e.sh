#!/usr/bin/env bash
# The README's month as a new user follows it: QBRANI under tmux at 80x25 on
# the database `make demo` builds (qvdemodb --luna-goala), given exactly the
# keys of the README's "Keys:" lines of the section "The demo's month, from
# receipt to postings", in their order and nothing else. The keys are read
# from the README itself, so the run changes when the text does; the run
# only waits for the program to take each key (and for a message that goes
# by itself, as the README says). Between keys it reads the screens the
# README describes and, at the end, the tables and the two lists written to
# disc: the receipt 952.00 / VAT 152.00, the invoice 480.00 + 91.20 = 571.20
# with book value 320.00, the collection 571.20, the customer's card, the
# posting log family by family and exactly the six entries 371=401 800.00,
# 4426=401 152.00, 4111=707 480.00, 4111=4427 91.20, 607=371 320.00,
# 5311=4111 571.20; the purchase and sales VAT journals' lines.
#   accounting/readme_month_e2e.sh <build-dir> [<README.md>]
set -uo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../tools/tmux_checks.sh"
readme=${2:-$here/../README.md}
mkdb_options=--luna-goala
qbrani_run_setup "${1:-build}" readmemonth

# The keys of each "Keys:" line of the section, one line each, the keys
# separated by a unit separator.
mapfile -t lines < <(python3 - "$readme" <<'PY'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read()
start = text.index("### The demo's month, from receipt to postings")
end = text.find('\n## ', start)
for line in text[start:end if end > 0 else None].splitlines():
    if line.strip().startswith('Keys:'):
        print('\x1f'.join(re.findall(r'`([^`]+)`', line)))
PY
)
if [ "${#lines[@]}" -eq 14 ]; then ok "the README gives 14 lines of keys"; else
  bad "the README gives ${#lines[@]} lines of keys, this run reads 14"
  e2e_summary
  exit 1
fi

yy=$(date +%y)
# The receipt's number: the year's fourth after the demo's three, or the
# first when those belong to last year's December.
if [ "$(date +%m)" = 01 ]; then rec=${yy}0001; else rec=${yy}0004; fi
sheet=${yy}0001

# Checks run after a given key: at[<line>:<key>] names a function; <key>
# counts from 1, and 0 means after the line's last key.
declare -A at

# One README key: an arrow, a named key or text typed as it stands. After
# it the run waits until the program has taken it, and while a message that
# goes by itself shows.
press() {
  case "$1" in
    "→") tmux -L "$sock" send-keys -t "$pane" Right ;;
    "←") tmux -L "$sock" send-keys -t "$pane" Left ;;
    "↓") tmux -L "$sock" send-keys -t "$pane" Down ;;
    "↑") tmux -L "$sock" send-keys -t "$pane" Up ;;
    Enter | Tab | F1 | F10) tmux -L "$sock" send-keys -t "$pane" "$1" ;;
    Esc) tmux -L "$sock" send-keys -t "$pane" Escape ;;
    "Ctrl W") tmux -L "$sock" send-keys -t "$pane" C-w ;;
    *) tmux -L "$sock" send-keys -t "$pane" -l "$1" ;;
  esac
  sleep 0.2
  settle
  for _ in $(seq 1 "$(polls 10)"); do
    screen | tail -1 | grep -qF "ESC apasat" || break
    sleep 0.1
  done
}

follow() {  # <line number, from 1>
  local n=$1 i=0 key
  local -a keys_
  IFS=$'\x1f' read -r -a keys_ <<<"${lines[$((n - 1))]}"
  for key in "${keys_[@]}"; do
    i=$((i + 1))
    press "$key"
    [ -n "${at[$n:$i]:-}" ] && "${at[$n:$i]}"
  done
  [ -n "${at[$n:0]:-}" ] && "${at[$n:0]}"
}

# 1. The receipt.
at[1:0]=receipt_form
receipt_form() {
  check "1: the add form of a receipt" "ADAUGARE RECEPTIE"
  check "1: NIR, the first type, a goods receipt" "Tip: NIR   / A"
}
at[2:16]=receipt_header
receipt_header() {
  check "1: the supplier" "FURNIZOR: F - 0002    Doc: F - 952"
  check "1: the supplier's total and VAT" \
    "Total document furnizor         952.00 din care: T.V.A.         152.00"
}
at[2:0]=lot_form
lot_form() { check "1: the lot form" "ADAUGARE LOT DE INTRARE/STOC"; }
at[3:12]=lot_prices
lot_prices() {
  check "1: the purchase value" "Pret cumparare:        80.00  Valoare:       800.00"
  check "1: the delivery price" "Pret de livrare:       120.00"
}
at[3:14]=lot_saved
lot_saved() { check "1: the next lot's empty form" "Pret de livrare:         0.00"; }
at[3:0]=lot_window
lot_window() { check "1: the lot" "01   CALC01                10.000        80.00"; }
at[4:1]=receipt_validation
receipt_validation() { check "1: the validation offered" "VALIDARE / ANULARE"; }
at[4:2]=receipt_validated
receipt_validated() { wait_for "1: the receipt validated" "$rec NIR   A .* F-0002 +952\.00 +952\.00 V"; }
at[4:0]=menu_1
menu_1() { check "1: back on the main menu" "Terminare"; }

# 2. The invoice.
at[5:0]=invoice_form
invoice_form() {
  check "2: the add form of an invoice" "ADAUGARE FACTURA/DOC.IESIRE"
  check "2: the series and numbers of the range" "Nr.regim sp.: QVA - 000001       Nr.fac: 000001"
}
at[6:0]=row_form
row_form() { check "2: the row form" "ADAUGARE LOT DE IESIRE"; }
at[7:4]=lot_list
lot_list() { check "2: the lots of the item" "CALC01          V  01   $rec *       10.000       120.00"; }
at[7:8]=lot_taken
lot_taken() { check "2: the new lot taken" "Receptie: $rec"; }
at[7:10]=row_value
row_value() { check "2: the row's value with VAT" "Valoare:       571.20"; }
at[7:0]=row_window
row_window() { check "2: the row" "CALC01          MARF   01   $rec        4.000       120.00       480.00"; }
at[8:2]=invoice_totals
invoice_totals() {
  check "2: the delivery" "Total livrare:                  480.00"
  check "2: the VAT" "Total TVA:                       91.20"
  check "2: the total" "Total vinzare:                  571.20"
  check "2: the book value" "Total valoare contabila:        320.00"
}
at[8:7]=invoice_save
invoice_save() { check "2: the totals' save question" "Salvati ?"; }
at[8:8]=invoice_validated
invoice_validated() { wait_for "2: the invoice validated" "MVF   FACT  A 000001 .* F-0004 +571\.20 +571\.20 .*V"; }
at[8:0]=menu_2
menu_2() { check "2: back on the main menu" "Terminare"; }

# 3. The collection.
at[9:5]=cash_bar
cash_bar() {
  check "3: the cash journal" "Incasari si plati / Casa"
  check "3: the bar's short forms, no word cut" \
    "│Fereastra│Vizual.│Modif.│Adaugare│Inchid.│Stergere│Listare│ImpExp│Esc-revenire│"
}
at[9:0]=cash_form
cash_form() { check "3: the add form of a collection" "ADAUGARE INCASARE / Casa"; }
at[10:7]=open_invoices
open_invoices() {
  check "3: the list of invoices to collect, lei first" "│Nr.fac│Nr.regim spec.│Data    │Client   │  De incasat│"
  check "3: the invoice's rest in lei" "000001 QVA000001      "
  wait_for "3: 571.20 left to collect" "000001 QVA000001 .* F-0004 +571\.20"
}
at[10:9]=cash_filled
cash_filled() {
  check "3: the client's account" "CONT CORESPONDENT: 4111"
  check "3: the amount" "INCASAT:            0.00 x    0.000000 =       571.20"
}
at[10:13]=cash_validation
cash_validation() { check "3: the validation offered" "VALIDARE/INVALIDARE"; }
at[10:14]=cash_validated
cash_validated() { wait_for "3: the collection validated" "MIC +$sheet .* CHIT +A .* 000001 +571\.20 V"; }
at[10:0]=menu_3
menu_3() { check "3: back on the main menu" "Terminare"; }

# 4. The customer's card.
at[11:13]=extraction_form
extraction_form() { check "4: the extraction's form" "EXTRAGERE"; }
at[11:15]=the_card
the_card() {
  check "4: the invoice on the card" "FACT  QVA000001            571.20         0.00"
  check "4: the collection on the card" "CHIT  $sheet                 0.00       571.20"
  check "4: the card's totals" "TSUME                      571.20       571.20"
}
at[11:16]=cards_question
cards_question() { check "4: the question on leaving" "Golire fise clienti ? [D,N]:"; }
at[11:0]=menu_4
menu_4() { check "4: back on the main menu" "Terminare"; }

# 5. The postings.
at[12:3]=entries_before
entries_before() { check "5: the entries' browse" "Inregistrari valorice  luna: "; }
at[12:6]=run_window
run_window() { check "5: the run's window" "CONTARE AUTOMATA"; }
at[12:7]=run_log
run_log() {
  check "5: the log's receipts" "Contare intrari:"
  check "5: one receipt posted" "*   Documente de intrare contate           :  1"
  check "5: one invoice posted" "*   Documente de iesire contate           :  1"
  check "5: the open sheet reported" "nu este inchisa"
  check "5: one collection posted" "*   Inregistrari incasare/plata contate   :   1"
}
at[12:8]=entries_after
entries_after() { check "5: the entries of the month" "Inregistrari valorice  luna: "; }
at[12:0]=menu_5
menu_5() { check "5: back on the main menu" "Terminare"; }

# 6. The VAT journals.
at[13:8]=purchase_question
purchase_question() { check "6: the purchase journal's question" "Executati ?"; }
at[13:10]=purchase_dialog
purchase_dialog() {
  check "6: the purchase journal's dialog" "Cod lista:       JRNCUMP1"
  check "6: the wide journal on the dot-matrix printer" "Tip imprimanta:  MATRICEAL"
  check "6: its destinations at once" "│ Destinatia │"
}
at[13:14]=purchase_disc
purchase_disc() { check "6: the disc destination" "Destinatia:      DISC"; }
at[13:15]=purchase_written
purchase_written() { check "6: written, back on the receipts" "Receptii [ 1. Receptii]"; }
at[13:0]=menu_6
menu_6() { check "6: back on the main menu" "Terminare"; }
at[14:6]=sales_question
sales_question() { check "6: the sales journal's question" "Executati ?"; }
at[14:7]=sales_dialog
sales_dialog() {
  check "6: the sales journal's dialog" "Cod lista:       JRNVINZ1"
  check "6: its destinations at once" "│ Destinatia │"
}
at[14:11]=sales_disc
sales_disc() { check "6: the disc destination" "Destinatia:      DISC"; }
at[14:14]=end_question
end_question() { check "6: the end question" "Sfirsit program ?"; }
at[14:0]=the_end
the_end() { check "6: QBRANI ended" "EXIT=0"; }

qbrani_start R1
check "the menu bar on \"Intrari\", its first entry highlighted" "Cataloage│Intrari│"
for _ in $(seq 1 "$(polls 10)"); do
  tmux -L "$sock" capture-pane -p -e -t "$pane" | grep -qF $'\e[97m\e[44m Receptii/Intrari' && break
  sleep 0.1
done
if tmux -L "$sock" capture-pane -p -e -t "$pane" | grep -qF $'\e[97m\e[44m Receptii/Intrari'; then
  ok "\"Receptii/Intrari\" highlighted at the start"
else
  bad "\"Receptii/Intrari\" not highlighted at the start"
fi
for n in $(seq 1 14); do follow "$n"; done

# The lists on disc.
list_check() {  # <name> <file> <extended regexp>
  if grep -aqE -- "$3" "$2" 2>/dev/null; then ok "$1"; else
    bad "$1: no line /$3/ in $2"
    cat -v "$2" 2>/dev/null
  fi
}
db=$work/db
list_check "the purchase journal's line" "$db/LISTE/JRNCUMP1.LST" \
  "F952/$rec .* 952\.00 +0\.00 +800\.00 +152\.00 +0\.00 +0\.00"
list_check "the sales journal's line" "$db/LISTE/JRNVINZ1.LST" \
  "000001 +DELTA MARKET SRL .* 571\.20 +0\.00 +0\.00 +480\.00 +91\.20 +0\.00 +0\.00"

# The tables.
row_check "the receipt" "$db/TRAN.DBF" "NRTRAN=$rec" TIPDCM=NIR VAL=952.00 TVA=152.00 STARE=V
row_check "the lot: 10 in, 4 out" "$db/LOTM.DBF" "NRTRAN=$rec" CODMAT=CALC01 PCONT=80.00 \
  PLIV=120.00 STOCI=10.000 IESIRI=4.000
row_check "the invoice" "$db/FAC.DBF" NRFAC=000001 NRRS=QVA000001 CODBENEF=0004 VALINC=571.20 VALICM=91.20 \
  VALINR=320.00 VALPLA=571.20 CONT=4111
row_check "the collection" "$db/INC.DBF" NRFAC=000001 SUMA=571.20 STARE=V CONTCR=4111
entries=$(dbf_rows "$db/CEXP.DBF" | python3 -c '
import sys
rows = []
for line in sys.stdin:
    f = dict(p.split("=", 1) for p in line.rstrip("\n").split("|"))
    rows.append("%s=%s %.2f" % (f["CONTDB"], f["CONTCR"], float(f["VAL"])))
print(" ".join(sorted(rows)))')
want="371=401 800.00 4111=4427 91.20 4111=707 480.00 4426=401 152.00 5311=4111 571.20 607=371 320.00"
if [ "$entries" = "$want" ]; then ok "the month's entries: exactly the six"; else
  bad "the month's entries: $entries, not $want"
fi
e2e_summary
