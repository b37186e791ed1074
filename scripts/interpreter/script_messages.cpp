// The message window of scripts over the toolkit (headless: the lines are
// kept, nothing is drawn).
#include "scripts/interpreter/script_messages.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "core/interaction.h"
#include "scripts/interpreter/interpreter.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Shows the text through the first channel present: the hook, the toolkit, then the core. The
// message has to come before abandon, which throws inside a run; outside one it returns, so
// callers must leave right after this call.
void refuse(Runtime& rt, std::string_view text) {
  if (auto& h = interpreterHooks(rt); h.message)
    h.message(std::string(text));
  else if (auto* tk = ui::uiOf(rt))
    tk->mesErr(text, 0);
  else
    showCoreMessage(rt, text);
  abandon(rt);
}

void redraw(Runtime& rt, ScriptMessageState& s) {
  auto* tk = ui::uiOf(rt);
  ui::WindowRef w = ui::windowOf(s.window);
  if (!tk || !w) return;
  // Below the title and its rule.
  int row = w->clientRow;
  // Each line is padded to the full width so that it overwrites whatever longer text stood on that
  // row before the lines moved up.
  for (const auto& line : s.lines) {
    std::string l = line.substr(0, static_cast<std::size_t>(s.width));
    l.resize(static_cast<std::size_t>(s.width), ' ');
    tk->term().say(row++, w->clientCol, l);
  }
  tk->term().flush();
}

}  // namespace

// One state per runtime, so an open window and its title outlast the script that made them.
ScriptMessageState& scriptMessages(Runtime& rt) {
  return rt.ext<ScriptMessageState>();
}

void initMsg(Runtime& rt, const std::string& title) {
  scriptMessages(rt).title = title;
}

void newMsg(Runtime& rt) {
  auto& s = scriptMessages(rt);
  if (s.open) return refuse(rt, kMsgWindowExists);
  // Set before the toolkit check, so that without a screen putMsg still accepts and keeps lines.
  s.open = true;
  s.lines.clear();
  s.width = std::max<int>(60, static_cast<int>(s.title.size()));
  auto* tk = ui::uiOf(rt);
  if (!tk) return;
  // Two columns go to the frame, and the window may not exceed the screen: on 80 columns a
  // 100-character title gives width 80 and 78 for text.
  int width = std::min(s.width + 2, tk->maxCol() + 1);
  s.width = width - 2;
  // The frame, the title (centred by the window) and its rule, the lines.
  const int height = kMsgLines + 4;
  int top = tk->wTop(height), left = tk->wLeft(width);
  auto w = tk->newWindow("", top, left, top + height - 1, left + width - 1, s.title,
                         Value::chr(col::HELP));
  w->bottomLine = std::string(ui::text::kWait);
  tk->createWindow(w);
  s.window = ui::windowValue(w);
}

void putMsg(Runtime& rt, const std::string& text) {
  auto& s = scriptMessages(rt);
  if (!s.open) return refuse(rt, kMsgWindowMissing);
  // The oldest line goes before the new one is added, so the list never exceeds kMsgLines.
  if (static_cast<int>(s.lines.size()) == kMsgLines) s.lines.pop_front();
  std::string line = text.substr(0, static_cast<std::size_t>(s.width));
  line.resize(static_cast<std::size_t>(s.width), ' ');
  s.lines.push_back(std::move(line));
  redraw(rt, s);
}

// Does nothing when no window is open. The title is kept and serves the next newMsg unless initMsg
// replaces it.
void endMsg(Runtime& rt) {
  auto& s = scriptMessages(rt);
  if (!s.open) return;
  s.open = false;
  s.lines.clear();
  if (auto* tk = ui::uiOf(rt))
    if (auto w = ui::windowOf(s.window)) tk->destroyWindow(w);
  s.window = Value();
}

}  // namespace qv::scripts
