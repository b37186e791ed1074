// The sweep's checks against screens with a planted fault: each fault found
// where it is, a whole screen left alone.
#include "tools/sweep/screen_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/menu/menu.h"
#include "ui/toolkit/frames.h"
#include "ui/toolkit/testkit.h"

namespace qv::sweep {
namespace {

constexpr term::Attr kAttr = 0x17;

// A 25x80 screen with the status line and one framed window.
struct Screen {
  term::CellBuffer cells{25, 80};
  std::vector<Box> boxes;
  Screen() {
    cells.text(24, 20, "Shift F1-ajutor, ENTER-acceptare", kAttr);
    window(5, 10, 12, 50);
  }
  void window(int top, int left, int bottom, int right) {
    cells.box(top, left, bottom, right, std::string(ui::frames::kSingle) + " ", kAttr);
    cells.text(top + 1, left + 2, "Denumire:", kAttr);
    boxes.push_back({top, left, bottom, right, true, ""});
  }
  std::vector<std::string> whats(Cursor cur = {}) const {
    std::vector<std::string> out;
    for (const Finding& f : checkScreen(cells, boxes, cur))
      out.push_back(f.what + " " + std::to_string(f.row) + "," + std::to_string(f.col));
    return out;
  }
};

TEST(ScreenChecks, WholeScreenHasNoFinding) {
  Screen s;
  s.window(8, 30, 14, 70);  // over the first, covering part of its frame
  EXPECT_EQ(s.whats({9, 40, true}), std::vector<std::string>{});
  // A question of the status line waits on the last row.
  s.cells.text(24, 0, "Sigur ? [D/N]:", kAttr);
  EXPECT_EQ(s.whats({24, 15, true}), std::vector<std::string>{});
}

TEST(ScreenChecks, PlantedFaultsAreFoundWhereTheyAre) {
  const struct {
    const char* name;
    void (*plant)(Screen&);
    Cursor cursor;
    const char* expected;
  } cases[] = {
      {"a line one column too wide runs over the right border",
       [](Screen& s) { s.cells.text(7, 12, std::string(39, 'x'), kAttr); },
       {},
       "right border broken 7,50"},
      {"a window drawn one column too wide leaves the screen",
       [](Screen& s) {
         s.boxes.push_back({2, 40, 6, 80, true, ""});
       },
       {},
       "window outside the screen 2,79"},
      {"a list over the status line",
       [](Screen& s) { s.window(20, 5, 24, 30); },
       {},
       "window over the status line 24,5"},
      {"a corner overwritten",
       [](Screen& s) { s.cells.text(12, 10, "E", kAttr); },
       {},
       "frame corner missing 12,10"},
      {"a question asked below the window",
       [](Screen&) {},
       {13, 20, true},
       "field or question outside its window 13,20"},
      {"the filter line's tee a column left of the column line below it",
       [](Screen& s) {
         s.cells.text(10, 11, "\xC4\xC4\xC4\xC4\xC2\xC4\xC4", kAttr);
         s.cells.text(11, 16, "\xB3", kAttr);
       },
       {},
       "column line meets a row line without a tee 10,16"},
      {"a word cut at the right border of a narrow window",
       [](Screen& s) { s.cells.text(9, 38, "ALFA COM SRL", kAttr); },
       {},
       "text cut at the right border 9,49"},
  };
  for (const auto& c : cases) {
    Screen s;
    c.plant(s);
    std::vector<std::string> got = s.whats(c.cursor);
    EXPECT_NE(std::find(got.begin(), got.end(), c.expected), got.end()) << c.name;
  }
}

TEST(ScreenChecks, CloseBoxLeftBehindDiffersFromTheScreenBefore) {
  Screen before;
  Screen after = before;
  EXPECT_TRUE(compareScreens(before.cells, after.cells).empty());
  after.cells.text(4, 39, " X ", 0x4F);
  std::vector<Finding> f = compareScreens(before.cells, after.cells);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].what, "after Esc 3 cells differ");
  EXPECT_EQ(f[0].row, 4);
  EXPECT_EQ(f[0].col, 39);
  // An attribute alone left changed is found too (a shadow left behind).
  Screen shadow = before;
  shadow.cells.put(13, 11, {before.cells.at(13, 11).ch, 0x08});
  EXPECT_EQ(compareScreens(before.cells, shadow.cells).size(), 1u);
}

