/*
 * Registers the form functions in a fresh runtime and evaluates formula texts at script reach, so
 * the names, the passing of arguments and the functions behind them are checked together, with
 * values given explicitly.
 */
#include "ui/register_forms.h"

#include <gtest/gtest.h>

#include "platform/formula/runtime.h"

namespace qv::ui {
namespace {

TEST(FormFunctions, FiltersAndHelpersFromFormulas) {
  Runtime rt;
  registerFormFunctions(rt.registry());
  auto eval = [&](std::string_view text) { return rt.eval(text, Reach::Script); };
  EXPECT_TRUE(eval("H_FNUM(1500, '>1000')").logical());
  EXPECT_FALSE(eval("H_FNUM(1, 'a1')").logical());
  EXPECT_TRUE(eval("H_FNAME('Pix rosu', 'ROS')").logical());
  EXPECT_EQ(eval("H_NEXTSTR('AB')").str(), "AC");
  EXPECT_FALSE(eval("H__(H_VALID(1 > 2, 'prea mic'))").logical());
  EXPECT_TRUE(eval("H_VALNAME('Pix')").logical());
}

}  // namespace
}  // namespace qv::ui
