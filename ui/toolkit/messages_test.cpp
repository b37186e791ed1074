// The message line, tones, queries, batch mode and message windows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/texts.h"

namespace qv::ui {
namespace {

using term::Tone;

// Drives the toolkit with scripted keys and clicks and checks the message row, tones, queries,
// batch mode and message windows. Each test builds its own TestKit, so no screen or key script
// carries over. A prompt is gone once the call returns, so several tests copy the screen from the
// idle hook when it is called with "<". Expected positions rest on 80 columns with row 24 at the
// bottom.
TEST(Messages, ErrorWithWaitShowsWaitsAndPutsTheRowBack) {
  TestKit k;
  k.term.sayAttr(24, 0, "linia de jos", 0x07);
  std::string row = k.term.save(24, 0, 24, 79);
  std::string shownRow;
  term::Attr shownAttr = 0;
  k.tk.hooks().idle = [&](std::string_view m) {
    if (m == "<") {
      shownRow = k.rowText(24);
      shownAttr = k.term.cell(24, 40).attr;
    }
  };
  k.vb->keys({'x'});
  EXPECT_EQ(k.tk.mesErr("  Stoc insuficient  ", 0), "x");
  // The outer blanks are trimmed and " ..." is added because the wait is 0; these 20 characters
  // start at (80 - 20) / 2 = 30.
  std::string want = "Stoc insuficient ...";
  EXPECT_EQ(shownRow.substr((80 - want.size()) / 2, want.size()), want);
  EXPECT_EQ(shownAttr, 0x4F);  // colour 13
  EXPECT_EQ(k.vb->tones(), (std::vector<Tone>{{349, 3}, {300, 5}}));
  // Saved images are compared, so the colours must come back as well as the text.
  EXPECT_EQ(k.term.save(24, 0, 24, 79), row);
}

TEST(Messages, WithoutWaitTheTextStays) {
  TestKit k;
  EXPECT_EQ(k.tk.mesHlp("Gata"), " ");
  // Four letters on 80 columns start at (80 - 4) / 2 = 38.
  EXPECT_EQ(k.rowText(24).substr(38, 4), "Gata");
  EXPECT_EQ(k.term.cell(24, 38).attr, 0x30);  // colour 11
  EXPECT_TRUE(k.vb->tones().empty());
  // A text longer than the line starts in column 0 and is clipped.
  k.tk.mesHlp(std::string(100, 'z'));
  EXPECT_EQ(k.rowText(24), std::string(80, 'z'));
}

TEST(Messages, WarningFlashesAndBeepOffPauses) {
  TestKit k;
  k.tk.mesHlp("Atentie");
  std::string row = k.term.save(24, 0, 24, 79);
  k.vb->push(term::Event{'k'}, 5000);
  // Set in lower case although tonePause asks for "OFF", so the match must ignore case.
  setenv("BEEP", "off", 1);
  long t = k.term.now();
  k.tk.beepWar();
  EXPECT_TRUE(k.vb->tones().empty());
  // The pause that replaces the tone must move the terminal's clock by exactly 100.
  EXPECT_EQ(k.term.now(), t + 100);
  // The environment belongs to the whole process, so the setting would otherwise reach the second
  // call and later tests.
  unsetenv("BEEP");
  k.tk.beepWar();
  EXPECT_EQ(k.vb->tones(), (std::vector<Tone>{{300, 5}}));
  EXPECT_EQ(k.term.save(24, 0, 24, 79), row);  // the flash is undone
}

TEST(Query, LetterMode) {
  TestKit k;
  std::string answer = "D";
  // The x has to displace the valid default D, or the first Enter would be accepted instead of
  // refused.
  k.vb->type("x");
  k.vb->keys({key::Enter});
  k.vb->type("n");
  k.vb->keys({key::Enter});
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view m) {
    // Overwritten at each wait, so it ends up holding the row as it stood before the last key.
    if (m == "<") shown = k.rowText(24);
  };
  EXPECT_TRUE(k.tk.mesQry("Salvati ? [D/N] : ", "DN", answer));
  EXPECT_EQ(answer, "N");
  // "x" beeped and Enter was refused while the answer was not valid.
  EXPECT_EQ(k.vb->tones(), (std::vector<Tone>{{150, 1}, {150, 1}}));
  EXPECT_NE(shown.find("Salvati ? [D/N] : N"), std::string::npos);
  // Answered, the question leaves the message line at once.
  EXPECT_EQ(k.rowText(24).find("Salvati"), std::string::npos);
  k.vb->keys({key::Esc});
  EXPECT_FALSE(k.tk.mesQry("Salvati ? [D/N] : ", "DN", answer));
}

TEST(Query, LetterModeShowsTheDefault) {
  TestKit k;
  // Given in lower case to check that the default is both shown and returned as "D".
  std::string answer = "d";
  k.vb->keys({key::Enter});
  bool seen = false;
  k.tk.hooks().idle = [&](std::string_view m) {
    if (m == "<") seen = k.rowText(24).find("[D/N] : D") != std::string::npos;
  };
  EXPECT_TRUE(k.tk.mesQry("Salvati ? [D/N] : ", "DN", answer));
  EXPECT_TRUE(seen);
  EXPECT_EQ(answer, "D");
}

TEST(Query, ButtonModeWithAMouse) {
  TestKit k(true);
  std::string answer = "D";
  std::string shown;
  k.tk.hooks().idle = [&](std::string_view m) {
    // Keeps only the first view, since Right moves the mark from D to N.
    if (m == "<" && shown.empty()) shown = k.rowText(24);
  };
  k.vb->keys({key::Right, key::Enter});
  EXPECT_TRUE(k.tk.mesQry("Salvati ? [D/N] : ", "DN", answer));
  EXPECT_EQ(answer, "N");
  // "Salvati ?" (9) centred: (80 - 9 - 1) / 2 = 35; buttons from 45, 4 apart.
  EXPECT_EQ(shown.substr(35, 9), "Salvati ?");
  // Angle brackets mark the current button and blanks the other, so each takes three cells.
  EXPECT_EQ(shown.substr(45, 3), "<D>");
  EXPECT_EQ(shown.substr(49, 3), " N ");
  // A click on a button accepts it.
  k.vb->click(key::LeftDown, 24, 46);
  EXPECT_TRUE(k.tk.mesQry("Salvati ? [D/N] : ", "DN", answer));
  EXPECT_EQ(answer, "D");
}

TEST(Batch, CollectsInsteadOfShowingAndNeverWaits) {
  TestKit k;
  std::vector<std::string> seen;
  k.tk.setBat(true, std::nullopt, [&](const std::string& s) { seen.push_back(s); });
  EXPECT_TRUE(k.tk.batch());
  std::string before = k.screen();
  // The " " comes from the early return in showMessage, although a wait was asked for.
  EXPECT_EQ(k.tk.mesErr("Stoc insuficient", 0), " ");
  EXPECT_EQ(k.screen(), before);
  // The list entry carries the prefix, while the callback gets the bare text.
  EXPECT_EQ(k.tk.batchList(), (std::vector<std::string>{"*   Stoc insuficient"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"Stoc insuficient"}));
  EXPECT_EQ(k.tk.errBat(), 2);
  EXPECT_EQ(k.tk.getVar("X_RET").num(), 2);
  // One severe line beside an ordinary one is enough to turn the result from 2 to 1.
  k.tk.mesBat("*** grav");
  EXPECT_EQ(k.tk.errBat(), 1);
  // Waits of help messages and queries return at once (an empty script
  // would otherwise fail the test).
  k.tk.mesHlp("Apasati o tasta", 0);
  // The preset answer decides here: D counts as accepted, an empty one as refused.
  std::string answer = "D";
  EXPECT_TRUE(k.tk.mesQry("Continuati ? [D/N] : ", "DN", answer));
  answer = "";
  EXPECT_FALSE(k.tk.mesQry("Continuati ? [D/N] : ", "DN", answer));
  EXPECT_EQ(k.tk.inkey(0), key::Esc);
  try {
    k.tk.mesBat("fara stea");
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.text, text::kBadBatch);
  }
  // Switching off empties the list, which is why errBat then gives 0.
  k.tk.setBat(false);
  EXPECT_TRUE(k.tk.batchList().empty());
  EXPECT_EQ(k.tk.errBat(), 0);
}

