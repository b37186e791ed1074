// Screen hooks of the core and their defaults (see core_screen.h).
#include "core/core_screen.h"

#include "platform/formula/runtime.h"

#include <chrono>
#include <thread>

namespace qv {
namespace {

// Keeps one set of screen hooks for each Runtime, stored as an extension that begins with quiet
// defaults, so callers can use a hook without testing whether it is set. setCoreScreen lays a
// given set over fresh defaults, and coreScreen hands out the stored set by reference. A reference
// taken earlier therefore sees hooks installed later.
CoreScreen defaults() {
  CoreScreen s;
  // Buttons count from 1, so the list's size is also the number of its last button: two buttons
  // answer 2. An empty list answers 0, the same as Esc.
  s.optionWindow = [](const OptionRequest& r) { return static_cast<int>(r.buttons.size()); };
  s.alert = [](const std::string&, const std::vector<std::string>& b) {
    return static_cast<int>(b.size());
  };
  s.messageLine = [](std::string_view) {};
  s.saveBottomRow = [] {};
  s.restoreBottomRow = [] {};
  // No key can arrive here, so the answer is 0 once the time has passed. Zero seconds returns at
  // once, because waiting for a key would not end.
  s.keyWait = [](double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return 0;
  };
  s.waitBox = [](const std::vector<std::string>&) {};
  s.errorTone = [] {};
  s.saveStartScreen = [] {};
  s.restoreStartScreen = [] {};
  s.startScreen = [] { return std::string(); };
  s.suspend = [] {};
  s.resume = [] {};
  s.screenRows = [] { return std::vector<std::string>{}; };
  return s;
}

// The run's hooks, an extension of its runtime.
struct RunScreen {
  CoreScreen s = defaults();
};
CoreScreen& current(Runtime& rt) {
  return rt.ext<RunScreen>().s;
}

}  // namespace

void setCoreScreen(Runtime& rt, CoreScreen s) {
  // An unset member goes back to its default, not to the hook installed before, so a second call
  // must pass the full set again.
  CoreScreen d = defaults();
  CoreScreen& c = current(rt);
  c.optionWindow = s.optionWindow ? std::move(s.optionWindow) : d.optionWindow;
  c.alert = s.alert ? std::move(s.alert) : d.alert;
  c.messageLine = s.messageLine ? std::move(s.messageLine) : d.messageLine;
  c.saveBottomRow = s.saveBottomRow ? std::move(s.saveBottomRow) : d.saveBottomRow;
  c.restoreBottomRow = s.restoreBottomRow ? std::move(s.restoreBottomRow) : d.restoreBottomRow;
  c.keyWait = s.keyWait ? std::move(s.keyWait) : d.keyWait;
  c.waitBox = s.waitBox ? std::move(s.waitBox) : d.waitBox;
  c.errorTone = s.errorTone ? std::move(s.errorTone) : d.errorTone;
  c.saveStartScreen = s.saveStartScreen ? std::move(s.saveStartScreen) : d.saveStartScreen;
  c.restoreStartScreen =
      s.restoreStartScreen ? std::move(s.restoreStartScreen) : d.restoreStartScreen;
  c.suspend = s.suspend ? std::move(s.suspend) : d.suspend;
  c.resume = s.resume ? std::move(s.resume) : d.resume;
  c.startScreen = s.startScreen ? std::move(s.startScreen) : d.startScreen;
  c.screenRows = s.screenRows ? std::move(s.screenRows) : d.screenRows;
}

const CoreScreen& coreScreen(Runtime& rt) {
  return current(rt);
}

}  // namespace qv
