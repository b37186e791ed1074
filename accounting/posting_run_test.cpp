// The posting run over stand-in families that write given rows into the
// work table: the totalling of equal consecutive rows, AN/LUNA only for a
// whole month, the families chosen by the journal prefix, the quantity rows
// of a chart without units, erroneous accounts with the log handed to RUND,
// and every abandon leaving cexp empty with the log pair closed.
#include "accounting/posting_run.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "accounting/posting_groups.h"
#include "accounting/posting_window.h"
#include "accounting/qkald_testkit.h"
#include "core/by_name.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/schema_build.h"
#include "core/tables.h"
#include "entity/record/run_tables.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/doctypes/register_doctypes.h"
#include "scripts/testing/test_screen.h"

namespace qv::accounting {
namespace {

PostingRow row(const char* db, const char* cr, double val, const char* centdb = "",
               const char* umdb = "") {
  PostingRow r;
  r.nrjur = "MR   ";
  r.coddcm = "NIR  ";
  r.nrdoc = "000001";
  r.datadoc = Date::fromYmd(2024, 6, 10);
  r.ref = "Receptie";
  r.contdb = db;
  r.contcr = cr;
  r.centdb = centdb;
  r.umdb = umdb;
  r.val = val;
  return r;
}

TEST(PostingTotals, EqualRowsAddUpAndTheVerdicts) {
  PostingTotals t(false);
  EXPECT_FALSE(t.add(row("371", "401", 100.004)));
  EXPECT_FALSE(t.add(row("371", "401", 0.004)));   // rounded to 2 after each row
  auto first = t.add(row("371", "401", 5, "C1"));  // another centre: a group of its own
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->val, 100.0);
  auto second = t.add(row("", "", 7));  // both accounts empty: dropped later
  ASSERT_TRUE(second);
  EXPECT_DOUBLE_EQ(second->val, 5);
  EXPECT_FALSE(t.add(row("371", "401", 2.5, "", "BUC")));  // the empty pair is dropped
  EXPECT_FALSE(t.add(row("???", "401", 1)));               // the quantity row is dropped
  auto wrong = t.finish();
  ASSERT_TRUE(wrong);
  EXPECT_EQ(t.quantities(), 1);
  EXPECT_EQ(t.erroneous(), 1);
  PostingTotals keeps(true);
  EXPECT_FALSE(keeps.add(row("371", "401", 1.0004, "", "BUC")));
  EXPECT_FALSE(keeps.add(row("371", "401", 1.0004, "", "BUC")));
  auto q = keeps.finish();
  ASSERT_TRUE(q);
  EXPECT_DOUBLE_EQ(q->val, 2.0);  // 3 decimals: 1.000 + 1.000
  EXPECT_EQ(keeps.quantities(), 0);
}

TEST(PostingCriteria, YearAndMonthOnlyForAWholeMonthAndTheWindowChecks) {
  const Date d1 = Date::fromYmd(2024, 6, 1), d30 = Date::fromYmd(2024, 6, 30);
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(periodYearMonth({d1, d30}), (P{"24", "06"}));
  EXPECT_EQ(periodYearMonth({d1, d30, "MR"}), (P{"24", "06"}));
  EXPECT_EQ(periodYearMonth({d1, d30, "MRX"}), (P{"  ", "  "}));
  EXPECT_EQ(periodYearMonth({d1, d30, "MR", "NIR"}), (P{"  ", "  "}));
  EXPECT_EQ(periodYearMonth({d1, Date::fromYmd(2024, 6, 29)}), (P{"  ", "  "}));
  EXPECT_EQ(periodYearMonth({Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 29)}),
            (P{"24", "02"}));
  EXPECT_EQ(postingInputError({d30, d1}), kStartAfterEnd);
  EXPECT_EQ(postingInputError({d1, d30, "", "NIR"}), kNoJournal);
  EXPECT_EQ(postingInputError({d1, d30, "MR", "", "1"}), kNoType);
  EXPECT_EQ(postingInputError({d1, d30, "MR", "NIR", "1"}), "");
}

