// The local VAT-on-receipt register and the company's own status over the
// demo database: the periods a firm's rows make and the status at a date,
// the incoherent register and its ask window on the headless terminal, the
// quarterly period's middle month.
#include "parties/vatstatus/rtvai.h"

#include "core/schema_build.h"
#include "parties/parties_testkit.h"
#include "parties/vatstatus/tvaisoc.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::parties {
namespace {

using namespace vatstatus;
using schema::txt;

// Runs GET_RTVAI and GET_TVAISOC as formulas over rows written into the test's tables, and calls
// registerPeriods and askLines directly where no table is needed. Each fixture fills its table in
// fixtures(), then the tests evaluate with variables passed by reference and read the messages
// back from them. The window test queues its keys before the call, because the call returns only
// when the windows have closed.
Value day(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

// The register date of 2099 keeps the warning about an old register away, so the tests can expect
// an empty message.
schema::Row p2Row(const char* code, Value start, Value end, const char* kind, double id) {
  return {{"SP2A2", txt(code)},      {"SP2F0", day(2099, 1, 1)},
          {"SP2F1", Value::num(id)}, {"SP2F21", start},
          {"SP2F22", end},           {"SP2F31", day(2022, 12, 20)},
          {"SP2F4", txt(kind)}};
}

class Register : public testing::Parties {
 protected:
  void fixtures() override {
    const Value none = Value::date(Date());
    // Three firms, one per outcome: 12345674 has an entry closed by a "D" row, which is coherent;
    // 23456783 has an entry cancelled by an "E" row; 34567892 has an "I" row with an end date. The
    // last two are incoherent.
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "p2",
                                 {p2Row("12345674", day(2023, 1, 1), none, "I", 1),
                                  p2Row("12345674", day(2023, 1, 1), day(2024, 3, 1), "D", 2),
                                  p2Row("23456783", day(2023, 1, 1), none, "I", 3),
                                  p2Row("23456783", day(2023, 1, 1), day(2023, 1, 1), "E", 4),
                                  p2Row("34567892", day(2023, 1, 1), day(2023, 6, 1), "I", 5)})
                    .ok());
  }
  // Leaves the message in M and the row's id in I, which the tests read after the call. No ask
  // argument is given, so an incoherent register answers "?" without a window.
  std::string status(const char* code, Value date) {
    rt.setVar("C", Value::chr(code));
    rt.setVar("T", date);
    return eval("GET_RTVAI(C, T, @R, @I, @M)").str();
  }
};

