// The mail server's address, checked the same way by every back-end.
//
// Layer: platform/net, internal to its back-ends.
#pragma once

#include <string>
#include <vector>

namespace qv::net {

// The port of an address validMailServer accepts (25 when it names none).
long mailServerPort(const std::string& address);

// The recipients of the envelope that are in neither the To nor the Cc
// header of the composed message (its blind copies), compared as whole
// addresses without regard to case: a back-end that builds its envelope
// from the headers adds these.
std::vector<std::string> blindRecipients(const std::string& message,
                                         const std::vector<std::string>& recipients);

}  // namespace qv::net
