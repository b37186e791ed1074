/*
 * Checks the calculator and calendar at two levels: pure functions and the engine are called
 * directly, while the windows run against a fake terminal. In the window tests the keys are queued
 * first, because the call that opens the window returns only when a key ends it. Whatever must be
 * seen while the window is up is therefore gathered by the idle hook, which runs as the loop
 * waits. What a tool hands back is read afterwards from the terminal's own key queue.
 */
#include "ui/desk/calculator.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/term/keys.h"
#include "ui/desk/calendar.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using R = CalcEngine::Result;

// Returns the last result that was not Ok, so a beep in mid-string is not hidden by the good keys
// after it: in "1.5.2\n" the second point beeps and the closing Enter does not reset that.
R keys(CalcEngine& e, std::string_view ks) {
  R last = R::Ok;
  for (char c : ks) {
    R r = e.key(c == '\n' ? key::Enter : c);
    if (r != R::Ok) last = r;
  }
  return last;
}

TEST(Calculator, Arithmetic) {
  struct Case {
    std::string keys;
    double acc;
    R worst;
  };
  // Operators apply as they come: "1+2*3" is (1+2)*3 = 9, and "200%15" is 200*15/100 = 30. A
  // refused digit or point is dropped and the rest still counts, so "1.5.2" reads as 1.52.
  const Case cases[] = {
      {"10/0=", 10, R::DivisionByZero},  // the accumulator stays
      {"200%15\n", 30, R::Ok},
      {"1+2*3\n", 9, R::Ok},  // left to right, as a desk calculator
      {"7-10\n", -3, R::Ok},
      {"1/3\n", 0.333333, R::Ok},              // rounded to 6 decimals
      {"12345678901\n", 1234567890, R::Beep},  // the 11th integer digit beeps
      {"1.5.2\n", 1.52, R::Beep},              // a second point beeps
      {"0.1234567\n", 0.123456, R::Beep},      // the 7th decimal beeps
      {"2,5*2\n", 5, R::Ok},                   // a comma is the point
  };
  for (const auto& c : cases) {
    CalcEngine e;
    EXPECT_EQ(keys(e, c.keys), c.worst) << c.keys;
    // Stops the test here if there is no accumulator, since the next line dereferences it.
    ASSERT_TRUE(e.accumulator()) << c.keys;
    // The tolerance is tight enough to prove the rounding: an unrounded 1/3 differs from 0.333333
    // by about 3.3e-7 and would fail.
    EXPECT_NEAR(*e.accumulator(), c.acc, 1e-9) << c.keys;
  }
}

TEST(Calculator, MemoryBackspaceAndClear) {
  CalcEngine e;
  keys(e, "25W");  // MS takes the typed number
  EXPECT_EQ(e.memory(), 25);
  // Enter first turns the typed 25 into the accumulator; then P adds the typed 5 to the stored 25
  // without needing an Enter.
  keys(e, "\n+5P");  // M+ with 5 typed
  EXPECT_EQ(e.memory(), 30);
  keys(e, "C");
  EXPECT_FALSE(e.accumulator());
  EXPECT_EQ(e.memory(), 30);  // C keeps the memory
  // M recalls 30 as the first operand, so adding 1 gives 31.
  keys(e, "M+1\n");
  EXPECT_EQ(*e.accumulator(), 31);
  EXPECT_EQ(e.key('4'), R::Beep);  // a result stands with no operation pending
  // Backspace cuts the typed 12 to 1, so Enter computes 31 + 1.
  keys(e, "+12");
  e.key(key::Backspace);
  keys(e, "\n");
  EXPECT_EQ(*e.accumulator(), 32);
}

// Fixture whose idle hook turns an endless window loop into an exception instead of a hung test. A
// test that assigns its own idle hook replaces this one, so it must count the waits itself to keep
// that limit.
struct ToolKit : TestKit {
  explicit ToolKit(bool mouse = false) : TestKit(mouse) {
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 20000) throw std::runtime_error("loop never ended");
    };
  }
  // Drains the queue in order; a second call sees only keys stuffed since the first.
  std::vector<int> stuffed() {
    std::vector<int> out;
    while (term.keysWaiting()) out.push_back(term.read(0)->code);
    return out;
  }
  int waits = 0;
};

