// The purge's screens (DELVELTOM): the form "STERGERI DOCUMENTE" with the
// cut-off and the two lot options, the access check "O", each stage's
// title, rule and question, and the progress panel of the current record
// and the counters of each kind.
//
// Layer: accounting (screens), over purge.h.
//
// Contents: delVeltoM.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::accounting {

// DELVELTOM: always true (the purge is interactive; its outcome is shown).
bool delVeltoM(Runtime& rt);

}  // namespace qv::accounting
