// The developer tools (see menu.h).
#include "scripts/devtools/menu.h"

#include <ctime>

#include "core/access.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/scramble.h"
#include "core/tables.h"
#include "platform/term/keys.h"
#include "scripts/devtools/password.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// Controls whether a run may use the developer tools, through one state number kept per runtime.
// While it is 0, both xDezvOpt and devToolsGate go through unlock, which ends at 2 on a match, 0
// on Esc or 9 after the last wrong entry. From 2 the menu flips troubleshooting mode or opens the
// command browser; 3 is held while the browser runs, so that xDezvOpt called from inside it
// reaches the editor choice. The helpers for screen, clock and log try their hook first, then fall
// back to the toolkit or the system.
constexpr int kMaxWrong = 3;
// Only these aliases change access with troubleshooting mode; other registry entries keep theirs.
constexpr const char* kDefinitionTables[] = {"cmpf", "cmps", "tfl"};

// A missing toolkit gives nullopt just as Esc does, so unlock returns to state 0 without counting
// a wrong password.
std::optional<std::string> askPassword(Runtime& rt) {
  if (auto& f = devToolsHooks(rt).askPassword) return f();
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return std::nullopt;
  PasswordPrompt p;
  p.text = kDevPasswordPrompt;
  p.upper = false;
  p.width = 8;
  return ui::passwordPrompt(*tk, p);
}

void say(Runtime& rt, const std::string& text) {
  if (auto& f = devToolsHooks(rt).message) return f(text);
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->mesErr(text, 1);
}

void beep(Runtime& rt) {
  if (auto& f = devToolsHooks(rt).beep) return f();
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->beepErr();
}

int menu(Runtime& rt, const std::vector<std::string>& entries) {
  if (auto& f = devToolsHooks(rt).menu) return f(entries);
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return 0;
  std::vector<ui::PCmd> items;
  for (const auto& e : entries) items.push_back(ui::newPCmd(e));
  auto pd = ui::newPullDown(*tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            std::string(kDevMenuTitle), Value::chr("POPUP"), items);
  // Enter's handler yields logical true, and the chosen item is read only when the window returns
  // true; otherwise the result is 0, as for an abandoned menu.
  tk->setExitKey(pd.get(),
                 ui::Key{key::Enter, "Enter      - Revenire cu selectie",
                         [](ui::Toolkit&, const ui::KeyCall&) { return Value::logical(true); }});
  return ui::pullDownWindow(*tk, pd).logical() ? ui::pullDownItem(*pd) : 0;
}

std::pair<int, int> yearMonth(Runtime& rt) {
  if (auto& f = devToolsHooks(rt).yearMonth) return f();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // tm_year counts from 1900 and tm_mon from 0: 126 and 11 give {2026, 12}.
  return {tm.tm_year + 1900, tm.tm_mon + 1};
}

void logFailure(Runtime& rt, int attempt) {
  std::string text = kDevPasswordLogText + std::to_string(attempt);
  if (auto& f = devToolsHooks(rt).logFailure) return f(text);
  OpLog& log = runLog(rt);
  OpContext ctx;
  ctx.oper = 'O';
  // A log that cannot be locked does not undo the attempt: unlock has already raised the count.
  if (!log.lock(ctx)) return;
  bool opened = log.log('<', ctx, false, text);
  log.unlock();
  if (opened && log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
}

// State 0: the password; true when the tools opened.
bool unlock(Runtime& rt) {
  DevToolsState& s = devToolsState(rt);
  DevToolsHooks& h = devToolsHooks(rt);
  std::optional<std::string> secret = h.secret ? h.secret() : installationDevSecret(runEnv(rt));
  // With state 1 a call arriving while the prompt is open cannot start a second one: devToolsGate
  // returns false and xDezvOpt beeps.
  s.state = 1;
  // The count outlives Esc: after two wrong entries and Esc, the next call allows one more before
  // state 9.
  while (s.wrong < kMaxWrong) {
    std::optional<std::string> entry = askPassword(rt);
    if (!entry) {
      s.state = 0;
      return false;
    }
    auto [year, month] = yearMonth(rt);
    // Without a secret even a well-formed password counts as wrong.
    bool ok = secret && devPasswordValid(*entry, *secret, year, month);
    wipeText(*entry);  // the typed text is not kept
    if (ok) {
      s.state = 2;
      return true;
    }
    ++s.wrong;
    logFailure(rt, s.wrong);
    say(rt, kWrongPassword);
  }
  s.state = 9;
  return false;
}

void openBrowser(Runtime& rt) {
  if (auto& f = devToolsHooks(rt).commandBrowser) return f();
  if (rt.registry().find("OP_GCMD")) {
    std::vector<Value> none;
    (void)rt.callFunction("OP_GCMD", none);
  }
}

void chooseEditor(Runtime& rt) {
  if (auto& f = devToolsHooks(rt).chooseEditor) return f();
  if (rt.registry().find("SET_SEDITORE")) {
    std::vector<Value> force{Value::logical(true)};
    (void)rt.callFunction("SET_SEDITORE", force);
  }
}

}  // namespace

