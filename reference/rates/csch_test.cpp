// The exchange rates' own screens on the headless terminal: the continuous
// add with the jump check, a negative rate and an existing pair refused; the
// pair's uniqueness under the save; the jump rule's edges.
#include "reference/rates/csch.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/access.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "output/list_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "reference/lookups.h"
#include "reference/rates/rates_testkit.h"
#include "reference/rates/takeover_forms.h"
#include "scripts/testing/test_screen.h"

namespace qv::reference {
namespace {

using namespace testing;

TEST(RateJump, TenPercentOfTheNewRateIsTheLimit) {
  EXPECT_TRUE(jumpTooLarge(4.97, 5.60));   // 11.25 %
  EXPECT_FALSE(jumpTooLarge(4.97, 5.50));  // 9.64 %
  EXPECT_TRUE(jumpTooLarge(5.0, 4.5));     // 11.1 %
  EXPECT_FALSE(jumpTooLarge(0, 5.60));
  EXPECT_FALSE(jumpTooLarge(4.97, 0));
}

class RateScreens : public RatesRun {
 protected:
  void SetUp() override {
    RatesRun::SetUp();
    runLog(rt).state(true);
    rt.declarePublic("DATACURENTA", Value::date(Date::fromYmd(2024, 3, 4)));
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    access.emplace(rt);
  }
  void TearDown() override {
    access.reset();
    RatesRun::TearDown();
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  double rateOf(const char* cur, Date day) {
    table::Table& t = open("csch");
    (void)t.setOrder(1);
    (void)t.seek(Value::chr(rateKey(rt, cur, day)), table::SeekMode::Exact);
    return t.found() ? t.get(t.fieldPos("CURS")).num() : -1;
  }

  std::unique_ptr<scripts::testing::RecordingScreen> screen;
  std::optional<scripts::testing::OpenAccess> access;
};

TEST_F(RateScreens, TheContinuousAddRefusesAJumpOnceANegativeRateAndAnExistingPair) {
  // Form 1 (04.03.2024 preset): EUR at 5.60, refused once, accepted on the
  // second leave, saved. Form 2 (the same date): EUR exists; USD at -1 is
  // refused; 4.60 saved. Form 3: Esc.
  // A code that fills its field moves on by itself.
  keys().keys({key::Enter});
  keys().type("EUR");
  keys().keys({key::ctrl('Y')});
  keys().type("5.60");
  keys().keys({key::Enter, key::Enter});
  keys().keys({key::Enter});
  // Refused: the form stays on the code, its message until the next key.
  keys().type("EUR");
  keys().keys({key::ctrl('Y')});
  keys().type("USD");
  keys().keys({key::ctrl('Y')});
  keys().type("-1");
  keys().keys({key::Enter, key::ctrl('Y')});
  keys().type("4.60");
  keys().keys({key::Enter, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CSCH('A')", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("CURS DE SCHIMB OPERATIE"));
  EXPECT_TRUE(shown("Se inscrie cursul de schimb din ziua bancara precedenta"));
  EXPECT_TRUE(shown("Curs actual difera semnificativ de cursul precedent"));
  EXPECT_TRUE(shown("Curs de schimb EXISTENT !"));
  EXPECT_TRUE(shown("Curs negativ !"));
  EXPECT_FALSE(shown("Salvati ?"));
  EXPECT_DOUBLE_EQ(rateOf("EUR", Date::fromYmd(2024, 3, 4)), 5.6);
  EXPECT_DOUBLE_EQ(rateOf("USD", Date::fromYmd(2024, 3, 4)), 4.6);
  // The currency's sort key came from the dictionary.
  table::Table& t = open("csch");
  EXPECT_EQ(t.get(t.fieldPos("ORD")).str(), "  3");  // rateOf left it on the USD row
}

// Each rate form draws its note inside its frame: the row of the note has
// the frame's side at the columns of the title's row, and the bottom edge
// comes after it.
TEST_F(RateScreens, TheRateFormsDrawTheirNoteInsideTheirFrame) {
  struct Case {
    const char *formula, *title, *note;
  } cases[] = {
      {"OP_CSCH('A')", "CURS DE SCHIMB OPERATIE",
       "Se inscrie cursul de schimb din ziua bancara precedenta"},
      {"CSCH_ADDREV()", "CURS DE SCHIMB REEVALUARE",
       "Se inscrie cursul de schimb din ziua bancara respectiva"},
  };
  for (const Case& c : cases) {
    screen->screens.clear();
    (void)open("csch");
    keys().keys({key::Esc});
    (void)rt.eval(c.formula, Reach::Script);
    ASSERT_FALSE(screen->screens.empty()) << c.formula;
    std::vector<std::string> rows;
    const std::string& s = screen->screens.front();
    for (std::size_t at = 0, nl; at < s.size(); at = nl + 1) {
      nl = s.find('\n', at);
      rows.push_back(s.substr(at, nl - at));
    }
    std::size_t title = 0, note = 0;
    while (title < rows.size() && rows[title].find(c.title) == std::string::npos) ++title;
    while (note < rows.size() && rows[note].find(c.note) == std::string::npos) ++note;
    ASSERT_LT(title, rows.size()) << c.formula << "\n" << s;
    ASSERT_LT(note, rows.size()) << c.formula << "\n" << s;
    const std::size_t left = rows[title].find('\xB3'), right = rows[title].rfind('\xB3');
    ASSERT_LT(left, right) << s;
    EXPECT_EQ(rows[note][left], '\xB3') << c.formula << "\n" << s;
    EXPECT_EQ(rows[note][right], '\xB3') << c.formula << "\n" << s;
    ASSERT_LT(note + 1, rows.size());
    EXPECT_EQ(rows[note + 1][left], '\xC0') << c.formula << "\n" << s;
  }
}

TEST_F(RateScreens, AnAddOfAPairSavedMeanwhileIsAbandonedAndLeavesNoRow) {
  auto def = ratesEntity();
  table::Table& t = open("csch");
  Runtime::Frame frame(rt, "TEST");
  rt.declarePrivate("X_OPER", Value::chr("A"));
  entity::declareBuffer(rt, *def);
  entity::initBuffer(rt, *def);
  rt.setVar("CSCH_MONEDA", Value::chr("EUR"));
  rt.setVar("CSCH_DATAC", Value::date(Date::fromYmd(2024, 3, 5)));  // the demo has it
  rt.setVar("CSCH_CURS", Value::num(4.99, 12, 6));
  const std::uint32_t before = t.lastRec();
  entity::Result r = entity::saveAdd(rt, *def);
  EXPECT_EQ(r.message, "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
  EXPECT_DOUBLE_EQ(rateOf("EUR", Date::fromYmd(2024, 3, 5)), 4.98);
  long live = 0;
  (void)t.setOrder(0);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) live += t.deleted() ? 0 : 1;
  EXPECT_EQ(live, 3);
  EXPECT_EQ(t.lastRec(), before + 1);  // the appended row was deleted again
  // Another date of the same currency is a new pair.
  rt.setVar("CSCH_DATAC", Value::date(Date::fromYmd(2024, 3, 6)));
  EXPECT_TRUE(entity::saveAdd(rt, *def).ok());
  EXPECT_TRUE(rt.eval("VF_CSCH('EUR' + DESCEND(DTOS(STOD('20240306'))))").logical());
  EXPECT_FALSE(rt.eval("VF_CSCH('EUR' + DESCEND(DTOS(STOD('20240307'))))").logical());
  Value list = rt.eval("CSCH_LISTMONEDE()");
  ASSERT_TRUE(list.isArray());
  EXPECT_EQ(list.arrayRef()->items.size(), 3u);
}

// The list's matrix in date order over the demo's rates (EUR 01.03 4.97,
// 05.03 4.98; USD 01.03 4.59): the day before, each date, the day after.
TEST_F(RateScreens, TheMatrixHasTheDayBeforeEachDateAndTheDayAfter) {
  table::Table& t = open("csch");
  ASSERT_TRUE(t.setOrder(2).ok());
  ASSERT_TRUE(t.goTop().ok());
  const std::string none = "    -    ";
  std::vector<RateMatrixRow> rows = rateMatrix(rt, t, {"EUR", "USD"}, false);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::pair<Date, std::vector<std::string>>> expected = {
      {Date::fromYmd(2024, 2, 29), {none, none}},
      {Date::fromYmd(2024, 3, 1), {" 4.970000", " 4.590000"}},
      {Date::fromYmd(2024, 3, 5), {" 4.980000", none}},
      {Date::fromYmd(2024, 3, 6), {" 4.980000", " 4.590000"}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].day, expected[i].first) << i;
    EXPECT_EQ(rows[i].cells, expected[i].second) << i;
  }
  // The revaluation rates: none in the demo, no rows.
  ASSERT_TRUE(t.goTop().ok());
  EXPECT_TRUE(rateMatrix(rt, t, {"EUR", "USD"}, true).empty());
}

// A day whose row of a currency has one kind of rate only shows, under the
// other kind, the rate still valid that day (not the row's 0).
TEST_F(RateScreens, TheMatrixShowsTheValidRateOnARowOfTheOtherKind) {
  table::Table& t = open("csch");
  ASSERT_TRUE(t.append().ok());
  ASSERT_TRUE(t.put(t.fieldPos("MONEDA"), Value::chr("USD")).ok());
  ASSERT_TRUE(t.put(t.fieldPos("DATAC"), Value::date(Date::fromYmd(2024, 3, 5))).ok());
  ASSERT_TRUE(t.put(t.fieldPos("CURS"), Value::num(0, 12, 6)).ok());
  ASSERT_TRUE(t.put(t.fieldPos("CURSREV"), Value::num(4.6, 12, 6)).ok());
  ASSERT_TRUE(t.commit(false).ok());
  ASSERT_TRUE(t.unlockAll().ok());
  EXPECT_DOUBLE_EQ(rt.eval("VF_CSCHD('USD', STOD('20240305'))").num(), 4.59);
  const std::string none = "    -    ";
  struct Case {
    bool revaluation;
    std::vector<std::vector<std::string>> cells;  // the day before, each date, the day after
  } cases[] = {
      {false,
       {{none, none},
        {" 4.970000", " 4.590000"},
        {" 4.980000", " 4.590000"},
        {" 4.980000", " 4.590000"}}},
      {true, {{none, none}, {none, " 4.600000"}, {none, " 4.600000"}}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(t.setOrder(2).ok());
    ASSERT_TRUE(t.goTop().ok());
    std::vector<RateMatrixRow> rows = rateMatrix(rt, t, {"EUR", "USD"}, c.revaluation);
    ASSERT_EQ(rows.size(), c.cells.size()) << c.revaluation;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i].cells, c.cells[i]) << c.revaluation << " " << i;
  }
}

// The matrix printed: its heading whole across a page of 60 columns, the
// date and currency columns centred under it.
TEST_F(RateScreens, TheMatrixIsCentredOnAPageOf60Columns) {
  struct Case {
    std::vector<std::string> currencies;
    bool revaluation;
    const char* title;
  } cases[] = {{{"EUR", "RON", "USD"}, true, "Cursuri de schimb reevaluare"},
               {{"EUR"}, false, "Cursuri de schimb operatii"},
               {{"EUR", "GBP", "RON", "USD", "CHF"}, false, "Cursuri de schimb operatii"}};
  for (const Case& c : cases) {
    auto rows = std::make_shared<std::vector<RateMatrixRow>>(std::vector<RateMatrixRow>{
        {Date::fromYmd(2026, 12, 1), std::vector<std::string>(c.currencies.size(), " 4.990000")}});
    auto at = std::make_shared<std::size_t>(0);
    const std::string text = output::testing::printToFile(
        d.path, rateMatrixSpec(c.currencies, c.revaluation, rows, at), Date::fromYmd(2026, 12, 18),
        [rows, at] { return *at >= rows->size(); });
    std::vector<std::string> lines;
    for (std::size_t from = 0, nl; from < text.size(); from = nl + 1) {
      nl = text.find('\n', from);
      if (nl == std::string::npos) nl = text.size();
      std::string line = text.substr(from, nl - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 3u) << text;
    // The heading: the title, then the code, date and page at column 60.
    EXPECT_EQ(lines[0].find(c.title), 0u) << text;
    EXPECT_EQ(lines[0].size(), 60u) << text;
    EXPECT_TRUE(lines[0].ends_with("Pag.  1")) << text;
    // The columns: as many blanks before the date as after the last one.
    const std::string& heads = lines[1];
    const std::size_t date = heads.find("   Data   ");
    ASSERT_NE(date, std::string::npos) << text;
    const std::size_t end = heads.find_last_not_of(' ') + 1;
    const std::size_t after = 60 - (end + 3);  // the last heading "   XXX   "
    EXPECT_LE(date > after ? date - after : after - date, 1u) << text;
    EXPECT_EQ(lines[2].find("01.12.2026"), date) << text;
    // Each currency's nine positions after a blank.
    EXPECT_NE(lines[2].find("01.12.2026  4.990000", date), std::string::npos) << text;
  }
}

// The list in currency order: its heading whole on a page of 60 columns,
// each rate "1 EUR = ... LEI" under the list's name.
TEST_F(RateScreens, TheRateListHeadsItsRatesWithItsName) {
  table::Table& t = open("csch");
  ASSERT_TRUE(t.setOrder(1).ok());
  ASSERT_TRUE(t.goTop().ok());
  output::JobSpec spec = rateListSpec(t, false);
  spec.skip = [&t](output::PrintJob&) { (void)t.skip(1); };
  const std::string text = output::testing::printToFile(
      d.path, std::move(spec), Date::fromYmd(2026, 12, 18), [&t] { return t.eof(); });
  std::vector<std::string> lines;
  for (std::size_t from = 0, nl; from < text.size(); from = nl + 1) {
    nl = text.find('\n', from);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(from, nl - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 3u) << text;
  const std::size_t at = lines[0].find("Curs de schimb operatii");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(lines[0].size() - at, 60u) << text;
  EXPECT_TRUE(lines[0].ends_with("Pag.  1")) << text;
  // The newest rate of a currency first.
  EXPECT_NE(lines[1].find("Curs de schimb operatii"), std::string::npos) << text;
  // The date and the rate apart.
  EXPECT_NE(lines[2].find("05.03.2024 1 EUR =  4.980000 LEI"), std::string::npos) << text;
}

TEST(PeriodList, TheLast24MonthsBeforeTheWorkingMonthNewestFirst) {
  std::vector<std::string> m = lastMonths(Date::fromYmd(2024, 1, 15));
  ASSERT_EQ(m.size(), 24u);
  EXPECT_EQ(m.front(), "2023.12");
  EXPECT_EQ(m[11], "2023.01");
  EXPECT_EQ(m[12], "2022.12");
  EXPECT_EQ(m.back(), "2022.01");
}

TEST_F(RateScreens, ThePeriodPickListHandsBackTheMonthChosen) {
  // Working day 04.03.2024: the list starts on 2024.02; the last row is
  // 2022.03, reached with End.
  keys().keys({key::End, key::Enter});
  EXPECT_TRUE(rt.eval("HLP_CSCHPER(3, 10, 20, .F.)", Reach::Script).logical());
  EXPECT_TRUE(shown("   Perioada   "));
  EXPECT_TRUE(shown("2024.02"));
  std::string got;
  while (screen->tk->term().keysWaiting()) {
    int k = screen->tk->inkey(0);
    if (k != key::CtrlY) got += static_cast<char>(k);
  }
  EXPECT_EQ(got, "2022.03");
}

// HLP_CSCH with a currency and a start key, and a callback giving the date
// of the row chosen: the list keeps to the currency, starts on the newest
// rate at the start day, the date column takes what is typed; Alt A adds and
// the list stands on the rate added.
TEST_F(RateScreens, TheRatePickListKeepsToItsCurrencyAndStartsOnItsKey) {
  using Script = std::function<void(term::VirtualBackend&)>;
  struct Case {
    const char* what;
    Script script;         // the keys before the Enter that chooses
    const char* expected;  // the date handed back
  };
  const Case cases[] = {
      {"the start: the newest rate on or before 04.03", [](auto&) {}, "20240301"},
      {"the newer rate above it", [](auto& k) { k.keys({key::Up}); }, "20240305"},
      {"nothing below it of another currency",
       [](auto& k) {
         k.keys({key::Down, key::Down});
       },
       "20240301"},
      {"the date column is active", [](auto& k) { k.type("2024.03.05"); }, "20240305"},
      // Date 04.03 preset, EUR, 4.975, saved; Esc ends the adding, its
      // message goes at a key.
      {"Alt A adds and the list stands on the new rate",
       [](auto& k) {
         k.keys({key::alt('A'), key::Enter});
         k.type("EUR");
         k.keys({key::ctrl('Y')});
         k.type("4.975");
         k.keys({key::Enter, key::Esc, key::Enter});
       },
       "20240304"},
  };
  for (const Case& c : cases) {
    c.script(keys());
    keys().keys({key::Enter});
    screen->screens.clear();
    Value ok = rt.eval(
        "HLP_CSCH(5, 10, 20, {|c| DTOS(csch->DATAC)}, 'EUR', 'EUR' + DESCEND('20240304'), .F.)",
        Reach::Script);
    EXPECT_TRUE(ok.logical()) << c.what;
    EXPECT_EQ(keys().scriptLeft(), 0u) << c.what;
    std::string got;
    while (screen->tk->term().keysWaiting()) {
      int k = screen->tk->inkey(0);
      if (k != key::CtrlY) got += static_cast<char>(k);
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_TRUE(shown("Curs oper")) << c.what;
    EXPECT_FALSE(shown("USD")) << c.what;
  }
  EXPECT_DOUBLE_EQ(rateOf("EUR", Date::fromYmd(2024, 3, 4)), 4.975);
}

TEST_F(RateScreens, ThePickListViewsTheRateAndOffersAddingOnlyWhenAReturnIsAsked) {
  // Alt V views the rate; without a return Alt A is not a key of the list.
  keys().keys({key::alt('V'), key::Esc, key::alt('A'), key::Esc});
  EXPECT_FALSE(rt.eval("HLP_CSCH(5, 10, 20, NIL, 'USD')", Reach::Script).logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(shown("CURS DE SCHIMB"));
  EXPECT_TRUE(shown("Apasati orice pentru continuare"));
  EXPECT_FALSE(shown("CURS DE SCHIMB OPERATIE"));
}

}  // namespace
}  // namespace qv::reference
