#include "ui/memo/memoedit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/fault_env.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

struct MemoKit : TestKit {
  MemoKit() {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
    };
  }
  WindowRef memo(std::string text, MemoSettings s = {}) {
    return newMemo(tk, "", 1, 0, 10, 60, std::string("Nota"), Value(), std::move(text), s);
  }
  int waits = 0;
};

TEST(MemoEditor, RoundTripKeepsNulAndNormalisesLineEnds) {
  MemoKit k;
  auto w = k.memo(std::string("a\0b\nc\r\nd", 8));
  k.vb->keys({key::End, 'x', key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), std::string("a\0bx\r\nc\r\nd", 10));
}

// What an edit saves in each build: the Windows build keeps the line ends
// as edited; both give NUL back.
TEST(MemoEditor, TheSavedTextOfEachBuild) {
  const std::string edited(
      "a\x17"
      "b\nc\r\nd\x8D\ne",
      12);
  EXPECT_EQ(memoSavedText(edited, false), std::string("a\0b\r\nc\r\nd\x8D\ne", 13));
  EXPECT_EQ(memoSavedText(edited, true), std::string("a\0b\nc\r\nd\x8D\ne", 12));
}

TEST(MemoEditor, EscKeepsTheOldText) {
  MemoKit k;
  auto w = k.memo("old\ntext");
  k.vb->keys({'n', 'e', 'w', key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), "old\ntext");
}

TEST(MemoEditor, AltKeysInsertPrinterAttributes) {
  MemoKit k;
  auto w = k.memo("");
  k.vb->keys({key::alt('B'), 'x', key::alt('B'), key::alt('S'), key::alt('Z'), key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), std::string("\x0Fx\x0F\x11\0", 5));
}

TEST(MemoEditor, AddModeStartsEmptyAndViewModeNeverSaves) {
  MemoKit k;
  MemoSettings add;
  add.mode = 'A';
  auto a = k.memo("old", add);
  k.vb->keys({'n', key::Enter, 'm', key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(a).logical());
  EXPECT_EQ(memoText(*a), "n\r\nm");
  MemoSettings view;
  view.mode = 'V';
  auto v = k.memo("keep", view);
  k.vb->keys({'x', key::Del, key::ctrl('W')});
  EXPECT_FALSE(k.tk.popupWindow(v).logical());
  EXPECT_EQ(memoText(*v), "keep");
}

TEST(MemoEditor, WordWrapMakesSoftBreaks) {
  MemoKit k;
  MemoSettings s;
  s.lineWidth = 10;
  auto w = k.memo("", s);
  for (char c : std::string("unu doi trei patru")) k.vb->keys({static_cast<unsigned char>(c)});
  k.vb->keys({key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), "unu doi \x8D\ntrei patru");
}

// The delete question proposes "D", as every delete does: Enter deletes.
TEST(MemoEditor, DeleteQuestionProposesD) {
  MemoKit k;
  MemoSettings d;
  d.mode = 'D';
  auto w = k.memo("keep", d);
  k.vb->keys({'n', key::Enter});
  EXPECT_FALSE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), "keep");
  k.vb->keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), "");
}

TEST(MemoEditor, StatusLineShowsPageLineAndColumn) {
  EXPECT_EQ(memoStatus(1, 0, 66), "Pag:1   Lin:1   Col:1  ");
  EXPECT_EQ(memoStatus(67, 4, 66), "Pag:2   Lin:1   Col:5  ");
  EXPECT_EQ(memoStatus(10, 0, 0), "Pag:1   Lin:10  Col:1  ");
  MemoKit k;
  auto w = k.memo("a\nb\nc");
  k.vb->keys({key::Down, key::Down, key::Right});
  k.vb->keys({key::Esc});
  k.tk.begWindow(w);
  try {
    k.tk.runWindow();
  } catch (...) {
  }
  EXPECT_NE(k.rowText(2).find("Pag:1   Lin:3   Col:2"), std::string::npos) << k.rowText(2);
  k.tk.endWindow(w);
}