TEST(Batch, StopFlagEndsTheRun) {
  TestKit k;
  std::string recorded;
  k.tk.setBat(true, true, [&](const std::string& s) { recorded = s; });
  try {
    k.tk.mesWar("Lipsa curs valutar");
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.text, "Lipsa curs valutar");
  }
  // The callback runs before fatal, so the text is recorded although mesWar does not return.
  EXPECT_EQ(recorded, "Lipsa curs valutar");
}

TEST(MessageWindows, PagesAndMisuse) {
  TestKit k;
  // A list with nothing but a null page returns before a window opens, so no key is queued for it.
  std::vector<WindowRef> none{nullptr};
  int start = 1;
  EXPECT_EQ(k.tk.messages(none, start), 0);
  k.fillScreen();
  std::string before = k.screen();
  auto a = k.tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::string("Info"), Value::chr("HELP"),
                           {"Linia unu", "Linia doi mai lunga"});
  // Two lines, two frame rows and two for the title make 6. The longest line has 19 characters, so
  // the width is 19 + 4 = 23, and the top is (24 - 6) / 2 = 9.
  EXPECT_EQ(a->bottom - a->top + 1, 6);
  EXPECT_EQ(a->right - a->left + 1, 23);
  EXPECT_EQ(a->top, 9);
  k.vb->keys({key::Enter});
  std::vector<WindowRef> one{a};
  EXPECT_EQ(k.tk.messages(one, start), 1);
  // The bottom row is left out of the comparison: 80 cells of two bytes, character and attribute.
  std::size_t rowBytes = 160;
  EXPECT_EQ(k.screen().substr(0, before.size() - rowBytes),
            before.substr(0, before.size() - rowBytes));
  // Two pages: PgDn goes to the next one, Esc ends.
  auto b = k.tk.newMessage("", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::string("Doi"), Value(), {"b"});
  std::vector<WindowRef> two{a, b};
  std::vector<std::string> titles;
  k.tk.hooks().idle = [&](std::string_view m) {
    if (m == "<") titles.push_back(k.tk.activeWindow() ? *k.tk.activeWindow()->title : "");
  };
  // The second PgDn wraps from the last page to the first, so "Info" appears twice and the result
  // is 1.
  k.vb->keys({key::PgDn, key::PgDn, key::Esc});
  start = 1;
  EXPECT_EQ(k.tk.messages(two, start), 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"Info", "Doi", "Info"}));
  // Made without flag m, so messages must refuse it with level 2.
  auto plain = k.tk.newWindow("", 1, 1, 5, 20);
  std::vector<WindowRef> bad{plain};
  try {
    k.tk.messages(bad, start);
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.text, text::kNotMessage);
  }
}

