# Screen checks shared by the tmux runs of the real programs; sourced by each
# run, never run itself. A run calls tmux_run_setup (or qbrani_run_setup),
# starts its program in tmux server $sock (QBRANI through qbrani_start or
# qbrani_window), sets $pane to the window its keys go to and its checks
# read, and ends with e2e_summary.
#   check <name> <text>    waits up to 10 s for the text on the screen
#   absent <name> <text>   the text is not on the screen half a second later
#   said <name> <text>     the message line has shown the text at some time
#                          (read from the program's message log, so a message
#                          that flashes by is seen however busy the machine)
#   keys <key>...          tmux send-keys, then a short pause
#   on <pane> <command>... one command against another window
#   qbrani_pad <entry>     QBRANI's menu bar moved right to the pad whose
#                          pull-down shows the entry (found by its text, so
#                          a new pad on the bar moves nothing here)
#   qbrani_bar <pad>       the menu bar moved right until the pad itself is
#                          highlighted (a pad that runs without a pull-down)
#   choose <entry>         down a document's pull-down (as "VALIDARE /
#                          ANULARE") until the entry is highlighted, Enter
#   doc_type <jur> <type>  the type chosen in "Adaugare document"
#   anaf_offline           the VAT-status query of $work/db switched on and
#                          out of reach: said once, it only warns
#   qbrani_receipt <type> <number> <supplier> <invoice> <lot>...
#                          from the receipts' browse: a receipt of the type
#                          added, its header typed and saved, its lots typed,
#                          the lot window left showing them
#   dbf_rows <file>        the live rows of a table, "FIELD=value|..." each
#   dbf_fields <file>      its columns, "FIELD:type:width" each
#   row_check <name> <file> <FIELD=value>...
#                          some live row of the table has every value given
# Each check prints "ok   <name>" or "FAIL <name>" and is counted.
#
# Every wait and pause is multiplied by one factor, QV_TIMEOUT_SCALE (ctest
# sets it from the machine's load when the build was configured; otherwise it
# is taken from the load now): a loaded machine waits longer, it never fails
# sooner. A check that times out says what it waited for and keeps the last
# screen in $QV_E2E_SCREENS (default /tmp/qv_e2e_screens).

passed=0
failed=0
pane=e2e

# The factor: a whole number from 1 to 8, 1 on a quiet machine.
if ! [[ ${QV_TIMEOUT_SCALE:-} =~ ^[1-9][0-9]*$ ]]; then
  QV_TIMEOUT_SCALE=$(awk -v n="$(nproc)" '{ s = int(1 + 2 * $1 / n); print (s > 8 ? 8 : s) }' \
    /proc/loadavg 2>/dev/null || echo 1)
fi
export QV_TIMEOUT_SCALE
# Polls of 0.1 s: <seconds> of waiting, scaled.
polls() { echo $(($1 * 10 * QV_TIMEOUT_SCALE)); }
# The pause after keys: 0.4 s, a little longer on a loaded machine.
key_pause=$(awk -v f="$QV_TIMEOUT_SCALE" 'BEGIN { printf "%.1f", 0.4 + 0.2 * (f - 1) }')
shots=${QV_E2E_SCREENS:-/tmp/qv_e2e_screens}

