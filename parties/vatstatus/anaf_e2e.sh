#!/usr/bin/env bash
# The firm check in the real QBRANI under tmux, against a loopback VAT-status
# service of its own (python3 on 127.0.0.1, a free port, answering each POST
# in the service's shape for the codes and dates asked): the settings file
# "E5P/D394/D394.INI" points at it, "Parti" -> "Firme", F3 on the first firm
# runs the demo command "HCIF", whose pages show the firm's ANAF text.
# Prints "N passed, N failed".
#   parties/vatstatus/anaf_e2e.sh <build-dir>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/tmux_checks.sh"
qbrani_run_setup "${1:-build}" anaf
command -v python3 >/dev/null || {
  echo "python3 missing" >&2
  exit 1
}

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
                  "stare_inactiv": {"statusInactivi": False}} for q in asked]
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
mkdir -p "$work/db/E5P/D394"
printf '[ANAFWS]\r\nURL = "http://127.0.0.1:%s/tva"\r\nTIMEOUT = 5\r\n' "$port" \
  >"$work/db/E5P/D394/D394.INI"
for _ in $(seq 1 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port))" 2>/dev/null && break
  sleep 0.1
done

pane=one
qbrani_start V1 100 30
check "menu bar" "Parti"
qbrani_pad "Firme"
keys Enter
check "firm browse" "ALFA COM SRL"
keys F3
check "the firm's ANAF text" "Date ANAF"
check "its fiscal code" "CIF     :18547290"
check "its name" "Denumire:ALFA COM SRL"
check "VAT payer" "PLATITOR TVA    :DA"
keys PageDown
check "second page" "INACTIV         :NU"
keys Escape
check "back in the browse" "ALFA COM SRL"
absent "the text gone" "Date ANAF"
e2e_summary