// A workstation over the demo database (June 2024) whose accounting product
// is the stand-in, checked; cexp open exclusively; the three families are
// stand-ins writing the rows given to each.
class PostingRunTest : public testing::Qkald {
 protected:
  void start(const schema::QkaldStandIn& variant = {}) {
    Qkald::start(variant);
    runLog(rt).state(true);
    doctypes::registerDocTypeFunctions(rt.registry());
    ASSERT_TRUE(map());
    ASSERT_TRUE(rt.eval("QKALDVER()").logical());
    ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E", 0));
    for (const char* step : {"TRAN_CONTARE", "FAC_CONTARE", "INC_CONTARE"})
      rt.registry().addCallable(step, [this, step](Runtime& run, Args&) {
        called.push_back(step);
        table::Table& work = *rundata::area(run, "cexp1");
        for (const PostingRow& r : rows[step]) {
          EXPECT_TRUE(work.append().ok());
          rundata::put(work, "NRJUR", Value::chr(r.nrjur));
          rundata::put(work, "CODDCM", Value::chr(r.coddcm));
          rundata::put(work, "NRDOC", Value::chr(r.nrdoc));
          rundata::put(work, "DATADOC", Value::date(r.datadoc));
          rundata::put(work, "REF", Value::chr(r.ref));
          rundata::put(work, "CONTDB", Value::chr(r.contdb));
          rundata::put(work, "CONTCR", Value::chr(r.contcr));
          rundata::put(work, "UMDB", Value::chr(r.umdb));
          rundata::put(work, "CENTDB", Value::chr(r.centdb));
          rundata::put(work, "VAL", Value::num(r.val));
        }
        (void)callByNameRequired(run, "CEXP_LOG", {Value::chr("*   nota " + std::string(step))});
        return Value::logical(!refuse.count(step));
      });
  }
  table::Table* open(const std::string& alias) {
    auto& areas = coreState(rt).areas;
    if (!areas.areaOf(alias) && !h_UseAlias(rt, {alias})) return nullptr;
    return areas.table(areas.areaOf(alias));
  }
  PostingOutcome run(PostingCriteria c = {}, const PostingEscape& esc = {}) {
    if (c.start.empty()) c.start = Date::fromYmd(2024, 6, 1);
    if (c.end.empty()) c.end = Date::fromYmd(2024, 6, 30);
    return runPosting(rt, c, esc);
  }
  table::Table& cexp() { return *rundata::area(rt, "cexp"); }
  // The entries as "AN LUNA CONTDB=CONTCR VAL CENTDB".
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    table::Table& t = cexp();
    (void)t.setOrder(0);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
      char v[32];
      std::snprintf(v, sizeof v, "%.3f", rundata::num(t, "VAL"));
      const std::string c = trimBlanks(rundata::text(t, "CENTDB"));
      const std::string centre = c.empty() ? "" : " " + c;
      out.push_back(rundata::text(t, "AN") + rundata::text(t, "LUNA") + " " +
                    trimBlanks(rundata::text(t, "CONTDB")) + "=" +
                    trimBlanks(rundata::text(t, "CONTCR")) + " " + v + centre);
    }
    return out;
  }
  std::string log(const PostingOutcome& o) {
    std::string all;
    EXPECT_TRUE(readWholeFile(Env::posix(), o.log, &all).ok());
    return all;
  }
  // The operations log's record of the run: "<" until it is closed, ">".
  std::string logPairState() {
    table::Table* t = open("hlog");
    for ((void)t->goTo(t->lastRec()); !t->bof() && !t->eof(); (void)t->skip(-1))
      if (trimBlanks(t->get(t->fieldPos("SD03")).str()) == kPostingTitle)
        return trimBlanks(t->get(t->fieldPos("SD02")).str());
    return "?";
  }

  std::map<std::string, std::vector<PostingRow>> rows;
  std::set<std::string> refuse;
  std::vector<std::string> called;
};

