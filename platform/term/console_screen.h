// The screen of an interactive run: the real terminal through ncursesw, or
// the Windows console in the Windows build.
//
// Layer: platform/term. Programs open their screen here, so they need not
// know which backend the system has.
#pragma once

#include <memory>
#include <string>

#include "platform/term/backend.h"

namespace qv::term {

// Nothing, with the reason in *why, when there is no usable screen (no
// terminal or console, smaller than 80x25).
std::unique_ptr<Backend> openConsoleScreen(std::string* why);

}  // namespace qv::term
