// The toolkit attached to the formula Runtime (see ui_runtime.h).
#include "ui/toolkit/ui_runtime.h"

#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/interaction.h"
#include "ui/desk/tool_targets.h"

namespace qv::ui {
namespace {

constexpr std::string_view kWaitText = "Asteptati !";

}  // namespace

Toolkit& attachUi(Runtime& rt, std::unique_ptr<term::Terminal> terminal) {
  auto state = std::make_shared<UiState>();
  state->terminal = std::move(terminal);
  CoreHooks hooks;
  Runtime* r = &rt;
  hooks.hasVar = [r](std::string_view n) { return r->hasVar(n); };
  hooks.getVar = [r](std::string_view n) { return r->getVar(n); };
  hooks.setVar = [r](std::string_view n, const Value& v) { r->setVar(n, v); };
  hooks.routine = [r] { return r->procName(0); };
  hooks.line = [r] { return r->procLine(0); };
  hooks.idle = [](std::string_view when) { h_Idle(when); };
  term::Terminal* t = state->terminal.get();
  // The core's end: the shutdown shows the text on the screen and gives the
  // terminal back after it; without the shutdown the terminal goes back
  // first, so that the text printed shows.
  hooks.fatal = [t](int level, const std::string& text) {
    if (!fatalExitHooked()) t->restore();
    fatalExit(level, text);
  };
  state->toolkit = std::make_unique<Toolkit>(*state->terminal, std::move(hooks));
  Toolkit& tk = *state->toolkit;
  tk.setEnv(runEnv(rt));
  // What the core asks of the screen and the keyboard.
  CoreUiHooks core;
  Toolkit* tkp = &tk;
  core.message = [tkp](std::string_view text) { tkp->mesErr(text, 0); };
  core.stuffKeys = [t](const std::vector<int>& keys) {
    for (int k : keys) t->stuff(k);
  };
  core.choose = [tkp](const ChooserRequest& req) -> std::optional<int> {
    PullDownSpec spec;
    spec.title = req.title;
    spec.palette = req.palette;
    for (const auto& e : req.entries) spec.items.push_back({e, 0});
    spec.start = req.initial;
    spec.top = req.row;
    spec.left = req.col;
    int chosen = tkp->pullDown(spec);
    if (chosen <= 0) return std::nullopt;
    return chosen;
  };
  // H_WAITBLOCK's window: the window given (a window object) or one titled
  // by the text given, showing "Asteptati !" while the action runs; closed
  // after it, innermost first.
  auto waits = std::make_shared<std::vector<WindowRef>>();
  core.waitWindow = [tkp, waits](const Value& window, bool open) {
    if (!open) {
      if (waits->empty()) return;
      WindowRef w = waits->back();
      waits->pop_back();
      tkp->destroyWindow(w);
      tkp->term().flush();
      return;
    }
    WindowRef w = windowOf(window);
    if (!w) {
      std::optional<std::string> title;
      if (window.isText() && !window.str().empty()) title = window.str();
      w = tkp->newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt, title,
                          Value(), {std::string(kWaitText)});
    }
    tkp->createWindow(w);
    if (!w->has('m')) {  // a window of the caller's: the text on its first client row
      const int inner = std::max(0, w->right - w->clientCol);
      const int col = w->clientCol + std::max(0, (inner - static_cast<int>(kWaitText.size())) / 2);
      tkp->term().say(w->clientRow, col, std::string(kWaitText));
    }
    tkp->term().flush();
    waits->push_back(w);
  };
  setCoreUiHooks(rt, std::move(core));
  installFormCalculator(tk);  // F1 on a numeric field opens the calculator
  tk.bindRuntime(&rt);
  rt.setExt(std::move(state));
  return tk;
}

UiState::~UiState() {
  if (toolkit) toolkit->bindRuntime(nullptr);
}

Toolkit* uiOf(Runtime& rt) {
  UiState* s = rt.findExt<UiState>();
  return s ? s->toolkit.get() : nullptr;
}

Value windowValue(const WindowRef& w) {
  if (!w) return Value();
  if (auto h = w->handle.lock()) return Value::object(h);
  auto obj = std::make_shared<WindowObject>(w);
  w->handle = obj;
  return Value::object(obj);
}

WindowRef windowOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* o = dynamic_cast<WindowObject*>(v.objectRef().get());
  return o ? o->window : nullptr;
}

}  // namespace qv::ui