TEST(MessageWindows, ShiftF1ShowsTheKeyHelpThroughTheHelpMenu) {
  TestKit k;
  auto w = k.tk.newWindow("", 2, 2, 10, 40);
  k.tk.createWindow(w);
  k.tk.actWindow(w);
  std::vector<std::string> rows;
  k.tk.hooks().idle = [&](std::string_view m) {
    if (m == "<") {
      std::string screen;
      for (int r = 0; r < 25; ++r) screen += k.rowText(r) + "\n";
      rows.push_back(screen);
    }
  };
  // Shift-F1 -> "Ajutor" menu -> Enter on "Taste de iesire" -> Esc page -> 'a'
  k.vb->keys({key::ShiftF1, key::Enter, key::Esc, 'a'});
  // The whole help detour runs inside this one inkey call, and the caller sees only the key typed
  // after it.
  EXPECT_EQ(k.tk.inkey(), 'a');
  // An assertion that stops the test is needed here, since the next lines index rows[1] (the menu)
  // and rows[2] (the key page).
  ASSERT_GE(rows.size(), 3u);
  EXPECT_NE(rows[1].find("Ajutor"), std::string::npos);
  EXPECT_NE(rows[2].find(text::kEscAbandon), std::string::npos);
  EXPECT_EQ(k.tk.activeWindow(), w);
}

}  // namespace
}  // namespace qv::ui
