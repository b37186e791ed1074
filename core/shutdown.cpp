// The shutdown (see shutdown.h).
#include "core/shutdown.h"

#include <cstdlib>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "platform/value/text.h"

namespace qv {
namespace {

Runtime* g_fatalRuntime = nullptr;

void fatalToEnd(int level, std::string_view text) {
  if (!g_fatalRuntime) std::exit(level);
  h_End(*g_fatalRuntime, level, std::string(text));
}

[[noreturn]] void finish(CoreState& s, int level) {
  if (s.endHook) s.endHook(level);  // none installed: the process itself ends
  std::exit(level);                 // an end hook that returns still ends the run
}

}  // namespace

void installFatalExit(Runtime* rt) {
  g_fatalRuntime = rt;
  setFatalExitHook(rt ? &fatalToEnd : nullptr);
}

bool h_QoskStarted(Runtime& rt, bool set) {
  CoreState& s = coreState(rt);
  if (set) s.started = true;
  return s.started;
}

void h_End(Runtime& rt, int level, const std::string& message) {
  h_End(rt, level, &message, nullptr);
}

void h_End(Runtime& rt, int level, const std::string* message,
           const std::vector<std::string>* lines, bool titled) {
  CoreState& s = coreState(rt);
  if (s.ending) finish(s, level);
  s.ending = true;
  const CoreScreen& scr = coreScreen(rt);
  bool batch = batchMode(rt);

  // 1. The run is ending: operation "!", printer output stopped.
  if (rt.hasVar("X_OPER"))
    rt.setVar("X_OPER", Value::chr("!"));
  else
    rt.declarePublic("X_OPER", Value::chr("!"));
  if (s.stopPrinter) s.stopPrinter();
  // 2. The error handler active before the start-up comes back.
  if (s.handlerInstalled) {
    rt.setErrorHandler(s.previousHandler);
    s.handlerInstalled = false;
  }
  // 3-4. The reason on the screen.
  std::string reason;
  if (message) reason = level == 0 ? *message : "EROARE: " + *message;
  if (!batch) {
    if (lines && !lines->empty() && s.started) {
      OptionRequest r;
      std::size_t first = 0;
      if (titled) {
        r.title = (*lines)[0];
        first = 1;
      }
      r.lines.assign(lines->begin() + static_cast<long>(first), lines->end());
      r.buttons = {" Continuare "};
      scr.optionWindow(r);
    } else if (message) {
      if (s.started) {
        if (level > 0) scr.errorTone();
        scr.messageLine(reason + "...");
        scr.keyWait(0);
        scr.messageLine("");
      } else {
        scr.alert(";" + reason + "...;", {" Continuare "});
      }
    }
  }
  // 5. The operations-log record of a fatal end (skipped when the log is held).
  if (level > 0 && s.logFatal) s.logFatal(message ? *message : std::string());
  // 6-7. The demo hook closes; the screen of the start-up comes back.
  if (s.demoScreen) s.demoScreen(Value(), "C");
  scr.restoreStartScreen();
  // 8. Console echo.
  if (lines && !lines->empty()) {
    s.console("");
    for (const auto& l : *lines) s.console(l);
    s.console("");
  } else if (message) {
    s.console("");
    s.console(reason);
  }
  // A run with no screen also gives the reason to its error output.
  if (batch && level > 0 && s.errorLine) {
    std::string why = message ? *message : std::string();
    if (lines)
      for (const auto& l : *lines)
        if (!trimBlanks(l).empty()) why += (why.empty() ? "" : " ") + trimBlanks(l);
    if (!why.empty()) s.errorLine(why);
  }
  // 9. The call chain for programming and run-time errors.
  if (level > 1) {
    const auto& calls = rt.callStack();
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      s.console("Apelat din" + it->name + "(" + std::to_string(it->line) + ")  ");
  }
  // 10-11.
  if (level > 0) s.console("");
  finish(s, level);
}

}  // namespace qv
