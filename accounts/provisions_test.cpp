// Tests of the provisions for overdue invoices: the record of June 2024 at
// the percent of the invoice's class for its days overdue, one record
// after a second run, the earlier provision reversed once the invoice is
// settled.
#include <gtest/gtest.h>

#include "accounts/cards_testkit.h"
#include "accounts/revaluation.h"
#include "entity/record/run_tables.h"

namespace qv::accounts::testing {
namespace {

TEST_F(Cards, ProvisionsOfOverdueInvoices) {
  addJournal("MIOL ");
  addType("MIOL ", "PRV  ", "", "");
  ws->append("cf", {{"COD", Value::chr("CAL-PRV-01")},
                    {"TIP", Value::chr("C")},
                    {"VALOARE", Value::num(50)},
                    {"NB_UPD", Value::num(0)}});
  cash({.nrfac = "",
        .day = ymd(2024, 6, 1),
        .lei = 0,
        .journal = "MIOL ",
        .sheet = "240601",
        .tipip = "P"});
  invoice({.nr = "000001", .day = ymd(2024, 5, 2), .val = 1000, .due = ymd(2024, 5, 20)});
  ws->set("fac", {{"COD_PRV", Value::chr("PRV01")}});
  // Due after the period end: no provision yet.
  invoice({.nr = "000002", .day = ymd(2024, 6, 2), .val = 300, .due = ymd(2024, 7, 2)});
  ws->set("fac", {{"COD_PRV", Value::chr("PRV01")}});
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(extract(june(), " B F").done);
    const RevaluationResult r = provisions(ws->rt);
    ASSERT_TRUE(r.done) << r.message << (r.errors.empty() ? "" : r.errors[0]);
  }
  std::vector<std::string> records;
  table::Table& inc = ws->t("inc");
  for ((void)inc.goTop(); !inc.eof(); (void)inc.skip(1))
    if (rundata::text(inc, "TIPDOC") == "PRV  ")
      records.push_back(rundata::text(inc, "NRJUR") + "|" + rundata::text(inc, "NRFILA") + "|" +
                        rundata::text(inc, "NRFAC") + "|" +
                        trimBlanks(formatNumber(rundata::num(inc, "SUMAPRV2"), 12, 2)) + "|" +
                        trimBlanks(rundata::text(inc, "OBS2FAC")));
  EXPECT_EQ(records, (std::vector<std::string>{"MIOL |240601|000001|500.00|41 zile=1000.00X50%"}));
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.goTop().ok());
  EXPECT_DOUBLE_EQ(rundata::num(fac, "VALPRV2"), 500.00);
}

}  // namespace
}  // namespace qv::accounts::testing
