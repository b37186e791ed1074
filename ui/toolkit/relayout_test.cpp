// The window stack on a resized screen, and frames redrawn under windows
// drawn above them, over the headless terminal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/term/keys.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

// The program's screen: the desktop, a full-width menu bar with its title,
// a window down to the rows above the message line, a fixed small window
// and a centred message on top (active).
struct Desk {
  explicit Desk(TestKit& k) {
    Toolkit& tk = k.tk;
    desk = tk.newScreen("", 1, std::nullopt, "", Value::chr("BACKGROUND"), '\xB0');
    tk.createWindow(desk);
    bar = newMenuBar(tk, "O-", 1, 0, tk.maxCol(), std::string("Gestiunea"), Value::chr("MENU"),
                     {newBCmd("Cataloage"), newBCmd("Terminare")});
    tk.createWindow(bar);
    list = tk.newWindow("", 7, 0, tk.maxRow() - 2, tk.maxCol(), std::string("Lista"));
    tk.createWindow(list);
    fixed = tk.newWindow("", 9, 3, 12, 30, std::string("Fix"));
    tk.createWindow(fixed);
    msg = tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::string("Mesaj"), Value(), {"O linie de mesaj"});
    tk.begWindow(msg);
  }
  WindowRef desk, bar, list, fixed, msg;
};

TEST(Relayout, ResizedScreenDrawsTheWholeStackAtTheNewSize) {
  TestKit k;
  Desk d(k);
  std::string before = k.screen();
  // Larger: every window follows the edges it was drawn against.
  k.vb->resizeTo(40, 120);
  EXPECT_EQ(k.tk.inkey(0.1), 0);
  ASSERT_EQ(k.term.maxRow(), 39);
  ASSERT_EQ(k.term.maxCol(), 119);
  EXPECT_EQ(k.term.cell(1, 119).ch, 0xBF);   // the bar to the new right edge
  EXPECT_EQ(k.term.cell(37, 0).ch, 0xC0);    // the list to two rows above the message line
  EXPECT_EQ(k.term.cell(37, 119).ch, 0xD9);  //   and to the right edge
  EXPECT_EQ(k.term.cell(38, 60).ch, 0xB0);   // the desktop under it, to the last row but one
  EXPECT_EQ(k.term.cell(9, 3).ch, 0xDA);     // the fixed window stays where it was
  EXPECT_NE(k.rowText(10).find("Fix"), std::string::npos);
  int top = d.msg->top, left = d.msg->left;
  EXPECT_EQ(left, (120 - (d.msg->right - left + 1)) / 2);  // the message centred anew
  EXPECT_NE(k.rowText(top + 3).find("O linie de mesaj"), std::string::npos);
  EXPECT_EQ(k.term.cell(top, left).attr, 0x3F);  // active frame on top
  // Smaller than 80x25: the screen keeps its size until the terminal grows.
  k.vb->resizeTo(20, 70);
  EXPECT_EQ(k.tk.inkey(0.1), 0);
  EXPECT_EQ(k.term.maxCol(), 119);
  EXPECT_EQ(k.vb->terminalCols(), 70);
  // Back to 80x25: the very screen it was.
  k.vb->resizeTo(25, 80);
  EXPECT_EQ(k.tk.inkey(0.1), 0);
  EXPECT_EQ(k.screen(), before);
  // The stack still closes in order, leaving the desktop.
  k.tk.endWindow(d.msg);
  k.tk.destroyWindow(d.fixed);
  k.tk.destroyWindow(d.list);
  k.tk.destroyWindow(d.bar);
  EXPECT_EQ(k.term.cell(5, 40).ch, 0xB0);
}

// Windows closed while the terminal changed size (the menu bar while the
// command chosen from it ran) take the place a resize would have given
// them when drawn again; one its owner placed anew keeps that place.
TEST(Relayout, AWindowDrawnAgainAfterAResizeFollowsTheNewScreen) {
  TestKit k;
  Desk d(k);
  k.tk.endWindow(d.msg);
  for (const WindowRef& w : {d.fixed, d.list, d.bar}) k.tk.destroyWindow(w);
  k.vb->resizeTo(30, 100);
  EXPECT_EQ(k.tk.inkey(0.1), 0);
  d.list->bottom = 20;  // its owner's new place
  for (const WindowRef& w : {d.bar, d.list, d.fixed}) k.tk.createWindow(w);
  k.tk.begWindow(d.msg);
  const struct {
    const char* name;
    WindowRef w;
    int top, left, bottom, right;
  } cases[] = {
      {"bar", d.bar, 1, 0, d.bar->bottom, 99},
      {"list", d.list, 7, 0, 20, 79},
      {"fixed", d.fixed, 9, 3, 12, 30},
      {"message", d.msg, d.msg->top, (100 - (d.msg->right - d.msg->left + 1)) / 2, d.msg->bottom,
       (100 - (d.msg->right - d.msg->left + 1)) / 2 + d.msg->right - d.msg->left},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.w->top, c.top) << c.name;
    EXPECT_EQ(c.w->left, c.left) << c.name;
    EXPECT_EQ(c.w->bottom, c.bottom) << c.name;
    EXPECT_EQ(c.w->right, c.right) << c.name;
  }
  EXPECT_EQ(k.term.cell(1, 99).ch, 0xBF);  // the bar's frame at the new right edge
  EXPECT_EQ(k.term.cell(1, 79).ch, 0xC4);
}

