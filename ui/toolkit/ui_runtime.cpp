// The toolkit attached to the formula Runtime (see ui_runtime.h).
#include "ui/toolkit/ui_runtime.h"

#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/interaction.h"
#include "ui/desk/tool_targets.h"

namespace qv::ui {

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
