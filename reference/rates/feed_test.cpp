// The bank's rate feed: its real files parsed, the cache's look-ups (the
// six-day look-back, a Saturday, a gap, multipliers good and bad), and the
// load of a year from a loopback server with the failures it must tell.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/textfile.h"
#include "reference/rates/rate_feed.h"
#include "reference/rates/rates_testkit.h"

namespace qv::reference {
namespace {

using namespace testing;

std::string fixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(readWholeFile(Env::posix(), bankFixtures() + "/" + name, &bytes).ok()) << name;
  return bytes;
}

TEST(BankFile, TheBanksOwnFilesAreRead) {
  if (bankFixtures().empty()) GTEST_SKIP() << "fixture directory testdata/bnr is missing";
  FeedDocument daily, yearly;
  ASSERT_TRUE(parseFeed(fixture("nbrfxrates-2023-05-17.xml"), &daily));
  EXPECT_EQ(daily.publishing, Date::fromYmd(2023, 5, 17));
  ASSERT_EQ(daily.cubes.size(), 1u);
  ASSERT_TRUE(parseFeed(fixture("nbrfxrates2023-excerpt.xml"), &yearly));
  ASSERT_EQ(yearly.cubes.size(), 2u);
  EXPECT_EQ(yearly.cubes[0].date, "2023-05-18");  // newest first

  RateCache c;
  c.reset(2023);
  c.setFirstDay(Date::fromYmd(2010, 1, 1));
  c.setLastPublication(Date::fromYmd(2023, 5, 18));
  for (const FeedCube& cube : yearly.cubes) c.add(cube);
  RateAnswer eur = c.operationRate(Date::fromYmd(2023, 5, 18), "EUR");
  EXPECT_DOUBLE_EQ(eur.rate, 4.961);
  EXPECT_EQ(eur.day, Date::fromYmd(2023, 5, 17));
  EXPECT_DOUBLE_EQ(c.operationRate(Date::fromYmd(2023, 5, 19), "HUF").rate,
                   0.013335);  // 1.3335 / 100
  EXPECT_DOUBLE_EQ(c.operationRate(Date::fromYmd(2023, 5, 19), "JPY").rate, 0.03337);

  // Both namespaces of the bank; any other, a DOCTYPE or a missing date is
  // not the bank's file.
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {bankFile("2024-03-08", {}, "https://www.bnr.ro/xsd"), true},
      {bankFile("2024-03-08", {}, "http://www.bnr.ro/xsd/other"), false},
      {bankFile("2024-03-08", {}, ""), false},
      {bankFile("2024-02-30", {}), false},
      {"<?xml version=\"1.0\"?><!DOCTYPE DataSet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header><PublishingDate>2024-03-08"
       "</PublishingDate></Header><Body><Cube date=\"2024-03-08\"><Rate currency=\"EUR\">&x;"
       "</Rate></Cube></Body></DataSet>",
       false},
      {"not xml at all", false},
  };
  for (const Case& k : cases) {
    FeedDocument doc;
    EXPECT_EQ(parseFeed(k.bytes, &doc), k.ok) << k.bytes.substr(0, 120);
  }
}

// Publications Thursday 03-07 and Friday 03-08; 03-01 long before.
RateCache week() {
  RateCache c;
  c.reset(2024);
  c.setFirstDay(Date::fromYmd(2010, 1, 1));
  c.setLastPublication(Date::fromYmd(2024, 3, 11));
  FeedDocument doc;
  EXPECT_TRUE(parseFeed(
      bankFile("2024-03-11", {{"2024-03-08",
                               {{"EUR", "4.9720", ""},
                                {"HUF", "1.8500", "100"},
                                {"USD", "4.5a", ""},
                                {"GBP", "5.8000", "0"},
                                {"CHF", "5.1000", "-1"},
                                {"JPY", "3.3000", "abc"}}},
                              {"2024-03-07", {{"EUR", "4.9700", ""}, {"RUB", "0.0000", ""}}},
                              {"2024-02-28", {{"EUR", "4.9600", ""}}}}),
      &doc));
  for (const FeedCube& cube : doc.cubes) c.add(cube);
  return c;
}

