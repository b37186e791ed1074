// The Romanian wording of a failure the platform reports: what a user reads
// when a file cannot be opened, written or locked.
//
// Layer: core, over platform/os. platform/ reports a Status (a kind, the
// file, the errno); the words belong here, so every screen says "Disc plin"
// and never the system's English.
#pragma once

#include <string>

#include "platform/os/status.h"

namespace qv {

// "Disc plin la scrierea fisierului /d/X.DBF !" style text; "" for ok.
std::string statusText(const Status& s);

}  // namespace qv
