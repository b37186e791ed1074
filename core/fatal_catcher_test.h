// Test helper: turns fatalExit into an exception for the scope of a test.
#pragma once

#include <string>
#include <string_view>

#include "core/exit_hook.h"

namespace qv::testing {

struct FatalExit {
  int level;
  std::string text;
};

class FatalCatcher {
 public:
  FatalCatcher() { old_ = setFatalExitHook(&thrower); }
  ~FatalCatcher() { setFatalExitHook(old_); }

 private:
  static void thrower(int level, std::string_view text) {
    throw FatalExit{level, std::string(text)};
  }
  FatalExitHook old_;
};

// Runs f and returns the fatal text ("" when f did not end the run); the level
// must be expectedLevel.
template <class F>
std::string fatalText(F&& f, int expectedLevel = 1) {
  FatalCatcher catcher;
  try {
    f();
  } catch (const FatalExit& e) {
    if (e.level != expectedLevel) return "level " + std::to_string(e.level) + ": " + e.text;
    return e.text;
  }
  return "";
}

}  // namespace qv::testing
