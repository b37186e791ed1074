// Sending one e-mail message to an SMTP server (libcurl).
//
// Layer: platform/net, beside http.h. The message arrives composed (headers
// and body, core/mail_message.h); this layer only carries it.
//
// Guarantees:
//   1. The server name is checked before anything goes on the wire: a host
//      name (letters, digits, "-", "."), an IPv4 address or a bracketed IPv6
//      address, optionally ":" + a port 1-65535; anything else (a user part,
//      a path, blanks...) is Invalid.
//   2. Credentials go to the library apart from the address: the address
//      never holds them, and no error text, log or trace carries the
//      password.
//   3. Off the loopback interface the connection is encrypted and verified
//      (certificate and host name): port 465 speaks TLS from the start,
//      every other port must upgrade with STARTTLS or the message is not
//      sent. On the loopback interface (tests) a server without TLS is used
//      as it is.
//   4. Ok means the server accepted the sender, every recipient and the
//      message; a refused recipient, a refused or broken connection, a TLS
//      failure or a timeout is AccessDenied with the reason.
//   5. The recipients of the envelope are exactly those given (a blind copy
//      travels only here, never in the message's headers).
//
// Contents: MailServer, validMailServer, sendMail.
#pragma once

#include <string>
#include <vector>

#include "platform/os/status.h"

namespace qv::net {

struct MailServer {
  std::string address;  // host or host:port (port 25 when none)
  std::string user;     // empty: no login
  std::string password;
  long connectTimeoutMs = 30000;
  long totalTimeoutMs = 300000;
};

// Guarantee 1.
bool validMailServer(const std::string& address);

// Sends `message` (CR LF lines, headers then body) from `from` to each of
// `recipients` (bare addresses).
Status sendMail(const MailServer& server, const std::string& from,
                const std::vector<std::string>& recipients, const std::string& message);

}  // namespace qv::net