TEST_F(PostingRunTest, AWholeMonthTotalsEqualRowsAndKeepsCentresApart) {
  start();
  rows["TRAN_CONTARE"] = {row("371", "401", 500), row("371", "401", 300), row("4426", "401", 152),
                          row("4426", "401", 10, "C1"), row("4426", "401", 5, "C2")};
  rows["FAC_CONTARE"] = {row("", "", 9)};
  const PostingOutcome o = run();
  ASSERT_TRUE(o.done) << o.error;
  EXPECT_EQ(called, (std::vector<std::string>{"TRAN_CONTARE", "FAC_CONTARE", "INC_CONTARE"}));
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"2406 371=401 800.000", "2406 4426=401 152.000",
                                      "2406 4426=401 10.000 C1", "2406 4426=401 5.000 C2"}));
  const std::string text = log(o);
  EXPECT_NE(text.find("Contare automata perioada: 01/06/2024 - 30/06/2024"), std::string::npos);
  EXPECT_NE(text.find("*   nota FAC_CONTARE"), std::string::npos);
  EXPECT_EQ(text.find("***"), std::string::npos);
  EXPECT_TRUE(o.logHasMore);
  EXPECT_FALSE(rt.eval("LOG_VID('" + o.log + "')").logical());
  EXPECT_EQ(logPairState(), ">");
  // The work table is gone.
  EXPECT_FALSE(Env::posix().exists(workTablePath(rt) + ".DBF"));
  EXPECT_FALSE(Env::posix().exists(workTablePath(rt) + ".NTX"));
}

TEST_F(PostingRunTest, ThePrefixesChooseTheFamiliesAndBlankTheMonth) {
  start();
  rows["INC_CONTARE"] = {row("5311", "4111", 476)};
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  ASSERT_TRUE(run({.journal = "MI"}).done);
  EXPECT_EQ(called, (std::vector<std::string>{"INC_CONTARE"}));
  EXPECT_EQ(entries(), (std::vector<std::string>{"2406 5311=4111 476.000"}));
  called.clear();
  ASSERT_TRUE(run({.journal = "MRX"}).done);
  EXPECT_EQ(called, (std::vector<std::string>{"TRAN_CONTARE"}));
  EXPECT_EQ(entries(), (std::vector<std::string>{"     371=401 800.000"}));
  called.clear();
  ASSERT_TRUE(run({.journal = "MR", .type = "NIR"}).done);
  EXPECT_EQ(entries(), (std::vector<std::string>{"     371=401 800.000"}));
}

TEST_F(PostingRunTest, TheFiltersAnswerForTheRunsDocuments) {
  start();
  table::Table* tran = open("tran");
  ASSERT_TRUE(tran && tran->goTop().ok() && !tran->eof());
  const std::string journal = rundata::text(*tran, "NRJUR");
  const Date day = rundata::date(*tran, "DATAINT");
  // No run: every document passes.
  EXPECT_TRUE(rt.eval("TRAN_FILTER('D')").logical());
  rt.registry().addCallable("TRAN_CONTARE", [&](Runtime& rt, Args&) {
    called.push_back(std::to_string(rt.eval("TRAN_FILTER('D')").logical()) +
                     std::to_string(rt.eval("TRAN_FILTER()").logical()));
    return Value::logical(true);
  });
  ASSERT_TRUE(runPosting(rt, {day, day, trimBlanks(journal)}).done);
  ASSERT_TRUE(runPosting(rt, {Date{day.day + 1}, Date{day.day + 2}, trimBlanks(journal)}).done);
  ASSERT_TRUE(runPosting(rt, {day, day, trimBlanks(journal) + "Z"}).done);
  EXPECT_EQ(called, (std::vector<std::string>{"11", "01", "10"}));
}