DevToolsState& devToolsState(Runtime& rt) {
  return rt.ext<DevToolsState>();
}

DevToolsHooks& devToolsHooks(Runtime& rt) {
  return rt.ext<DevToolsHooks>();
}

bool troubleshooting(Runtime& rt) {
  return coreState(rt).defaultExclusive;
}

bool setTroubleshooting(Runtime& rt, bool on) {
  CoreState& cs = coreState(rt);
  auto apply = [&](bool mode) {
    cs.defaultExclusive = mode;
    for (const char* alias : kDefinitionTables) {
      int slot = slotOf(rt, alias);
      // Slots count from 1 and 0 means none, so slot 1 is registry[0].
      if (slot > 0) cs.registry[static_cast<std::size_t>(slot - 1)].access = mode ? "W" : "R";
    }
    publishRegistry(rt);
  };
  bool wasOn = cs.defaultExclusive;
  // The mode must be set before "stat" is closed, so that it is in force when the table is
  // reopened.
  apply(on);
  // The state table is reopened in the new mode.
  if (cs.areas.areaOf("stat") > 0) {
    std::vector<std::string> stat{"stat"};
    int current = cs.areas.current();
    (void)cs.areas.close(cs.areas.areaOf("stat"));
    bool reopened = h_UseAlias(rt, stat, nullptr, "", 0);
    (void)cs.areas.select(current);
    if (!reopened) {
      if (on) {
        // Puts back the mode and the table access, then reopens "stat" under them before reporting
        // the refusal.
        apply(wasOn);
        (void)h_UseAlias(rt, stat, nullptr, "", 0);
        (void)cs.areas.select(current);
        say(rt, kDollarAbandoned);
        return false;
      }
      fatalExit(1, kStateNotReopened);
    }
  }
  return true;
}

bool devToolsGate(Runtime& rt) {
  DevToolsState& s = devToolsState(rt);
  // States 3 and 4 also pass, since the browser's own operations call this gate while it is open.
  if (s.state >= 2 && s.state <= 4) return true;
  if (s.state == 0 && unlock(rt)) return true;
  // Also reached right after a lock-out in the call above; Esc leaves state 0 and stays silent.
  if (s.state == 9) beep(rt);
  return false;
}

void xDezvOpt(Runtime& rt, bool allowDollar) {
  DevToolsState& s = devToolsState(rt);
  if (s.state == 0 && !unlock(rt)) {
    if (s.state == 9) beep(rt);
    return;
  }
  if (s.state == 3) {
    // State 4 makes a nested call beep instead of starting another editor choice; 3 comes back
    // because the browser is still open.
    s.state = 4;
    chooseEditor(rt);
    s.state = 3;
    return;
  }
  if (s.state != 2) {
    beep(rt);
    return;
  }
  std::vector<std::string> entries;
  bool dollar = allowDollar && coreState(rt).accessMode != "R";
  if (dollar) entries.push_back(troubleshooting(rt) ? kDollarOff : kDollarOn);
  entries.push_back(kCommandsEntry);
  int choice = menu(rt, entries);
  if (choice < 1) return;
  // Positions shift with the switch: when offered it is entry 1 and the commands are 2; when not,
  // entry 1 is the commands.
  if (dollar && choice == 1) {
    (void)setTroubleshooting(rt, !troubleshooting(rt));
    return;
  }
  s.state = 3;
  openBrowser(rt);
  s.state = 2;
}

}  // namespace qv::scripts
