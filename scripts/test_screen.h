// A headless screen attached to a run, for the tests of the scripts layer
// that drive windows: a virtual terminal with scripted keys, the fixture
// colour table, a fatal end that throws, and a guard against a screen that
// waits for a key no test types.
//
// Layer: scripts (test support; header only).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/term/virtual_backend.h"
#include "ui/testkit.h"
#include "ui/ui_runtime.h"

namespace qv::scripts::testing {

struct TestScreen {
  explicit TestScreen(Runtime& rt, bool mouse = false) {
    vb = new term::VirtualBackend(25, 80, mouse);
    tk = &ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) {
      throw ui::FatalExit(level, text);
    };
    tk->hooks().idle = [this](std::string_view) {
      if (++waits > 2000) throw std::runtime_error("the screen waited for a key nobody types");
    };
    tk->setColourTable(&colours);
  }
  term::VirtualBackend* vb = nullptr;  // owned by the terminal
  ui::Toolkit* tk = nullptr;
  ui::FixedColourTable colours{ui::standardColourRows()};
  int waits = 0;
};

}  // namespace qv::scripts::testing
