// Document numbers as texts: the cases of the numbering and the end
// of the width.
#include "core/number_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NumberText, TheLastRunMovesAndKeepsItsWidth) {
  struct Case {
    const char *in, *inc, *dec, *max;
  } cases[] = {
      {"F0099", "F0100", "F0098", "F9999"},
      {"12/A", "13/A", "11/A", "99/A"},
      {"FARA", "FARA", "FARA", "FARA"},
      {"F0100", "F0101", "F0099", "F9999"},
      {"A1B0009", "A1B0010", "A1B0008", "A1B9999"},
      {"", "", "", ""},
      {"0012   ", "0013   ", "0011   ", "9999   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h_IncNrDoc(c.in), c.inc) << c.in;
    EXPECT_EQ(x_DecrNrDoc(c.in), c.dec) << c.in;
    EXPECT_EQ(h_MaxNrDoc(c.in), c.max) << c.in;
  }
}

TEST(NumberText, NoWrapPastTheWidth) {
  EXPECT_EQ(h_IncNrDoc("F999"), "");  // not F000, a number already issued
  EXPECT_EQ(h_IncNrDoc("9999/B"), "");
  EXPECT_EQ(x_DecrNrDoc("F000"), "");
}

}  // namespace
}  // namespace qv