// The dates sit on the edges of the period from 2023.01.01 to 2024.03.01: the day before it, its
// first day, its last day and the end day itself, which is already outside.
TEST_F(Register, ThePeriodsOfAFirmDecideItsStatusAtADate) {
  struct Case {
    const char* code;
    Value date;
    const char* status;
    const char* message;
  } cases[] = {
      {"RO12345674", day(2022, 12, 31), "N", ""},
      {"RO12345674", day(2023, 1, 1), "D", ""},
      {"ro12345674", day(2024, 2, 29), "D", ""},
      {"12345674", day(2024, 3, 1), "N", ""},
      {"45678918", day(2024, 1, 1), "N", ""},  // no rows
      {"23456783", day(2023, 1, 1), "?", "Starea TVAI nu poate fi decisa !"},
      {"34567892", day(2023, 2, 1), "?", "Starea TVAI nu poate fi decisa !"},
      {"12345674", day(2012, 12, 31), " ", "Data < 2013 !"},
      {"0", day(2024, 1, 1), "N", ""},
      {"RO", day(2024, 1, 1), "?", "CIF absent/eronat!"},
      {"000", day(2024, 1, 1), "?", "CIF absent/eronat!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status(c.code, c.date), c.status) << c.code;
    EXPECT_EQ(eval("M").str(), c.message) << c.code;
  }
  status("12345674", day(2023, 5, 5));
  // The id is 2, not 1, because the "D" row replaced the period made by the "I" row.
  EXPECT_EQ(eval("I").num(), 2);
  // Too few arguments and a code that is not a text both give "?"; the second also explains itself
  // in M.
  EXPECT_EQ(eval("GET_RTVAI('12345674', DATE(), @R)").str(), "?");
  EXPECT_EQ(eval("GET_RTVAI(1, DATE(), @R, @I, @M)").str(), "?");
  EXPECT_EQ(eval("M").str(), "Functia get_RTVAI() argument eronat");
}

// The third row may start on the day the second ends. The fourth, with equal start and end,
// replaces the third's period and drops it, leaving two entries of which one is shown.
TEST(RegisterPeriods, ACorrectionWithoutLengthDropsThePeriodFromTheAskWindow) {
  const Date a = Date::fromYmd(2023, 1, 1), b = Date::fromYmd(2023, 9, 1);
  RegisterPeriods p = registerPeriods({{{}, 1, a, {}, a, "I"},
                                       {{}, 2, a, b, a, "D"},
                                       {{}, 3, b, {}, b, "I"},
                                       {{}, 4, b, b, b, "E"}});
  EXPECT_FALSE(p.coherent);
  ASSERT_EQ(p.periods.size(), 2u);
  EXPECT_TRUE(p.periods[1].dropped);
  std::vector<std::string> lines = askLines(p.periods, true);
  // Four heading lines, one period, the rule, the warning, a blank line and the question make
  // nine.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[4], "2023.01.01   2023.09.01   2023.01.01");
  EXPECT_EQ(lines[6], "Atentie! Exista incoerente, erori in RTVAI local!");
  EXPECT_EQ(lines[8], "Societatea aplica TVA la incasare ?");
  // More than 8 periods: the newest 7 and a pointer to the register.
  std::vector<RegisterRow> rows;
  // Each period is left open, so the register is incoherent, but askLines takes the periods as
  // they are and does not ask about that.
  for (int m = 1; m <= 10; ++m) rows.push_back({{}, 0, Date::fromYmd(2014, m, 1), {}, {}, "I"});
  lines = askLines(registerPeriods(rows).periods, false);
  EXPECT_EQ(lines.size(), 4u + 7 + 1 + 2);
  EXPECT_EQ(lines[4].substr(0, 10), "2014.10.01");
  EXPECT_EQ(lines[11], "..pentru perioadele precedente consultati Registrul TVAI!");
}

TEST_F(Register, TheUserDecidesAnIncoherentRegister) {
  // Left from the first button wraps round to the last. The window that comes back after the list
  // starts on the first button again, so one Right reaches the second.
  scripts::testing::RecordingScreen screen(rt);
  // " RTVAI " shows the rows, Esc comes back; " Nu aplica ".
  screen.vb->keys({key::Left, key::Enter, key::Esc, key::Right, key::Enter});
  EXPECT_EQ(
      rt.eval("GET_RTVAI('34567892', STOD('20230301'), @R, @I, @M, .T.)", Reach::Script).str(),
      "N");
  EXPECT_TRUE(screen.shown("Consultare RTVAI local: CIF:34567892 pentru data 2023.03.01"));
  EXPECT_TRUE(screen.shown("Registru RTVAI local din 2099.01.01 pentru CIF:34567892"));
  EXPECT_TRUE(screen.shown("Inregistrare"));
  // A decision by the user leaves the message empty, unlike the undecided answer.
  EXPECT_EQ(rt.eval("M").str(), "");
  // Enter alone takes the first button, " Aplica ".
  screen.vb->keys({key::Enter});
  EXPECT_EQ(
      rt.eval("GET_RTVAI('34567892', STOD('20230301'), @R, @I, @M, .T.)", Reach::Script).str(),
      "D");
  // With the last argument false the buttons do not decide, so the same key now gives "?".
  screen.vb->keys({key::Enter});
  EXPECT_EQ(
      rt.eval("GET_RTVAI('34567892', STOD('20230301'), @R, @I, @M, .T., .F.)", Reach::Script).str(),
      "?");
  EXPECT_TRUE(screen.shown(" Continuare "));
  // No key left over shows that no window was skipped.
  EXPECT_EQ(screen.vb->scriptLeft(), 0u);
}

class CompanyPeriods : public testing::Parties {
 protected:
  void fixtures() override {
    // The quarter carries a different flag for February than for its neighbours, so a wrong index
    // shows; the "X" of April is no valid flag.
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "l_",
                                 {{{"SL_00", txt("2023T1")},
                                   {"SL_000", txt("T")},
                                   {"SL_000I", txt("NDN")},
                                   {"SL_08", day(2023, 1, 1)},
                                   {"SL_081", day(2023, 3, 31)}},
                                  {{"SL_00", txt("2023.04")},
                                   {"SL_000", txt("L")},
                                   {"SL_000I", txt("X")},
                                   {"SL_08", day(2023, 4, 1)},
                                   {"SL_081", day(2023, 4, 30)}}})
                    .ok());
  }
};

// January, February and March pick the first, second and third flag of "NDN". Dates before 2013
// answer a blank without a message, and 2030 lies in no period.
TEST_F(CompanyPeriods, AQuarterGivesEachMonthItsFlag) {
  struct Case {
    Value date;
    const char *flag, *message;
  } cases[] = {
      {day(2023, 1, 10), "N", ""},
      {day(2023, 2, 10), "D", ""},
      {day(2023, 3, 31), "N", ""},
      {day(2023, 4, 2), "", "Perioada incorect definita"},
      {day(2012, 4, 2), " ", ""},
      {day(1999, 4, 2), " ", ""},
      {day(2030, 1, 1), "", "Perioada absenta"},
  };
  for (const Case& c : cases) {
    rt.setVar("T", c.date);
    EXPECT_EQ(eval("GET_TVAISOC(T, @M)").str(), c.flag) << eval("DTOS(T)").str();
    EXPECT_EQ(eval("M").str(), c.message) << eval("DTOS(T)").str();
  }
  // The working day's month is read once: a change of the table afterwards
  // is not seen in this run.
  rt.setVar("DATACURENTA", day(2023, 2, 1));
  EXPECT_EQ(eval("GET_TVAISOC(STOD('20230215'), @M)").str(), "D");
  ASSERT_TRUE(h_UseAlias(rt, {"l_"}));
  table::Table& t = table("l_");
  ASSERT_TRUE(t.goTop().ok() && t.lockRecord().ok());
  ASSERT_TRUE(t.put(t.fieldPos("SL_000I"), Value::chr("NNN")).ok());
  ASSERT_TRUE(t.flush().ok());
  (void)t.unlockAll();
  EXPECT_EQ(eval("GET_TVAISOC(STOD('20230220'), @M)").str(), "D");
  // March is not the working day's month, so this answer comes from the table.
  EXPECT_EQ(eval("GET_TVAISOC(STOD('20230320'), @M)").str(), "N");
}

}  // namespace
}  // namespace qv::parties
