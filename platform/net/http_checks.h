// What every download checks before anything goes on the wire, whichever
// library carries it (libcurl, WinHTTP).
//
// Layer: platform/net, internal to its back-ends.
#pragma once

#include <string>

#include "platform/os/status.h"

namespace qv::net {

// Invalid for an address that is not http(s) or holds a blank or a control
// character; Ok otherwise.
Status checkAddress(const std::string& url);

}  // namespace qv::net