TEST_F(PostingRunTest, AChartWithoutUnitsDropsTheQuantityRows) {
  start({.units = false});
  rows["TRAN_CONTARE"] = {row("371", "401", 800), row("371", "401", 10, "", "BUC")};
  const PostingOutcome o = run();
  ASSERT_TRUE(o.done);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2406 371=401 800.000"}));
  EXPECT_NE(log(o).find("*   Inregistrari cantitative eliminate:  1"), std::string::npos);
}

TEST_F(PostingRunTest, AWrongAccountIsKeptCountedAndTheLogGoesToRund) {
  start();
  rows["TRAN_CONTARE"] = {row("???", "401", 800)};
  const PostingOutcome o = run();
  ASSERT_TRUE(o.done);
  EXPECT_EQ(entries(), (std::vector<std::string>{"2406 ??"
                                                 "?=401 800.000"}));
  EXPECT_NE(log(o).find("*** Inregistrari contabile eronate:  1"), std::string::npos);
  EXPECT_TRUE(o.logHasErrors);
  ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "gcmd",
                               {{{"COD", Value::chr("RUND")},
                                 {"NUME", Value::chr("RUND")},
                                 {"APLIC", Value::chr("M")},
                                 {"DESCH", Value::logical(true)},
                                 {"CMD", Value::memo("SEEN:=X_1")}}})
                  .ok());
  rt.declarePublic("SEEN", Value::chr(""));
  showPostingLog(rt, o);
  EXPECT_EQ(rt.getVar("SEEN").str(), o.log);
}

TEST_F(PostingRunTest, EveryAbandonLeavesCexpEmptyAndClosesTheLogPair) {
  start();
  rows["TRAN_CONTARE"] = {row("371", "401", 800), row("4426", "401", 152)};
  ASSERT_TRUE(run().done);
  ASSERT_EQ(entries().size(), 2u);
  // Esc while totalling.
  int polls = 0;
  PostingOutcome o = run({}, [&polls] { return ++polls == 2; });
  EXPECT_FALSE(o.done);
  EXPECT_EQ(o.error, kEscAbandon);
  EXPECT_TRUE(entries().empty());
  EXPECT_NE(log(o).find(kEscAbandon), std::string::npos);
  EXPECT_EQ(logPairState(), ">");
  // A family that gives up.
  ASSERT_TRUE(run().done);
  refuse.insert("FAC_CONTARE");
  o = run();
  EXPECT_FALSE(o.done);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(called.back(), "FAC_CONTARE");  // the cash family never ran
  EXPECT_EQ(logPairState(), ">");
}

// The table screen "Contare" and its run window on the headless terminal.
class PostingScreens : public PostingRunTest {
 protected:
  void SetUp() override {
    start();
    screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
    rt.declarePublic("DATAVELTO", Value::date(Date::fromYmd(2024, 6, 1)));
    rundata::closeTables(rt, {"cexp"});
  }
  term::VirtualBackend& keys() { return *screen->vb; }
  scripts::testing::OpenAccess access{rt};
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(PostingScreens, TheRunWindowChecksItsCriteriaAndPostsTheMonth) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  // A type without a journal: refused; the type cleared, accepted with
  // Ctrl-W; the log shown in the viewer, Esc.
  keys().keys({key::Down, key::Down, key::Down});
  keys().type("NIR");
  keys().keys({key::ctrl('W'), key::Down, key::ctrl('Y'), key::ctrl('W'), key::Esc});
  EXPECT_TRUE(rt.eval("CEXP_VELTO()").logical());
  EXPECT_TRUE(screen->shown("CONTARE AUTOMATA"));
  EXPECT_TRUE(screen->shown("--> iunie 2024"));
  EXPECT_EQ(messages, (std::vector<std::string>{kNoJournal}));
  EXPECT_TRUE(screen->shown("Contare automata perioada: 01/06/2024 - 30/06/2024"));
  ASSERT_TRUE(h_UseAlias(rt, {"cexp"}));
  EXPECT_EQ(entries(), (std::vector<std::string>{"2406 371=401 800.000"}));
}

