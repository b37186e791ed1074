#!/usr/bin/env bash
# QBRANU under tmux on a fresh demo database whose "Utilitare" command
# "Update online al bazei de date" holds a script naming a function that
# does not exist: chosen from the menu, the command ends with the error's
# line on the screen and in the error log; the menu is drawn again whole and
# the program goes on to "Terminare" with exit level 0.
#   programs/utility/command_error_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" qbranu_error
bin="$(cd "${1:-build}" && pwd)/programs/utility/QBRANU"
[ -x "$bin" ] || {
  echo "QBRANU missing" >&2
  exit 1
}

# The command's script: a new memo block at the end of GCMD.DBT, named by
# the command's CMD field.
python3 - "$work/db/GCMD.DBF" "$work/db/GCMD.DBT" <<'PY' || exit 1
import struct, sys
dbf, dbt = bytearray(open(sys.argv[1], 'rb').read()), bytearray(open(sys.argv[2], 'rb').read())
count, hlen, rlen = struct.unpack('<IHH', dbf[4:12])
fields, pos, off = {}, 32, 1
while dbf[pos] != 0x0D:
    name = dbf[pos:pos + 11].split(b'\0')[0].decode()
    fields[name] = (off, dbf[pos + 16])
    off += dbf[pos + 16]
    pos += 32
block = struct.unpack('<I', dbt[0:4])[0]
dbt += b'\0' * (block * 512 - len(dbt))
dbt += (b'NUEXISTA()\r\n\x1a\x1a').ljust(512, b'\0')
dbt[0:4] = struct.pack('<I', block + 1)
for r in range(count):
    at = hlen + r * rlen
    code_off, code_len = fields['COD']
    if dbf[at + code_off:at + code_off + code_len].decode().strip() == 'UUUPDT':
        cmd_off, cmd_len = fields['CMD']
        dbf[at + cmd_off:at + cmd_off + cmd_len] = str(block).rjust(cmd_len).encode()
open(sys.argv[1], 'wb').write(dbf)
open(sys.argv[2], 'wb').write(dbt)
PY

pane=u
# Started in the run's folder: the error log is written there.
tmux -L "$sock" new-session -d -s "$pane" -c "$work" -x 80 -y 25 "$(qbrani_command A)"
check "the menu's title" "Utilitar qVELTO"
qbrani_pad "Update online al bazei de date"
qbrani_entry "Update online al bazei de date"
check "the command's question" "Aduce pachetul de update semnat si il aplica"
keys Left Enter
check "the error told" "BASE/1001"
said "the error on the message line" "NUEXISTA"
grep -qaF "NUEXISTA" "$work/error.log" && ok "the error in the error log" || bad "the error in the error log"
keys Enter
check "the menu again" "│ Verificari │ Corectari │"
absent "no error left on the screen" "BASE/1001"
qbrani_bar " Terminare"
keys Enter
check "Terminare ends the run" "EXIT=0"
e2e_summary
