// Key reading, key tables, hot keys, mouse zones and bottom-row buttons.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace {

// Scripted events are pushed to TestKit's vb and read back through the Toolkit, and the tests
// compare returned codes, key tables, tones, mouse zones and screen cells. A scripted delay counts
// from the event before it, and the terminal's clock moves with the script, so click timings are
// exact. The KeysTest cases share a fixture with one active window, which a null window argument
// stands for.
Value count(int& n) {
  ++n;
  return Value();
}

struct KeysTest : ::testing::Test {
  KeysTest() {
    w = k.tk.newWindow("", 2, 2, 10, 40);
    k.tk.createWindow(w);
    k.tk.actWindow(w);
  }
  TestKit k;
  WindowRef w;
};

TEST_F(KeysTest, FunctionKeysRunInPlaceAndAreNeverReturned) {
  int runs = 0;
  k.tk.setFuncKey(nullptr, Key{key::F2, "F2         - Test",
                               [&](Toolkit&, const KeyCall&) { return count(runs); }});
  k.vb->keys({key::F2, 'a'});
  EXPECT_EQ(k.tk.inkey(), 'a');
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(w->lastKey, 'a');
  // Refused while slot 26 is false: a refused-key tone, then the next key.
  w->funcKeysAllowed = false;
  k.vb->keys({key::F2, 'b'});
  EXPECT_EQ(k.tk.inkey(), 'b');
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(k.vb->tones(), (std::vector<term::Tone>{{150, 1}}));
}

TEST_F(KeysTest, GlobalKeysAndTheirSwitch) {
  int calc = 0, f9 = 0, ctrlF1 = 0;
  k.tk.setGlobalKey(Key{key::F10, "F10        - Calculator",
                        [&](Toolkit&, const KeyCall&) { return count(calc); }});
  k.tk.setGlobalKey(
      Key{key::F9, "F9         - Lista", [&](Toolkit&, const KeyCall&) { return count(f9); }});
  k.tk.setGlobalKey(Key{key::CtrlF1, "Ctrl F1    - Info",
                        [&](Toolkit&, const KeyCall&) { return count(ctrlF1); }});
  EXPECT_TRUE(k.tk.switchGlobalKeys(false));
  // The second read runs F9 and Ctrl F1, which stay on, before it returns 'x'.
  k.vb->keys({key::F10, key::F9, key::CtrlF1, 'x'});
  EXPECT_EQ(k.tk.inkey(), key::F10);  // switched off: returned like any key
  EXPECT_EQ(k.tk.inkey(), 'x');
  EXPECT_EQ(f9, 1);
  EXPECT_EQ(ctrlF1, 1);
  // The return value is the state before the call, hence false here and true above.
  EXPECT_FALSE(k.tk.switchGlobalKeys(true));
  k.vb->keys({key::F10, 'y'});
  EXPECT_EQ(k.tk.inkey(), 'y');
  EXPECT_EQ(calc, 1);
  // A window's own function key of the same code hides the global one.
  k.tk.setFuncKey(nullptr, Key{key::F10, "F10        - Meniu",
                               [](Toolkit&, const KeyCall&) { return Value(); }});
  auto help = k.tk.hlpFuncKeys(*w);
  ASSERT_TRUE(help);
  std::string lines;
  for (const auto& v : help->kindData.arrayRef()->items) lines += v.str() + "\n";
  EXPECT_EQ(lines.find("Calculator"), std::string::npos);
  EXPECT_NE(lines.find("Meniu"), std::string::npos);
}

TEST_F(KeysTest, KeyTablesAddReplaceRemove) {
  Key prev = k.tk.setExitKey(nullptr, Key{key::F5, "", nullptr});  // remove a missing key
  EXPECT_TRUE(prev.empty());
  EXPECT_FALSE(k.tk.isExitKey(nullptr, key::F5));
  k.tk.setExitKey(nullptr,
                  Key{key::F5, "a", [](Toolkit&, const KeyCall&) { return Value::num(1); }});
  prev = k.tk.setExitKey(nullptr,
                         Key{key::F5, "b", [](Toolkit&, const KeyCall&) { return Value::num(2); }});
  EXPECT_EQ(prev.help, "a");
  Key got;
  ASSERT_TRUE(k.tk.isExitKey(nullptr, key::F5, &got));
  EXPECT_EQ(got.help, "b");
  EXPECT_EQ(w->exitKeys.size(), 2u);  // Esc and F5
}

TEST_F(KeysTest, DoubleClicksAndReleases) {
  int idle = 0;
  std::string marks;
  k.tk.hooks().idle = [&](std::string_view m) {
    ++idle;
    marks += m;
  };
  k.vb->click(key::LeftDown, 3, 3);
  k.vb->click(key::LeftUp, 3, 3, 50);
  k.vb->click(key::LeftDown, 3, 3, 100);  // 150 ms after the first press
  k.vb->click(key::LeftUp, 3, 3, 20);
  // The release at 50 ms is swallowed and the press at 150 ms falls inside the 200 ms wait, all
  // within one idle pair.
  EXPECT_EQ(k.tk.inkey(), key::LeftDouble);
  EXPECT_EQ(marks, "<>");
  k.vb->click(key::LeftDown, 3, 3, 1000);
  k.vb->click(key::LeftUp, 3, 3, 50);
  k.vb->click(key::LeftDown, 3, 3, 200);  // 250 ms: two single clicks
  k.vb->click(key::LeftUp, 3, 3, 50);
  k.vb->push(term::Event{'q'}, 10);  // typed within 0.2 s of a click: lost
  k.vb->push(term::Event{'z'}, 300);
  // The wait after the first press ends at 200 ms, before the press at 250. The second press waits
  // until 450, which swallows the 'q' at 310; 'z' comes at 610.
  EXPECT_EQ(k.tk.inkey(), key::LeftDown);
  EXPECT_EQ(k.tk.inkey(), key::LeftDown);
  EXPECT_EQ(k.tk.inkey(), 'z');  // the releases never came through
  // Four reads so far, each with one "<" and one ">".
  EXPECT_EQ(idle, 8);
  // A timed read with nothing scripted gives 0 after the wait.
  long t = k.term.now();
  EXPECT_EQ(k.tk.inkey(0.5), 0);
  EXPECT_EQ(k.term.now(), t + 500);
}