// A window centred as the programs centre it (wTop, wLeft) stays centred
// (within a row or column) and comes back to its very place after the terminal grows and shrinks
// again, whatever the parity of its height and of the rows between.
TEST(Relayout, ACentredWindowComesBackToItsPlace) {
  const struct {
    int height, width, rows, cols;
  } cases[] = {{13, 76, 43, 132}, {12, 76, 43, 132}, {13, 60, 30, 100}, {12, 61, 30, 101}};
  for (const auto& c : cases) {
    TestKit k;
    Desk d(k);
    k.tk.endWindow(d.msg);
    const int top = k.tk.wTop(c.height), left = k.tk.wLeft(c.width);
    auto w = k.tk.newWindow("", top, left, top + c.height - 1, left + c.width - 1,
                            std::string("ADAUGARE"));
    k.tk.begWindow(w);
    k.vb->resizeTo(c.rows, c.cols);
    EXPECT_EQ(k.tk.inkey(0.1), 0);
    EXPECT_LE(std::abs(w->top - k.tk.wTop(c.height)), 1) << c.height << " at " << c.rows;
    EXPECT_LE(std::abs(w->left - k.tk.wLeft(c.width)), 1) << c.width << " at " << c.cols;
    k.vb->resizeTo(25, 80);
    EXPECT_EQ(k.tk.inkey(0.1), 0);
    EXPECT_EQ(w->top, top) << c.height << " back from " << c.rows;
    EXPECT_EQ(w->left, left) << c.width << " back from " << c.cols;
  }
}

// A window drawn over an active one stays whole when the one under it is
// deactivated and its frame drawn again (the bar under a view form).
TEST(Relayout, FrameRedrawnUnderAWindowLeavesItWhole) {
  TestKit k;
  auto under = k.tk.newWindow("", 1, 0, 5, 79, std::string("Bara de comenzi"));
  k.tk.begWindow(under);
  auto over = k.tk.newWindow("", 2, 4, 13, 70, std::string("VIZUALIZARE COMANDA"));
  k.tk.createWindow(over);
  std::string face = k.term.save(2, 4, 13, 70);
  auto next = k.tk.newWindow("", 14, 0, 22, 79, std::string("Comanda"));
  k.tk.begWindow(next);  // deactivates the bar
  EXPECT_EQ(k.term.save(2, 4, 13, 70), face);
  EXPECT_EQ(k.term.cell(1, 0).attr, 0x13);  // the bar's frame, inactive where it shows
  EXPECT_EQ(k.term.cell(2, 4).attr, 0x13);  // the form's corner, its own
  k.tk.endWindow(next);                     // the bar active again
  EXPECT_EQ(k.term.save(2, 4, 13, 70), face);
  EXPECT_EQ(k.term.cell(1, 0).attr, 0x3F);
}

}  // namespace
}  // namespace qv::ui

namespace qv::ui {
namespace {

// A question waiting on the message line is drawn again after each resize,
// at the new width, over the status line the resize drew; the key typed
// then answers it, and the line it covered comes back as the screen now
// draws it. With letters and with buttons (a mouse).
TEST(Relayout, AQuestionWaitingOnTheMessageLineSurvivesAResize) {
  constexpr int kLook = -41;  // F12: the screen looked at while the question waits
  for (bool mouse : {false, true}) {
    TestKit k(mouse);
    Desk d(k);
    int status = 0;
    k.tk.setAfterResize([&] {
      ++status;
      k.tk.term().sayAttr(k.tk.maxRow(), 0, "Linia de stare", 0x17);
    });
    std::vector<std::string> seen;
    k.tk.setGlobalKey(Key{kLook, "", [&](Toolkit& tk, const KeyCall&) {
                            seen.push_back(k.rowText(tk.maxRow()));
                            return Value();
                          }});
    k.vb->resizeTo(30, 100);
    k.vb->keys({kLook});
    k.vb->resizeTo(25, 80);
    k.vb->keys({kLook, 'n'});
    if (!mouse) k.vb->keys({key::Enter});  // letters: the letter, then Enter
    std::string answer = "D";
    ASSERT_TRUE(k.tk.mesQry("Corect ? [D/N]", "DN", answer)) << mouse;
    EXPECT_EQ(answer, "N") << mouse;
    ASSERT_EQ(seen.size(), 2u) << mouse;
    EXPECT_EQ(seen[0].size(), 100u) << mouse;
    for (const std::string& row : seen) {
      EXPECT_NE(row.find("Corect ?"), std::string::npos) << mouse << " [" << row << "]";
      EXPECT_EQ(row.find("Linia de stare"), std::string::npos) << mouse << " [" << row << "]";
    }
    // Answered, the message line is the status line the screen draws now.
    EXPECT_EQ(status, 3) << mouse;
    EXPECT_EQ(k.rowText(k.tk.maxRow()).find("Corect"), std::string::npos) << mouse;
    EXPECT_EQ(k.rowText(k.tk.maxRow()).rfind("Linia de stare", 0), 0u) << mouse;
  }
}

}  // namespace
}  // namespace qv::ui
