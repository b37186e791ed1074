// Tests of the revaluation of open currency invoices, method "1": the
// record of June 2024 to the cent, a second run on a stale card refused and
// after a new extraction adding nothing, the missing rate stopping the run
// before any write.
#include "accounts/revaluation.h"

#include <gtest/gtest.h>

#include "accounts/cards_testkit.h"
#include "entity/record/run_tables.h"

namespace qv::accounts::testing {
namespace {

class Revaluations : public Cards {
 protected:
  void SetUp() override {
    Cards::SetUp();
    // 100.00 EUR booked at 490.00 lei; the journal "MIR  " kept in EUR.
    invoice({.nr = "000001", .day = ymd(2024, 6, 3), .val = 490, .moneda = "EUR", .dol = 100});
    cash({.nrfac = "",
          .day = ymd(2024, 6, 1),
          .lei = 0,
          .journal = "MIR  ",
          .sheet = "240601",
          .moneda = "EUR",
          .tipip = "S"});
  }
  void rate(Date day, double r) {
    ws->append("csch", {{"MONEDA", Value::chr("EUR")},
                        {"DATAC", Value::date(day)},
                        {"CURS", Value::num(r)},
                        {"CURSREV", Value::num(r)},
                        {"NB_UPD", Value::num(0)}});
  }
  void extractJune() { ASSERT_TRUE(extract(june('V'), " B F").done); }
  // The "REVC " records as "NRJUR|NRFILA|SUMA|SUMAREV|OBS2FAC".
  std::vector<std::string> records() {
    std::vector<std::string> out;
    table::Table& inc = ws->t("inc");
    for ((void)inc.goTop(); !inc.eof(); (void)inc.skip(1)) {
      if (inc.deleted() || rundata::text(inc, "TIPDOC") != "REVC ") continue;
      char b[160];
      std::snprintf(b, sizeof b, "%s|%s|%.2f|%.2f|%s", rundata::text(inc, "NRJUR").c_str(),
                    rundata::text(inc, "NRFILA").c_str(), rundata::num(inc, "SUMA"),
                    rundata::num(inc, "SUMAREV"),
                    trimBlanks(rundata::text(inc, "OBS2FAC")).c_str());
      out.push_back(b);
    }
    return out;
  }
  double valrev() {
    table::Table& fac = ws->t("fac");
    (void)fac.goTop();
    return rundata::num(fac, "VALREV");
  }
};

TEST_F(Revaluations, OneRecordToTheCentAndNeverTwice) {
  rate(ymd(2024, 6, 28), 4.97);
  extractJune();
  const RevaluationResult r = revalueMethod1(ws->rt, Side::Customers);
  ASSERT_TRUE(r.done) << r.message << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(records(),
            (std::vector<std::string>{"MIR  |240630|7.00|7.00|= 100.00 EUR X 4.970000 - 490.00"}));
  EXPECT_DOUBLE_EQ(valrev(), 7.00);
  EXPECT_EQ(r.message, "Executati Extragere pentru includere REVC create/actualizate");
  // Again on the same (now stale) cards: refused, nothing written.
  const RevaluationResult stale = revalueMethod1(ws->rt, Side::Customers);
  EXPECT_FALSE(stale.done);
  EXPECT_EQ(stale.errors, (std::vector<std::string>{" Fisa incoerenta, reextrageti!"}));
  EXPECT_EQ(records().size(), 1u);
  // After a new extraction the card carries the revaluation: nothing to add.
  extractJune();
  const RevaluationResult again = revalueMethod1(ws->rt, Side::Customers);
  EXPECT_TRUE(again.done);
  EXPECT_EQ(again.written, 0);
  EXPECT_EQ(records().size(), 1u);
  EXPECT_DOUBLE_EQ(valrev(), 7.00);
  EXPECT_TRUE(ws->logged("Reevaluare facturi clienti externe"));
}

TEST_F(Revaluations, AMissingRateStopsBeforeAnyWrite) {
  rate(ymd(2024, 5, 31), 4.97);  // May's: not the period end's month
  extractJune();
  const RevaluationResult r = revalueMethod1(ws->rt, Side::Customers);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.errors,
            (std::vector<std::string>{" Factura 000001-  lipsa curs reev.:EUR data:30/06/2024"}));
  EXPECT_EQ(r.message, "Reevaluare abandonata");
  EXPECT_TRUE(records().empty());
  EXPECT_DOUBLE_EQ(valrev(), 0);
}

TEST_F(Revaluations, AClosedLaterSheetRefusesTheRecord) {
  rate(ymd(2024, 6, 28), 4.97);
  // A closed sheet of July: the June sheet does not exist yet.
  cash({.nrfac = "",
        .day = ymd(2024, 7, 5),
        .lei = 0,
        .journal = "MIR  ",
        .sheet = "240705",
        .moneda = "EUR",
        .tipip = "S"});
  extractJune();
  const RevaluationResult r = revalueMethod1(ws->rt, Side::Customers);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(r.errors,
            (std::vector<std::string>{" Fila MIR  /240630 sau fila urmatoare este inchisa"}));
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace qv::accounts::testing