// The month's name beside the period follows the dates typed: gone while
// they are not one whole month, back when they are, also in the window
// shown again after a refused acceptance.
TEST_F(PostingScreens, TheMonthBesideThePeriodFollowsTheDates) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  // A whole date typed goes on to the next field by itself.
  keys().keys({key::Down});
  keys().type("29062024");
  keys().keys({key::Up, key::Up});
  keys().type("01052024");
  keys().keys({key::Up});
  keys().type("01072024");
  keys().keys({key::ctrl('W')});  // refused: the start after the end
  keys().type("0106202430062024");
  keys().keys({key::Esc});
  EXPECT_FALSE(rt.eval("CEXP_VELTO()").logical());
  EXPECT_EQ(messages, (std::vector<std::string>{kStartAfterEnd}));
  auto periodRow = [](const std::string& s) {
    const std::size_t at = s.find("Perioada:");
    return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
  };
  struct Case {
    const char* period;
    bool named;
  } cases[] = {{"01/06/2024 29/06/2024", false},
               {"01/05/2024 29/06/2024", false},
               {"01/06/2024 30/06/2024", true}};
  for (const Case& c : cases) {
    std::string seen;
    for (const std::string& s : screen->screens)
      if (const std::string p = periodRow(s); p.find(c.period) != std::string::npos) seen = p;
    ASSERT_NE(seen, "") << c.period;
    EXPECT_EQ(seen.find("--> iunie 2024") != std::string::npos, c.named) << seen;
  }
}

// Without the user command "RUND" a log with errors is shown in the viewer
// all the same: its errors never go unseen.
TEST_F(PostingScreens, WithoutRundTheErrorsAreShownInTheViewer) {
  rows["TRAN_CONTARE"] = {row("???", "401", 800)};
  keys().keys({key::ctrl('W'), key::Esc});
  EXPECT_TRUE(rt.eval("CEXP_VELTO()").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("*** Inregistrari contabile eronate:  1"));
}