TEST(Calculator, WindowShowsDivisionMessageAndHandsBack) {
  ToolKit k;
  // Starts from an empty accumulator.
  calculatorEngine(k.tk).key('C');
  installCalculatorKey(k.tk);
  bool shown = false;
  // The message begins with two blanks, so the colour is checked two cells in, on its first
  // letter.
  k.tk.hooks().idle = [&](std::string_view) {
    for (int r = 0; r <= k.term.maxRow(); ++r) {
      auto p = k.rowText(r).find(kDivisionByZero);
      if (p != std::string::npos &&
          k.term.cell(r, static_cast<int>(p) + 2).attr == k.tk.attrOf(kError))
        shown = true;
    }
  };
  // F9 arrives while the calculator is already open, so it must beep rather than open a second
  // one. Esc then ends the run.
  k.vb->keys({'1', '0', '/', '0', '=', key::F9, key::Esc});
  k.vb->clearTones();
  EXPECT_EQ(calculator(k.tk), 10);
  EXPECT_TRUE(shown);
  EXPECT_GE(k.vb->tones().size(), 2u);  // the division and F9 inside the calculator
  // Over a numeric field: Enter types Ctrl-Y and the accumulator.
  setCalculatorTarget(k.tk, [](Toolkit&) -> std::optional<std::function<std::string(double)>> {
    return [](double v) { return std::to_string(static_cast<int>(v)); };
  });
  // The accumulator is still 10 from the first run, so these keys make 40, which is typed back
  // after Ctrl-Y.
  k.vb->keys({'*', '4', key::Enter});
  calculator(k.tk);
  std::vector<int> want{key::CtrlY, '4', '0'};
  EXPECT_EQ(k.stuffed(), want);
  setCalculatorTarget(k.tk, {});
}

// Moved to the bottom (End, PgDn, Down at the edge) the calculator keeps its
// whole frame above the bottom line.
TEST(Calculator, MovedDownItKeepsClearOfTheBottomLine) {
  for (std::vector<int> moves : {std::vector<int>{key::End}, std::vector<int>{key::PgDn},
                                 std::vector<int>{key::PgDn, key::Down}}) {
    ToolKit k;
    int lowest = 0;
    k.tk.hooks().idle = [&](std::string_view) {
      if (++k.waits > 20000) throw std::runtime_error("loop never ended");
      // Records the lowest bottom edge seen during the run; the window is gone by the time it is
      // compared.
      if (WindowRef w = k.tk.activeWindow()) lowest = std::max(lowest, w->bottom);
    };
    for (int m : moves) k.vb->keys({m});
    k.vb->keys({key::Esc});
    calculator(k.tk);
    EXPECT_EQ(lowest, k.tk.maxRow() - 1) << moves.size();
  }
}

// Shift-F1 offers the tool's key help pages: the calculator's operating keys
// and, as it can be moved, its moving keys; the calendar's navigation keys.
TEST(DeskTools, ShiftF1OffersTheKeyHelpPages) {
  struct Case {
    std::function<void(Toolkit&)> open;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {[](Toolkit& tk) { calculator(tk); },
       {"Taste de operare ale calculatorului", "Taste pentru mutarea calculatorului"}},
      {[](Toolkit& tk) { calendar(tk, std::nullopt, std::nullopt, Date::fromYmd(2024, 1, 31)); },
       {"Taste de navigare in calendar"}},
  };
  for (const auto& c : cases) {
    ToolKit k;
    std::string seen;
    k.tk.hooks().idle = [&](std::string_view) {
      if (++k.waits > 20000) throw std::runtime_error("loop never ended");
      // Screens are appended, not replaced, so a title counts if it was shown at any wait.
      for (int r = 0; r <= k.term.maxRow(); ++r) seen += k.rowText(r) + "\n";
    };
    // One Esc leaves the help, the other the tool itself.
    k.vb->keys({key::ShiftF1, key::Esc, key::Esc});
    c.open(k.tk);
    for (const auto& t : c.titles) EXPECT_NE(seen.find(t), std::string::npos) << t;
  }
}

