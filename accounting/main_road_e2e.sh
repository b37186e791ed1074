#!/usr/bin/env bash
# The main road through QBRANI under tmux on a fresh demo database, with no
# data fixed by hand: 10 pieces of CALC01 received from the VAT-registered
# supplier F-0002 at 80.00 lei + 19 % (supplier document 952.00, VAT
# 152.00) and validated; 4 of them invoiced to the customer F-0004 at
# 100.00 lei (476.00, VAT 76.00, book value 320.00), its account 4111 the
# firm's, and validated; 476.00 collected in "MIC" on the invoice and
# validated; the customer cards ("- fise in lei") showing 476.00 invoiced
# and 476.00 collected; "Contare automata" for the month; the unpaid
# invoices ("F.neincasate-lei", wider than the A4 paper) shown on the
# screen. Then three lists printed to disc files (destination DISC of the
# list dialog, in the folder LISTE): the purchase VAT journal ("Jurnal
# pentru cumparari", F10 on the receipts), the sales VAT journal ("Jurnal
# pentru vinzari", F10 on the invoices, wider than the proposed A4 paper
# yet written whole: a disc file has no paper) and the analytic balance of
# the month's stock cards by item and price ("Fise de magazie", "Balanta
# analitica"). After the program ends, the
# lists and the tables agree to the cent: the journals' lines 952.00 =
# 800.00 + VAT 152.00 and 476.00 = 400.00 + VAT 76.00; the card of CALC01
# at 80.00 with 10 / 800.00 in, 4 / 320.00 out, 6 / 480.00 final; the
# lot's stock 6 (10 in, 4 out), the invoice 476.00 / 320.00 / collected
# 476.00, and the entries 371 = 401 800.00, 4426 = 401 152.00, 4111 = 707
# 400.00, 4111 = 4427 76.00, 607 = 371 320.00, 5311 = 4111 476.00 (the
# entries' amounts are kept with 3 decimals). The VAT-status queries of the
# validations go to a closed loopback port, so they only warn.
#   accounting/main_road_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../tools/tmux_checks.sh"
# The new user's demo: its sample receipts validated and posted in the month
# before, the working month empty.
mkdb_options=--luna-goala
qbrani_run_setup "${1:-build}" mainroad
mkdir -p "$work/db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:9/tva"\r\nTIMEOUT = 2\r\n' \
  >"$work/db/E5P/D394/D394.INI"

cursor_row() { tmux -L "$sock" display -p -t "$pane" '#{cursor_y}'; }

yy=$(date +%y)
# The receipt's number: the year's fourth after the demo's three, or the
# first when those belong to last year's December.
if [ "$(date +%m)" = 01 ]; then rec=${yy}0001; else rec=${yy}0004; fi
qbrani_start R1
check "menu bar" "Cataloage│Intrari│"

# The receipt: "MR", type NIRC, warehouse 01, supplier F-0002, its document
# 952 of 952.00 with VAT 152.00; the lot: 10 x 80.00, markup 25 % (delivery
# price 100.00); validated.
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice" "Selectare jurnal/familie de jurnale"
keys Enter
check "the receipts" "Receptii [ 1. Receptii]"
keys Right Right Right Enter
check "receipt types" "NIRC"
keys Home Down Enter
check "receipt form" "ADAUGARE RECEPTIE"
keys Enter Enter Enter
type_in 01
keys Enter
type_in 0002
type_in F
type_in 952
keys Enter
type_in 952
type_in 152
keys Tab
check "lot form" "ADAUGARE LOT DE INTRARE/STOC"
type_in CALC01
type_in 10
type_in 80
keys Enter Enter Enter Enter
type_in 25
check "the delivery price" "Pret de livrare:       100.00"
keys C-w
check "the lot's save question" "Salvati ?"
keys Enter
check "the next lot's empty form" "Pret de livrare:         0.00"
keys Escape
said_and_gone "lot form left" "ESC apasat => Abandon"
check "the lot" "CALC01                10.000        80.00"
keys Enter
check "receipt validation" "VALIDARE / ANULARE"
keys Enter
check "the receipt validated" "MR    01   $rec NIRC  A"
check "its supplier document" "952.00       952.00 V"
qbrani_to_menu "menu after the receipt"

