// The term picker of the heritage file "N8" (HLP_N8): a pop-up browse of its
// terms started on the term under the cursor of the calling field, typing
// the chosen term and a blank back into it.
//
// Layer: definable (subsystem 13), over the definable files' browse columns
// and the toolkit's file windows.
//
// Contents: termCh, termAt, hlp_N8, registerHeritageTerms.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// TERMCH: a character of a term (letters, digits, "_", "/", ":").
bool termCh(char c);
// The run of term characters around position pos (0-based) of the text,
// moving left to the nearest one when pos is not on one; "" when none.
std::string termAt(const std::string& text, int pos);

// HLP_N8: enter absent (nil) inserts the term at the cursor; false types it
// after Ctrl-Y; true after Ctrl-Y and followed by Enter. False when N8 is
// not registered or nothing was chosen.
bool hlp_N8(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
            const Value& enter);

// HLP_N8, TERMCH.
void registerHeritageTerms(Registry& reg);

}  // namespace qv::definable
