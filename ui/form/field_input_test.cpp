/*
 * Drives a single Get without a form: each test binds it to a value, gives it focus, replays a
 * script of typed characters and edit codes, and checks the buffer and what assign() writes back.
 * A table covers the edits across text, number, date and logical values. Separate tests cover
 * running past the end, the scrolling window and blind fields, the last two by reading the test
 * terminal's screen.
 */
#include "ui/form/field_input.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/value/datefmt.h"
#include "platform/value/settings.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

// One edit script: start value, picture, keys (characters typed, or the
// named edit codes), then the buffer and the value written by assign().
enum Op { kIns = -100, kOvr, kLeft, kRight, kHome, kEnd, kBack, kDel, kWord, kClear, kUndo, kDot };
// One script mixes both kinds of step in a single int list: the edit codes run from -100 up to
// -89, so they cannot collide with typed characters, which are never negative.
struct Case {
  const char* name;
  Value start;
  const char* picture;
  std::vector<int> ops;  // >= 32: a typed character (overstrike unless kIns set)
  std::string buffer;
  Value value;
};

// Going through unsigned char keeps bytes above 127 positive; as negative ints they could be taken
// for edit codes.
std::vector<int> typed(const char* s) {
  std::vector<int> v;
  for (; *s; ++s) v.push_back(static_cast<unsigned char>(*s));
  return v;
}

// Joins steps so that codes and typed text can alternate; the first list is taken by value and
// extended.
std::vector<int> cat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Replays a script on a field that already has focus. Insert mode is local and starts off, so it
// does not carry over from one call to the next.
void runOps(Get& g, const std::vector<int>& ops) {
  bool ins = false;
  for (int op : ops) {
    switch (op) {
      case kIns:
        ins = true;
        break;
      case kOvr:
        ins = false;
        break;
      case kLeft:
        g.left();
        break;
      case kRight:
        g.right();
        break;
      case kHome:
        g.home();
        break;
      case kEnd:
        g.end();
        break;
      case kBack:
        g.backspace();
        break;
      case kDel:
        g.del();
        break;
      case kWord:
        g.delWordRight();
        break;
      case kClear:
        g.clear();
        break;
      case kUndo:
        g.undo();
        break;
      case kDot:
        g.toDecPos();
        break;
      // Whatever is not an edit code is a character to type.
      default:
        if (ins)
          g.insert(static_cast<unsigned char>(op));
        else
          g.overstrike(static_cast<unsigned char>(op));
    }
  }
}