# The invoice: "MVF  FACT" of the range QVA to the customer F-0004, 4 pieces
# from the new lot; validated final with its totals.
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices" "Facturi/iesiri [ 1. Facturi-lei]"
keys Right Right Right Enter
check "invoice types" "Adaugare document"
keys Home Down Enter
check "invoice form" "ADAUGARE FACTURA/DOC.IESIRE"
type_in QVA
keys Enter Enter Enter Enter Enter
type_in 0004
check "the invoice row form" "ADAUGARE LOT DE IESIRE"
type_in CALC01
keys Enter Enter
check "the lot pick list" "$rec"
# The demo's validated lots come first: down past each of them.
others=$(screen | grep -E '[0-9]{2}000[1-9]' | grep -cv "$rec")
for _ in $(seq 1 "$others"); do keys Down; done
keys Enter
check "the new lot" "Receptie: $rec"
type_in 4
keys C-w
escape_while "ADAUGARE LOT DE IESIRE"
check "the invoice rows" "Loturi de iesire"
keys Escape
check "invoice validation" "Validare finala"
keys Enter
check "the delivery" "Total livrare:                  400.00"
check "the VAT" "Total TVA:                       76.00"
check "the book value" "Total valoare contabila:        320.00"
keys Enter Enter Enter Enter Enter
check "the totals' save question" "Salvati ?"
keys Enter
check "the invoice validated" "MVF   FACT  A 000001"
qbrani_to_menu "menu after the invoice"

# The collection: "MIC", CHIT on invoice 000001, its open 476.00 as it comes,
# validated from the menu that follows the save.
qbrani_bar "Incasari/Plati"
keys Enter
check "journal choice of the cash" "Selectare jurnal/familie de jurnale"
keys Enter
check "the cash journal" "Incasari si plati / Casa"
qbrani_bar "Adaugare"
keys Enter
check "cash document types" "Adaugare document"
keys Home Enter
check "collection form" "ADAUGARE INCASARE / Casa"
keys Enter Enter Enter Enter Enter Enter
type_in 000001
check "the invoice's account" "CONT CORESPONDENT: 4111"
check "its open amount" "476.00"
keys Enter Enter Enter Enter
check "the collection's validation" "VALIDARE/INVALIDARE"
keys Enter
check "the collection validated" "000001       476.00 V"
qbrani_to_menu "menu after the collection"

# The customer cards, "- fise in lei": 476.00 invoiced, 476.00 collected.
qbrani_pad "Fise clienti"
qbrani_entry "Fise clienti    "
check "the cards" "Fise clienti [1. Clienti in lei si valuta]"
keys Right Right Enter
qbrani_entry "- fise in lei"
check "the extraction form" "EXTRAGERE"
keys C-w
check "the extraction's end" "Extragere cu criteriile curente"
keys Escape
check "the invoice on the card" "FACT  QVA000001            476.00         0.00"
check "the collection on the card" "CHIT  ${yy}0001                 0.00       476.00"
check "the card's totals" "TSUME                      476.00       476.00"
escape_until "Golire fise clienti"
check "the question on leaving the cards" "Golire fise clienti ? [D,N]:"
keys D Enter
check "menu after the cards" "Terminare"

# The month's postings.
qbrani_pad "Contare"
qbrani_entry "Contare"
check "the entries browse" "Inregistrari valorice"
keys Right Right Enter
check "the run window" "CONTARE AUTOMATA"
keys C-w
check "the run's log" "Contare automata perioada:"
keys Escape
check "the month in the title" "Inregistrari valorice  luna: "
keys PPage
check "the collection's entry" "CHIT  ${yy}0001 "
keys Escape
check "menu after the postings" "Terminare"

# The list dialog: Enter from field to field, each time until the cursor
# has moved, up to the field labelled <label>; F1 there offers its values.
# A dialog whose printer and paper fit the list opens on its destination
# menu by itself; DISC is the menu's fourth entry.
cursor_at() { tmux -L "$sock" display -p -t "$pane" '#{cursor_y} #{cursor_x}'; }
walk_to() {  # <name> <label>
  local row at
  for _ in $(seq 1 15); do
    row=$(screen | grep -n -- "$2" | head -1 | cut -d: -f1)
    if [ -n "$row" ] && [ "$(cursor_row)" = $((row - 1)) ]; then
      ok "$1"
      return
    fi
    at=$(cursor_at)
    tmux -L "$sock" send-keys -t "$pane" Enter
    for _ in $(seq 1 20); do
      sleep 0.1
      [ "$(cursor_at)" != "$at" ] && break
    done
  done
  bad "$1: the cursor not on \"$2\""
  screen
}
pick_disc() {  # <name>
  check "$1: the destinations" "│ Destinatia │"
  keys Down Down Down Enter
  check "$1: the disc destination" "Destinatia:      DISC"
}

