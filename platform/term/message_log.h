// The message log: what the message line showed, kept for whoever drives a
// run from outside.
//
// Layer: platform/term. A message that waits a moment and goes leaves no
// trace on the screen; a run under test (tmux) reads it from here instead.
// Guarantees:
//   1. Only when the environment names a log (QV_MESSAGE_LOG, a file): each
//      text is appended to it as one line, as shown (code page 852).
//   2. A log that cannot be written is passed over; the run goes on.
#pragma once

#include <string_view>

namespace qv::term {

void noteMessage(std::string_view text);

}  // namespace qv::term
