// The windows of the definable-file operations (see sal_ui.h).
#include "definable/sal_ui.h"

#include "core/core_screen.h"
#include "core/interaction.h"

namespace qv::definable {
namespace {

// Kept once per Runtime through rt.ext. `filled` tells salUi whether setSalUi has already
// completed the callbacks.
struct SalUiState {
  SalUi ui;
  bool filled = false;
};

// Each callback captures a bare pointer to the runtime, so none of them may be called after that
// runtime is gone.
SalUi defaults(Runtime& rt) {
  Runtime* r = &rt;
  SalUi d;
  d.ask = [r](const std::string& title, const std::vector<std::string>& lines, bool yesFirst) {
    OptionRequest q;
    q.kind = "OQ";
    q.palette = "POPUP";
    q.title = title;
    q.lines = lines;
    q.buttons = {" Da ", " Nu "};
    // Buttons count from 1, here and in the answer: 1 is Da, 2 is Nu. Any result other than 1
    // counts as a no.
    q.defaultButton = yesFirst ? 1 : 2;
    return coreScreen(*r).optionWindow(q) == 1;
  };
  d.notice = [r](const std::string&, const std::string& text) { coreScreen(*r).messageLine(text); };
  d.progress = [r](int, const std::string& text) { coreScreen(*r).messageLine(text); };
  d.recordMessages = [r](const std::vector<std::string>& errors,
                         const std::vector<std::string>& warnings) {
    std::string all;
    // Errors come before warnings in one line: {"a", "b"} and {"c"} give "a;b;c". With both lists
    // empty nothing is shown.
    for (const auto* list : {&errors, &warnings})
      for (const std::string& l : *list) all += (all.empty() ? "" : ";") + l;
    if (!all.empty()) showCoreMessage(*r, all);
  };
  return d;
}

}  // namespace

void setSalUi(Runtime& rt, SalUi ui) {
  SalUiState& s = rt.ext<SalUiState>();
  SalUi d = defaults(rt);
  // Only the callbacks left empty take the default, so a caller may replace just one and still
  // leave all four callable.
  if (!ui.ask) ui.ask = d.ask;
  if (!ui.notice) ui.notice = d.notice;
  if (!ui.progress) ui.progress = d.progress;
  if (!ui.recordMessages) ui.recordMessages = d.recordMessages;
  s.ui = std::move(ui);
  s.filled = true;
}

const SalUi& salUi(Runtime& rt) {
  SalUiState& s = rt.ext<SalUiState>();
  if (!s.filled) setSalUi(rt, {});
  return s.ui;
}

}  // namespace qv::definable