# The purchase VAT journal: F10 on the receipts, "Jurnal pentru cumparari".
qbrani_pad "Receptii/Intrari"
keys Enter
check "journal choice again" "Selectare jurnal/familie de jurnale"
keys Enter
check "the receipts again" "Receptii [ 1. Receptii]"
keys F10
check "the receipts' operations" "Jurnal pentru cumparari"
keys Enter
check "the purchase journal's question" "Executati ?"
keys Left Enter
check "the purchase journal's dialog" "Cod lista:       JRNCUMP1"
walk_to "the purchase journal: at the destination" "Destinatia:"
keys F1
pick_disc "the purchase journal"
keys Enter
qbrani_to_menu "menu after the purchase journal"

# The sales VAT journal: F10 on the invoices, "Jurnal pentru vinzari".
qbrani_pad "Facturi/Iesiri"
qbrani_entry "Facturi/Iesiri"
check "the invoices again" "Facturi/iesiri [ 1. Facturi-lei]"
keys F10
check "the invoices' operations" "Jurnal pentru vinzari"
keys Enter
check "the sales journal's question" "Executati ?"
keys Left Enter
check "the sales journal's dialog" "Cod lista:       JRNVINZ1"
# Its page (139 columns) is wider than the A4 paper holds (133): a disc file
# has no paper, so it is written whole whatever the paper.
pick_disc "the sales journal"
keys Enter
check "the invoices after the journal" "Facturi/iesiri [ 1. Facturi-lei]"

# The unpaid invoices in lei to the screen: the date question draws its
# field beside "(inclusiv)"; the list, 143 columns, goes to the viewer.
qbrani_bar "Listare"
keys Enter
qbrani_entry "F.neincasate-lei"
check "the unpaid list's date question" "Pina la data:   /  /     (inclusiv)"
keys Enter
check "the unpaid list's dialog" "Cod lista:       FACNEINC"
for _ in $(seq 1 20); do
  screen | grep -qF "│ Destinatia │" && break
  sleep 0.1
done
if ! screen | grep -qF "│ Destinatia │"; then
  walk_to "the unpaid list: at the destination" "Destinatia:"
  keys F1
fi
check "the unpaid list: the destinations" "│ Destinatia │"
keys Down Down Enter
check "the screen destination" "Destinatia:      ECRAN"
keys Enter
check "the unpaid list in the viewer" "Facturi emise in lei si neincasate"
keys Escape
# The viewer left: the "Listare" pull-down it came from is closed as well.
check "the list menu after the viewer" "F.neincasate-lei"
keys Escape
check "the invoices after the viewer" "Facturi/iesiri [ 1. Facturi-lei]"
qbrani_to_menu "menu after the sales journal"

# The stock cards of the month by item and price ("P"), their analytic
# balance to disc, the cards emptied on leaving.
qbrani_pad "Fise de magazie"
qbrani_entry "Fise de magazie"
check "the stock cards' menu" "Vizualizare │ Extragere │ Calcul iesiri │ Listare │Export│ Esc-revenire"
keys Right Enter
qbrani_entry "Luna curenta"
check "the extraction of the stock cards" "Fise pe articole/Pu/Lot [' ',P,L]"
keys Enter Enter Enter Enter Enter Enter
tmux -L "$sock" send-keys -t "$pane" -l P
keys C-w
check "the extraction's confirmation" "Corect ?"
keys D
check "the price card's total row" "CALC01          TSUME"
keys Escape Right Right Enter
qbrani_entry "Balanta analitica    "
check "the balance's dialog" "Cod lista:       BALA"
walk_to "the balance: at the destination" "Destinatia:"
keys F1
pick_disc "the analytic balance"
keys Enter
check "the lists again" "Balanta analitica/A4"
keys Escape Escape
check "the question on leaving the stock cards" "Golire fise de magazie ? [D,N]:"
keys D Enter
check "menu at the end" "Terminare"
keys Escape
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"