TEST(RateCacheLookups, TheRateOfADayIsTheLastPublicationBeforeIt) {
  RateCache c = week();
  struct Case {
    Date day;
    const char* cur;
    double rate;
    Date from;
    std::string error;
  } cases[] = {
      {Date::fromYmd(2024, 3, 9), "EUR", 4.972, Date::fromYmd(2024, 3, 8), ""},   // Saturday
      {Date::fromYmd(2024, 3, 10), "EUR", 4.972, Date::fromYmd(2024, 3, 8), ""},  // Sunday
      {Date::fromYmd(2024, 3, 11), "EUR", 4.972, Date::fromYmd(2024, 3, 8), ""},  // Monday
      {Date::fromYmd(2024, 3, 8), "EUR", 4.97, Date::fromYmd(2024, 3, 7), ""},    // Friday
      {Date::fromYmd(2024, 3, 9), "HUF", 0.0185, Date::fromYmd(2024, 3, 8), ""},  // 1.8500 for 100
      {Date::fromYmd(2024, 3, 9), "eur ", 4.972, Date::fromYmd(2024, 3, 8),
       ""},  // any case, blanks
      // A rate not a number, a multiplier 0, negative or not a number: not
      // cached, so absent; nothing divides by zero.
      {Date::fromYmd(2024, 3, 9), "USD", 0, Date(), "USD absenta in 08.03.2024!"},
      {Date::fromYmd(2024, 3, 9), "GBP", 0, Date(), "GBP absenta in 08.03.2024!"},
      {Date::fromYmd(2024, 3, 9), "CHF", 0, Date(), "CHF absenta in 08.03.2024!"},
      {Date::fromYmd(2024, 3, 9), "JPY", 0, Date(), "JPY absenta in 08.03.2024!"},
      {Date::fromYmd(2024, 3, 8), "RUB", 0, Date(), "RUB in 07.03.2024 are curs 0!"},
      // Seven days after the last cached day before 03-07.
      {Date::fromYmd(2024, 3, 6), "EUR", 0, Date(),
       "Date absente(29.02.2024-05.03.2024), incoerenta structura cursuri!"},
      {Date::fromYmd(2024, 3, 13), "EUR", 0, Date(), "Data 13.03.2024 > ultima publicare+1 zile!"},
      {Date::fromYmd(2023, 12, 29), "EUR", 0, Date(), "An 29.12.2023 # anul initializat:2024 !"},
      {Date(), "EUR", 0, Date(), "Parametrii incorecti !"},
  };
  for (const Case& k : cases) {
    RateAnswer a = c.operationRate(k.day, k.cur);
    EXPECT_DOUBLE_EQ(a.rate, k.rate) << k.cur << " " << dmy(k.day);
    EXPECT_EQ(a.day, k.from) << k.cur << " " << dmy(k.day);
    EXPECT_EQ(a.error, k.error) << k.cur << " " << dmy(k.day);
  }
  // A day already cached keeps its rates.
  c.add({"2024-03-08", {{"EUR", "9.9999", ""}}});
  EXPECT_DOUBLE_EQ(c.operationRate(Date::fromYmd(2024, 3, 9), "EUR").rate, 4.972);
  // The revaluation rate of February is the one of its last bank day.
  RateAnswer feb = c.revaluationRate("2024.02", "EUR");
  EXPECT_DOUBLE_EQ(feb.rate, 4.96);
  EXPECT_EQ(feb.day, Date::fromYmd(2024, 2, 28));
  EXPECT_EQ(c.revaluationRate("2024.03", "EUR").error,
            "Luna 2024.03 >= luna ultimei publicari:2024.03 !");
  EXPECT_EQ(c.revaluationRate("2024.01", "EUR").error,
            "Date absente(2024.01), incoerenta structura cursuri!");
  RateCache none;
  EXPECT_EQ(none.operationRate(Date::fromYmd(2024, 3, 9), "EUR").error,
            "Cursuri BNR neinitializate !");
}

