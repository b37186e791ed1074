// The price build-up of a lot: one table of chains per lot kind with exact
// values, the rounding traps, the "!" rule both ways, zero prices.
#include "stock/lot_prices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qv::stock {
namespace {

// Runs scripted edits on a LotPrices and compares chosen fields with worked amounts. A Case pairs
// a lambda of steps with a list of Expect rows, and the table test runs the lambda on a new
// struct, then reads the named fields through member pointers. Steps must store the typed value in
// its field before calling applyEdit, because applyEdit is told which field changed and not its
// value. The remaining tests call lotValue, deriveOnRead, saleMismatch and kindLabel directly on
// literal values.
struct Expect {
  const char* field;
  // A pointer to member lets one loop read whichever price a row names; it can point at the double
  // fields, not at kind or expenses.
  double LotPrices::*member;
  double value;
};

struct Case {
  const char* name;
  std::function<void(LotPrices&)> steps;
  std::vector<Expect> want;
};

// Fields not set here keep the struct's defaults, so a case starts with zero prices and
// percentages and without the expenses flag until its steps say otherwise.
LotPrices lot(char kind, double vat) {
  LotPrices p;
  p.kind = kind;
  p.vatRate = vat;
  return p;
}

TEST(LotPrices, ChainsOfEveryKind) {
  const Case cases[] = {
      {"import with customs and duty",
       [](LotPrices& p) {
         p = lot('I', 19);
         // 4950 lei for 1000 units is a rate of 4.95, so the currency price 10 typed next gives
         // PACH 49.50.
         p.rate = 4950.00 / 1000.00;
         p.pachdol = 10, applyEdit(p, Edit::CurrencyPrice);
         p.customsPct = 100, applyEdit(p, Edit::CustomsPct);
         // 10 % of the customs value 49.50 is a duty of 4.95, and PINR becomes 49.50 + 4.95 =
         // 54.45.
         p.dutyRate = 10, applyEdit(p, Edit::DutyPct);
         // 20 % of 54.45 is 10.89, which makes PLIV 65.34; its VAT is 12.4146, rounded to 12.41,
         // and PVIN is the sum, 77.75.
         p.markupPct = 20, applyEdit(p, Edit::MarkupPct);
       },
       {{"PACH", &LotPrices::pach, 49.50},
        {"PINVAMA", &LotPrices::pinvama, 49.50},
        {"PVAMA", &LotPrices::pvama, 4.95},
        {"PINR", &LotPrices::pinr, 54.45},
        {"PINI", &LotPrices::pini, 54.45},
        {"PADVIN", &LotPrices::padvin, 10.89},
        {"PLIV", &LotPrices::pliv, 65.34},
        {"VTVA", &LotPrices::vat, 12.41},
        {"PVIN", &LotPrices::pvin, 77.75}}},
      {"import with non-deductible VAT, excise and expenses",
       [](LotPrices& p) {
         p = lot('I', 19);
         p.expenses = true;
         p.rate = 4.95;
         // These percentages are set without an edit of their own: the currency price typed next
         // has to apply them as it runs down the chain.
         p.customsPct = 100, p.dutyRate = 10, p.taxPct = 19;
         p.pachdol = 10, applyEdit(p, Edit::CurrencyPrice);
         p.exciseRate = 5, applyEdit(p, Edit::ExcisePct);  // 5 % of 54.45 = 2.7225
         // Expenses enter PINR but not the base of the non-deductible VAT, which stays at 49.50 +
         // 4.95 + 2.72 = 57.17.
         p.pchelt = 1.25, applyEdit(p, Edit::Expenses);
       },
       {{"PACCR", &LotPrices::paccr, 2.72},
        {"PTAXE", &LotPrices::ptaxe, 10.86},  // 19 % of 57.17 = 10.8623
        {"PINR", &LotPrices::pinr, 69.28},    // 49.50 + 4.95 + 2.72 + 10.86 + 1.25
        {"PINI", &LotPrices::pini, 69.28}}},
      {"import: the non-deductible VAT alone",
       [](LotPrices& p) {
         p = lot('I', 19);
         p.rate = 4.95, p.customsPct = 100, p.dutyRate = 10;
         p.pachdol = 10, applyEdit(p, Edit::CurrencyPrice);
         // 19 % of 54.45 is 10.3455, rounded to 10.35, and PINR rises to 64.80.
         p.taxPct = 19, applyEdit(p, Edit::TaxPct);
       },
       {{"PTAXE", &LotPrices::ptaxe, 10.35}, {"PINR", &LotPrices::pinr, 64.80}}},
      {"import: PACH typed gives the currency price",
       [](LotPrices& p) {
         p = lot('I', 19);
         p.rate = 4.97;
         // 100 / 4.97 = 20.12072..., kept to the four decimals of the currency price and not to
         // two.
         p.pach = 100, applyEdit(p, Edit::Purchase);
       },
       {{"PACHDOL", &LotPrices::pachdol, 20.1207}}},
      {"import: PINR typed, PINI keeps the sum",
       [](LotPrices& p) {
         p = lot('I', 19);
         p.rate = 4.95, p.customsPct = 100, p.dutyRate = 10;
         p.pachdol = 10, applyEdit(p, Edit::CurrencyPrice);
         p.pinr = 60, applyEdit(p, Edit::Registration);
       },
       {{"PINR", &LotPrices::pinr, 60}, {"PINI", &LotPrices::pini, 54.45}}},
      {"internal with expenses and markup",
       [](LotPrices& p) {
         p = lot('C', 9);
         p.expenses = true;
         p.pach = 100, applyEdit(p, Edit::Purchase);
         p.expensesPct = 5, applyEdit(p, Edit::ExpensesPct);
         // 30 % of 105.00 is 31.50, so PLIV is 136.50; the 9 % VAT is 12.285, a half that must go
         // up to 12.29 for PVIN to reach 148.79.
         p.markupPct = 30, applyEdit(p, Edit::MarkupPct);
       },
       {{"PCHELT", &LotPrices::pchelt, 5.00},
        {"PINR", &LotPrices::pinr, 105.00},
        {"PINI", &LotPrices::pini, 105.00},
        {"PLIV", &LotPrices::pliv, 136.50},
        {"VTVA", &LotPrices::vat, 12.29},
        {"PVIN", &LotPrices::pvin, 148.79}}},
      {"internal: a new purchase price keeps the percentages",
       [](LotPrices& p) {
         p = lot('C', 19);
         p.expenses = true;
         p.expensesPct = 10, p.markupPct = 25;
         // 10 % of 80 gives expenses of 8 and a PINR of 88; 25 % of 88 is 22, hence PLIV 110.
         p.pach = 80, applyEdit(p, Edit::Purchase);
       },
       {{"PCHELT", &LotPrices::pchelt, 8}, {"PLIV", &LotPrices::pliv, 110}}},
      {"production with margin and excise",
       [](LotPrices& p) {
         p = lot('P', 19);
         p.exciseRate = 10;
         p.pach = 80, applyEdit(p, Edit::Purchase);
         p.pchelt = 20, applyEdit(p, Edit::Expenses);
         // The margin of 25 % on 100 gives PLIV 125, and PINI follows PLIV here, not PINR. The
         // excise is contained in the price: 125 x 10 / 110 = 11.36.
         p.markupPct = 25, applyEdit(p, Edit::MarkupPct);
       },
       {{"PINR", &LotPrices::pinr, 100.00},
        {"PLIV", &LotPrices::pliv, 125.00},
        {"PINI", &LotPrices::pini, 125.00},
        {"PACC", &LotPrices::pacc, 11.36},
        {"PVIN", &LotPrices::pvin, 148.75}}},
      {"services: a typed delivery price gives the margin",
       [](LotPrices& p) {
         p = lot('S', 19);
         p.pach = 200, applyEdit(p, Edit::Purchase);
         // 230 - 200 = 30 is the margin amount, and 30 / 200 gives 15 %. As for production, PINI
         // takes the delivery price.
         p.pliv = 230, applyEdit(p, Edit::Delivery);
       },
       {{"PINR", &LotPrices::pinr, 200},
        {"PADVIN", &LotPrices::padvin, 30},
        {"margin", &LotPrices::markupPct, 15},
        {"PINI", &LotPrices::pini, 230},
        {"PVIN", &LotPrices::pvin, 273.70}}},
      {"a typed sale price",
       [](LotPrices& p) {
         p = lot('C', 19);
         // The VAT is taken out of the typed price: 119 x 19 / 119 = 19, which leaves 100 for
         // PLIV.
         p.pvin = 119.00, applyEdit(p, Edit::Sale);
       },
       {{"VTVA", &LotPrices::vat, 19.00}, {"PLIV", &LotPrices::pliv, 100.00}}},
      {"the rounding trap 1.50 x 19 / 100",
       [](LotPrices& p) {
         p = lot('C', 19);
         p.pliv = 1.50, applyEdit(p, Edit::Delivery);
       },
       {{"VTVA", &LotPrices::vat, 0.29}, {"PVIN", &LotPrices::pvin, 1.79}}},
      {"zero purchase prices",
       [](LotPrices& p) {
         p = lot('I', 19);
         p.expenses = true;
         // With a zero rate and a zero purchase price the later edits divide by zero; the 100 and
         // 20 set here must end as 0, not survive.
         p.rate = 0, p.customsPct = 100, p.markupPct = 20;
         p.pach = 0, applyEdit(p, Edit::Purchase);
         p.pinvama = 5, applyEdit(p, Edit::CustomsValue);
         p.padvin = 3, applyEdit(p, Edit::Markup);
         deriveOnRead(p);
       },
       {{"PACHDOL", &LotPrices::pachdol, 0},
        {"customs %", &LotPrices::customsPct, 0},
        {"markup %", &LotPrices::markupPct, 0},
        {"expenses %", &LotPrices::expensesPct, 0}}},
  };
  for (const Case& c : cases) {
    LotPrices p;
    c.steps(p);
    for (const Expect& e : c.want) {
      const double got = p.*e.member;
      // A NaN or an infinity is reported under its own check; EXPECT_TRUE does not stop the test,
      // so the value is compared as well.
      EXPECT_TRUE(std::isfinite(got)) << c.name << ": " << e.field;
      // The tolerance is far below a cent and below the fourth decimal of PACHDOL, so a result
      // rounded the wrong way fails.
      EXPECT_NEAR(got, e.value, 1e-9) << c.name << ": " << e.field;
    }
  }
}

TEST(LotPrices, ValuesAndPercentagesOfAStoredLot) {
  EXPECT_NEAR(lotValue(7.5, 12.43), 93.23, 1e-9);  // half-even would give 93.22
  EXPECT_NEAR(lotValue(3, 0.335), 1.01, 1e-9);     // 1.005
  LotPrices p = lot('I', 19);
  // PINR is left at 0, so the markup of 10.89 expected below cannot come from it: it is PLIV 65.34
  // less 54.45.
  p.pach = 49.5, p.pinvama = 49.5, p.pvama = 4.95, p.ptaxe = 10.35, p.pini = 54.45;
  p.pliv = 65.34, p.pvin = 77.75;
  deriveOnRead(p);
  EXPECT_NEAR(p.customsPct, 100, 1e-9);
  EXPECT_NEAR(p.dutyRate, 10, 1e-9);
  // The stored 10.35 was itself rounded from 10.3455, so the percentage read back is 19.01 and not
  // the 19 once typed.
  EXPECT_NEAR(p.taxPct, 19.01, 1e-9);  // 10.35 x 100 / 54.45 = 19.008
  EXPECT_NEAR(p.padvin, 10.89, 1e-9);
  EXPECT_NEAR(p.vat, 12.41, 1e-9);
}

// A lot is marked when the check fails from both sides; one direction that matches within the
// rounding is enough to leave it unmarked.
TEST(LotPrices, TheMismatchMarkBothWays) {
  struct {
    double pliv, pvin, rate;
    bool marked;
  } cases[] = {
      {10.00, 12.00, 19, true},   // 11.90 # 12.00 and 12.00 - 1.92 = 10.08 # 10.00
      {8.40, 10.00, 19, false},   // 8.40 x 1.19 = 9.996 -> 10.00
      {10.08, 12.00, 19, false},  // the sale side matches
      {1.50, 1.79, 19, false},    // the rounding trap
      {0, 0, 19, false},         {5, 5, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(saleMismatch(c.pliv, c.pvin, c.rate), c.marked) << c.pliv << "/" << c.pvin;
}

TEST(LotPrices, KindLabels) {
  EXPECT_EQ(kindLabel("I"), "IMPORT      ");
  EXPECT_EQ(kindLabel("C"), "INTERN      ");
  EXPECT_EQ(kindLabel("P"), "PRODUCTIE   ");
  EXPECT_EQ(kindLabel("S"), "SERVICI     ");
  EXPECT_EQ(kindLabel("X"), std::string(12, ' '));
}

}  // namespace
}  // namespace qv::stock