TEST(Calendar, MonthMovesKeepTheDayOrTakeTheLast) {
  struct Case {
    Date from;
    int key;
    Date to;
  };
  // Covers clamping to a shorter month, leap years, crossing a year in both directions, and Home
  // going to the given today whatever is selected.
  const Case cases[] = {
      {Date::fromYmd(2024, 1, 31), key::PgDn, Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2023, 1, 31), key::PgDn, Date::fromYmd(2023, 2, 28)},
      {Date::fromYmd(2024, 2, 29), key::CtrlPgDn, Date::fromYmd(2025, 2, 28)},
      {Date::fromYmd(2024, 3, 31), key::PgUp, Date::fromYmd(2024, 2, 29)},
      {Date::fromYmd(2024, 1, 15), key::PgUp, Date::fromYmd(2023, 12, 15)},
      {Date::fromYmd(2024, 12, 31), key::Right, Date::fromYmd(2025, 1, 1)},
      {Date::fromYmd(2024, 3, 1), key::Up, Date::fromYmd(2024, 2, 23)},
      {Date::fromYmd(2024, 3, 1), key::Home, Date::fromYmd(2020, 5, 5)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(calendarMove(c.from, Date::fromYmd(2020, 5, 5), c.key), c.to);
  EXPECT_FALSE(calendarMove(Date::fromYmd(2024, 1, 1), {}, 'x'));
}

TEST(Calendar, WindowMovesAndHandsTheDateBack) {
  ToolKit k;
  setCalendarTarget(k.tk, [](Toolkit&) -> std::optional<std::function<std::string(Date)>> {
    return [](Date d) { return std::to_string(d.dayOfMonth()) + "." + std::to_string(d.month()); };
  });
  k.vb->keys({key::PgDn, key::Enter});
  auto d = calendar(k.tk, std::nullopt, std::nullopt, Date::fromYmd(2024, 1, 31),
                    Date::fromYmd(2024, 1, 10));
  EXPECT_EQ(d, Date::fromYmd(2024, 2, 29));
  std::vector<int> want{key::CtrlY, '2', '9', '.', '2'};
  EXPECT_EQ(k.stuffed(), want);
  // With the target removed and no form open, the calendar can only be looked at, and Esc yields
  // no date.
  setCalendarTarget(k.tk, {});
  k.vb->keys({key::Esc});
  EXPECT_FALSE(calendar(k.tk, 2, 2, Date::fromYmd(2024, 1, 31)));
}

TEST(Calendar, MonthLayoutMondayFirst) {
  ToolKit k;
  // February 2024 starts on a Thursday.
  k.tk.hooks().idle = [&](std::string_view) {
    auto w = k.tk.activeWindow();
    if (!w) return;
    EXPECT_NE(k.rowText(w->top + 1).find("februarie 2024"), std::string::npos);
    // Thursday is index 3 and each day takes three columns, hence the offset 3 * 3; the first week
    // is on the third row below the top.
    EXPECT_EQ(k.rowText(w->top + 3).substr(static_cast<std::size_t>(w->left + 2 + 3 * 3), 2), " 1");
    EXPECT_EQ(k.term.cell(w->top + 3, w->left + 2 + 3 * 3 + 1).attr, k.tk.attrOf(kSelected));
  };
  k.vb->keys({key::Esc});
  calendar(k.tk, std::nullopt, std::nullopt, Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 10));
}

TEST(Calendar, FilterHelpTypesTheFormatPart) {
  EXPECT_EQ(formatFilterDate(Date::fromYmd(2024, 2, 9), "aaaa.ll.zz"), "2024.02.09");
  EXPECT_EQ(formatFilterDate(Date::fromYmd(2024, 2, 9), "aa.ll.zz", 'a'), "24");
  EXPECT_EQ(formatFilterDate(Date::fromYmd(2024, 2, 9), "aaaa.ll", 'l'), "2024.02");
  EXPECT_EQ(formatFilterDate(Date::fromYmd(2024, 2, 9), "ll", 'l'), "02");
  EXPECT_EQ(parseFilterDate("2024.02", "aaaa.ll"), Date::fromYmd(2024, 2, 1));
  ToolKit k(true);
  // A click on "Lu" types year and month.
  bool clicked = false;
  // Clicks once only, at a wait where the zones have already been drawn.
  k.tk.hooks().idle = [&](std::string_view s) {
    auto w = k.tk.activeWindow();
    if (clicked || s != "<" || !w || !w->zones) return;
    for (const auto& z : *w->zones)
      if (z.id == "l") {
        k.vb->click(key::LeftDown, z.bottom, z.left + 1);
        clicked = true;
      }
  };
  auto d =
      hCalendar(k.tk, std::nullopt, std::nullopt, "2024.02", "aaaa.ll", Date::fromYmd(2024, 2, 10));
  EXPECT_TRUE(clicked);
  // The button limits only the typed text; the returned date is still complete, with day 1 because
  // the filter text had none.
  EXPECT_EQ(d, Date::fromYmd(2024, 2, 1));
  std::vector<int> want{key::CtrlY, '2', '0', '2', '4', '.', '0', '2'};
  EXPECT_EQ(k.stuffed(), want);
}

}  // namespace
}  // namespace qv::ui