class Feed : public RatesRun {
 protected:
  void serveYear() {
    server.set("/daily.xml", bankFile("2024-03-11", {{"2024-03-11", {{"EUR", "4.9750", ""}}}},
                                      "https://www.bnr.ro/xsd"));
    server.set("/year2024.xml", bankFile("2024-03-11", {{"2024-03-08", {{"EUR", "4.9720", ""}}},
                                                        {"2024-01-03", {{"EUR", "4.9701", ""}}}}));
    server.set("/year2023.xml", bankFile("2023-12-29", {{"2023-12-29", {{"EUR", "4.9746", ""}}},
                                                        {"2023-12-28", {{"EUR", "4.9741", ""}}}}));
  }
};

TEST_F(Feed, AYearLoadsFromTheDailyAndTheYearlyFilesOfItAndTheYearBefore) {
  serveYear();
  std::string error;
  ASSERT_TRUE(initYear(rt, 2024, &error)) << error;
  RateCache& c = rateCache(rt);
  EXPECT_EQ(c.lastPublication(), Date::fromYmd(2024, 3, 11));
  EXPECT_EQ(c.firstDay(), Date::fromYmd(2010, 1, 1));
  // January 2 finds December's last rate through the previous year's file.
  RateAnswer jan2 = c.operationRate(Date::fromYmd(2024, 1, 2), "EUR");
  EXPECT_DOUBLE_EQ(jan2.rate, 4.9746);
  EXPECT_EQ(jan2.day, Date::fromYmd(2023, 12, 29));
  // The daily file's Cube is cached too: Tuesday after it.
  EXPECT_DOUBLE_EQ(c.operationRate(Date::fromYmd(2024, 3, 12), "EUR").rate, 4.975);
  // Through the registry, results by reference.
  rt.setVar("X_D", Value());
  rt.setVar("X_E", Value());
  EXPECT_DOUBLE_EQ(rt.eval("H_GETBNRCURS(STOD('20240309'), 'EUR', @X_D, @X_E)").num(), 4.972);
  EXPECT_EQ(rt.eval("DTOS(X_D)").str(), "20240308");
  EXPECT_EQ(rt.getVar("X_E").str(), "");
  EXPECT_TRUE(rt.eval("H_INITBNRCURS(2024, @X_D, @X_P, @X_E)").logical());
  EXPECT_EQ(rt.eval("DTOS(X_P)").str(), "20240311");
  // A year after the last publication; the year file's address uses "aaaa".
  EXPECT_FALSE(initYear(rt, 2025, &error));
  EXPECT_EQ(error, "An 2025 > ultima publicare:11.03.2024 !");
  EXPECT_EQ(c.year(), 0);  // a failed load leaves nothing loaded
  EXPECT_EQ(c.operationRate(Date::fromYmd(2024, 3, 9), "EUR").error,
            "Cursuri BNR neinitializate !");
}

TEST_F(Feed, EveryDownloadFailureIsAnAccessOrStructureError) {
  serveYear();
  const std::string daily = server.url("/daily.xml");
  struct Case {
    std::function<void()> arrange;
    std::string error;
  } cases[] = {
      {[&] { server.set("/daily.xml", bankFile("2024-03-11", {}, "urn:other")); },
       "Eroare structura(" + daily + ")!"},
      {[&] { server.set("/daily.xml", "", 404); }, "Eroare acces(" + daily + ") !"},
      {[&] { server.set("/daily.xml", ""); }, "Eroare acces(" + daily + ") !"},
      {[&] { server.set("/daily.xml", "<DataSet"); }, "Eroare structura(" + daily + ")!"},
  };
  for (const Case& k : cases) {
    serveYear();
    k.arrange();
    std::string error;
    EXPECT_FALSE(initYear(rt, 2024, &error));
    EXPECT_EQ(error, k.error);
  }
  // A yearly file missing; a closed port.
  serveYear();
  server.set("/year2023.xml", "gone", 404);
  std::string error;
  EXPECT_FALSE(initYear(rt, 2024, &error));
  EXPECT_EQ(error, "Eroare acces(" + server.url("/year2023.xml") + ") !");
  const std::string closed =
      "http://127.0.0.1:" + std::to_string(net::testing::closedPort()) + "/daily.xml";
  pointFeedAt(closed, server.url("/yearaaaa.xml"));
  EXPECT_FALSE(initYear(rt, 2024, &error));
  EXPECT_EQ(error, "Eroare acces(" + closed + ") !");
  // An address that is no web address is refused, whatever it holds.
  pointFeedAt("$(touch /tmp/qv_bnr_ran)", server.url("/yearaaaa.xml"));
  EXPECT_FALSE(initYear(rt, 2024, &error));
  EXPECT_EQ(error, "Eroare acces($(touch /tmp/qv_bnr_ran)) !");
  struct stat st;
  EXPECT_NE(::stat("/tmp/qv_bnr_ran", &st), 0);
}

