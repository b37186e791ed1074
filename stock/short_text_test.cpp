// The texts kept in place of the stock card rows: any length kept whole,
// copies and moves, assignment from the text itself, reading as a view.
#include "stock/short_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv::stock {
namespace {

TEST(ShortText, KeepsEveryLengthWhole) {
  // Empty, short, at the width kept in place, and past it (a heap block).
  for (const std::string& s :
       std::vector<std::string>{"", "D", "1234567", "12345678", std::string(300, 'x')}) {
    ShortText<7> t;
    t = s;
    EXPECT_EQ(t.view(), s);
    EXPECT_EQ(t.size(), s.size());
    EXPECT_EQ(t.empty(), s.empty());
    EXPECT_EQ(std::string(t.c_str()), s);
    ShortText<7> copy(t);
    ShortText<7> moved(std::move(t));
    EXPECT_EQ(copy.view(), s);
    EXPECT_EQ(moved.view(), s);
    EXPECT_TRUE(t.empty());  // a text moved from is left empty
    copy = moved;            // over a text of the same length
    EXPECT_EQ(copy.view(), s);
    copy = "ab";  // a long text made short again, and short made long
    EXPECT_EQ(copy.view(), "ab");
    copy = std::move(moved);
    EXPECT_EQ(copy.view(), s);
  }
}

TEST(ShortText, TakesAPartOfItself) {
  ShortText<7> t;
  t = "abcdef";
  t = t.view().substr(2);
  EXPECT_EQ(t.view(), "cdef");
  t = std::string(20, 'y') + "z";
  t = t.view().substr(18);  // from its heap block into place
  EXPECT_EQ(t.view(), "yyz");
  t = std::string(20, 'q');
  t = t.view().substr(1);  // from a heap block into another
  EXPECT_EQ(t.view(), std::string(19, 'q'));
}

TEST(ShortText, ReadsAsAText) {
  ShortText<7> tip, trsf;
  ShortText<15> codmat;
  tip = "C1-";
  trsf = "D";
  codmat = "ART1";
  EXPECT_TRUE(tip == "C1-");
  EXPECT_TRUE(trsf != "N");
  EXPECT_EQ(codmat + trsf, "ART1D");
  EXPECT_EQ("Cod: " + codmat + " " + tip, "Cod: ART1 C1-");
  EXPECT_EQ(std::string("x") + codmat, "xART1");
  EXPECT_EQ(tip.compare(0, 2, "C1"), 0);
  EXPECT_EQ(codmat.substr(1, 2), "RT");
  ShortText<7> other;
  other = "C1+";
  EXPECT_TRUE(other < tip);
  EXPECT_FALSE(other == tip);
}

}  // namespace
}  // namespace qv::stock
