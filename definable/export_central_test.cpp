// The centralisation of a definable file (condensed in place by the "="
// keys of a list, the old data kept aside) and the total rows of a list.
#include "definable/export_central.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <random>

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/station.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "definable/restructure.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::field;

class Centralisation : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3"}; }
  void fixtures() override {
    testing::catalogueFile(d.path,
                           {"c3", "C3", "Contracte test", "Contract test", {"SC301", "SC302"}});
    definitions({field("C3    ", "C", 1), field("C301  ", "C", 4, 0, {{"LL", Value::chr("=X")}}),
                 field("C302  ", "N", 10, 2, {{"LL", Value::chr("TT")}}),
                 field("C303  ", "C", 10, 0, {{"LL", Value::chr("U ")}}),
                 field("C304  ", "M", 10, 0)});
    ASSERT_TRUE(schema::fillRows(
                    Env::posix(), d.path, "tfl",
                    {testing::definition("5", "01", "Centralizare", {{"TIPL", Value::chr("C")}}),
                     testing::definition("5", "02", "Totaluri",
                                         {{"TIPL", Value::chr("L")}, {"GR1", Value::chr("C301")}})})
                    .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    x_SetFis(rt, 1);
    openDataFiles({"c3"});
    add("K2", 1, "b", "");
    add("K1", 5, "a", "memo 1");
    add("K1", 7, "", "");
    add("K2", 2, "c", "");
    add("K3", 9, "z", "");
    ASSERT_TRUE(t()->goTo(5).ok());
    ASSERT_TRUE(t()->deleteRecord().ok());
    ASSERT_TRUE(t()->flush().ok());
  }
  table::Table* t() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  void add(const char* key, double value, const char* text, const char* memo) {
    ASSERT_TRUE(t()->append().ok());
    ASSERT_TRUE(t()->put(t()->fieldPos("SC301"), Value::chr(key)).ok());
    ASSERT_TRUE(t()->put(t()->fieldPos("SC302"), Value::num(value)).ok());
    ASSERT_TRUE(t()->put(t()->fieldPos("SC303"), Value::chr(text)).ok());
    ASSERT_TRUE(t()->put(t()->fieldPos("SC304"), Value::memo(memo)).ok());
    ASSERT_TRUE(t()->flush().ok());
  }
  // Rounds of a worker centralising again and again, killed at random
  // points: the next opening finds the old records or the condensed ones,
  // indexes agreeing. `work` runs in the worker over the file opened as
  // `openAs` says.
  void killedCentralisations(const std::string& openAs, const std::function<void()>& work) {
    auto areas = [this]() -> table::WorkAreas& { return coreState(rt).areas; };
    (void)areas().close(areas().areaOf("c3"));
    // Each round starts from the records as made.
    const std::vector<std::string> names = {"C3.DBF", "C3.DBT", "C31.NTX", "C32.NTX"};
    std::map<std::string, std::string> made;
    for (const std::string& f : names)
      ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/" + f, &made[f]).ok()) << f;
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> pause(1000, std::getenv("QV_CI") ? 120000 : 200000);
    const int rounds = std::getenv("QV_CI") ? 8 : 40;
    int condensed = 0;
    for (int n = 0; n < rounds; ++n) {
      for (const auto& [f, bytes] : made)
        ASSERT_TRUE(writeWholeFile(Env::posix(), d.path + "/" + f, bytes).ok());
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (!h_UseAlias(rt, {"c3"}, nullptr, openAs)) ::_exit(3);
        for (;;) work();
      }
      ::usleep(static_cast<useconds_t>(pause(rng)));
      ::kill(pid, SIGKILL);
      int st = 0;
      ASSERT_EQ(::waitpid(pid, &st, 0), pid);
      ASSERT_TRUE(settleRebuild(rt, "C3")) << "round " << n;
      ASSERT_TRUE(h_UseAlias(rt, {"c3"}));
      ASSERT_TRUE(t()->verifyIndexes().ok()) << "round " << n;
      const std::string now = rows();
      EXPECT_TRUE(now == "K2=1b K1=5a K1=7 K2=2c " || now == "K1=12a K2=3 ")
          << now << " round " << n;
      condensed += now == "K1=12a K2=3 ";
      (void)areas().close(areas().areaOf("c3"));
    }
    std::printf("condensed after %d of %d kills\n", condensed, rounds);
  }
  // "type key=value text" of each live record in record order.
  std::string rows() {
    std::string out;
    table::Table* c = t();
    for (std::uint32_t r = 1; r <= c->lastRec(); ++r) {
      if (!c->goTo(r).ok() || c->deleted()) continue;
      out += trimBlanks(c->get(c->fieldPos("SC3")).str()) +
             trimBlanks(c->get(c->fieldPos("SC301")).str()) + "=" +
             std::to_string(static_cast<int>(c->get(c->fieldPos("SC302")).num())) +
             trimBlanks(c->get(c->fieldPos("SC303")).str()) + " ";
    }
    return out;
  }
};

