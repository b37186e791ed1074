// The windows the definable-file operations open: the question before an
// operation, the message window naming it, the progress lines of a record
// pass and the messages of a record. The program's screen layers fill them;
// tests record them.
//
// Layer: definable (subsystem 13). Defaults over the core's screen hooks:
// the question is the core's option window (" Da " / " Nu "), a record's
// messages go to the core message; on a program's screen a notice with a
// title opens a message window that the progress lines fill and close()
// takes away, elsewhere notices and progress go to the message line.
//
// Contents: SalUi, setSalUi, salUi.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

struct SalUi {
  // The question window: title, lines, " Da " / " Nu " with " Da " first
  // when yesFirst; true for " Da ".
  std::function<bool(const std::string& title, const std::vector<std::string>& lines,
                     bool yesFirst)>
      ask;
  // A message window titled title showing text (the operation's name).
  std::function<void(const std::string& title, const std::string& text)> notice;
  // Progress line n (1-based, at most 6) of the message window, shown when
  // it changed.
  std::function<void(int n, const std::string& text)> progress;
  // The message window taken off the screen (the operation ended).
  std::function<void()> close;
  // The messages of one record: errors (lines beginning "**") and warnings.
  std::function<void(const std::vector<std::string>& errors,
                     const std::vector<std::string>& warnings)>
      recordMessages;
};

// Installs the run's windows (unset members keep the defaults).
void setSalUi(Runtime& rt, SalUi ui);
// The run's windows in force (every member set).
const SalUi& salUi(Runtime& rt);

}  // namespace qv::definable
