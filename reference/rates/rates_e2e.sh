#!/usr/bin/env bash
# The bank take-over in the real QBRANI under tmux, against a loopback web
# server of its own (python3's http.server on 127.0.0.1, a free port): the
# two feed addresses written into the parameters through the parameter
# editor, "Cataloage" -> "Cursuri de schimb", "Adaugare" -> "Preluare curs
# operatie de la BNR" for a week (the currency typed freely), the log shown,
# the browse with the new rows; then "Preluare curs reevaluare de la BNR" for
# the month before, its log and its row. Prints "N passed, N failed". (The addresses typed reach the feed
# only because QBRANI reads its parameters from the state record.)
#   reference/rates/rates_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" rates
command -v python3 >/dev/null || {
  echo "python3 missing" >&2
  exit 1
}

# The bank's files, dated from the first day of the demo's working month
# (the current month) M: the last publication on M+6, a change of the euro
# published on M+3; each day in the file of its year (the year before M's is
# read too).
m1=$(date +%Y-%m-01)
day() {  # day <offset> [<format>]: the day M + offset
  date -d "$m1 $1 days" "+${2:-%Y-%m-%d}"
}
year=$(day 0 %Y)
feed=$work/feed
mkdir -p "$feed"
bank() {  # bank <file> <publishing date> <cube date=rate>...
  local out=$1 pub=$2
  shift 2
  {
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<DataSet xmlns="http://www.bnr.ro/xsd"><Header><PublishingDate>'"$pub"'</PublishingDate></Header><Body>'
    for c in "$@"; do
      echo '<Cube date="'"${c%=*}"'"><Rate currency="EUR">'"${c#*=}"'</Rate><Rate currency="HUF" multiplier="100">1.3100</Rate></Cube>'
    done
    echo '</Body></DataSet>'
  } >"$feed/$out"
}
cubes=("$(day 6)=5.0950" "$(day 3)=5.0930" "$(day 2)=5.0910" "$(day 1)=5.0910" "$(day 0)=5.0910"
  "$(day -1)=5.0910" "$(day -4)=5.0910")
this=() before=()
for c in "${cubes[@]}"; do
  if [ "${c:0:4}" = "$year" ]; then this+=("$c"); else before+=("$c"); fi
done
[ "${#before[@]}" -gt 0 ] || before=("$((year - 1))-12-31=5.0800")
# A month of the year before reads the file of the year before that too.
bank year$((year - 2)).xml "$((year - 2))-12-31" "$((year - 2))-12-31=5.0700"
bank daily.xml "$(day 6)" "$(day 6)=5.0950"
bank year$year.xml "$(day 6)" "${this[@]}"
bank year$((year - 1)).xml "${before[0]%=*}" "${before[@]}"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
(cd "$feed" && exec python3 -m http.server "$port" --bind 127.0.0.1 >/dev/null 2>&1) &
server=$!
trap 'kill $server 2>/dev/null; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/daily.xml')" 2>/dev/null && break
  sleep 0.1
done

pane=one
qbrani_start R1 100 30
check "menu bar" "Cataloage"
# The parameters: a section of the feed's two addresses at the end.
qbrani_pad "Parametri"
qbrani_entry "Parametri"
check "parameter editor" "Lin:"
keys C-End Enter
tmux -L "$sock" send-keys -t "$pane" -l "[CURS_SCHIMB]"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "BNRLINKULT = \"http://127.0.0.1:$port/daily.xml\""
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "BNRLINKAN = \"http://127.0.0.1:$port/yearaaaa.xml\""
keys Enter
check "the section typed" "BNRLINKAN"
keys C-w
check "save question" "Salvati ?"
keys D
check "back in the menu" "Terminare"
# The rates.
qbrani_pad "Cursuri de schimb"
check "the constants row" "Constante si functii"
keys Down Down Down Down Down Down
keys Enter
check "rate browse" "Curs operatie"
check "rate menu" "Listare selectiva"
keys Right Enter
check "add pull-down" "Preluare curs operatie de la BNR"
keys Down Enter
check "take-over dialog" "Preluare cursuri pentru operatii de la BNR"
check "its notes" "ultima zi bancara anterioara operatiei."
tmux -L "$sock" send-keys -t "$pane" -l "$(day 0 %d%m%Y)"
keys Enter
tmux -L "$sock" send-keys -t "$pane" -l "$(day 6 %d%m%Y)"
# The list typed as it comes, in lower case with its comma: taken as typed.
keys Enter C-y
tmux -L "$sock" send-keys -t "$pane" -l "eur,"
keys C-w
check "take over ?" "Preluati ?"
keys Enter
check "the log" "Preluare cursuri pentru operatii de la BNR"
check "log period" "Perioada:$(day 0 %d.%m.%Y)-$(day 6 %d.%m.%Y)"
check "log currencies, as typed" "Monede:EUR,"
# The demo carries a euro rate on the first day of the working month: the
# bank's rate of the day before replaces it; the change published on M+3
# is the rate of M+4 on.
check "the replaced rate" "EUR/$(day 0 %d.%m.%Y):Modificare curs de operatie    din  4.980000 in  5.091000"
check "the change" "EUR/$(day 4 %d.%m.%Y):Adaugare curs de operatie  5.093000"
absent "no error" "***"
keys Escape
check "browse again" "Curs operatie"
check "new row in the browse" "$(day 4 %Y.%m.%d)"
check "its rate" "5.093000"
# The revaluation take-over of the month before: the bar back on "Adaugare"
# (the pull-down the take-over ran from is closed first), its last entry.
escape_until "Preluare curs reevaluare de la BNR"
keys Escape
settle
qbrani_bar " Adaugare"
keys Enter
check "the add pull-down again" "Preluare curs reevaluare de la BNR"
down_to "entry \"Preluare curs reevaluare de la BNR\"" $'\e\\[97m\e\\[44m Preluare curs reevaluare'
check "revaluation dialog" "Preluare cursuri pentru reevaluare de la BNR"
check "its period, the month before" "Perioada: $(day -1 %Y.%m)   $(day -1 %Y.%m)   (format aaaa.ll)"
check "its notes" "Pentru reevaluare cursurile vor fi cele publicate in"
check "its notes, 2" "ultima zi bancara din luna."
check "its notes, 3" "Cursurile vor fi inscrise pentru data publicarii."
# The preset months taken as they stand.
keys Enter Enter
keys C-w
check "take over ?" "Preluati ?"
keys Enter
check "the revaluation log" "Preluare cursuri pentru reevaluare de la BNR"
check "log period" "Perioada:$(day -1 %Y.%m)-$(day -1 %Y.%m)"
check "first month admitted" " Prima luna admisa:"
check "last month admitted" "Ultima luna admisa:"
# The month's last bank day is its last day: its row added with both rates.
check "the month's row" "EUR/$(day -1 %d.%m.%Y):Adaugare   curs de reevaluare  5.091000, curs de operatie  5.091000"
keys Escape
check "browse after the revaluation" "Curs operatie"
check "the revaluation row in the browse" "$(day -1 %Y.%m.%d) EUR       5.091000       5.091000"
keys Escape Escape Escape
check "back in the main menu" "Terminare"
escape_until "Sfirsit program ?"
check "end question" "Sfirsit program ?"
keys Enter
check "exit level 0" "EXIT=0"
e2e_summary