TEST_F(PostingScreens, TheEntriesBrowseShowsItsLayouts) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E", 0));
  ASSERT_TRUE(run().done);
  rundata::closeTables(rt, {"cexp"});
  keys().keys({key::Esc, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  EXPECT_TRUE(screen->shown("Inregistrari valorice"));
  EXPECT_TRUE(screen->shown("Contare automata"));
  EXPECT_TRUE(screen->shown("Contare manuala"));
  EXPECT_TRUE(screen->shown("800.00"));
}

// The layout with explanations: as much of the explanation as the screen
// leaves beside the other columns, and the amount after the accounts.
TEST_F(PostingScreens, TheLayoutWithExplanationsShowsThemAndTheAmount) {
  PostingRow r = row("607", "371", 320);
  r.ref = "Descarcare gestiune FACT 000001";
  rows["FAC_CONTARE"] = {r};
  ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E", 0));
  ASSERT_TRUE(run().done);
  rundata::closeTables(rt, {"cexp"});
  keys().keys({key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  const std::string& last = screen->screens.back();
  ASSERT_NE(last.find("Inregistrari cu explicatii"), std::string::npos) << last;
  EXPECT_NE(last.find("Valoare"), std::string::npos) << last;
  EXPECT_NE(last.find("Explicatii"), std::string::npos) << last;
  EXPECT_NE(last.find("320.00"), std::string::npos) << last;
  EXPECT_NE(last.find("Descarcare "), std::string::npos) << last;
}

// The run from the browse's own bar: the open browse, empty before, shows
// the rows the run wrote (its notes in the viewer first).
TEST_F(PostingScreens, TheEntriesBrowseFollowsARunFromItsOwnMenu) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  keys().keys({key::Right, key::Right, key::Enter, key::ctrl('W'), key::Esc, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  EXPECT_TRUE(screen->shown("800.00"));
  EXPECT_EQ(keys().scriptLeft(), 0u);
}

// A run from the browse's bar over earlier entries whose first row was the
// table's last record: the browse shows the new entries from the first,
// none left above its window.
TEST_F(PostingScreens, AfterARunTheBrowseShowsTheEntriesFromTheFirst) {
  ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E", 0));
  for (const char* journal : {"MV", "MR", "MI"}) {
    ASSERT_TRUE(cexp().append().ok());
    rundata::put(cexp(), "NRJUR", Value::chr(journal));
    rundata::put(cexp(), "CONTDB", Value::chr("999"));
    rundata::put(cexp(), "VAL", Value::num(1));
  }
  rundata::closeTables(rt, {"cexp"});
  auto one = [](const char* journal, const char* db, const char* cr, double val) {
    PostingRow r = row(db, cr, val);
    r.nrjur = journal;
    return r;
  };
  rows["TRAN_CONTARE"] = {one("MR", "371", "401", 800)};
  rows["FAC_CONTARE"] = {one("MV", "4111", "707", 480)};
  rows["INC_CONTARE"] = {one("MI", "5311", "4111", 571.2)};
  keys().keys({key::Right, key::Right, key::Enter, key::ctrl('W'), key::Esc, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  ASSERT_GE(screen->screens.size(), 2u);
  const std::string& last = screen->screens[screen->screens.size() - 1];
  EXPECT_NE(last.find("5311        4111"), std::string::npos) << last;
  EXPECT_NE(last.find("371         401"), std::string::npos) << last;
  EXPECT_NE(last.find("4111        707"), std::string::npos) << last;
}

// The manual entry's form, 77 by 18: the explanation typed in an add shows
// whole, and each account's title stands after its unit, under "Titlu".
TEST_F(PostingScreens, TheEntryFormShowsTheExplanationAndTheTitlesWhole) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E", 0));
  ASSERT_TRUE(run().done);
  rundata::closeTables(rt, {"cexp"});
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Down, key::Enter});
  keys().type("MR");
  keys().keys({key::Enter, key::Enter, key::Enter, key::Enter});
  // Forty characters fill the field: the form goes on by itself.
  keys().type("CHIT 260001 000777-05.12.2026 ALFA COM S");
  keys().type("5311");
  keys().keys({key::Enter, key::Enter, key::Enter});
  keys().type("4111");
  keys().keys({key::Enter, key::Esc, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  const std::string* form = nullptr;
  for (const std::string& s : screen->screens)
    if (s.find("ADAUGARE INREGISTRARE CONTABILA") != std::string::npos &&
        s.find("Clienti") != std::string::npos)
      form = &s;
  ASSERT_NE(form, nullptr);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < form->size();) {
    const std::size_t end = form->find('\n', at);
    lines.push_back(form->substr(at, end - at));
    at = end + 1;
  }
  // The frame: columns 1 to 77, rows from the title's top to 18 rows on.
  std::size_t top = 0;
  while (top < lines.size() && lines[top].find("ADAUGARE INREGISTRARE") == std::string::npos) ++top;
  ASSERT_GT(top, 0u);
  --top;
  ASSERT_LT(top + 17, lines.size());
  EXPECT_EQ(lines[top].substr(1, 1), "\xda") << *form;
  EXPECT_EQ(lines[top].substr(77, 1), "\xbf") << *form;
  EXPECT_EQ(lines[top + 17].substr(1, 1), "\xc0") << *form;
  auto row = [&](const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return l;
    return std::string();
  };
  EXPECT_NE(row("Explicatii: CHIT 260001 000777-05.12.2026 ALFA COM S"), "") << *form;
  const std::string header = row("Cont/Centru      Um  Titlu");
  ASSERT_NE(header, "");
  const std::size_t titleCol = header.find("Titlu");
  EXPECT_EQ(row("DB: 5311").find("-Casa in lei"), titleCol) << *form;
  EXPECT_EQ(row("CR: 4111").find("-Clienti"), titleCol) << *form;
}

// The month of the entries: in the title and a condition of manual adds,
// both following a run from the browse's own bar; a rule parts the layouts
// of the centres from the others.
TEST_F(PostingScreens, TheMonthOfTheEntriesNamesTheTitleAndAllowsAdds) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800)};
  keys().keys({key::Enter, key::Esc,                                      // the layouts
               key::Right, key::Right, key::Right, key::Enter, key::Esc,  // manual, no month
               key::Left, key::Enter, key::ctrl('W'), key::Esc,           // the run
               key::Right, key::Enter, key::Esc, key::Esc});              // manual, June
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  EXPECT_EQ(keys().scriptLeft(), 0u);
  const std::vector<std::string>& shots = screen->screens;
  std::vector<const std::string*> manual;
  for (const std::string& s : shots)
    if (s.find("Modificare") != std::string::npos) manual.push_back(&s);
  ASSERT_GE(manual.size(), 2u);
  EXPECT_EQ(manual.front()->find("Adaugare"), std::string::npos);
  EXPECT_NE(manual.back()->find("Adaugare"), std::string::npos);
  EXPECT_EQ(shots.front().find(" luna: "), std::string::npos);
  EXPECT_TRUE(screen->shown("Inregistrari valorice  luna: iunie 2024"));
  // The rule of 47 between layouts 3 and 4.
  bool rule = false;
  for (const std::string& s : shots) {
    const std::size_t three = s.find("3. Inregistrari cantitativ-valorice");
    if (three == std::string::npos) continue;
    const std::size_t next = s.find('\n', three) + 1, after = s.find('\n', next);
    const std::string line = s.substr(next, after - next);
    rule = line.find(std::string(47, '\xc4')) != std::string::npos &&
           s.find("4. Inregistrari valorice - centre DB", after) < s.find('\n', after + 1);
  }
  EXPECT_TRUE(rule);
}

// A unit typed on a side turns the amount into a quantity: label and
// picture; cleared, back to an amount.
TEST_F(PostingScreens, AUnitTurnsTheAmountIntoAQuantityInTheForm) {
  rows["TRAN_CONTARE"] = {row("371", "401", 800.5)};
  ASSERT_TRUE(h_UseAlias(rt, {"cexp"}, nullptr, "E", 0));
  ASSERT_TRUE(run().done);
  rundata::closeTables(rt, {"cexp"});
  keys().keys({key::Right, key::Right, key::Right, key::Enter, key::Enter});  // Modificare
  for (int i = 0; i < 6; ++i) keys().keys({key::Down});                       // the debit unit
  keys().type("BUC");
  keys().keys({key::Down, key::Up, key::Up});
  keys().keys({key::ctrl('Y'), key::Down, key::Esc, key::Esc, key::Esc, key::Esc});
  EXPECT_TRUE(rt.eval("OP_CEXP('')").logical());
  std::size_t quantity = 0, amountAgain = 0;
  for (std::size_t i = 0; i < screen->screens.size(); ++i) {
    const std::string& s = screen->screens[i];
    if (!quantity && s.find("Cantitate:") != std::string::npos &&
        s.find("800.500") != std::string::npos)
      quantity = i;
    if (quantity && i > quantity && s.find("Valoare:") != std::string::npos &&
        s.find("800.50 ") != std::string::npos && s.find("Cantitate:") == std::string::npos)
      amountAgain = i;
  }
  EXPECT_GT(quantity, 0u);
  EXPECT_GT(amountAgain, 0u);
}

}  // namespace
}  // namespace qv::accounting