ok() {
  passed=$((passed + 1))
  echo "ok   $1"
}
bad() {
  failed=$((failed + 1))
  echo "FAIL $1"
}
screen() { tmux -L "$sock" capture-pane -p -t "$pane"; }
# A timed-out wait: what was awaited, on which screen (its top rows), and
# where the whole last screen is kept.
timed_out() {  # <name> <what was awaited> <seconds>
  local s file
  s=$(screen 2>/dev/null)
  mkdir -p "$shots" 2>/dev/null
  file="$shots/${sock:-run}_$((passed + failed + 1)).txt"
  printf '%s\n' "$s" >"$file" 2>/dev/null || file="(not saved)"
  bad "$1: $2 not seen within $(($3 * QV_TIMEOUT_SCALE)) s (factor $QV_TIMEOUT_SCALE) on the screen headed \"$(grep -m1 -v '^ *$' <<<"$s" | sed 's/  */ /g')\"; last screen in $file"
  echo "$s"
}
check() {
  local s
  for _ in $(seq 1 "$(polls 10)"); do
    s=$(screen)
    if grep -qF -- "$2" <<<"$s"; then
      ok "$1"
      return
    fi
    sleep 0.1
  done
  timed_out "$1" "\"$2\"" 10
}
absent() {
  sleep 0.5
  if screen | grep -qF -- "$2"; then
    bad "$1"
    screen
  else ok "$1"; fi
}
# The program's message log (QV_MESSAGE_LOG, set by qbrani_command): every
# text its message line showed, a line each.
messages=""
said() {
  for _ in $(seq 1 "$(polls 10)"); do
    if [ -n "$messages" ] && grep -qF -- "$2" "$messages" 2>/dev/null; then
      ok "$1"
      return
    fi
    sleep 0.1
  done
  bad "$1: \"$2\" never shown on the message line (log ${messages:-none})"
  [ -n "$messages" ] && cat "$messages" 2>/dev/null
}
# A message that waits a moment on its own (as "ESC apasat => Abandon"):
# shown, as its log says, and then gone from the screen without a key, so
# the next key goes to the window under it.
said_and_gone() {  # <name> <text>
  said "$1" "$2"
  for _ in $(seq 1 "$(polls 10)"); do
    screen | grep -qF -- "$2" || return 0
    sleep 0.1
  done
  timed_out "$1 (gone)" "the end of \"$2\"" 10
}
keys() {
  tmux -L "$sock" send-keys -t "$pane" "$@"
  sleep "$key_pause"
}
# The processor ticks used so far by the programs of the pane (the pane's
# process and its children).
pane_ticks() {
  local top pids p t=0
  top=$(tmux -L "$sock" display-message -p -t "$pane" '#{pane_pid}' 2>/dev/null) || return
  pids="$top $(pgrep -P "$top" 2>/dev/null)"
  for p in $pids; do
    # utime and stime, fields 14 and 15 of /proc/<pid>/stat (after the name).
    t=$((t + $(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$t"
}
# Waits until the pane's program has used no processor time for 0.3 s: it
# has taken the keys sent and waits for more (at most 10 s, scaled).
settle() {
  local last now
  last=$(pane_ticks)
  for _ in $(seq 1 "$(polls 10)"); do
    sleep 0.3
    now=$(pane_ticks)
    [ "$now" = "$last" ] && return 0
    last=$now
  done
}
# Esc, each one after the program has taken the one before, while any of the
# texts shows (at most three): a form left with Esc. The message of its
# abandon ("ESC apasat => Abandon") goes on its own: it is waited out, never
# answered, so no Esc reaches the window under it.
escape_while() {  # <text>...
  local args=() t
  for t in "$@"; do args+=(-e "$t"); done
  for _ in 1 2 3 4; do
    settle
    if screen | grep -qF "ESC apasat"; then
      for _ in $(seq 1 "$(polls 10)"); do
        screen | grep -qF "ESC apasat" || break
        sleep 0.1
      done
      continue
    fi
    screen | grep -qF "${args[@]}" || return 0
    keys Escape
  done
}
# Esc, each one after the program has taken the one before, until the text
# shows (at most three).
escape_until() {  # <text>
  for _ in 1 2 3; do
    settle
    screen | grep -qF -- "$1" && return 0
    keys Escape
  done
}
on() {
  local pane=$1
  shift
  "$@"
}
e2e_summary() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
# Types the text as it is, then Enter.
type_in() {
  tmux -L "$sock" send-keys -t "$pane" -l "$1"
  keys Enter
}
# Waits up to 20 s for a line of the screen matching the pattern.
wait_for() {  # <name> <extended regexp>
  for _ in $(seq 1 "$(polls 20)"); do
    if screen | grep -qE -- "$2"; then
      ok "$1"
      return
    fi
    sleep 0.1
  done
  timed_out "$1" "/$2/" 20
}
# From a browse back to QBRANI's main menu: the browse's status line first,
# then Esc until the bar's "Terminare" shows.
qbrani_to_menu() {  # <name>
  for _ in $(seq 1 "$(polls 10)"); do
    screen | tail -1 | grep -q "Help   Fx   Esc" && break
    sleep 0.1
  done
  for _ in 1 2 3; do
    screen | grep -qF "Terminare" && break
    keys Escape
  done
  check "$1" "Terminare"
}

# A scratch folder $work and a tmux server $sock named after the run, both
# gone at exit.
tmux_run_setup() {  # <name>
  command -v tmux >/dev/null || {
    echo "tmux missing" >&2
    exit 1
  }
  work=$(mktemp -d "/tmp/qv_$1_XXXXXX")
  sock="$1$$"
  messages="$work/messages.log"
  trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
}

# QBRANI ($bin) and the demo builder ($mkdb) of build folder $1, and a fresh
# demo database in $work/db, built with the options in $mkdb_options when a
# run sets them (--luna-goala: the new user's demo of `make demo`).
qbrani_run_setup() {  # <build-dir> <name>
  bin="$1/programs/operations/QBRANI"
  mkdb="$1/tools/qvdemodb"
  [ -x "$bin" ] && [ -x "$mkdb" ] || {
    echo "QBRANI or qvdemodb missing" >&2
    exit 1
  }
  tmux_run_setup "$2"
  # shellcheck disable=SC2086 # the options are words
  "$mkdb" ${mkdb_options:-} "$work/db" >/dev/null || {
    echo "demo database not built" >&2
    exit 1
  }
}

# The shell line running QBRANI over $work/db as workstation <station> (with
# further NAME=value settings), its exit level shown after it ends.
qbrani_command() {  # <station> [NAME=value ...]
  local station=$1
  shift
  echo "TERM=xterm-256color STATION=$station QV_MESSAGE_LOG=$messages $* $bin $work/db; echo EXIT=\$?; sleep 600"
}

# QBRANI in a new tmux session named $pane, 80x25 unless given.
qbrani_start() {  # <station> [<columns> <rows>]
  tmux -L "$sock" new-session -d -s "$pane" -x "${2:-80}" -y "${3:-25}" "$(qbrani_command "$1")"
}

# QBRANI in a new window of a running session (several workstations).
qbrani_window() {  # <session> <window> <station> [NAME=value ...]
  local session=$1 window=$2
  shift 2
  tmux -L "$sock" new-window -d -t "$session" -n "$window" "$(qbrani_command "$@")"
}

# Moves QBRANI's menu bar right, pad by pad and round the bar at most once,
# until the open pull-down shows <entry>; at least one move, so the pull-down
# found is the one Enter chooses from (also when the bar opened on it).
# Counted as a check.
qbrani_pad() {  # <entry>
  local before s
  for _ in $(seq 1 12); do
    before=$(screen)
    tmux -L "$sock" send-keys -t "$pane" Right
    for _ in $(seq 1 "$(polls 2)"); do
      sleep 0.1
      s=$(screen)
      [ "$s" != "$before" ] && break
    done
    sleep 0.2
    if screen | grep -qF -- "$1"; then
      ok "pad of \"$1\""
      return
    fi
  done
  bad "pad of \"$1\": not found along the menu bar"
  screen
}

# Moves QBRANI's menu bar right, round the bar at most once, until the pad
# <pad> itself is the highlighted one (white on blue): for a pad whose
# command runs without a pull-down. Counted as a check.
qbrani_bar() {  # <pad>
  for _ in $(seq 1 12); do
    if tmux -L "$sock" capture-pane -p -e -t "$pane" | grep -qF -- $'\e[97m\e[44m'"$1"; then
      ok "pad \"$1\""
      return
    fi
    keys Right
  done
  bad "pad \"$1\": not highlighted along the menu bar"
  screen
}

# An extended regexp matching the text as it is.
ere_quote() {  # <text>
  sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1"
}

# Down the open list until a line of the screen with its colours matches the
# extended regexp, then Enter. Counted as a check named <name>.
down_to() {  # <name> <extended regexp over the coloured screen>
  for _ in $(seq 1 15); do
    if tmux -L "$sock" capture-pane -p -e -t "$pane" | grep -qE -- "$2"; then
      ok "$1"
      keys Enter
      return
    fi
    keys Down
  done
  bad "$1: not found in the list"
  screen
}

# Down the open pull-down until <entry> is the highlighted one (white on
# blue), then Enter. Counted as a check.
qbrani_entry() {  # <entry>
  down_to "entry \"$1\"" $'\e\\[97m\e\\[44m '"$(ere_quote "$1")"
}

# Down a document's own pull-down (black on white highlight, as the
# validation's "VALIDARE / ANULARE") until <entry> is the highlighted one,
# then Enter. Counted as a check.
choose() {  # <entry>
  down_to "entry \"$1\"" $'\e\\[30m\e\\[47m '"$(ere_quote "$1")"
}

# In "Adaugare document", down to the type <type> of journal <journal>
# (highlighted), then Enter. Counted as a check.
doc_type() {  # <journal> <type>
  # The list starts on the current document's type: Home first.
  keys Home
  down_to "$2: the type chosen" $'\e\\[44m'"$1 +$2 "
}

# The VAT-status query of the validations switched on in the parameters
# (the demo ships it off: VALID_ANAF "NU" in [INTRARI] and [IESIRI] of the
# state table's memo, turned into "DA" in place, the same length) and sent
# to a closed loopback port of the database in $work/db, so it only warns,
# once per run.
anaf_offline() {
  mkdir -p "$work/db/E5P/D394"
  printf '[ANAFWS]\r\nURL = "http://127.0.0.1:9/tva"\r\nTIMEOUT = 2\r\n' >"$work/db/E5P/D394/D394.INI"
  sed -i 's/VALID_ANAF = "NU"/VALID_ANAF = "DA"/g' "$work/db/STARE.DBT"
}

# From the browse of a receipts journal (its menu bar waiting): "Adaugare",
# the type chosen in "Adaugare document" (found by its code), the proposed
# number checked; the header (number, model and date as proposed, warehouse
# 01, the supplier F-<supplier>, its invoice "F" <invoice> of today; where
# the header asks for the supplier document's total and VAT ("Total document
# furnizor" without an import's "Valoare:"), the figures its lots make, at
# 19 % VAT, 9 % for ZAH01; then what $receipt_header_keys names: a function
# typing the type's own fields)
# saved with Tab; each lot "<item> <quantity> <price> [<text>]" typed in the
# lot form (the text, when given, awaited before the save), saved with Ctrl W
# and "Salvati ?"; the next lot's empty form left with Esc. It ends in the lot
# window, which shows the lots; the caller checks them and goes on.
receipt_header_keys=""
qbrani_receipt() {  # <type> <number> <supplier> <invoice> <lot>...
  local type=$1 number=$2 supplier=$3 invoice=$4 lot item quantity price text
  shift 4
  qbrani_bar Adaugare
  keys Enter
  check "$type: document types" "Adaugare document"
  doc_type MR "$type"
  check "$type: add form" "ADAUGARE RECEPTIE"
  check "$type: proposed number" "$number Tip: $type"
  keys Enter Enter Enter
  type_in 01
  keys Enter
  type_in "$supplier"
  type_in F
  type_in "$invoice"
  keys Enter
  if screen | grep -qF "Total document furnizor" && ! screen | grep -qF "Valoare:"; then
    local figures
    figures=$(printf '%s\n' "$@" | awk '{ v = $2 * $3; net += v; vat += v * ($1 == "ZAH01" ? 0.09 : 0.19) }
      END { printf "%.2f %.2f", net + vat, vat }')
    type_in "${figures% *}"
    type_in "${figures#* }"
  fi
  [ -n "$receipt_header_keys" ] && "$receipt_header_keys"
  # Tab saves the header and opens a new lot's form.
  keys Tab
  for lot in "$@"; do
    read -r item quantity price text <<<"$lot"
    check "$type: lot form ($item)" "ADAUGARE LOT DE INTRARE/STOC"
    type_in "$item"
    type_in "$quantity"
    type_in "$price"
    [ -n "$text" ] && check "$type: $item's form shows \"$text\"" "$text"
    keys C-w
    check "$type: save question ($item)" "Salvati ?"
    keys Enter
  done
  check "$type: the next lot's form" "ADAUGARE LOT DE INTRARE/STOC"
  keys Escape
  said_and_gone "$type: lot form left" "ESC apasat => Abandon"
}

# The live rows of a table file, "FIELD=value|..." each, values trimmed.
dbf_rows() {  # <dbf file>
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, hlen, rlen = struct.unpack('<IHH', data[4:12])
fields, pos = [], 32
while data[pos] != 0x0D:
    width = data[pos + 16]
    if data[pos + 11:pos + 12] == b'C':  # a text over 255 keeps the high byte in the decimals
        width += data[pos + 17] * 256
    fields.append((data[pos:pos + 11].split(b'\0')[0].decode(), width))
    pos += 32
for i in range(count):
    rec = data[hlen + i * rlen: hlen + (i + 1) * rlen]
    if rec[:1] == b'*':
        continue
    at, out = 1, []
    for name, width in fields:
        out.append(name + '=' + rec[at:at + width].decode('cp852').strip())
        at += width
    print('|'.join(out))
PY
}

# The columns of a table file, "FIELD:type:width" each (texts over 255 wide
# counted whole).
dbf_fields() {  # <dbf file>
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
pos = 32
while data[pos] != 0x0D:
    kind = chr(data[pos + 11])
    width = data[pos + 16] + (data[pos + 17] * 256 if kind == 'C' else 0)
    print('%s:%s:%d' % (data[pos:pos + 11].split(b'\0')[0].decode(), kind, width))
    pos += 32
PY
}

# A check: some live row of the table has every FIELD=value given (the
# rows are printed when none has).
row_check() {  # <name> <dbf file> <FIELD=value>...
  local name=$1 file=$2 table line pair all
  shift 2
  table=$(dbf_rows "$file")
  while IFS= read -r line; do
    all=1
    for pair in "$@"; do
      [[ "|$line|" == *"|$pair|"* ]] || {
        all=0
        break
      }
    done
    if [ "$all" = 1 ]; then
      ok "$name"
      return
    fi
  done <<<"$table"
  bad "$name: no row of $(basename "$file") with $*"
  echo "$table"
}