TEST_F(Feed, TheWorkFileIsMadeAfreshAndALinkInItsPlaceIsNotFollowed) {
  serveYear();
  const std::string work = feedWorkFile(rt);
  EXPECT_EQ(work.substr(work.size() - 15), "BNRSTRINGT7.TXT");
  const std::string victim = d.path + "/victim.txt";
  ASSERT_TRUE(writeWholeFile(Env::posix(), victim, "keep").ok());
  ASSERT_EQ(::symlink(victim.c_str(), work.c_str()), 0);
  std::string error;
  ASSERT_TRUE(initYear(rt, 2024, &error)) << error;
  std::string kept;
  ASSERT_TRUE(readWholeFile(Env::posix(), victim, &kept).ok());
  EXPECT_EQ(kept, "keep");
  struct stat st;
  ASSERT_EQ(::lstat(work.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(Feed, AGetWebCommandFetchesTheFilesInsteadOfTheProgram) {
  // The command is handed {address, work file}: it notes the address and
  // writes the file the test gives for it; the program fetches nothing
  // itself (its addresses point at a closed port).
  table::Table& g = open("gcmd");
  ASSERT_TRUE(g.append().ok());
  ASSERT_TRUE(g.put(g.fieldPos("COD"), Value::chr("GETWEB")).ok());
  ASSERT_TRUE(g.put(g.fieldPos("NUME"), Value::chr("Preluare fisier web")).ok());
  ASSERT_TRUE(g.put(g.fieldPos("DESCH"), Value::logical(true)).ok());
  ASSERT_TRUE(g.put(g.fieldPos("CMD"),
                    Value::memo("X_ASKED := X_ASKED + PGETWEB[1] + '|'\r\n"
                                "MEMOWRIT(PGETWEB[2], IIF('daily' $ PGETWEB[1], X_DAILY, "
                                "IIF('2023' $ PGETWEB[1], X_Y2023, X_Y2024)))\r\n"))
                  .ok());
  ASSERT_TRUE(g.commit(false).ok());
  ASSERT_TRUE(g.unlockAll().ok());
  rt.declarePublic("X_ASKED", Value::chr(""));
  rt.declarePublic("X_DAILY",
                   Value::chr(bankFile("2024-03-11", {{"2024-03-11", {{"EUR", "4.9750", ""}}}})));
  rt.declarePublic("X_Y2024",
                   Value::chr(bankFile("2024-03-11", {{"2024-03-08", {{"EUR", "4.9720", ""}}}})));
  rt.declarePublic("X_Y2023",
                   Value::chr(bankFile("2023-12-29", {{"2023-12-29", {{"EUR", "4.9746", ""}}}})));
  const std::string closed = "http://127.0.0.1:" + std::to_string(net::testing::closedPort());
  pointFeedAt(closed + "/daily.xml", closed + "/yearaaaa.xml");
  std::string error;
  ASSERT_TRUE(initYear(rt, 2024, &error)) << error;
  EXPECT_EQ(rt.getVar("X_ASKED").str(),
            closed + "/daily.xml|" + closed + "/year2024.xml|" + closed + "/year2023.xml|");
  EXPECT_DOUBLE_EQ(rateCache(rt).operationRate(Date::fromYmd(2024, 3, 9), "EUR").rate, 4.972);
  EXPECT_DOUBLE_EQ(rateCache(rt).operationRate(Date::fromYmd(2024, 1, 2), "EUR").rate, 4.9746);
  // A command that writes nothing: the address could not be read.
  rt.setVar("X_DAILY", Value::chr(""));
  EXPECT_FALSE(initYear(rt, 2024, &error));
  EXPECT_EQ(error, "Eroare acces(" + closed + "/daily.xml) !");
}

}  // namespace
}  // namespace qv::reference
