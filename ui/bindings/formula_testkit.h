// A runtime with a screen over the headless terminal (25 x 80, no mouse
// until a test turns it on), the window and form functions registered and
// the fixture colours loaded: the set-up of tests that build windows from
// formulas.
//
// Layer: ui (test support; header only).
#pragma once

#include <memory>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/table/test_util.h"
#include "platform/term/virtual_backend.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {

struct FormulaKit : ::testing::Test {
  FormulaKit() {
    vb = new term::VirtualBackend(25, 80, false);
    tk = &attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) { throw FatalExit(level, text); };
    tk->setColourTable(&colours);
    registerUiFunctions(rt.registry());
    registerFormFunctions(rt.registry());
    rt.clearCache();
    eval("H_LOADCOLORS('/apl', 'CULORI')");
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }

  Runtime rt;
  term::VirtualBackend* vb = nullptr;  // owned by the terminal
  Toolkit* tk = nullptr;
  FixedColourTable colours{standardColourRows()};
  table::testing::TempDir dir;
};

}  // namespace qv::ui