// What a command may change on purpose (a mark in the browse's current row
// when it opened no window) hides no fault elsewhere.
TEST(ScreenChecks, AChangeOnPurposeHidesNoCloseBoxLeftBehind) {
  Screen before;
  Screen marked = before;
  marked.cells.text(9, 40, "\x10", kAttr);
  const RowSpan own{9, 11, 49};
  EXPECT_TRUE(compareScreens(before.cells, marked.cells, own).empty());
  EXPECT_EQ(compareScreens(before.cells, marked.cells).size(), 1u);
  marked.cells.text(4, 39, " X ", 0x4F);
  std::vector<Finding> f = compareScreens(before.cells, marked.cells, own);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].what, "after Esc 3 cells differ");
  EXPECT_EQ(f[0].row, 4);
}

// A number column of a browse shows each figure whole: what the cells hold
// is the picture's text of the value, or the check tells where it is not;
// cells under a window drawn above (or its shadow) are not read.
TEST(ScreenChecks, AFigureShownCutIsFoundAndACoveredOneIsNot) {
  struct Case {
    const char* shown;  // what the screen holds in the column's 12 cells
    std::vector<Box> above;
    bool found;
  } cases[] = {
      {"     2000.00", {}, false},
      {"     200", {}, true},                       // cut at the frame
      {"            ", {}, true},                   // blank where a figure stands
      {"********    ", {}, true},                   // starred: wider than its column
      {"     200", {{2, 10, 8, 16, true}}, false},  // under a window
      {"     200", {{2, 10, 4, 12, true}}, false},  // under its shadow
  };
  for (const Case& c : cases) {
    term::CellBuffer cells(25, 80);
    cells.text(5, 14, c.shown, kAttr);
    ui::ShownColumn col{"   Pret lot ", 14, 12, true, {"     2000.00"}};
    const std::vector<Finding> f = checkFigures(cells, 5, {col}, c.above);
    EXPECT_EQ(!f.empty(), c.found) << c.shown;
    if (!f.empty()) {
      EXPECT_EQ(f[0].row, 5);
      EXPECT_EQ(f[0].col, 14);
    }
  }
  // A text column is not a figure: what it shows is not compared.
  term::CellBuffer cells(25, 80);
  cells.text(5, 14, "Calc", kAttr);
  EXPECT_TRUE(
      checkFigures(cells, 5, {{"Denumire    ", 14, 12, false, {"Calculator"}}}, {}).empty());
}

TEST(ScreenChecks, ToolkitWindowsAreReadAndAHiddenPullDownIsSkipped) {
  ui::TestKit k;
  ui::installMenuPullDown(k.tk);
  auto pd = ui::newPullDown(k.tk, "", 5, 10, std::nullopt, std::nullopt, std::nullopt,
                            Value::chr("MENU"), {ui::newPCmd("Prima"), ui::newPCmd("A doua")});
  k.tk.createWindow(pd);
  std::vector<Box> boxes = boxesOf(k.tk);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].top, 5);
  EXPECT_EQ(boxes[0].left, 10);
  EXPECT_TRUE(checkScreen(k.term.cells(), boxes, {}).empty());
  // Its lines taken off the screen while it stays on the toolkit's list:
  // not a window the user sees, so nothing is told about it.
  k.term.cells().fill(0, 0, 23, 79, {0xB0, 0x07});
  EXPECT_TRUE(checkScreen(k.term.cells(), boxes, {}).empty());
}

}  // namespace
}  // namespace qv::sweep
