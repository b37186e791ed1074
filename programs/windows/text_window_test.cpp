// The recorder's text window: its edges, the editing keys, the boxes found
// on a screen image.
#include "programs/windows/text_window.h"

#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/keys_editing.h"
#include "programs/windows/demo_store.h"

namespace qv::windows {
namespace {

TEST(TextWindow, NeverLeavesTheScreenNorShrinksBelowOneCell) {
  const struct {
    int code, times;
    Rect box;
  } cases[] = {
      {key::CtrlUp, 30, {0, 3, 5, 76}},     {key::CtrlDown, 30, {19, 3, 24, 76}},
      {key::CtrlLeft, 90, {17, 0, 22, 73}}, {key::CtrlRight, 90, {17, 6, 22, 79}},
      {key::AltUp, 30, {17, 3, 19, 76}},    {key::AltDown, 30, {17, 3, 24, 76}},
      {key::AltLeft, 90, {17, 3, 22, 5}},   {key::AltRight, 90, {17, 3, 22, 79}},
  };
  for (const auto& c : cases) {
    TextWindow w;
    for (int i = 0; i < c.times; ++i) EXPECT_TRUE(w.key(c.code));
    EXPECT_EQ(w.box, c.box) << c.code;
    EXPECT_GE(w.row, w.box.top + 1);
    EXPECT_LE(w.row, w.box.bottom - 1);
    EXPECT_GE(w.col, w.box.left + 1);
    EXPECT_LE(w.col, w.box.right - 1);
  }
}

TEST(TextWindow, EditingKeys) {
  TextWindow w;  // inner columns 4..75, rows 18..21
  for (char c : std::string("abcdef")) w.key(c);
  EXPECT_EQ(w.lines.at(0), "abcdef");
  w.key(key::Home);
  w.key(key::Tab);
  EXPECT_EQ(w.col, 8);
  w.key(key::ShiftTab);
  EXPECT_EQ(w.col, 4);
  w.key(key::Right);
  w.key(key::Right);
  w.key(key::Ins);  // insert: Enter splits the line at the cursor
  EXPECT_EQ(w.shape(), 2);
  w.key(key::Enter);
  ASSERT_EQ(w.lines.size(), 2u);
  EXPECT_EQ(w.lines[0], "ab");
  EXPECT_EQ(w.lines[1], "cdef");
  EXPECT_EQ(w.row, 19);
  EXPECT_EQ(w.col, 4);
  w.key(key::Backspace);  // at a line's start: joined to the previous
  EXPECT_EQ(w.lines[0], "abcdef");
  EXPECT_EQ(w.col, 6);
  w.key(key::Del);
  EXPECT_EQ(w.lines[0], "abdef");
  w.key(key::End);
  EXPECT_EQ(w.col, 9);
  w.key(key::Left);
  w.key(key::Home);
  w.key(key::Left);  // the left edge of the first line stays
  EXPECT_EQ(w.row, 18);
  w.key(key::Backspace);  // nothing before the window's first position
  EXPECT_EQ(w.lines[0], "abdef");
  w.key(key::CtrlY);
  EXPECT_TRUE(w.lines.empty() || w.lines[0].empty());
  EXPECT_FALSE(w.key(key::F2));
}

TEST(TextWindow, DrawnBoxesAreFoundAndReadBack) {
  std::string cells(kImageBytes, '\0');
  TextWindow a, b;
  a.box = {2, 5, 6, 30};
  a.lines = {"first box", "  two lines"};
  b.box = {10, 40, 13, 70};
  b.lines = {"second"};
  a.draw(cells);
  b.draw(cells);
  // A box of the right characters in another colour is not one.
  TextWindow other;
  other.box = {15, 1, 18, 20};
  std::string grey(kImageBytes, '\0');
  other.draw(grey);
  for (std::size_t i = 1; i < grey.size(); i += 2)
    if (grey[i] == static_cast<char>(kBoxAttr)) {
      cells[i - 1] = grey[i - 1];
      cells[i] = '\x07';
    }
  std::vector<Rect> boxes = findBoxes(cells);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], a.box);
  EXPECT_EQ(boxes[1], b.box);
  EXPECT_EQ(boxText(cells, boxes[0]), (std::vector<std::string>{"first box", "  two lines", ""}));
  EXPECT_EQ(boxText(cells, boxes[1]), (std::vector<std::string>{"second", ""}));
}

}  // namespace
}  // namespace qv::windows
