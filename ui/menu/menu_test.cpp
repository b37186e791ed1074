#include "ui/menu/menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/term/keys.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

// Every key wait counts; a script that fails to end a loop throws instead of
// spinning on the virtual clock.
struct MenuKit : TestKit {
  explicit MenuKit(bool mouse = false) : TestKit(mouse) {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
    };
  }
  int beeps() const {
    int n = 0;
    for (const auto& t : vb->tones()) n += t.hz == 150;
    return n;
  }
  int waits = 0;
};

Value trueAct(Toolkit&, const KeyCall&) {
  return Value::logical(true);
}

std::vector<BCmd> threeCommands(std::vector<std::string>* log = nullptr) {
  auto act = [log](std::string what) -> MenuAction {
    return [log, what](Toolkit&, Window&) {
      if (log) log->push_back(what);
      return Value();
    };
  };
  return {
      newBCmd("Fisiere", {newPCmd("Deschidere", act("1.1")), newPCmd("Inchidere", act("1.2"))}),
      newBCmd("Liste", {newPCmd("Stoc", act("2.1"))}),
      newBCmd("Iesire", {newPCmd("Salvare", act("3.1"), 'S'), newPCmd("Terminare", act("3.2"))})};
}

// Shift-F1's navigation page of a bar alone follows the highlighted command:
// no pull-down, an explicit bar's pull-down, an automatic bar's.
TEST(MenuBar, KeyHelpFollowsTheCommand) {
  struct Case {
    bool explicitBar;
    bool pullDown;
    std::vector<std::string> lines;
  };
  MenuAction lit = [](Toolkit&, Window&) { return Value(); };
  for (const Case& c :
       {Case{
            false, false, {"Home, End  - prima, ultima comanda", "Enter      - acceptare comanda"}},
        Case{true, true, {"Home, End  - prima, ultima comanda", "Enter      - meniu"}},
        Case{false,
             true,
             {"Up, Down   - optiune sus, jos", "Home, End  - prima, ultima optiune",
              "Enter      - acceptare comanda+optiune"}}}) {
    MenuKit k;
    BCmd cmd = c.pullDown ? newBCmd("Fisiere", {newPCmd("Deschidere")}) : newBCmd("Fisiere");
    if (c.explicitBar) cmd.onHighlight = lit;
    auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                          {cmd, newBCmd("Iesire")});
    std::string shown;
    k.tk.hooks().idle = [&](std::string_view) {
      if (++k.waits > 20000) throw std::runtime_error("loop never ended");
      for (int r = 0; r <= k.term.maxRow(); ++r) shown += k.rowText(r) + "\n";
    };
    k.vb->keys({key::Down, key::Enter, key::Esc, key::Esc});
    hlpMenu(k.tk, *bar);
    EXPECT_NE(shown.find("Right, Left - comanda dreapta, stinga"), std::string::npos);
    for (const std::string& l : c.lines) EXPECT_NE(shown.find(l), std::string::npos) << l;
  }
}

