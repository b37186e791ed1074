// A run that cannot go on says why in full: which file, what is wrong and
// what to do, on the screen, in the error log (when it can be written) and
// on the console.
//
// Layer: core, over shutdown.h and errorlog.h. The data stays as it was: these
// helpers only read the status they are given and end through H_END.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/os/status.h"

namespace qv {

// The lines that explain a failed open, lock or write of a system file:
// " Fisier : <file>", " Cauza  : <what is wrong>", " Remediu: <what to do>"
// (the remedy may take two lines). `what` names the file for the user
// ("Lista evenimente").
std::vector<std::string> fileFailureLines(const std::string& what, const std::string& file,
                                          const Status& s);

// H_END(level) after an error window titled "EROARE" with `message` and the
// explanation lines; the same lines go to the error log and the console;
// the operations log gets `message`.
[[noreturn]] void endWithExplanation(Runtime& rt, int level, const std::string& message,
                                     const std::vector<std::string>& lines);

}  // namespace qv
