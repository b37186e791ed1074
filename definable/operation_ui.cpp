// The windows of the definable-file operations (see operation_ui.h).
#include "definable/operation_ui.h"

#include <algorithm>

#include "core/core_screen.h"
#include "core/interaction.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::definable {
namespace {

// filled tells installed windows from an untouched state, so salUi can put the defaults in on
// first use.
struct SalUiState {
  SalUi ui;
  bool filled = false;
};

// The message window of a running operation: its text on the first line,
// the progress lines (ids "03" .. "08": six at most) below a blank one.
constexpr int kProgressLines = 6;
struct OpWindow {
  ui::WindowRef w;
};

void closeOpWindow(Runtime& rt) {
  OpWindow& o = rt.ext<OpWindow>();
  ui::Toolkit* tk = ui::uiOf(rt);
  // Only a window still drawn is destroyed, but the reference is dropped in either case so that
  // the next notice starts afresh.
  if (tk && o.w && o.w->state == ui::WindowState::Drawn) tk->destroyWindow(o.w);
  o.w.reset();
}

// Line n of the window (0 its text), written in place.
void putLine(ui::Toolkit& tk, ui::Window& w, int n, const std::string& text) {
  // A framed window loses its right border column. With clientCol 11 and right 50, the width is 39
  // and the text gets 37, leaving a blank column on each side. Padding to that length wipes the
  // rest of a longer earlier text.
  const int width = (w.framed() ? w.right - 1 : w.right) - w.clientCol + 1;
  std::string line = text;
  line.resize(static_cast<std::size_t>(std::max(width - 2, 0)), ' ');
  tk.term().sayAttr(w.clientRow + n, w.clientCol + 1, line, tk.term().attr());
  // The window's own list of lines is kept in step with what was written on the screen.
  if (auto items = w.kindData.arrayRef(); items && n < static_cast<int>(items->items.size()))
    items->items[static_cast<std::size_t>(n)] = Value::chr(text);
}

SalUi defaults(Runtime& rt) {
  // The functions keep this pointer, so they must not be used after the runtime is gone.
  Runtime* r = &rt;
  SalUi d;
  d.ask = [r](const std::string& title, const std::vector<std::string>& lines, bool yesFirst) {
    OptionRequest q;
    q.kind = "OQ";
    q.palette = "POPUP";
    q.title = title;
    q.lines = lines;
    q.buttons = {" Da ", " Nu "};
    q.defaultButton = yesFirst ? 1 : 2;
    // Any result other than the first button counts as a refusal.
    return coreScreen(*r).optionWindow(q) == 1;
  };
  d.notice = [r](const std::string& title, const std::string& text) {
    ui::Toolkit* tk = ui::uiOf(*r);
    // An untitled notice, such as the one sal_CalcN gives, goes to the message line and leaves an
    // open operation window in place for the progress lines.
    if (!tk || title.empty()) {
      coreScreen(*r).messageLine(text);
      return;
    }
    // Closing the earlier window first keeps a single operation window at a time.
    closeOpWindow(*r);
    std::vector<std::string> lines(2 + kProgressLines, std::string());
    lines[0] = text;
    OpWindow& o = r->ext<OpWindow>();
    o.w = tk->newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt, title, Value(),
                         std::move(lines));
    tk->createWindow(o.w);
  };
  d.progress = [r](int n, const std::string& text) {
    OpWindow& o = r->ext<OpWindow>();
    ui::Toolkit* tk = ui::uiOf(*r);
    if (tk && o.w && o.w->state == ui::WindowState::Drawn && n >= 1 && n <= kProgressLines)
      putLine(*tk, *o.w, n + 1, text);
    else
      coreScreen(*r).messageLine(text);
  };
  d.close = [r] { closeOpWindow(*r); };
  d.recordMessages = [r](const std::vector<std::string>& errors,
                         const std::vector<std::string>& warnings) {
    std::string all;
    // Errors come first, so "**a" and "b" are shown as "**a;b".
    for (const auto* list : {&errors, &warnings})
      for (const std::string& l : *list) all += (all.empty() ? "" : ";") + l;
    if (!all.empty()) showCoreMessage(*r, all);
  };
  return d;
}

}  // namespace

void setSalUi(Runtime& rt, SalUi ui) {
  SalUiState& s = rt.ext<SalUiState>();
  // Each unset member is filled separately, so callers can replace one window and call any member
  // without testing it.
  SalUi d = defaults(rt);
  if (!ui.ask) ui.ask = d.ask;
  if (!ui.notice) ui.notice = d.notice;
  if (!ui.progress) ui.progress = d.progress;
  if (!ui.recordMessages) ui.recordMessages = d.recordMessages;
  if (!ui.close) ui.close = d.close;
  s.ui = std::move(ui);
  s.filled = true;
}

const SalUi& salUi(Runtime& rt) {
  SalUiState& s = rt.ext<SalUiState>();
  if (!s.filled) setSalUi(rt, {});
  return s.ui;
}

}  // namespace qv::definable
