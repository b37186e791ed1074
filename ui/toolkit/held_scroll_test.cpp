// Scrolling with the left button held: list windows, the text viewer and
// the memo editor move one step per mouse event (or empty poll) while the
// button pressed in their text stays down above, below or beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/term/keys.h"
#include "ui/list/listwin.h"
#include "ui/memo/memoedit.h"
#include "ui/toolkit/testkit.h"
#include "ui/viewer/textview.h"

namespace qv::ui {
namespace {

struct MouseKit : TestKit {
  MouseKit() : TestKit(true) {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
    };
  }
  void mouse(int code, int row, int col, long afterMs = 0) {
    vb->push(term::Event{code, row, col}, afterMs);
  }
  int waits = 0;
};

Value accept(Toolkit&, const KeyCall&) {
  return Value::logical(true);
}

TEST(HeldScroll, ListMovesOneRowPerEventWhileHeld) {
  MouseKit k;
  // Data rows on screen 10..19 (title and headings above).
  auto w = newListWindow(
      k.tk, "", 5, 10, 20, std::string("Lista"), Value(),
      {newLColumn(Value::chr("Nr   "), [](int r) { return Value::chr("R" + std::to_string(r)); })},
      30);
  k.tk.setExitKey(w.get(), Key{key::Enter, "", accept});
  k.mouse(key::LeftDown, 12, 12);        // third data row
  k.mouse(key::MouseMove, 22, 12, 300);  // below the window: down one
  k.mouse(key::MouseMove, 22, 12);       // and one more
  k.mouse(key::MouseMove, 12, 12);       // above the highlight (row 14): up one
  k.mouse(key::LeftUp, 12, 12);
  k.mouse(key::MouseMove, 2, 12);  // released: moves no longer scroll
  k.vb->keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(listChoice(*w), 4);
}

TEST(HeldScroll, ListDragPastTheEndStopsOnTheLastRow) {
  MouseKit k;
  auto w = newListWindow(
      k.tk, "", 5, 10, 20, std::string("Lista"), Value(),
      {newLColumn(Value::chr("Nr   "), [](int r) { return Value::chr("R" + std::to_string(r)); })},
      3);
  k.tk.setExitKey(w.get(), Key{key::Enter, "", accept});
  k.mouse(key::LeftDown, 10, 12);
  for (int i = 0; i < 6; ++i) k.mouse(key::MouseMove, 23, 12, i == 0 ? 300 : 0);
  k.mouse(key::LeftUp, 23, 12);
  k.vb->keys({key::Enter});
  k.vb->clearTones();
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(listChoice(*w), 3);
  EXPECT_TRUE(k.vb->tones().empty());  // dragging never beeps at the end
}

struct HeldDir {
  HeldDir() {
    char tmpl[] = "/tmp/qv_held_XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~HeldDir() { std::filesystem::remove_all(path); }
  std::string path;
};

TEST(HeldScroll, ViewerScrollsWhileHeldBelowTheText) {
  MouseKit k;
  HeldDir d;
  std::string file = d.path + "/R.TXT";
  {
    std::ofstream f(file, std::ios::binary);
    for (int i = 1; i <= 100; ++i) f << "linia " << i << "\r\n";
  }
  ViewSettings s;
  s.wrap = false;
  auto w = newTextWindow(k.tk, "", 1, 0, 23, 79, std::string("Lista"), Value(), "file:" + file, s);
  k.tk.createWindow(w);
  k.tk.actWindow(w);
  k.mouse(key::LeftDown, 5, 2);  // in the text
  k.mouse(key::MouseMove, 24, 2, 300);
  k.mouse(key::MouseMove, 24, 2);
  k.mouse(key::LeftUp, 24, 2);
  k.mouse(key::MouseMove, 24, 2);  // released: no scrolling
  k.vb->keys({key::Esc});
  k.tk.runWindow();
  EXPECT_EQ(viewPos(*w).firstLine, 3);
  k.tk.deactWindow();
  k.tk.destroyWindow(w);
}

TEST(HeldScroll, MemoClickPlacesTheCursorAndHeldBelowScrolls) {
  MouseKit k;
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "l" + std::to_string(i) + "\r\n";
  // Text rows 4..9 from column 1.
  auto w = newMemo(k.tk, "", 1, 0, 10, 60, std::string("Nota"), Value(), text);
  k.mouse(key::LeftDown, 9, 1);         // on "l6"
  k.mouse(key::MouseMove, 11, 1, 300);  // below the text: down to "l7"
  k.mouse(key::LeftUp, 11, 1);
  k.vb->type("x");
  k.vb->keys({key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_NE(memoText(*w).find("\r\nxl7\r\n"), std::string::npos) << memoText(*w);
}

}  // namespace
}  // namespace qv::ui
