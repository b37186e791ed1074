#!/usr/bin/env python3
# Test support: an SMTP server on one address of this machine, on a port of
# its own, that keeps what it receives and tells it on standard output.
#
# Usage: smtp_sink.py HOST [REFUSED_RECIPIENT...]
# Prints "PORT n" once it listens, then one JSON line per accepted message:
#   from, rcpt (the envelope), login ([user, password] or null), headers
#   ([name, value] of the top level, in order), text (the text part, CR LF
#   kept, latin-1), attachment ({name, base64} or null), raw (the message
#   as received, latin-1).
# Recipients named on the command line are refused (550). Ends when its
# standard input closes.
import base64
import email
import email.policy
import json
import socket
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

host = sys.argv[1]
refused = set(sys.argv[2:])


class Sink:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in refused:
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        text, attachment = None, None
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                attachment = {"name": part.get_filename(),
                              "base64": base64.b64encode(part.get_payload(decode=True)).decode()}
            elif text is None:
                text = part.get_payload(decode=True).decode("latin-1")
        auth = session.auth_data
        login = None
        if auth is not None and hasattr(auth, "login"):
            login = [auth.login.decode("latin-1"), auth.password.decode("latin-1")]
        print(json.dumps({"from": envelope.mail_from, "rcpt": envelope.rcpt_tos, "login": login,
                          "headers": [[k, v] for k, v in msg.items()], "text": text,
                          "attachment": attachment, "raw": raw.decode("latin-1")}),
              flush=True)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=True, auth_data=auth_data)


probe = socket.socket()
probe.bind((host, 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Sink(), hostname=host, port=port, authenticator=authenticate,
                        auth_require_tls=False)
controller.start()
print("PORT", port, flush=True)
sys.stdin.read()
controller.stop()
