// Windows, the window stack and palettes over the headless terminal.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/window_states.h"

namespace qv::ui {
namespace {

// A kind's state rides on its window: found by kind, one per kind, only
// while the window's hooks hold it; no window and no state find nothing.
TEST(WindowStates, OnePerKindOnTheWindowWhileItsHooksHoldIt) {
  // Two types with the same fields: states are told apart by type, not by layout.
  struct FormLike {
    int n = 0;
  };
  struct DialogLike {
    int n = 0;
  };
  TestKit k;
  auto a = k.tk.newWindow("", 2, 2, 6, 20), b = k.tk.newWindow("", 8, 2, 12, 20);
  // These pointers play the part of the hooks, as the window itself holds its states weakly.
  auto formA = std::make_shared<FormLike>(FormLike{1});
  auto formB = std::make_shared<FormLike>(FormLike{2});
  auto dialogA = std::make_shared<DialogLike>(DialogLike{3});
  setKindState(*a, formA);
  setKindState(*a, dialogA);
  setKindState(*b, formB);
  EXPECT_EQ(kindState<FormLike>(a.get()), formA);
  EXPECT_EQ(kindState<DialogLike>(a.get()), dialogA);
  EXPECT_EQ(kindState<FormLike>(b.get()), formB);
  // b was given just the other kind, so asking for this one finds nothing even though a has it.
  EXPECT_EQ(kindState<DialogLike>(b.get()), nullptr);
  EXPECT_EQ(kindState<FormLike>(nullptr), nullptr);
  auto again = std::make_shared<FormLike>(FormLike{4});
  setKindState(*b, again);  // the kind's state replaced, not added
  EXPECT_EQ(b->kindStates.size(), 1u);
  EXPECT_EQ(kindState<FormLike>(b.get())->n, 4);
  formA.reset();  // the hooks let go of it
  // The entry is still in the list, but its weak pointer no longer locks. The other kind on the
  // same window is untouched.
  EXPECT_EQ(kindState<FormLike>(a.get()), nullptr);
  EXPECT_EQ(kindState<DialogLike>(a.get()), dialogA);
}

// Each row is given a name, a group and its active mark; the expected strings are the names
// picked, in table order.
TEST(Palettes, GroupRulesPickRows) {
  std::vector<ColourRow> rows = {colourRow("A", "VGA-COLOR", false),
                                 colourRow("B", "VGA-COLOR1", true), colourRow("C", "MONO", true),
                                 colourRow("D", "MONO", false)};
  auto names = [](const std::vector<Palette>& p) {
    std::string s;
    for (const auto& x : p) s += x.name;
    return s;
  };
  EXPECT_EQ(names(selectPalettes(rows, false)), "AC");  // VGA-COLOR whatever ACTIVE
  EXPECT_EQ(names(selectPalettes(rows, true)), "BC");   // linux_wp: ACTIVE only
  // With B switched off, A is no longer picked either, although A's own mark was false both times.
  // Only the active MONO row is left.
  rows[1].active = false;
  EXPECT_EQ(names(selectPalettes(rows, false)), "C");
}

TEST(Palettes, LoadSelectAndName) {
  TestKit k;
  EXPECT_EQ(k.colours.lastTitle, text::kGeneralColours);
  EXPECT_EQ(k.colours.lastDir, "/apl");
  // setPalette() returns the number in force before the call, and without an argument it only
  // reads it. So 0 is held at 1, and the effect of 99, held at the last palette, shows in the next
  // call as 7.
  EXPECT_EQ(k.tk.setPalette(), 1);  // BACKGROUND
  EXPECT_EQ(k.tk.setPalette(0), 1);
  EXPECT_EQ(k.tk.setPalette(99), 1);
  EXPECT_EQ(k.tk.setPalette(), 7);
  // Names match regardless of case and surrounding blanks.
  EXPECT_EQ(k.tk.paletteNumber(Value::chr(" menu ")), 6);
  // "*", nothing or an unknown name: the next anonymous palette after the
  // current window's palette (palette 1 without a window).
  EXPECT_EQ(k.tk.paletteNumber(Value::chr("*")), 5);
  EXPECT_EQ(k.tk.paletteNumber(Value::chr("NOSUCH")), 5);
  auto w = k.tk.newWindow("", 2, 2, 6, 20, std::nullopt, Value::num(5));
  k.tk.createWindow(w);
  k.tk.actWindow(w);
  // The search now starts after the window's palette 5, not after palette 1, and finds 7.
  EXPECT_EQ(k.tk.paletteNumber(Value()), 7);
  k.tk.setPalette(1);
  // The value returned is the slot in force before: 2, the window's default colour slot set by
  // actWindow().
  EXPECT_EQ(k.tk.setColor(2), 2);
  EXPECT_EQ(k.term.colourText(), "w/b,n/w,,,gr+/b");
  k.tk.setColor(13);
  EXPECT_EQ(k.term.attr(), 0x4F);
}

// Both palettes have names, so the search for an anonymous one fails and the window's own, number
// 2, is the answer.
TEST(Palettes, WithoutAnonymousPaletteTheCurrentOneIsKept) {
  TestKit k;
  k.tk.setPalettes({Palette{"BACKGROUND", {}}, Palette{"MENU", {}}});
  auto w = k.tk.newWindow("", 2, 2, 6, 20, std::nullopt, Value::chr("MENU"));
  k.tk.createWindow(w);
  k.tk.actWindow(w);
  EXPECT_EQ(k.tk.paletteNumber(Value::chr("*")), 2);
}

TEST(Palettes, LocalTableAndMissingTable) {
  TestKit k;
  FixedColourTable local(standardColourRows(), true);
  k.tk.setColourTable(&local);
  k.tk.loadColors("/apl", "CULORI");
  // A local table is asked for under the local title and with an empty directory, although the
  // call passes "/apl".
  EXPECT_EQ(local.lastTitle, text::kLocalColours);
  EXPECT_EQ(local.lastDir, "");
  FixedColourTable empty({});
  k.tk.setColourTable(&empty);
  try {
    k.tk.loadColors("/apl", "CULORI");
    FAIL();
  } catch (const FatalExit& e) {
    // A missing palette table ends with level 1, unlike the level 2 of window misuse.
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.text, text::kNoPalettes);
  }
}

// The screen is filled first so that any cell not put back shows up in the comparison.
TEST(Windows, DrawAndDestroyLeaveEveryByte) {
  for (int right : {40, 79}) {  // the shadow margin only when it fits
    TestKit k;
    k.fillScreen();
    std::string before = k.screen();
    auto w = k.tk.newWindow("O", 5, 10, 12, right, std::string("Stocuri"));
    k.tk.createWindow(w);
    EXPECT_NE(k.screen(), before);
    // Column 41 is free beside a window ending at 40, so the margin is saved too, down to row 13.
    // At 79, the last column, neither the column nor the row is added.
    EXPECT_EQ(w->imageRight, right == 40 ? 41 : 79);
    EXPECT_EQ(w->imageBottom, right == 40 ? 13 : 12);
    k.tk.actWindow(w);
    // The second argument keeps the message row as it is; otherwise the wait text would make the
    // final comparison fail.
    k.tk.deactWindow(true, true);
    k.tk.destroyWindow(w);
    EXPECT_EQ(k.screen(), before) << "right " << right;
  }
}

TEST(Windows, FrameTitleTeesAndColours) {
  TestKit k;
  auto w = k.tk.newWindow("", 5, 10, 12, 40, std::string("Stoc"));
  k.tk.createWindow(w);
  EXPECT_EQ(k.term.cell(5, 10).ch, 0xDA);
  EXPECT_EQ(k.term.cell(7, 10).ch, 0xC3);  // left tee under the title
  EXPECT_EQ(k.term.cell(7, 40).ch, 0xB4);
  EXPECT_EQ(k.term.cell(7, 20).ch, 0xC4);
  // The inner columns are 11 to 39, 29 of them, so four letters start at offset (29 - 4) / 2 = 12,
  // which is screen column 23.
  EXPECT_EQ(k.rowText(6).substr(11, 29).find("Stoc"), 12u);  // centred over 29 columns
  EXPECT_EQ(k.term.cell(6, 23).attr, 0x4E);                  // title colour
  EXPECT_EQ(k.term.cell(5, 10).attr, 0x13);                  // inactive frame
  // Top 5 plus one row each for the frame, the title and the rule.
  EXPECT_EQ(w->clientRow, 8);
  EXPECT_EQ(w->clientCol, 11);
  w->cursorShape = 1;  // a visible cursor goes back to the client origin
  k.tk.actWindow(w);
  EXPECT_EQ(k.term.cell(5, 10).attr, 0x3F);  // active frame
  EXPECT_EQ(k.tk.row(), 0);
  // Window coordinates count from 0 at the client origin: rows 8 to 11 give a last row of 3,
  // columns 11 to 39 a last column of 28. Window row 2 is therefore screen row 10.
  EXPECT_EQ(k.tk.maxRowW(), 3);
  EXPECT_EQ(k.tk.maxColW(), 28);
  EXPECT_EQ(k.tk.screenRow(2), 10);
  k.tk.deactWindow();
  // Deactivation gives the frame its resting colour back, and with the default arguments it writes
  // the wait text on row 24.
  EXPECT_EQ(k.term.cell(5, 10).attr, 0x13);
  EXPECT_NE(k.rowText(24).find(text::kWait), std::string::npos);
}

TEST(Windows, OneRowUnframedTitle) {
  TestKit k;
  auto w = k.tk.newWindow("", 3, 0, 3, 20, std::string("T"));
  w->frame = nullptr;
  k.tk.createWindow(w);
  // The title uses the window's only row, so the client origin falls one row below its bottom
  // edge. Over 21 columns the single letter is centred at (21 - 1) / 2 = 10.
  EXPECT_EQ(w->clientRow, 4);
  EXPECT_EQ(k.rowText(3).substr(10, 1), "T");
}

// The test kit turns the end of the program into a FatalExit exception, so level and text can be
// checked. Every case gets a fresh kit, since a misuse leaves windows half way through their life
// cycle.
TEST(Windows, MisuseEndsTheProgram) {
  struct Case {
    const char* name;
    std::function<void(TestKit&)> run;
    const char* text;
  };
  const Case cases[] = {
      {"create twice",
       [](TestKit& k) {
         auto w = k.tk.newWindow("", 1, 1, 5, 20);
         k.tk.createWindow(w);
         k.tk.createWindow(w);
       },
       text::kAlreadyCreated},
      {"activate undrawn", [](TestKit& k) { k.tk.actWindow(k.tk.newWindow("", 1, 1, 5, 20)); },
       text::kCannotActivate},
      {"second active",
       [](TestKit& k) {
         auto a = k.tk.newWindow("", 1, 1, 5, 20), b = k.tk.newWindow("", 7, 1, 9, 20);
         k.tk.createWindow(a);
         k.tk.createWindow(b);
         k.tk.actWindow(a);
         k.tk.actWindow(b);
       },
       text::kAlreadyActive},
      {"destroy active",
       [](TestKit& k) {
         auto a = k.tk.newWindow("", 1, 1, 5, 20);
         k.tk.createWindow(a);
         k.tk.actWindow(a);
         k.tk.destroyWindow(a);
       },
       text::kCannotDestroy},
      {"geometry without window", [](TestKit& k) { k.tk.row(); }, text::kNoActive},
      {"exit key without window", [](TestKit& k) { k.tk.setExitKey(nullptr, Key{}); },
       text::kNoActive},
      {"end out of order",
       [](TestKit& k) {
         auto a = k.tk.newWindow("", 1, 1, 5, 20), b = k.tk.newWindow("", 7, 1, 9, 20);
         k.tk.begWindow(a);
         // b is now on top of the stack, so ending a first breaks the pairing.
         k.tk.begWindow(b);
         k.tk.endWindow(a);
       },
       text::kBadSequence},
      {"desktop activated",
       [](TestKit& k) {
         auto d = k.tk.newScreen("", std::nullopt, std::nullopt, "QVELTO", Value::chr("BACKGROUND"),
                                 '\xB0');
         // The desktop is drawn first, which shows that it is refused for its flag and not for its
         // state.
         k.tk.createWindow(d);
         k.tk.actWindow(d);
       },
       text::kDesktop},
  };
  for (const auto& c : cases) {
    TestKit k;
    try {
      c.run(k);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": no exit";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.level, 2) << c.name;
      EXPECT_EQ(e.text, c.text) << c.name;
    }
  }
}

