#!/usr/bin/env bash
# The access gates of QBRANI under tmux, for a user who knows only the
# application password: "Tipuri / Parametri" asks the special password and
# refuses without it; "Tipuri / Comenzi si utilitare" asks the developer
# password and refuses without it; neither editor opens. A damaged colour
# table shows its message before the run ends. Prints
# "N passed, N failed".
#   programs/operations/gates_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" gates
pane=gates

# The application record "M" gets PW1 "TAINA" and PW2 "SPECIAL", scrambled
# as the program stores them (each byte complemented, plus 73).
python3 - "$work/db/APL.DBF" <<'PY'
import struct, sys
path = sys.argv[1]
with open(path, "r+b") as f:
    data = bytearray(f.read())
    count, header, length = struct.unpack("<IHH", data[4:12])
    fields, off, pos = {}, 1, 32
    while data[pos] != 0x0D:
        name = data[pos:pos + 11].split(b"\0")[0].decode()
        fields[name] = (off, data[pos + 16])
        off += data[pos + 16]
        pos += 32
    scramble = lambda s, n: bytes(((~b) + 73) & 0xFF for b in s.ljust(n).encode())
    for r in range(count):
        rec = header + r * length
        code_off, code_len = fields["CODE"]
        if data[rec + code_off:rec + code_off + code_len].strip() != b"M":
            continue
        for name, clear in (("PW1", "TAINA"), ("PW2", "SPECIAL")):
            o, n = fields[name]
            data[rec + o:rec + o + n] = scramble(clear, n)
    f.seek(0)
    f.write(data)
PY

# Esc until the end question shows (a pull-down may be open or closed).
to_end() {
    escape_until "Sfirsit program ?"
}

qbrani_start A
check "application password asked" "Introduceti parola:"
keys t a i n a Enter
check "menu with the application password" "Contab.│Parti│Tipuri│"
qbrani_pad "Parametri"
qbrani_entry "Parametri"
check "Parametri asks the special password" "Parola speciala :"
keys Escape
absent "no parameter editor without the special password" "Lin:"
check "back in the menu" "Terminare"
to_end
check "end question after the refusal" "Sfirsit program ?"
keys Enter
check "first run ends with level 0" "EXIT=0"

# A second run: the commands entry asks the developer password.
tmux -L "$sock" kill-session -t gates
qbrani_start A
check "application password asked again" "Introduceti parola:"
keys t a i n a Enter
check "menu again" "Contab.│Parti│Tipuri│"
qbrani_pad "Parametri"
check "the commands entry is there" "Comenzi si utilitare"
qbrani_entry "Comenzi si utilitare"
check "the commands ask the developer password" "Parola dezvoltator:"
keys Escape
absent "no command browser without the developer password" "Listare selectiva"
check "back in the menu after the refusal" "Terminare"
to_end
check "end question" "Sfirsit program ?"
keys Enter
check "ends with level 0" "EXIT=0"

# A damaged colour table: its message on the screen (not a blank screen
# that waits), then level 1.
tmux -L "$sock" kill-session -t gates
python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.write(b"\x7f" * 32)' "$work/db/CULORI.DBF"
qbrani_start A
check "damaged colour table says so on the screen" "EROARE: Fisierul Palete de culori absent/eronat"
keys Enter
check "damaged colour table ends with level 1" "EXIT=1"
check "the reason stays on the console after the end" "EROARE: Fisierul Palete de culori absent/eronat"
e2e_summary
