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
  std::vector<std::string> told;
  const RevaluationProgress progress = [&told](const std::string& t) { told.push_back(t); };
  const RevaluationResult r = revalueMethod1(ws->rt, Side::Customers, progress);
  ASSERT_TRUE(r.done) << r.message << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(told, std::vector<std::string>{"Creare documente de reevaluare, asteptati !"});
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

// A supplier's record names the supplier's document of the receipt and its
// date, also for a receipt of an earlier month (its card opens with it).
TEST_F(Revaluations, ASupplierRecordNamesTheSuppliersDocument) {
  receipt("249001", ymd(2024, 5, 20), 490, 0, "EUR", 100);
  rate(ymd(2024, 6, 28), 4.97);
  ASSERT_TRUE(extractCards(ws->rt, Side::Suppliers, june('V'), Levels::parse(" B F")).done);
  const RevaluationResult r = revalueMethod1(ws->rt, Side::Suppliers);
  ASSERT_TRUE(r.done) << r.message << (r.errors.empty() ? "" : r.errors[0]);
  table::Table& inc = ws->t("inc");
  int found = 0;
  for ((void)inc.goTop(); !inc.eof(); (void)inc.skip(1)) {
    if (inc.deleted() || rundata::text(inc, "TIPDOC") != "REVF ") continue;
    ++found;
    EXPECT_DOUBLE_EQ(rundata::num(inc, "SUMA"), 7.00);
    EXPECT_EQ(trimBlanks(rundata::text(inc, "OBS1FAC")), "F249001-20/05/2024");
  }
  EXPECT_EQ(found, 1);
}

TEST_F(Revaluations, AMissingRateStopsBeforeAnyWrite) {
  rate(ymd(2024, 5, 31), 4.97);  // May's: not the period end's month
  extractJune();
  std::vector<std::string> told;
  const RevaluationResult r =
      revalueMethod1(ws->rt, Side::Customers, [&told](const std::string& t) { told.push_back(t); });
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(told.empty());  // no write pass announced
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

// Method "2": the total revaluation at the period end less the earlier
// one; run twice, one record; a hook changes the record but not its
// journal, sheet, document key or amounts.
TEST_F(Revaluations, SecondMethodRewritesItsRecordAndKeepsItsKeys) {
  rate(ymd(2024, 6, 28), 4.97);
  ws->append("gcmd", {{"COD", Value::chr("RFACF ")},
                      {"NUME", Value::chr("Reevaluare")},
                      {"DESCH", Value::logical(true)},
                      {"CMD", Value::memo("INC_NRFILA:='999999'\r\nINC_SUMA:=1\r\n"
                                          "INC_OBS1FAC:='DIN COMANDA'\r\n")}});
  for (int run = 0; run < 2; ++run) {
    extractJune();
    const RevaluationResult r = revalueMethod2(ws->rt, Side::Customers);
    ASSERT_TRUE(r.done) << r.message << (r.errors.empty() ? "" : r.errors[0]);
  }
  // The journal's last sheet 240601 is closed: the next one.
  EXPECT_EQ(records(),
            (std::vector<std::string>{"MIR  |240602|7.00|0.00|=100.00X4.970000-490.00"}));
  table::Table& inc = ws->t("inc");
  (void)inc.goBottom();
  EXPECT_EQ(trimBlanks(rundata::text(inc, "OBS1FAC")), "DIN COMANDA");
  EXPECT_DOUBLE_EQ(rundata::num(inc, "SUMAREV2"), 7.00);
  table::Table& fac = ws->t("fac");
  (void)fac.goTop();
  EXPECT_DOUBLE_EQ(rundata::num(fac, "VALREV2"), 7.00);
}

// A May invoice revalued by 5.00 in May and collected in full in June: its
// June record reverses the 5.00.
TEST_F(Revaluations, SecondMethodReversesAFullySettledInvoice) {
  rate(ymd(2024, 6, 28), 4.97);
  invoice({.nr = "000002", .day = ymd(2024, 5, 6), .val = 480, .moneda = "EUR", .dol = 100});
  cash({.nrfac = "000002",
        .day = ymd(2024, 5, 31),
        .lei = 0,
        .journal = "MIR  ",
        .sheet = "240531",
        .moneda = "EUR",
        .suma = 5,
        .tipdoc = "REVC ",
        .nrdoc = "R1"});
  ws->set("inc", {{"SUMAREV2", Value::num(5)}});
  cash({.nrfac = "000002",
        .day = ymd(2024, 6, 12),
        .lei = 480,
        .journal = "MIB  ",
        .moneda = "EUR",
        .cur = 100,
        .suma = 490});
  extractJune();
  const RevaluationResult r = revalueMethod2(ws->rt, Side::Customers);
  ASSERT_TRUE(r.done) << r.message << (r.errors.empty() ? "" : r.errors[0]);
  table::Table& inc = ws->t("inc");
  bool found = false;
  for ((void)inc.goTop(); !inc.eof(); (void)inc.skip(1))
    if (rundata::text(inc, "NRFAC") == "000002" && rundata::date(inc, "DATA") == ymd(2024, 6, 30)) {
      found = true;
      EXPECT_DOUBLE_EQ(rundata::num(inc, "SUMA"), -5.00);
      EXPECT_EQ(trimBlanks(rundata::text(inc, "OBS2FAC")), "=-5.00");
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace qv::accounts::testing
