// Crash safety of the purge: a worker purges old documents (every stage)
// and is killed with SIGKILL at a random point, many times (a short run
// under QV_CI=1). After the recovery of the next start every document is
// whole or gone: no exit lot without its document or lot, every remaining
// lot's IESIRI equals its validated exits, and every remaining settled
// document's register rows add up to its paid amount.
#include <gtest/gtest.h>

#include <map>

#include "accounting/purge.h"
#include "accounting/register_postings.h"
#include "core/testing/crash_runs.h"
#include "entity/record/run_tables.h"
#include "invoicing/register_invoicing.h"
#include "stock/stock_testkit.h"

namespace qv::accounting {
namespace {

using rundata::num;
using rundata::text;

struct HeavyPurgeStation : stock::testing::Workstation {
  explicit HeavyPurgeStation(const std::string& dir) : Workstation(dir) {
    invoicing::registerInvoicingFunctions(rt.registry());
    registerPostingFunctions(rt.registry());
  }
};

bool purgeAll(HeavyPurgeStation& w) {
  return runPurge(w.rt, {Date::fromYmd(2020, 1, 1), false, false, 0}, {}).started;
}

class HeavyPurge : public stock::testing::Receipts {};

TEST_F(HeavyPurge, KilledPurgeLeavesEveryDocumentWholeOrGone) {
  // 30 receipts of one lot each, exhausted by two validated invoices, each
  // receipt and invoice paid in full through the register.
  for (int i = 0; i < 30; ++i) {
    char nr[8], inv[8], sheet[8];
    std::snprintf(nr, sizeof nr, "9%05d", i);
    const Date day = Date::fromYmd(2019, 1 + i % 12, 1 + i % 28);
    ws->append("tran", {{"NRJUR", Value::chr("MR")},
                        {"NRTRAN", Value::chr(nr)},
                        {"DATAINT", Value::date(day)},
                        {"STARE", Value::chr("V  ")},
                        {"CODL", Value::chr("F")},
                        {"VAL", Value::num(100)},
                        {"PLA", Value::num(100)}});
    ws->append("lotm", {{"NRTRAN", Value::chr(nr)},
                        {"CODMAT", Value::chr("ART1")},
                        {"GEST", Value::chr("01")},
                        {"STOCI", Value::num(6)},
                        {"IESIRI", Value::num(6)}});
    std::snprintf(sheet, sizeof sheet, "8%05d", i);
    ws->append("inc", {{"NRJUR", Value::chr("MIC")},
                       {"NRFILA", Value::chr(sheet)},
                       {"DATA", Value::date(day)},
                       {"STARE", Value::chr("V  ")},
                       {"NRFAC", Value::chr(nr)},
                       {"TIPFACT", Value::chr("F")},
                       {"SUMAFAC", Value::num(100)},
                       {"TIPIP", Value::chr("P")}});
    for (int k = 0; k < 2; ++k) {
      std::snprintf(inv, sizeof inv, "7%04d%d", i, k);
      ws->append("fac", {{"NRJUR", Value::chr("MVF")},
                         {"TIP", Value::chr("FAC")},
                         {"NRFAC", Value::chr(inv)},
                         {"DATAFAC", Value::date(day)},
                         {"STARE", Value::chr("V  ")},
                         {"CODL", Value::chr("F")},
                         {"VALINC", Value::num(60)},
                         {"VALPLA", Value::num(60)}});
      ws->append("facr", {{"TIP", Value::chr("FAC")},
                          {"NRFAC", Value::chr(inv)},
                          {"CODMAT", Value::chr("ART1")},
                          {"GEST", Value::chr("01")},
                          {"NRTRAN", Value::chr(nr)},
                          {"CANT", Value::num(3)}});
      std::snprintf(sheet, sizeof sheet, "6%04d%d", i, k);
      ws->append("inc", {{"NRJUR", Value::chr("MIC")},
                         {"NRFILA", Value::chr(sheet)},
                         {"DATA", Value::date(day)},
                         {"STARE", Value::chr("V  ")},
                         {"NRFAC", Value::chr(inv)},
                         {"TIPFACT", Value::chr(" ")},
                         {"SUMAFAC", Value::num(60)},
                         {"TIPIP", Value::chr("I")}});
    }
  }
  ws.reset();
  const std::string pristine = path, dir = pristine + "_run";
  const int runs = coretest::crashRunCount(6, 40);
  coretest::killedRuns<HeavyPurgeStation>(pristine, dir, runs, 20191231, purgeAll, [&](int run) {
    HeavyPurgeStation w(dir);
    stock::testing::recoverAfterKill(w, run);
    for (const char* a : {"fac", "facr", "inc"}) ASSERT_TRUE(h_UseAlias(w.rt, {a}));
    auto rows = [&](const char* alias, const std::function<void(table::Table&)>& each) {
      table::Table& t = w.t(alias);
      (void)t.setOrder(0);
      for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
        if (!t.deleted()) each(t);
    };
    std::map<std::string, double> paid, exits, issued;
    std::map<std::string, std::string> docs;
    rows("inc", [&](table::Table& t) {
      paid[text(t, "NRFAC") + text(t, "TIPFACT")] += num(t, "SUMAFAC");
    });
    rows("fac",
         [&](table::Table& t) { docs[text(t, "TIP") + text(t, "NRFAC")] = text(t, "STARE"); });
    rows("facr", [&](table::Table& t) {
      EXPECT_TRUE(docs.count(text(t, "TIP") + text(t, "NRFAC"))) << "run " << run;
      exits[text(t, "NRTRAN")] += num(t, "CANT");
    });
    rows("lotm", [&](table::Table& t) {
      EXPECT_DOUBLE_EQ(exits[text(t, "NRTRAN")], num(t, "IESIRI")) << "run " << run;
      issued[text(t, "NRTRAN")] = num(t, "IESIRI");
    });
    // An exit lot whose stock lot went is an orphan.
    for (const auto& [lot, q] : exits) EXPECT_TRUE(issued.count(lot)) << lot << " run " << run;
    rows("tran", [&](table::Table& t) {
      EXPECT_DOUBLE_EQ(paid[text(t, "NRTRAN") + "F"], num(t, "PLA")) << "run " << run;
    });
    rows("fac", [&](table::Table& t) {
      EXPECT_DOUBLE_EQ(paid[text(t, "NRFAC") + " "], num(t, "VALPLA")) << "run " << run;
    });
  });
}

}  // namespace
}  // namespace qv::accounting
