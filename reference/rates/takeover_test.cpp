// The take-overs of the bank's rates into csch against a loopback server: a
// week with one rate change, a stored row corrected, a rate with multiplier
// 0 logged and passed over, the log's exact lines; the checks of periods and
// currency lists; the revaluation rates of a month.
#include "reference/rates/takeover.h"

#include <gtest/gtest.h>

#include "core/dates.h"
#include "core/oplog.h"
#include "core/paths.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/lookups.h"
#include "reference/rates/rate_feed.h"
#include "reference/rates/rates_testkit.h"

namespace qv::reference {
namespace {

using namespace testing;

// The fixture puts yearly bank files on the loopback server and opens the demo csch; the tests
// then load 2024 with initYear, run a take-over and compare three results: the counts, the log
// file line by line and the csch rows. Loading comes first because the admitted-period checks and
// the take-overs work from the loaded rates. Parsing the typed currency list needs no database, so
// it is a plain test without the fixture. This helper cuts a log at each CR LF; a final CR LF adds
// no empty line, so back() is the last line written.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

class Takeover : public RatesRun {
 protected:
  void SetUp() override {
    RatesRun::SetUp();
    // Demo csch: EUR 03-01 4.97, EUR 03-05 4.98, USD 03-01 4.59.
    std::vector<Rate> plain{{"EUR", "4.9700", ""}, {"USD", "4.5900", ""}};
    server.set("/daily.xml", bankFile("2024-03-11", {{"2024-03-11", {{"EUR", "4.9750", ""}}}}));
    // EUR stays at 4.97 from 03-01 to 03-07 and moves to 4.972 on 03-08; 9 and 10 March have no
    // publication. USD keeps its rate through March, but on 03-07 carries the multiplier "0". The
    // expected log lines below follow from these values, so a change here changes them too.
    server.set(
        "/year2024.xml",
        bankFile("2024-03-11", {{"2024-03-11", {{"EUR", "4.9750", ""}, {"USD", "4.5900", ""}}},
                                {"2024-03-08", {{"EUR", "4.9720", ""}, {"USD", "4.5900", ""}}},
                                {"2024-03-07", {{"EUR", "4.9700", ""}, {"USD", "4.5900", "0"}}},
                                {"2024-03-06", plain},
                                {"2024-03-05", plain},
                                {"2024-03-04", plain},
                                {"2024-03-01", plain},
                                {"2024-02-29", {{"EUR", "4.9690", ""}, {"USD", "4.5800", ""}}},
                                {"2024-02-28", {{"EUR", "4.9680", ""}, {"USD", "4.5700", ""}}}}));
    server.set("/year2023.xml", bankFile("2023-12-29", {{"2023-12-29", plain}}));
    csch = &open("csch");
    runLog(rt).state(true);
  }
  std::string log(const std::string& path) {
    std::string text;
    // A file that can't be read fails the test but doesn't stop it; the path in the message tells
    // which log it was.
    EXPECT_TRUE(readWholeFile(Env::posix(), path, &text).ok()) << path;
    return text;
  }
  // The rows of a currency, "dd.mm.yyyy rate rev counter", newest first.
  std::vector<std::string> rows(const std::string& cur) {
    std::vector<std::string> out;
    (void)csch->setOrder(1);
    (void)csch->seek(Value::chr(cur), table::SeekMode::Soft);
    // The soft seek stops on the next key when the currency has no row, so the loop tests MONEDA
    // before it takes a row; such a currency gives an empty list.
    for (; !csch->eof() && csch->get(csch->fieldPos("MONEDA")).str() == cur; (void)csch->skip(1))
      out.push_back(dmy(csch->get(csch->fieldPos("DATAC")).date()) + " " +
                    formatNumber(csch->get(csch->fieldPos("CURS")).num(), 9, 6) + " " +
                    formatNumber(csch->get(csch->fieldPos("CURSREV")).num(), 9, 6) + " " +
                    formatNumber(csch->get(csch->fieldPos("NB_UPD")).num(), 3, 0));
    return out;
  }
  table::Table* csch = nullptr;
};

TEST_F(Takeover, AWeekAddsTheOneChangeCorrectsAStoredRowAndLogsWhatItDid) {
  std::string error;
  ASSERT_TRUE(initYear(rt, 2024, &error)) << error;
  // A rate published on one day serves operations of the next, so with the last publication on
  // 11.03 the period may run up to 12.03.
  EXPECT_EQ(
      checkOperationAdmitted(rateCache(rt), Date::fromYmd(2024, 3, 4), Date::fromYmd(2024, 3, 10)),
      "");
  TakeoverRun run;
  run.title = text::kOperationTitle;
  // The repeated EUR and the blank slot are there on purpose: the log must still show each EUR
  // change once and no line for an empty code.
  run.currencies = currencyList("EUR,USD,EUR,   ,");
  run.listText = "EUR,USD,";
  std::string path;
  TakeoverCounts n;
  ASSERT_TRUE(takeOverOperation(rt, run, Date::fromYmd(2024, 3, 4), Date::fromYmd(2024, 3, 10),
                                &path, &error, &n));
  EXPECT_EQ(path.substr(path.size() - 12), "BNROPET7.TXT");
  // The error is the USD rate missing for 08.03, the warning the corrected EUR row of 05.03. The
  // added row counts as neither.
  EXPECT_EQ(n.errors, 1);
  EXPECT_EQ(n.warnings, 1);
  std::vector<std::string> l = lines(log(path));
  const std::string dashes(90, '-');
  // An assertion that stops the test, since the lines below are read by index up to l[16].
  ASSERT_EQ(l.size(), 17u) << log(path);
  EXPECT_EQ(l[0], "Preluare cursuri pentru operatii de la BNR");
  EXPECT_EQ(l[1], dashes);
  // Only the label is compared, because what follows it changes from run to run.
  EXPECT_EQ(l[2].substr(0, 13), "        Data:");
  EXPECT_EQ(l[3], "      Statia:T7");
  EXPECT_EQ(l[4], "Baza de date:" + upperAscii(h_FileName(d.path)));
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "    Perioada:04.03.2024-10.03.2024");
  EXPECT_EQ(l[7], "      Monede:EUR,USD,");
  EXPECT_EQ(l[8], "");
  EXPECT_EQ(l[9], " Prima zi admisa:01.01.2010");
  EXPECT_EQ(l[10], "Ultima zi admisa:12.03.2024 ultima zi bancara (11.03.2024)");
  EXPECT_EQ(l[11], dashes);
  // Operations of 05.03 take the rate published on 04.03, which is 4.97, while the demo row holds
  // 4.98; hence the correction.
  EXPECT_EQ(l[12], "*   EUR/05.03.2024:Modificare curs de operatie    din  4.980000 in  4.970000");
  // The 4.972 published on 08.03 applies from 09.03. The 10th has the same rate and gets no row,
  // nor does the 4th, whose 4.97 already stands in the row of 01.03.
  EXPECT_EQ(l[13], "    EUR/09.03.2024:Adaugare curs de operatie  4.972000");
  // The rate for 08.03 would be that of 07.03, the one with multiplier 0, so it is reported as
  // absent.
  EXPECT_EQ(l[14], "*** USD/08.03.2024:USD absenta in 07.03.2024!");
  EXPECT_EQ(l[15], dashes);
  EXPECT_EQ(l[16], "Numar erori:    1, numar atentionari:    1");
  // Exactly one row added; the stored row corrected with its counter moved on.
  EXPECT_EQ(rows("EUR"), (std::vector<std::string>{"09.03.2024  4.972000  0.000000   0",
                                                   "05.03.2024  4.970000  0.000000   1",
                                                   "01.03.2024  4.970000  0.000000   0"}));
  EXPECT_EQ(rows("USD").size(), 1u);
  // Run again: nothing left to do, no warning, no totals line.
  ASSERT_TRUE(takeOverOperation(rt, run, Date::fromYmd(2024, 3, 4), Date::fromYmd(2024, 3, 6),
                                &path, &error, &n));
  // The period now ends on 06.03, before the faulty USD rate comes into play. n still held one
  // error and one warning from the first run, so zero also proves that a run starts its counts
  // afresh.
  EXPECT_EQ(n.errors + n.warnings, 0);
  EXPECT_EQ(lines(log(path)).back(), dashes);
  EXPECT_EQ(rows("EUR").size(), 3u);
}

TEST_F(Takeover, TheRevaluationRateOfAMonthGoesOnItsLastBankDay) {
  std::string error;
  ASSERT_TRUE(initYear(rt, 2024, &error)) << error;
  EXPECT_EQ(checkRevaluationAdmitted(rateCache(rt), "2024.02", "2024.02"), "");
  // March is not over at the last publication, 11.03, so February is the last month admitted.
  EXPECT_EQ(checkRevaluationAdmitted(rateCache(rt), "2024.02", "2024.03"),
            "2024.03 > ultima luna admisa:2024.02 ultima zi bancara (11.03.2024)");
  TakeoverRun run;
  run.title = text::kRevaluationTitle;
  run.currencies = {"EUR"};
  run.listText = "EUR,";
  std::string path;
  TakeoverCounts n;
  ASSERT_TRUE(takeOverRevaluation(rt, run, "2024.02", "2024.02", &path, &error, &n));
  std::vector<std::string> l = lines(log(path));
  ASSERT_GE(l.size(), 14u) << log(path);
  EXPECT_EQ(l[9], " Prima luna admisa:2010.01");
  EXPECT_EQ(l[10], "Ultima luna admisa:2024.02 ultima zi bancara (11.03.2024)");
  // February 29: revaluation 4.969 (its publication), operation 4.968 (the
  // day before's).
  EXPECT_EQ(l[12],
            "    EUR/29.02.2024:Adaugare   curs de reevaluare  4.969000, curs de operatie  "
            "4.968000");
  // Rows come newest first, so back() is the oldest one, the row just added for February. Its
  // operation rate comes before its revaluation rate, and the counter of a new row is 0.
  EXPECT_EQ(rows("EUR").back(), "29.02.2024  4.968000  4.969000   0");
}

// The "Monede:" field takes the list as typed and sets it out in slots.
TEST(TakeoverList, TheCurrenciesAreTakenAsTyped) {
  // A mark of its own for refusal, because the empty text is an accepted list that comes back as
  // 40 blanks.
  const std::string none = "-";
  // Refused are a code of four letters, a code of two, and eleven codes where there are ten slots.
  // Case, doubled commas and blanks between the codes are forgiven.
  struct Case {
    const char* typed;
    std::string slots;  // "-" refused
  } cases[] = {
      {"EUR,HUF,JPY,", "EUR,HUF,JPY,"},
      {"eur usd", "EUR,USD,"},
      {"EUR,,USD ,  ", "EUR,USD,"},
      {"EUR,USD,   ,", "EUR,USD,"},  // the slots as shown before
      {"EURO,USD", none},
      {"EU", none},
      {"AAA,BBB,CCC,DDD,EEE,FFF,GGG,HHH,III,JJJ,KKK", none},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::optional<std::string> got = typedCurrencyList(c.typed);
    if (c.slots == none) {
      EXPECT_FALSE(got) << c.typed;
      continue;
    }
    std::string want = c.slots;
    want.resize(40, ' ');
    // A list refused by mistake turns into "?", which matches no expected text, so the case fails
    // with its input shown.
    EXPECT_EQ(got.value_or("?"), want) << c.typed;
  }
}

TEST_F(Takeover, PeriodsAndListsAreCheckedBeforeAnyDownload) {
  // The checks run while this array is being built, before any load, so the empty request list
  // below covers all of them. A period of a single day is accepted; one that crosses the new year
  // is not.
  struct Case {
    std::string why, expected;
  } cases[] = {
      {checkOperationPeriod(Date::fromYmd(2024, 3, 5), Date::fromYmd(2024, 3, 4)),
       "Data inceput > Data sfarsit!"},
      {checkOperationPeriod(Date::fromYmd(2023, 12, 30), Date::fromYmd(2024, 1, 2)),
       "Date din ani diferiti !"},
      {checkOperationPeriod(Date::fromYmd(2024, 1, 2), Date::fromYmd(2024, 1, 2)), ""},
      {checkRevaluationPeriod("2024.03", "2024.02"), "Perioada inceput > Perioada sfarsit!"},
      {checkRevaluationPeriod("2023.12", "2024.01"), "Perioade din ani diferiti !"},
      {validCurrencyList(rt, "EUR,USD,   ,"), ""},
      {validCurrencyList(rt, " , , ,"), "Lista monede incorecta !"},
      {validCurrencyList(rt, "EUR,XYZ,"), "Lista monede incorecta !"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.why, k.expected);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(rt.eval("VALID_STRMONEZI('EUR,')").logical());
  // Loaded: a period outside what the bank published.
  std::string error;
  ASSERT_TRUE(initYear(rt, 2024, &error)) << error;
  EXPECT_EQ(
      checkOperationAdmitted(rateCache(rt), Date::fromYmd(2024, 3, 4), Date::fromYmd(2024, 3, 13)),
      "13.03.2024 > ultima zi admisa:12.03.2024 ultima zi bancara (11.03.2024)");
  // The default list: the currencies of the last 60 days of rows.
  EXPECT_EQ(defaultCurrencies(rt), (std::vector<std::string>{"EUR", "USD"}));
}

}  // namespace
}  // namespace qv::reference