TEST_F(Centralisation, CondensesByTheKeysOfAList) {
  EXPECT_EQ(eval("XINDEXKEY({2, 3})").str(), "SC301+STR(SC302,10, 2)");
  // Shared use is refused: nothing changes.
  const std::string before = rows();
  EXPECT_FALSE(eval("OPEXPORT(NIL, '01')").logical());
  EXPECT_EQ(shown, std::vector<std::string>{"Fisierul Contracte test nu poate fi deschis !"});
  EXPECT_EQ(rows(), before);
  // Exclusive: one record per key, values summed, the common non-empty text.
  (void)coreState(rt).areas.close(coreState(rt).areas.areaOf("c3"));
  ASSERT_TRUE(h_UseAlias(rt, {"c3"}, nullptr, "EW"));
  shown.clear();
  EXPECT_TRUE(eval("OPEXPORT(NIL, '01')").logical()) << (shown.empty() ? "" : shown.back());
  EXPECT_EQ(rows(), "K1=12a K2=3 ");  // the deleted K3 is not carried
  EXPECT_EQ(t()->lastRec(), 2u);
  EXPECT_TRUE(t()->exclusive());
  EXPECT_EQ(t()->orderCount(), 2);  // the indexes are back, built over the new records
  ASSERT_TRUE(t()->setOrder(1).ok());
  ASSERT_TRUE(t()->seek(Value::chr("K2"), table::SeekMode::Exact).ok());
  EXPECT_TRUE(t()->found());
  // The old data stay aside, with their memos.
  const std::string keep = d.path + "/MEXP_" + trimBlanks(h_StatId());
  std::unique_ptr<table::Table> old;
  ASSERT_TRUE(table::Table::open(Env::posix(), keep + ".DBF", {true, true}, nullptr, &old).ok());
  EXPECT_EQ(old->lastRec(), 5u);
  ASSERT_TRUE(old->goTo(2).ok());
  EXPECT_EQ(old->get(old->fieldPos("SC304")).str(), "memo 1");
  // A list without "=" keys changes nothing; a missing list is refused.
  EXPECT_FALSE(eval("X_CENTRALIZARE('C3', '07')").logical());
  EXPECT_EQ(shown.back(), "Tip lista 07 absent sau nedefinit");
}

TEST_F(Centralisation, TotalRowsOfAList) {
  EXPECT_TRUE(eval("FIS_TOTAL(2)").logical());
  EXPECT_EQ(rows(), "K2=1b K1=5a K1=7 K2=2c TK1=12 TK2=3 ");
  // Again: the old total rows go first.
  EXPECT_TRUE(eval("FIS_TOTAL('02')").logical());
  EXPECT_EQ(rows(), "K2=1b K1=5a K1=7 K2=2c TK1=12 TK2=3 ");
  EXPECT_FALSE(eval("FIS_TOTAL(.T.)").logical());
  EXPECT_EQ(shown.back(), "Tip lista nedefinit/incorect definit in fis_total()");
  EXPECT_FALSE(eval("FIS_TOTAL(5)").logical());
  EXPECT_EQ(shown.back(), "Tip lista 05 absent sau nedefinit");
}

// A worker centralising again and again, killed at random points: the next
// opening finds the old records or the condensed ones, indexes agreeing.
TEST_F(Centralisation, HeavyKilledCentralisationsLeaveOldOrNewRecords) {
  killedCentralisations("EW", [&] { (void)x_Centralizare(rt, "C3", "01"); });
}

// The formula's entry takes a shared file exclusively for the rebuild; a
// kill at any point of it, the reopening included, leaves old or new.
TEST_F(Centralisation, HeavyKilledFormulaCentralisationsLeaveOldOrNewRecords) {
  killedCentralisations("SW", [&] { (void)eval("FIS_CENTRALIZARE(1)"); });
}

// FIS_CENTRALIZARE from an operation over the shared file: condensed in
// place by the list given as number or text, the file shared again after,
// its order kept; a list that does not exist changes nothing.
TEST_F(Centralisation, TheFormulaCondensesTheSharedFileAndOpensItAsItWas) {
  ASSERT_FALSE(t()->exclusive());
  ASSERT_TRUE(t()->setOrder(2).ok());
  const std::string before = rows();
  EXPECT_FALSE(eval("FIS_CENTRALIZARE('07')").logical());
  EXPECT_EQ(shown.back(), "Tip lista 07 absent sau nedefinit");
  EXPECT_EQ(rows(), before);
  EXPECT_FALSE(t()->exclusive());
  for (const char* call : {"FIS_CENTRALIZARE(1)", "FIS_CENTRALIZARE('01')"}) {
    shown.clear();
    EXPECT_TRUE(eval(call).logical()) << call << (shown.empty() ? "" : shown.back());
    EXPECT_EQ(rows(), "K1=12a K2=3 ") << call;
    EXPECT_FALSE(t()->exclusive()) << call;
    EXPECT_EQ(t()->order(), 2) << call;
  }
}

}  // namespace
}  // namespace qv::definable