TEST(MenuBar, RightAndLeftWrapAndRecolour) {
  MenuKit k;
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Unu"), newBCmd("Doi"), newBCmd("Trei")});
  k.tk.setExitKey(bar.get(), Key{key::Enter, "", trueAct});
  k.vb->keys({key::Right, key::Right, key::Right, key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(menuBarChoice(*bar), std::make_pair(1, 0));  // Right on the last went to the first
  k.vb->keys({key::Left, key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(menuBarChoice(*bar).first, 3);  // Left on the first went to the last
}

// A command that wrote on the message line (a progress note, a line left
// blank) hands the line back: the bar in front says again what it takes.
TEST(MenuBar, TheMessageLineIsTheBarsAgainAfterACommand) {
  constexpr int kLook = -41;  // F12: the message line looked at
  for (bool mouse : {false, true}) {
    MenuKit k(mouse);
    std::vector<std::string> seen;
    k.tk.setGlobalKey(Key{kLook, "", [&](Toolkit& tk, const KeyCall&) {
                            seen.push_back(k.rowText(tk.maxRow()));
                            return Value();
                          }});
    auto bar =
        newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                   {newBCmd("Adaugare",
                            [](Toolkit& tk, Window&) {
                              tk.mesHlp("Asteptati !");
                              tk.mesHlp("");
                              return Value();
                            }),
                    newBCmd("Iesire", [](Toolkit&, Window&) { return Value::logical(false); })});
    k.vb->keys({kLook, key::Enter, kLook, key::Right, key::Enter});
    (void)k.tk.popupWindow(bar);
    ASSERT_EQ(seen.size(), 2u) << mouse;
    EXPECT_EQ(seen[1], seen[0]) << mouse;
  }
}

TEST(MenuBar, DrawsCommandsSeparatorsAndTees) {
  MenuKit k;
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Unu"), newBCmd("Doi")});
  k.tk.setExitKey(bar.get(), Key{key::Enter, "", trueAct});
  k.vb->keys({key::Right});
  k.vb->push({key::Enter}, 1000);
  k.tk.begWindow(bar);
  EXPECT_EQ(k.rowText(2).substr(0, 9),
            "\xB3Unu\xB3"
            "Doi ");
  EXPECT_EQ(k.term.cell(1, 4).ch, 0xC2);  // top tee above the separator
  EXPECT_EQ(k.term.cell(3, 4).ch, 0xC1);  // bottom tee below it
  EXPECT_EQ(k.term.cell(2, 1).attr, k.tk.attrOf(kSelected));
  EXPECT_TRUE(k.tk.runWindow().logical());
  EXPECT_EQ(k.term.cell(2, 1).attr, k.tk.attrOf(kNormal));
  EXPECT_EQ(k.term.cell(2, 5).attr, k.tk.attrOf(kSelected));
  k.tk.endWindow(bar);
}

// A browse's bar wider than the screen ("Esc-re..." cut at the edge): its
// captions lose their blanks, then the longest shortens, and every command
// stays inside the frame, the last one whole enough to read.
TEST(MenuBar, WiderThanTheScreenShortensItsCaptions) {
  const struct {
    int cols;
    std::vector<std::string> captions;
    std::string row;  // the commands' row, frame to frame ('|' for the bars)
  } cases[] = {
      {80,
       {" Vizualizare ", " Modificare ", " Adaugare ", " Stergere ", " Listare selectiva ",
        " Intervale ", " Esc-revenire "},
       "|Vizualizare|Modificare|Adaugare|Stergere|Listare select|Intervale|Esc-revenire|"},
      {80,
       {"Vizualizare", "Modificare", "Adaugare", "Stergere", "Listare selectiva", "Intervale",
        "Incasari", "Esc-revenire"},
       "|Vizualiza|Modificar|Adaugare|Stergere|Listare se|Intervale|Incasari|Esc-reveni|"},
  };
  for (const auto& c : cases) {
    MenuKit k;
    std::vector<BCmd> cmds;
    for (const std::string& t : c.captions) cmds.push_back(newBCmd(t));
    auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"), cmds);
    k.tk.createWindow(bar);
    EXPECT_LE(bar->right, k.tk.maxCol());
    std::string row = c.row;
    std::replace(row.begin(), row.end(), '|', '\xB3');
    EXPECT_EQ(k.rowText(2).substr(0, static_cast<std::size_t>(bar->right + 1)), row);
    EXPECT_EQ(k.term.cell(1, bar->right).ch, 0xBF);  // the top right corner on the screen
  }
}

TEST(MenuBar, MainMenuEndsWithTheChoiceAndReopensThere) {
  MenuKit k;
  std::vector<std::string> log;
  auto bar = newMenuBar(k.tk, "O-", 1, 0, k.tk.maxCol(), std::string("qVELTO"), Value::chr("MENU"),
                        threeCommands(&log));
  k.tk.setExitKey(bar.get(), Key{key::Enter, "", trueAct});
  k.vb->keys({key::Right, key::Right, key::Down, key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(menuBarChoice(*bar), std::make_pair(3, 2));
  EXPECT_TRUE(log.empty());  // the caller runs the action
  k.vb->keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(menuBarChoice(*bar), std::make_pair(3, 2));
  k.vb->keys({key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(bar).logical());
}

TEST(MenuBar, WithoutEnterExitKeyTheItemRunsAndThePullDownStays) {
  MenuKit k;
  std::vector<std::string> log;
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        threeCommands(&log));
  k.vb->keys({key::Down, key::Enter, key::Up, key::Enter, key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(log, (std::vector<std::string>{"1.2", "1.1"}));
}

TEST(MenuBar, ShortcutSelectsAndAcceptsInOneStep) {
  MenuKit k;
  auto bar =
      newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"), threeCommands());
  k.tk.setExitKey(bar.get(), Key{key::Enter, "", trueAct});
  k.vb->keys({key::Down, key::Left, 'S'});
  EXPECT_TRUE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(menuBarChoice(*bar), std::make_pair(3, 1));
}

TEST(MenuBar, OnHighlightCallbackRunsAtTheTimeOut) {
  MenuKit k;
  int calls = 0;
  auto cb = [&](Toolkit&, Window&) {
    ++calls;
    return Value();
  };
  std::vector<std::string> ran;
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("A", MenuAction{}, cb), newBCmd("B", [&](Toolkit&, Window&) {
                           ran.push_back("B");
                           return Value::logical(false);
                         })});
  k.vb->push({key::Right}, 1000);  // A's callback ran at the first time-out
  k.vb->push({key::Enter}, 0);
  EXPECT_FALSE(k.tk.popupWindow(bar).logical());  // B's action answered false
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ran, std::vector<std::string>{"B"});
}

TEST(PullDown, SeparatorsAreSkippedAndAllSeparatorsBeep) {
  MenuKit k;
  auto pd = newPullDown(
      k.tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, Value(),
      {newPCmd("Unu"), newPCmd("\xC4\xC4\xC4\xC4"), newPCmd("Doi"), newPCmd(" -- ")});
  k.tk.setExitKey(pd.get(), Key{key::Enter, "", trueAct});
  k.vb->keys({key::Down, key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(pd).logical());
  EXPECT_EQ(pullDownItem(*pd), 3);
  k.vb->keys({key::Down, key::Enter});  // from 3 past the trailing separator to 1
  EXPECT_TRUE(k.tk.popupWindow(pd).logical());
  EXPECT_EQ(pullDownItem(*pd), 1);

  auto seps = newPullDown(k.tk, "", 5, 5, std::nullopt, std::nullopt, std::nullopt, Value(),
                          {newPCmd("----"), newPCmd("-")});
  k.vb->keys({key::Down, key::Up, key::Esc});
  k.vb->clearTones();
  EXPECT_FALSE(k.tk.popupWindow(seps).logical());
  EXPECT_EQ(k.beeps(), 2);

  auto empty = newPullDown(k.tk, "", 5, 5, std::nullopt, std::nullopt, std::nullopt, Value(), {});
  k.vb->clearTones();
  EXPECT_FALSE(k.tk.popupWindow(empty).logical());
  EXPECT_EQ(k.beeps(), 1);
}

TEST(PullDown, LayoutCentresAndKeepsOnScreen) {
  MenuKit k;
  auto pd = newPullDown(k.tk, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::string("Titlu"), Value(), {newPCmd("Unu"), newPCmd("Doisprezece")});
  k.tk.begWindow(pd);
  EXPECT_EQ(pd->bottom - pd->top + 1, 2 + 2 + 2);
  EXPECT_EQ(pd->right - pd->left + 1, 11 + 4);
  EXPECT_EQ(pd->left, (79 - 15) / 2);
  EXPECT_EQ(pd->top, (24 - 6) / 2);
  k.tk.endWindow(pd);
  // A wide pull-down under the last command of a bar is moved left to end at MaxCol.
  auto bar =
      newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                 {newBCmd(std::string(70, 'a')), newBCmd("Z", {newPCmd(std::string(30, 'x'))})});
  k.tk.setExitKey(bar.get(), Key{key::Enter, "", trueAct});
  k.vb->keys({key::Right});
  k.vb->keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(bar).logical());
  EXPECT_EQ(menuBarChoice(*bar), std::make_pair(2, 1));
}

// A pick list opened under a field near the bottom ("Destinatia" at row 19)
// or the right edge stays whole above the status line.
TEST(PullDown, ListUnderALowFieldStaysAboveTheStatusLine) {
  const struct {
    int top, left;
    int wantTop, wantLeft;
  } cases[] = {{20, 36, 24 - 8, 36}, {3, 70, 3, 79 - 13}, {1, 2, 1, 2}};
  for (const auto& c : cases) {
    MenuKit k;
    auto pd = newPullDown(
        k.tk, "", c.top, c.left, std::nullopt, std::nullopt, std::string("Destinatia"), Value(),
        {newPCmd("IMPRIMANTA"), newPCmd("TEXT"), newPCmd("ECRAN"), newPCmd("DISC")});
    k.tk.begWindow(pd);
    EXPECT_EQ(pd->top, c.wantTop) << c.top;
    EXPECT_EQ(pd->bottom, c.wantTop + 7) << c.top;
    EXPECT_EQ(pd->left, c.wantLeft) << c.left;
    EXPECT_LT(pd->bottom, k.tk.maxRow());
    EXPECT_LE(pd->right, k.tk.maxCol());
    k.tk.endWindow(pd);
  }
}

TEST(OptionBox, ChoosesWithKeysAndMouse) {
  MenuKit k(true);
  auto box = newOptions(
      k.tk, "OW", std::nullopt, std::nullopt, std::string("Stergere toate"), Value::chr("WARNING"),
      {"", "Stergeti toate randurile documentului de iesire ?"}, {" Da ", " Nu "}, 1);
  k.vb->keys({key::Right, key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(box).logical());
  EXPECT_EQ(optionsChoice(*box), 2);
  k.vb->keys({key::Left, key::Left, key::Esc});
  EXPECT_FALSE(k.tk.popupWindow(box).logical());
  EXPECT_EQ(optionsChoice(*box), 2);

  auto one = newOptions(k.tk, "O", std::nullopt, std::nullopt, std::nullopt, Value(), {"Gata."},
                        {" Continuare "}, 1);
  k.vb->keys({key::Enter});
  EXPECT_TRUE(k.tk.popupWindow(one).logical());
  k.tk.begWindow(one);
  int row = 0, col = 0;
  for (const auto& z : *one->zones)
    if (z.id == "M") row = z.top + 1, col = z.left + 2;
  k.vb->click(key::LeftDown, row, col);
  EXPECT_TRUE(k.tk.runWindow().logical());
  EXPECT_EQ(one->handOver, "E");
  k.tk.endWindow(one);
}

// The letter a button begins with answers it at once, either case; a letter
// no button or two buttons begin with beeps and answers nothing.
TEST(OptionBox, TheFirstLetterOfAButtonAnswersIt) {
  struct Case {
    std::vector<std::string> buttons;
    int letter;
    int choice;  // 0: not answered (Esc ends the box after the beep)
  };
  const Case cases[] = {
      {{" Da ", " Nu "}, 'D', 1},           {{" Da ", " Nu "}, 'n', 2},
      {{" Reluare ", " Abandon "}, 'a', 2}, {{" Da ", " Nu "}, 'x', 0},
      {{" Anulare ", " Abandon "}, 'a', 0},
  };
  for (const Case& c : cases) {
    MenuKit k;
    auto box = newOptions(k.tk, "OW", std::nullopt, std::nullopt, std::nullopt,
                          Value::chr("WARNING"), {" ", " Sfirsit program ? "}, c.buttons, 1);
    k.vb->keys({c.letter, key::Esc});
    const bool answered = k.tk.popupWindow(box).logical();
    EXPECT_EQ(answered, c.choice != 0) << static_cast<char>(c.letter);
    if (c.choice) {
      EXPECT_EQ(optionsChoice(*box), c.choice) << static_cast<char>(c.letter);
    }
    EXPECT_EQ(k.beeps(), c.choice ? 0 : 1) << static_cast<char>(c.letter);
  }
}

// A question longer than the screen (the cash spread question naming the
// client) wraps between words inside the box instead of being cut.
TEST(OptionBox, LongLineWrapsBetweenWords) {
  MenuKit k;
  const std::string question =
      "Repartizati diferenta pe facturile neincasate ale clientului: 0001 - ALFA COM SRL ?";
  auto box = newOptions(k.tk, "O", std::nullopt, std::nullopt, std::nullopt, Value(),
                        {"Diferenta: 10.00 lei", "", question},
                        {" Repartizare ", " Acceptare suma ", " Esc - Abandon "}, 1);
  k.tk.begWindow(box);
  EXPECT_GE(box->left, 0);
  EXPECT_LE(box->right, k.tk.maxCol());
  // The box's lines read one after the other, each without its frame and
  // blanks, give the question whole: no word is cut.
  std::string shown;
  for (int r = box->top + 1; r < box->bottom; ++r) {
    std::string line = k.rowText(r).substr(static_cast<std::size_t>(box->left + 1),
                                           static_cast<std::size_t>(box->right - box->left - 1));
    std::size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
    if (a != std::string::npos) shown += (shown.empty() ? "" : " ") + line.substr(a, b - a + 1);
  }
  EXPECT_NE(shown.find(question), std::string::npos) << shown;
  k.tk.endWindow(box);
}

}  // namespace
}  // namespace qv::ui

namespace qv::ui {
namespace {

TEST(MenuBar, HasNoCloseBox) {
  MenuKit k(true);
  auto bar = newMenuBar(k.tk, "O-", 1, 0, k.tk.maxCol(), std::string("T"), Value::chr("MENU"),
                        {newBCmd("Unu")});
  k.tk.begWindow(bar);
  EXPECT_EQ(k.rowText(1).find(" X "), std::string::npos) << k.rowText(1);
  k.tk.endWindow(bar);
}

}  // namespace
}  // namespace qv::ui

namespace qv::ui {
namespace {

TEST(ButtonBar, ItemsSideBySideOnOneRowAndArrowsMove) {
  MenuKit k(true);
  std::vector<std::string> log;
  auto act = [&log](std::string what) -> MenuAction {
    return [&log, what](Toolkit&, Window&) {
      log.push_back(what);
      return Value();
    };
  };
  auto bar =
      newButton(k.tk, "", 5, 10, std::nullopt, std::nullopt, std::nullopt, Value(),
                {newPCmd("Unu", act("1")), newPCmd("Doi", act("2")), newPCmd("Trei", act("3"))});
  k.tk.begWindow(bar);
  EXPECT_EQ(bar->bottom - bar->top, 2);  // one row of items inside the frame
  std::string row = k.rowText(6);
  auto p1 = row.find(" Unu"), p2 = row.find(" Doi"), p3 = row.find(" Trei");
  ASSERT_NE(p1, std::string::npos) << row;
  EXPECT_EQ(p2, p1 + 4);
  EXPECT_EQ(p3, p2 + 4);
  EXPECT_EQ(k.term.cell(6, static_cast<int>(p1) + 1).attr, k.tk.attrOf(kSelected));
  // Right and Left move along the row (wrapping); Enter runs the item; a
  // click on an item runs that one.
  k.vb->keys({key::Right, key::Right, key::Right, key::Left, key::Enter});
  k.vb->click(key::LeftDown, 6, static_cast<int>(p2) + 1, 300);
  k.vb->push(term::Event{key::Esc}, 300);  // after the double-click wait
  EXPECT_FALSE(k.tk.runWindow().logical());
  EXPECT_EQ(log, (std::vector<std::string>{"3", "2"}));
  k.tk.endWindow(bar);
}

TEST(MenuBar, HeadingABrowseHandsUnhandledKeysBack) {
  MenuKit k;
  auto browse = k.tk.newWindow("f", 5, 0, 20, 79);
  auto bar = newMenuBar(k.tk, "", 1, 0, k.tk.maxCol(), std::nullopt, Value::chr("MENU"),
                        {newBCmd("Adaugare"), newBCmd("Liste", {newPCmd("Stoc")})});
  k.tk.createWindow(browse);
  browse->cursorShape = 1;  // where the browse left its cursor
  browse->savedRow = 7;
  browse->savedCol = 3;
  k.tk.createWindow(bar);
  k.tk.actWindow(bar);
  int stabilised = 0;
  bool stable = false;
  BarBrowse link{browse, true, [&] { return stable; },
                 [&] {
                   ++stabilised;
                   stable = true;
                 }};
  std::vector<std::string> lines;
  std::pair<int, int> cursor;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (s != "<") return;
    lines.push_back(k.rowText(k.tk.maxRow()));
    cursor = {k.term.row(), k.term.col()};
  };
  // Right moves; after a time-out the browse is stabilised once; Home is
  // the browse's key: the bar ends with nothing and leaves it in slot 25.
  k.vb->keys({key::Right});
  k.vb->push(term::Event{key::Home}, 1000);
  Value v = runMenuBar(k.tk, *bar, link);
  EXPECT_TRUE(v.isNil());
  EXPECT_EQ(bar->lastKey, key::Home);
  EXPECT_EQ(menuBarChoice(*bar).first, 2);
  EXPECT_EQ(stabilised, 1);
  EXPECT_EQ(cursor, std::make_pair(7, 3));  // the browse's cursor while the bar waits
  bool sawLine = false;
  for (const auto& l : lines)
    sawLine = sawLine || l.find("Shift F1-ajutor, F1-ajutor filtru, ENTER-meniu, ESC-revenire") !=
                             std::string::npos;
  EXPECT_TRUE(sawLine);
  k.tk.deactWindow();
  k.tk.destroyWindow(bar);
  k.tk.destroyWindow(browse);
}

}  // namespace
}  // namespace qv::ui
