// The display text of a VAT-status answer (GET_ANAFWSTEXT): the answer's
// twenty keys under their labels, the name and the address wrapped at 68.
//
// Layer: parties (subsystem 6). A pure function of the answer.
//
// Contents: anafText.
#pragma once

#include <string>

#include "platform/value/value.h"

namespace qv::parties::vatstatus {

// The text, each line ended by CR LF; "" with *message set when the answer
// is not a hash with all twenty keys of their types.
std::string anafText(const Value& answer, std::string* message);

}  // namespace qv::parties::vatstatus