# The lists on disc show the same figures: the receipt's line of the
# purchase journal, the invoice's line of the sales journal, the card of
# CALC01 at 80.00 in the analytic balance (opening, in, out, final).
list_check() {  # <name> <file> <extended regexp>
  if grep -aqE -- "$3" "$2" 2>/dev/null; then
    ok "$1"
  else
    bad "$1: no line /$3/ in $2"
    cat -v "$2" 2>/dev/null
  fi
}
lists=$work/db/LISTE
list_check "the purchase journal's line" "$lists/JRNCUMP1.LST" \
  "F952/$rec .* 952\.00 +0\.00 +800\.00 +152\.00 +0\.00 +0\.00"
list_check "the sales journal's line" "$lists/JRNVINZ1.LST" \
  "000001 +DELTA MARKET SRL .* 476\.00 +0\.00 +0\.00 +400\.00 +76\.00 +0\.00 +0\.00"
list_check "the stock card at 80.00" "$lists/BALA.LST" \
  "CALC01 .* 0\.000 +80\.00 +0\.00 +10\.000 +800\.00 +4\.000 +320\.00 +6\.000 +80\.00 +480\.00"

# The tables agree.
db=$work/db
row_check "the receipt" "$db/TRAN.DBF" "NRTRAN=$rec" VAL=952.00 TVA=152.00
row_check "the lot: 10 in, 4 out" "$db/LOTM.DBF" "NRTRAN=$rec" CODMAT=CALC01 PCONT=80.00 \
  STOCI=10.000 IESIRI=4.000
row_check "the invoice" "$db/FAC.DBF" NRFAC=000001 VALINC=476.00 VALINR=320.00 VALPLA=476.00 \
  CONT=4111
row_check "the collection" "$db/INC.DBF" NRFAC=000001 SUMA=476.00 STARE=V
for entry in "371 401 800.000 $rec" "4426 401 152.000 $rec" \
  "4111 707 400.000 000001" "4111 4427 76.000 000001" "607 371 320.000 000001" \
  "5311 4111 476.000 ${yy}0001"; do
  read -r db_ cr val doc <<<"$entry"
  row_check "entry $db_ = $cr $val" "$db/CEXP.DBF" "NRDOC=$doc" "CONTDB=$db_" "CONTCR=$cr" "VAL=$val"
done

# python3-dbf reads the same figures back, and the month's entries are
# exactly the six of these documents: the demo's samples belong to the
# month before.
if /usr/bin/python3 -c 'import dbf' 2>/dev/null; then
  said=$(/usr/bin/python3 - "$db" "$rec" <<'PY'
import sys, dbf
db, rec = sys.argv[1], sys.argv[2]
def rows(name):
    t = dbf.Table(db + '/' + name + '.DBF', codepage='cp852')
    t.open(dbf.READ_ONLY)
    out = [r for r in t if not dbf.is_deleted(r)]
    return t, out
bad = []
def want(what, got, expected):
    if got != expected:
        bad.append('%s: %r, not %r' % (what, got, expected))
_, tran = rows('TRAN')
r = [x for x in tran if x.nrtran.strip() == rec]
want('the receipt', [(float(x.val), float(x.tva), x.stare.strip()) for x in r], [(952.0, 152.0, 'V')])
_, fac = rows('FAC')
want('the invoice', [(x.nrfac.strip(), x.codbenef.strip(), float(x.valinc), float(x.valinr),
                      float(x.valpla), x.cont.strip()) for x in fac],
     [('000001', '0004', 476.0, 320.0, 476.0, '4111')])
_, inc = rows('INC')
want('the collection', [(float(x.suma), x.stare.strip(), x.contcr.strip()) for x in inc
                        if x.nrfac.strip() == '000001'], [(476.0, 'V', '4111')])
_, cexp = rows('CEXP')
got = sorted((x.contdb.strip(), x.contcr.strip(), round(float(x.val), 2), x.nrdoc.strip())
             for x in cexp)
col = '%s0001' % rec[:2]
want('the entries', got, sorted([('371', '401', 800.0, rec), ('4426', '401', 152.0, rec),
                                 ('4111', '707', 400.0, '000001'), ('4111', '4427', 76.0, '000001'),
                                 ('607', '371', 320.0, '000001'), ('5311', '4111', 476.0, col)]))
print('\n'.join(bad) if bad else 'ok')
PY
  )
  if [ "$said" = ok ]; then ok "python3-dbf reads the figures; the month's entries are these only"; else
    bad "python3-dbf: $said"
  fi
fi
e2e_summary