TEST(MemoEditor, BoxDrawingCrossesLinesWithPureCharacters) {
  MemoKit k;
  // A vertical single line in column 2 of three rows; draw a horizontal
  // single line across its middle row from column 0.
  auto w = k.memo("  \xB3\r\n   \r\n  \xB3");
  k.vb->keys({key::Down, key::F2, key::Right, key::Right, key::Right, key::Right, key::F2,
              key::ctrl('W')});
  EXPECT_TRUE(k.tk.popupWindow(w).logical());
  EXPECT_EQ(memoText(*w), "  \xB3\r\n\xC4\xC4\xC5\xC4\r\n  \xB3");
  // Double line joining a single line: never a mixed junction (a letter in 852).
  const char links[4] = {'S', 'D', 'S', 'D'};
  EXPECT_EQ(boxChar(links, 'D'), ' ');  // not in the pure table
  char l[4];
  boxLinks(0xC7, l);  // "ă" in code page 852 is no box character
  EXPECT_EQ(std::string(l, 4), "    ");
}

TEST(EditFile, SavesAtomicallyAndRefusesTooLongText) {
  MemoKit k;
  char tmpl[] = "/tmp/qv_editfile_XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::string f = dir + "/A.TXT";
  std::ofstream(f, std::ios::binary) << "line\r\n";
  auto read = [&] {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  k.vb->keys({'X', key::ctrl('W')});
  EXPECT_TRUE(editFile(k.tk, f, "Fisier", 200, 66));
  EXPECT_EQ(read(), "Xine\r\n");  // insert off: overwrites
  // A failed write keeps the old file and shows the message.
  FaultEnv full(Env::posix());
  full.plan.writeBudget = 1;
  k.vb->keys({'Y', key::ctrl('W'), key::Enter});
  k.tk.setEnv(full);
  EXPECT_FALSE(editFile(k.tk, f, "Fisier", 200, 66));
  EXPECT_EQ(read(), "Xine\r\n");
  k.tk.setEnv(Env::posix());
  // Longer than 60000 characters: refused, file unchanged.
  std::ofstream(f, std::ios::binary) << std::string(60000, 'a');
  k.vb->keys({key::End, 'b', key::ctrl('W'), key::Enter});
  EXPECT_FALSE(editFile(k.tk, f, "Fisier", 70000, 66));
  EXPECT_EQ(read().size(), 60000u);
  EXPECT_FALSE(editFile(k.tk, dir + "/MISSING.TXT", "x", 80, 66));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::ui

namespace qv::ui {
namespace {

TEST(MemoEditor, SalvButtonSaves) {
  MemoKit k;
  k.vb->setMouse(true);
  MemoSettings s;
  s.mode = 'E';
  auto w = newMemo(k.tk, "", 1, 0, 20, 79, std::string("Nota"), Value(), "a", s);
  k.tk.begWindow(w);
  int row = -1, col = -1;
  for (const auto& z : *w->zones)
    if (z.id == "W") row = z.bottom, col = z.left + 1;
  ASSERT_GE(row, 0);
  k.vb->keys({'b'});
  k.vb->click(key::LeftDown, row, col);
  k.vb->click(key::LeftUp, row, col, 500);
  EXPECT_TRUE(k.tk.runWindow().logical());
  EXPECT_EQ(memoText(*w), "ba");
  k.tk.endWindow(w);
}

// With a mouse the bottom row ends with a gap, then "Salv" (edit mode) and
// "Esc" (view mode, or edit mode on a screen of 86 columns and more).
TEST(MemoEditor, BottomButtonsEndWithAGapBeforeSavingAndLeaving) {
  struct Case {
    char mode;
    int cols;
    const char* tail;
  } cases[] = {{'E', 80, ">|       Salv "}, {'V', 80, ">|       Esc "}, {'E', 90, "Salv   Esc "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.mode) + std::to_string(c.cols));
    TestKit k(true, 25, c.cols);
    MemoSettings s;
    s.mode = c.mode;
    auto w = newMemo(k.tk, "", 1, 0, 20, c.cols - 1, std::string("Nota"), Value(), "a", s);
    k.tk.begWindow(w);
    EXPECT_NE(k.rowText(24).find(c.tail), std::string::npos) << k.rowText(24);
    k.tk.endWindow(w);
  }
}

}  // namespace
}  // namespace qv::ui
