/*
 * Runs form helpers as script text in one runtime, whose variables carry over between evaluations,
 * so values passed by reference must be set before the call and read after it.
 */
#include "ui/bindings/register_forms.h"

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
  // The single-letter name fills 8 columns and the dot gives way to a blank, so 7 + 1 blanks
  // precede B.
  EXPECT_EQ(eval("H_ALIGNEXT('A.B')").str(), "A        B");
  eval("m := ''");
  EXPECT_FALSE(eval("HT_VALSNR('12-5', 5, 2, .F., .F., @m)").logical());
  EXPECT_EQ(eval("m").str(), "Numar invalid!");
  EXPECT_TRUE(eval("HT_VALSNR('-1.25', 5, 2, .F., .F., @m)").logical());
  // c starts with one slot; c[3] is readable below only because H_CODENAME lengthens the caller's
  // array in place.
  eval("c := {3}");
  eval("n := {}");
  EXPECT_EQ(eval("H_CODENAME(c, n, 'X', {|k| 'Nume ' + k})").str(), "Nume X");
  EXPECT_EQ(eval("c[3]").str(), "X");
  eval("m := 'x'");
  // Starting from 7 shows that the refused call itself writes 0 through @u.
  eval("u := 7");
  EXPECT_FALSE(eval("VF_PRTS('LASR', @m, @u)").logical());  // no printer table open
  EXPECT_EQ(eval("u").num(), 0);
  // Creating and erasing tables is for scripts only.
  EXPECT_FALSE(rt.registry().find("H_DIRDBF")->inFormulas);
  EXPECT_FALSE(rt.registry().find("H_HELPFORMAT")->inFormulas);
}

}  // namespace
}  // namespace qv::ui