TEST(KeyHelp, Ordering) {
  std::vector<std::string> in = {"Alt L      - L",  "Ctrl F1    - c",   "F10        - ten",
                                 "Shift F2   - s2", "F2         - two", "Enter      - e",
                                 "Alt F2     - a2", "Alt B      - B",   "Esc        - x",
                                 "Shift Tab  - st", "Tab        - t",   "F1         - one",
                                 "Ctrl  F2   - c2"};
  // Enter, Esc and Tab go by name, then F1, F2 and F10 by number, with the modifiers behind each
  // plain key. Alt L stays before Alt B because Alt letters keep their input order. The two blanks
  // in "Ctrl  F2" do not change its place.
  std::vector<std::string> want = {"Enter      - e",   "Esc        - x",   "Tab        - t",
                                   "Shift Tab  - st",  "F1         - one", "Ctrl F1    - c",
                                   "F2         - two", "Shift F2   - s2",  "Ctrl  F2   - c2",
                                   "Alt F2     - a2",  "F10        - ten", "Alt L      - L",
                                   "Alt B      - B"};
  EXPECT_EQ(Toolkit::sortKeyHelp(in), want);
}

TEST(Mouse, BottomRowButtonsAndCloseBox) {
  TestKit k(true);
  std::vector<MouseZone> zones;
  k.tk.bld24MZones(zones, {{"?", "Help"}, {"f", "Fx"}, {"x", "Esc"}});
  ASSERT_EQ(zones.size(), 3u);
  // Each button is its text plus a blank on both sides, with one column between buttons: 6 + 1 + 4
  // + 1 + 5 = 17.
  EXPECT_EQ(zones[0].left, 31);  // (79 - 17) / 2
  EXPECT_EQ(zones[0].right, 36);
  EXPECT_EQ(zones[1].left, 38);
  EXPECT_EQ(zones[2].left, 43);
  EXPECT_EQ(zones[2].top, 23);
  EXPECT_EQ(zones[2].bottom, 24);
  k.tk.pMessMZone(zones);
  EXPECT_EQ(k.rowText(24).substr(31, 17), " Help   Fx   Esc ");
  EXPECT_EQ(k.term.cell(24, 32).attr, 0x1E);  // colour 4
  auto w = k.tk.newWindow("", 2, 2, 10, 40);
  EXPECT_TRUE(k.tk.mExit(*w));
  // The "-" flag alone takes the close box away, and an added X brings it back.
  w->flags = "-";
  EXPECT_FALSE(k.tk.mExit(*w));
  w->flags = "-X";
  EXPECT_TRUE(k.tk.mExit(*w));
  k.tk.createWindow(w);
  EXPECT_EQ(k.rowText(2).substr(37, 3), " X ");
}

TEST(Mouse, OffMeansNoButtonsNoCloseBox) {
  // Set before the TestKit is built; the blanks around the value do not keep it from counting as
  // off.
  setenv("H_MOUSE", " off ", 1);
  TestKit k(true);
  std::vector<MouseZone> zones;
  k.tk.bld24MZones(zones, {{"x", "Esc"}});
  EXPECT_TRUE(zones.empty());
  auto w = k.tk.newWindow("", 2, 2, 10, 40);
  EXPECT_FALSE(k.tk.mExit(*w));
  unsetenv("H_MOUSE");
  // mStart looks at H_MOUSE again, so the mouse is back once the variable is gone.
  k.tk.mStart();
  EXPECT_TRUE(k.tk.mPresent());
}

TEST(Mouse, ZonesUnderTheMouse) {
  TestKit k(true);
  auto w = k.tk.newWindow("", 2, 2, 10, 40);
  w->zones =
      std::vector<MouseZone>{{"M", 3, 3, 3, 20, Value::num(1)}, {"MB", 4, 3, 4, 20, Value::num(2)}};
  k.vb->click(key::MouseMove, 4, 10);
  // Reading the move is what puts the mouse at row 4, column 10 for the checks below.
  k.term.read(-1);
  Toolkit::ZoneHit hit;
  ASSERT_TRUE(k.tk.mZone(w.get(), "M", &hit));
  // Zone numbers start at 1, and "M" also matches the zone marked "MB".
  EXPECT_EQ(hit.index, 2);
  EXPECT_FALSE(k.tk.mZone(w.get(), "X"));
  EXPECT_TRUE(k.tk.mSetActive(w.get(), false, std::nullopt));
  // With the zones switched off none is found, yet mOverW still sees the mouse over the window.
  EXPECT_FALSE(k.tk.mZone(w.get(), "", &hit));
  EXPECT_TRUE(k.tk.mOverW(*w));
}

}  // namespace
}  // namespace qv::ui
