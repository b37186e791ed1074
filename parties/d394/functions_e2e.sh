#!/usr/bin/env bash
# The VAT-status and declaration functions run by a user command of the real
# QBRANI under tmux, against a loopback VAT-status service of its own (as
# anaf_e2e): the demo's command "HCIF" (F3 in the firm browse) is given a
# script that calls each function on the first firm and writes what they
# answer into a file, which is then read back; the firm's envelope is read
# back from its queue; last the script opens the register's rows window.
# Prints "N passed, N failed".
#   parties/d394/functions_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" d394fn
command -v python3 >/dev/null || {
  echo "python3 missing" >&2
  exit 1
}
db=$work/db

cat >"$work/service.py" <<'EOF'
import json, sys
from http.server import BaseHTTPRequestHandler, HTTPServer

class Service(BaseHTTPRequestHandler):
    def do_POST(self):
        asked = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        found = [{"date_generale": {"cui": q["cui"], "data": q["data"],
                                    "denumire": "ALFA COM SRL",
                                    "adresa": "MUN. BUCURESTI, STR. LUNGA NR.10"},
                  "inregistrare_scop_Tva": {"scpTVA": True, "perioade_TVA": [
                      {"data_inceput_ScpTVA": "2006-03-01", "data_sfarsit_ScpTVA": "",
                       "data_anul_imp_ScpTVA": "", "mesaj_ScpTVA": ""}]},
                  "inregistrare_RTVAI": {"statusTvaIncasare": False},
                  "stare_inactiv": {"statusInactivi": True}} for q in asked]
        body = json.dumps({"cod": 200, "message": "SUCCESS", "found": found,
                           "notFound": []}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass

HTTPServer(("127.0.0.1", int(sys.argv[1])), Service).serve_forever()
EOF
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$work/service.py" "$port" &
server=$!
trap 'kill $server 2>/dev/null; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:%s/tva"\r\nTIMEOUT = 5\r\n' "$port" \
  >"$db/E5P/D394/D394.INI"

# The command's script: one line per function, "NAME:result|by-reference
# values", written to FUNCTII.TXT.
cat >"$work/script.txt" <<'EOF'
X_NL := CHR(13) + CHR(10); X_OUT := ""; X_D := DATE()
X_A := ""; X_P := ""; X_I := ""; X_M := ""; X_WS := .F.
X_R := GET_ANAFWSSTATUS("F0001", X_D, @X_A, @X_P, @X_I, @X_M, @X_WS)
X_OUT := X_OUT + "STATUS:" + IIF(X_R, "T", "F") + "|" + X_A + "|" + X_P + "|" + X_I + "|" + IIF(X_WS, "T", "F") + "|" + X_M + X_NL
X_RASP := NIL; X_M := ""
X_R := GET_CIFANAFWS("18547290", X_D, @X_RASP, @X_M)
X_OUT := X_OUT + "CIF:" + IIF(X_R, "T", "F") + "|" + VALTYPE(X_RASP) + "|" + X_M + X_NL
X_M := ""; X_T := GET_ANAFWSTEXT(X_RASP, @X_M)
X_OUT := X_OUT + "TEXT:" + LEFT(X_T, AT(X_NL, X_T) - 1) + "|" + SUBSTR(X_T, AT("INACTIV", X_T), 20) + X_NL
X_L := {{"18547290", X_D}}; X_M := ""
X_R := GET_ANAFWS(@X_L, .T., NIL, @X_M)
X_OUT := X_OUT + "WS:" + IIF(X_R, "T", "F") + "|" + LTRIM(STR(LEN(X_L[1]))) + "|" + VALTYPE(X_L[1][3]) + "|" + X_M + X_NL
X_RD := CTOD(""); X_RID := 0; X_M := ""
X_R := GET_RTVAI("RO18547290", X_D, @X_RD, @X_RID, @X_M)
X_OUT := X_OUT + "RTVAI:" + X_R + "|" + DTOS(X_RD) + "|" + LTRIM(STR(X_RID)) + "|" + X_M + X_NL
X_M := ""; X_R := GET_TVAISOC(X_D, @X_M)
X_OUT := X_OUT + "TVAISOC:[" + X_R + "]|" + X_M + X_NL
S4 := ""; S5 := ""; S6 := ""; S7 := ""; S8 := ""; S9 := ""; S10 := ""; S11 := ""; S12 := ""
S13 := ""; S14 := ""; S15 := ""; S16 := ""; S17 := ""; S18 := ""
X_R := TIP_PART394("F0001", NIL, X_D, @S4, @S5, @S6, @S7, @S8, @S9, @S10, @S11, @S12, @S13, @S14, @S15, @S16, @S17, @S18)
X_OUT := X_OUT + "TIP394:" + IIF(X_R, "T", "F") + "|" + S5 + "|" + S6 + "|" + S7 + "|" + S8 + "|" + S18 + X_NL
X_1 := ""; X_2 := ""; X_3 := ""; X_4 := ""; X_M := ""
X_R := D394T_OPA("A19", "1", "", "", "FA", @X_1, @X_2, @X_3, @X_4, @X_M)
X_OUT := X_OUT + "OPA:" + IIF(X_R, "T", "F") + "|" + TRIM(X_1) + "|" + TRIM(X_2) + "|" + X_M + X_NL
X_1 := ""; X_2 := ""; X_3 := ""; X_4 := ""; X_M := ""
X_R := D394T_OPL("L99", "1", "", "", "FA", @X_1, @X_2, @X_3, @X_4, @X_M)
X_OUT := X_OUT + "OPL:" + IIF(X_R, "T", "F") + "|" + X_M + X_NL
X_OUT := X_OUT + "VDOCA:" + IIF(D394T_VDOCA("1", "J", "FA"), "T", "F") + IIF(D394T_VDOCA("2", "J", "FA"), "T", "F") + X_NL
X_H := D394T_HDOCA("1", "J")
X_OUT := X_OUT + "HDOCA:" + LTRIM(STR(LEN(X_H))) + "|" + X_H[1][1] + "|" + TRIM(X_H[1][3]) + X_NL
X_OUT := X_OUT + "CMPCHEI:" + IIF(H_CMPCHEI("FAX", "FA~"), "T", "F") + IIF(H_CMPCHEI("FBX", "FA~"), "T", "F") + X_NL
X_SS := ""; X_NN := ""
X_R := H_SPLITNRFAC("ABC", "XY123456", @X_SS, @X_NN)
X_OUT := X_OUT + "SPLIT:" + IIF(X_R, "T", "F") + "|" + X_SS + "|" + X_NN + X_NL
X_1 := ""; X_2 := ""; X_M := ""
X_R := H_TRSFNRFAC("V", X_D, NIL, "ABC1", "123", @X_1, @X_2, @X_M)
X_OUT := X_OUT + "TRSF:" + IIF(X_R, "T", "F") + "|" + X_1 + "|" + X_2 + "|" + X_M + X_NL
X_OUT := X_OUT + "PLIC:" + IIF(FIRM_PLIC(), "T", "F") + X_NL
MEMOWRIT("FUNCTII.TXT", X_OUT)
LIST_RTVAI("18547290")
EOF
# The script in place of HCIF's: a new memo block at the end of GCMD.DBT.
python3 - "$db" "$work/script.txt" <<'PY'
import os, struct, sys
db, script = sys.argv[1], sys.argv[2]
names = {n.upper(): n for n in os.listdir(db)}
dbt, dbf = os.path.join(db, names["GCMD.DBT"]), os.path.join(db, names["GCMD.DBF"])
text = open(script, 'rb').read().replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')
memo = bytearray(open(dbt, 'rb').read())
block = struct.unpack('<I', memo[:4])[0]
body = text + b'\x1a\x1a'
body += b'\0' * (-len(body) % 512)
memo[block * 512:] = body
memo[:4] = struct.pack('<I', block + len(body) // 512)
open(dbt, 'wb').write(bytes(memo))
data = bytearray(open(dbf, 'rb').read())
count, hlen, rlen = struct.unpack('<IHH', data[4:12])
fields, pos = [], 32
while data[pos] != 0x0D:
    fields.append((data[pos:pos + 11].split(b'\0')[0].decode(), data[pos + 16]))
    pos += 32
for i in range(count):
    at = hlen + i * rlen
    off, values = at + 1, {}
    for name, width in fields:
        values[name] = (off, width)
        off += width
    o, w = values["COD"]
    if data[o:o + w].strip() == b'HCIF':
        o, w = values["CMD"]
        data[o:o + w] = str(block).rjust(w).encode()
open(dbf, 'wb').write(bytes(data))
PY
for _ in $(seq 1 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
  sleep 0.1
done

# The file is written in the program's working folder.
bin=$(realpath "$bin")
cd "$work" || exit 1
pane=one
qbrani_start V1 100 30
check "menu bar" "Parti"
qbrani_pad "Firme"
keys Enter
check "firm browse" "ALFA COM SRL"
keys F3
out=""
for _ in $(seq 1 "$(polls 20)"); do
  out=$(find "$work" -iname FUNCTII.TXT 2>/dev/null | head -1)
  [ -n "$out" ] && break
  sleep 0.1
done
if [ -z "$out" ]; then
  bad "the command wrote its file"
  screen
  e2e_summary
  exit 1
fi
ok "the command wrote its file"
sleep 0.5
got=$(tr -d '\r' <"$out")
echo "$got"
expect() {  # <name> <line>
  if grep -qxF -- "$2" <<<"$got"; then ok "$1"; else bad "$1: no line \"$2\""; fi
}
expect_re() {  # <name> <extended regexp>
  if grep -qxE -- "$2" <<<"$got"; then ok "$1"; else bad "$1: no line /$2/"; fi
}
# The service's answer stands over the register's: inactive, a VAT payer,
# no VAT on receipt.
expect "status: answered by the service, inactive" "STATUS:T|N|D|N|T|"
expect "one query's answer" "CIF:T|H|"
expect "its text" "TEXT:Date ANAF|INACTIV         :DA"
expect "a batch query fills the answer slot" "WS:T|3|H|"
expect_re "the local register" "RTVAI:D\|[0-9]{8}\|101\|(Data registrului este din 31/01/2024 !)?"
expect_re "the company's status" "TVAISOC:\[[DN ]?\]\|.*"
expect "the declaration's classification" "TIP394:T|1|D|J|RO18547290|"
expect "a purchase's operation codes" "OPA:T|A|19|"
expect "a sale without correspondence" "OPL:F|OpTVA:L99,P1,TipDoc:FA corespondenta eronata"
expect "document types" "VDOCA:TF"
expect "the document types' list" "HDOCA:1|FA|Factura fiscala"
expect "key comparison" "CMPCHEI:TF"
expect "the number split at its last letter" "SPLIT:T|XY|  123456"
expect "the special-regime number without a range" "TRSF:T||123   |"
expect "the envelope" "PLIC:T"
row_check "the envelope queue holds the firm" "$(find "$db" -iname PLIC.DBF | head -1)" "TIP=D" \
  "INITIALE=ALFA COM SRL"
# Last, the code's rows of the local register in their window.
check "the register's window" "Registru RTVAI local din 2024.01.31 pentru CIF:18547290"
check "its columns" "  ID registru  "
check "its row" "Inregistrare"
wait_for "the row's dates" "101.*2023\.01\.01.*2022\.12\.20"
keys Escape
check "the firm browse again" "ALFA COM SRL"
absent "the window closed" "Registru RTVAI local"
e2e_summary
