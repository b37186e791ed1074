// The mail server's address, checked the same way by every back-end.
//
// Layer: platform/net, internal to its back-ends.
#pragma once

#include <string>
#include <vector>

#include "platform/net/smtp.h"

namespace qv::net {

// Where a message goes once its request passed the checks every back-end
// makes before anything goes out.
struct MailTarget {
  long port = 25;
  bool loopback = false;  // the server is on this machine's loopback interface
};

// A valid server name and at least one recipient; else why not.
Status checkMailRequest(const MailServer& server, const std::vector<std::string>& recipients,
                        MailTarget* target);

// The port of an address validMailServer accepts (25 when it names none).
long mailServerPort(const std::string& address);

// The recipients of the envelope that are in neither the To nor the Cc
// header of the composed message (its blind copies), compared as whole
// addresses without regard to case: a back-end that builds its envelope
// from the headers adds these.
std::vector<std::string> blindRecipients(const std::string& message,
                                         const std::vector<std::string>& recipients);

}  // namespace qv::net