// The inner window lies inside the outer one, so the screen comes back only if the inner is
// destroyed first. The exception ends the scopes in that order: b's end reactivates the outer
// window, then a's end closes it.
TEST(Windows, ScopesStayPairedWhenUnwinding) {
  TestKit k;
  k.fillScreen();
  std::string before = k.screen();
  auto outer = k.tk.newWindow("", 2, 2, 20, 60, std::string("A"));
  auto inner = k.tk.newWindow("O", 5, 5, 10, 30, std::string("B"));
  try {
    WindowScope a(k.tk, outer);
    WindowScope b(k.tk, inner);
    EXPECT_EQ(k.tk.activeWindow(), inner);
    throw std::runtime_error("recovery");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(k.tk.windowStackDepth(), 0u);
  EXPECT_FALSE(k.tk.activeWindow());
  // Everything but the message line (which shows "Asteptati !") is back.
  std::string after = k.screen();
  // Each cell is a character and an attribute byte, so cutting 160 bytes removes the last row.
  std::size_t rowBytes = 80 * 2;
  EXPECT_EQ(after.substr(0, after.size() - rowBytes), before.substr(0, before.size() - rowBytes));
}

TEST(Windows, PopupRunsAndReactivatesThePrevious) {
  TestKit k;
  auto main = k.tk.newWindow("", 1, 1, 20, 70);
  k.tk.createWindow(main);
  k.tk.actWindow(main);
  // The run hook is called while the pop-up is active, and its value comes back through
  // popupWindow().
  auto pop = k.tk.newWindow("", 5, 5, 10, 30, std::nullopt, {}, {}, {}, [](Toolkit& tk, Window& w) {
    EXPECT_EQ(tk.activeWindow().get(), &w);
    return Value::num(42);
  });
  EXPECT_EQ(k.tk.popupWindow(pop).num(), 42);
  EXPECT_EQ(k.tk.activeWindow(), main);
  // Defined again after the call, so the same window could be popped up once more.
  EXPECT_EQ(pop->state, WindowState::Defined);
}

// On 25 rows, a height of 10 leaves 15 to share: 7 go above and the window covers rows 7 to 16. On
// 80 columns, a width of 20 leaves 30 on each side.
TEST(Windows, Centring) {
  TestKit k;
  EXPECT_EQ(k.tk.wTop(10), 7);
  EXPECT_EQ(k.tk.wBottom(10), 16);
  EXPECT_EQ(k.tk.wTop(9), 8);
  EXPECT_EQ(k.tk.wLeft(20), 30);
  EXPECT_EQ(k.tk.wRight(20), 49);
}

TEST(Windows, MultiWindowWithOnlyInactivePanesReturnsAtOnce) {
  TestKit k;
  // Flag 'I' marks a pane that cannot be entered. With no other kind there is nothing to run, and
  // the panes end up Defined.
  auto a = k.tk.newWindow("I", 1, 1, 5, 20), b = k.tk.newWindow("I", 7, 1, 9, 20);
  bool ran = false;
  a->run = b->run = [&](Toolkit&, Window&) {
    ran = true;
    return Value::logical(true);
  };
  k.tk.multiWindow({a, b});
  EXPECT_FALSE(ran);
  EXPECT_EQ(a->state, WindowState::Defined);
}

TEST(Windows, MultiWindowTabsBetweenPanesAndRemovesItsKeys) {
  TestKit k;
  auto a = k.tk.newWindow("", 1, 1, 5, 20), b = k.tk.newWindow("", 7, 1, 9, 20);
  std::string order;
  // Each run reads one key and returns the value of its exit action, so `order` gets one letter
  // per pane entered.
  auto loop = [&](Toolkit& tk, Window& w) -> Value {
    order += &w == a.get() ? "a" : "b";
    int code = tk.inkey(0);
    Key ek;
    if (tk.isExitKey(&w, code, &ek)) return ek.action(tk, KeyCall{&w});
    return Value::logical(true);
  };
  a->run = b->run = loop;
  // Tab goes from a to b, and the next Tab wraps round to a. Shift-Tab wraps backwards to b, where
  // Esc ends it with its action's false.
  k.vb->keys({key::Tab, key::Tab, key::ShiftTab, key::Esc});
  Value v = k.tk.multiWindow({a, b});
  EXPECT_EQ(order, "abab");
  EXPECT_FALSE(v.logical());
  // The pane-switching keys are gone from both windows afterwards; left behind, they would act
  // when a pane is used alone.
  EXPECT_FALSE(k.tk.isExitKey(a.get(), key::Tab));
  EXPECT_FALSE(k.tk.isExitKey(b.get(), key::ShiftTab));
  EXPECT_FALSE(k.tk.inMultiWindow(a.get()));
}

TEST(Windows, MultiWindowOfOverlappingPanesLeavesTheScreenAsItFoundIt) {
  TestKit k(true);
  k.fillScreen();
  // The screen above its message row.
  auto rows = [&k] {
    const std::string s = k.screen();
    // The search starts before the closing line break, so it finds the one in front of the last
    // row and cuts that row off.
    return s.substr(0, s.rfind('\n', s.size() - 2));
  };
  const std::string before = rows();
  // The panes share rows 9 to 12. Closing them in the wrong order, or with an outdated image,
  // would leave traces there.
  auto a = k.tk.newWindow("", 2, 1, 12, 40), b = k.tk.newWindow("", 9, 1, 16, 40);
  a->run = b->run = [](Toolkit& tk, Window& w) -> Value {
    int code = tk.inkey(0);
    Key ek;
    if (tk.isExitKey(&w, code, &ek)) return ek.action(tk, KeyCall{&w});
    return Value::logical(true);
  };
  k.vb->keys({key::Tab, key::Esc});
  (void)k.tk.multiWindow({a, b});
  EXPECT_EQ(rows(), before);
}

TEST(Windows, MultiWindowBringsThePaneEnteredToTheFront) {
  TestKit k(true);
  k.fillScreen();
  // b, drawn last, covers a's last rows (9 to 12).
  auto a = k.tk.newWindow("", 2, 1, 12, 40), b = k.tk.newWindow("", 9, 1, 16, 40);
  std::vector<std::string> seen;  // row 12 each time a pane runs
  a->run = b->run = [&](Toolkit& tk, Window& w) -> Value {
    // Both panes have their left edge in column 1, so this one character tells which of them is in
    // front.
    seen.push_back((&w == a.get() ? "a:" : "b:") + k.rowText(12).substr(1, 1));
    int code = tk.inkey(0);
    Key ek;
    if (tk.isExitKey(&w, code, &ek)) return ek.action(tk, KeyCall{&w});
    return Value::logical(true);
  };
  // The panes run in the order a, b, a, so a has to come to the front again after b covered it.
  k.vb->keys({key::Tab, key::Tab, key::Esc});
  (void)k.tk.multiWindow({a, b});
  // Row 12 is a's bottom edge while a is in front, a row of b's sides
  // while b is.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:\xC0", "b:\xB3", "a:\xC0"}));
}

TEST(Windows, DragStopsAtTheScreenEdges) {
  TestKit k(true);
  k.fillScreen();
  std::string before = k.screen();
  auto w = k.tk.newWindow("", 5, 10, 10, 30);
  k.tk.createWindow(w);
  k.tk.actWindow(w);
  k.term.setLeftHeld(true);
  k.vb->click(key::LeftDown, 5, 12);
  k.term.read(-1);                       // the press that starts the drag
  // The pointer was pressed at row 5, column 12, on the top edge; the window follows its offset
  // from there.
  k.vb->click(key::MouseMove, 0, 2);     // up 5, left 10: stops at row 0, col 0
  k.vb->click(key::MouseMove, 30, 200);  // far down right: bottom row 23, right col 79
  k.vb->click(key::LeftUp, 30, 200);
  EXPECT_TRUE(k.tk.moveWindow(w));
  // Row 24 stays free for messages, so the lowest bottom edge is 23. The size is unchanged: six
  // rows put the top at 23 - 5 = 18.
  EXPECT_EQ(w->bottom, 23);
  EXPECT_EQ(w->right, 79);
  EXPECT_EQ(w->top, 18);
  k.tk.deactWindow(true, true);
  k.tk.destroyWindow(w);
  // Destroying the window at its new place leaves nothing at the old one, so the saved background
  // has to follow the move.
  EXPECT_EQ(k.screen(), before);
}

}  // namespace
}  // namespace qv::ui