TEST(FieldInput, EditCases) {
  // The date case relies on this format, both for the template it types over and for the expected
  // value.
  runSettings().dateFormat = "dd/mm/yyyy";
  // Each row gives the buffer after the script and the value after assign(). In the backspace row
  // two moves reach position 2, backspace removes the b ("acde ") and delete the c ("ade  "). In
  // the first number row 3 clears 12.50, the point turns "3  .  " into "  3.  ", and 75 fills the
  // decimals.
  const Case cases[] = {
      {"upper function", Value::chr("abc  "), "@!", typed("xy"), "XYC  ", Value::chr("XYC  ")},
      {"upper template", Value::chr("     "), "!!XXX", typed("abcde"), "ABcde",
       Value::chr("ABcde")},
      {"insert shifts right", Value::chr("abcde"), "", cat({kRight, kIns}, typed("Z")), "aZbcd",
       Value::chr("aZbcd")},
      {"backspace and delete",
       Value::chr("abcde"),
       "",
       {kRight, kRight, kBack, kDel},
       "ade  ",
       Value::chr("ade  ")},
      {"delete word right",
       Value::chr("foo bar   "),
       "",
       {kWord},
       "bar       ",
       Value::chr("bar       ")},
      {"Ctrl-Y empties", Value::chr("abc"), "", {kClear}, "   ", Value::chr("   ")},
      {"undo restores", Value::chr("abc"), "", cat(typed("zz"), {kUndo}), "abc", Value::chr("abc")},
      {"@K clears on the first key", Value::chr("hello"), "@K", typed("x"), "x    ",
       Value::chr("x    ")},
      {"letters only", Value::chr("   "), "AAA", typed("a1b"), "ab ", Value::chr("ab ")},
      {"literals are skipped", Value::chr("      "), "99-99", typed("1234"), "12-34",
       Value::chr("12-34")},
      {"template letters after a backslash are literals: typing starts after them",
       Value::chr("N6    "), "\\N\\6!!!!", typed("z9"), "N6Z9  ", Value::chr("N6Z9  ")},
      {"Home goes to the first position after them", Value::chr("N6    "), "\\N\\6!!!!",
       cat(cat(typed("09"), {kHome}), typed("1")), "N619  ", Value::chr("N619  ")},
      {"Ctrl-Y keeps them",
       Value::chr("N609  "),
       "\\N\\6!!!!",
       {kClear},
       "N6    ",
       Value::chr("N6    ")},
      {"number: first key clears, point jumps", Value::num(12.5, 6, 2), "999.99",
       cat(cat(typed("3"), {kDot}), typed("75")), "  3.75", Value::num(3.75, 6, 2)},
      {"number: comma jumps too", Value::num(0, 6, 2), "999.99", cat(typed("12"), {kDot}), " 12.  ",
       Value::num(12, 6, 2)},
      {"number refuses letters", Value::num(7, 3, 0), "999", typed("a4"), "4  ",
       Value::num(4, 3, 0)},
      {"date typed over its template", Value::date(Date{}), "", typed("31122024"), "31/12/2024",
       Value::date(ctodFormat("31/12/2024", "dd/mm/yyyy", 1950))},
      {"logical", Value::logical(false), "", typed("D"), "D", Value::logical(true)},
  };
  for (const auto& c : cases) {
    // A fresh value and field for each row, so no cursor or first-key state leaks between cases.
    auto v = std::make_shared<Value>(c.start);
    Get g("x", bindValue(v), 0, 0, c.picture);
    // Focus must come before the script: it takes the value that undo() restores and arms the
    // clearing on the first key.
    g.setFocus();
    runOps(g, c.ops);
    // The buffer is checked before assign(), which separates an editing mistake from a conversion
    // mistake; the case name tells which row failed.
    EXPECT_EQ(g.buffer(), c.buffer) << c.name;
    g.assign();
    EXPECT_EQ(v->type(), c.value.type()) << c.name;
    // The expected value's type picks the accessor to compare with.
    if (c.value.isNum())
      EXPECT_DOUBLE_EQ(v->num(), c.value.num()) << c.name;
    else if (c.value.isDate())
      EXPECT_EQ(v->date(), c.value.date()) << c.name;
    else if (c.value.isLogical())
      EXPECT_EQ(v->logical(), c.value.logical()) << c.name;
    else
      EXPECT_EQ(v->str(), c.value.str()) << c.name;
  }
}

TEST(FieldInput, FullFieldRunsPastTheEnd) {
  auto v = std::make_shared<Value>(Value::chr("   "));
  Get g("x", bindValue(v), 0, 0);
  g.setFocus();
  // Two of the three places are filled, so the cursor still has one to go to; the third character
  // finds no next position and sets typeOut.
  runOps(g, typed("ab"));
  EXPECT_FALSE(g.typeOut());
  runOps(g, typed("c"));
  EXPECT_TRUE(g.typeOut());
  EXPECT_EQ(g.buffer(), "abc");
}

TEST(FieldInput, ScrollingFieldShowsTheCursorWindow) {
  TestKit k;
  auto v = std::make_shared<Value>(Value::chr(std::string(30, ' ')));
  Get g("x", bindValue(v), 3, 5, "@S10");
  // The width comes from the picture alone, so it holds before focus too.
  EXPECT_EQ(g.width(), 10);
  g.setFocus();
  runOps(g, typed("ABCDEFGHIJKLMNO"));
  g.display(k.term);
  // The cursor stands at column 15 of the value: the last 10 typed show.
  EXPECT_EQ(k.rowText(3).substr(5, 10), "GHIJKLMNO ");
  // Losing focus drops neither the buffer nor the changed mark, so assign() afterwards still
  // writes all 15 characters, including those scrolled out of view.
  g.killFocus();
  g.assign();
  EXPECT_EQ(v->str().substr(0, 15), "ABCDEFGHIJKLMNO");
}

TEST(FieldInput, BlindFieldNeverReachesTheCells) {
  TestKit k;
  auto v = std::make_shared<Value>(Value::chr("        "));
  Get g("parola", bindValue(v), 2, 2);
  g.cargo.blind = true;
  g.setFocus();
  runOps(g, typed("secret"));
  g.display(k.term);
  g.assign();
  // Hiding affects the screen only: the variable gets the full text.
  EXPECT_EQ(v->str(), "secret  ");
  EXPECT_EQ(k.screen().find("secret"), std::string::npos);
  // The whole row must be blank, so not even filler characters that would show the length may
  // appear.
  EXPECT_EQ(k.rowText(2).find_first_not_of(' '), std::string::npos);
}

}  // namespace
}  // namespace qv::ui
