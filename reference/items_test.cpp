// The item catalogue over the demo database: the price chain's cases, the
// declaration product codes, the lot guard, and its operations by name.
#include "reference/items.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/register_entity.h"
#include "reference/register_reference.h"

namespace qv::reference {
namespace {

using namespace coretest;

// Each test gets its own temporary directory, database and runtime, so the deletion made in one
// test can't change what another test reads.
class Items : public ::testing::Test {
 protected:
  // The steps build on each other: the database must exist on disk before the run begins in its
  // directory, and the reference functions join the registry of the runtime that has just been
  // started. ASSERT stops the set-up at the first step that fails.
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerReferenceFunctions(rt.registry());
  }
  // Members are destroyed in reverse order, so the directory declared first outlives the runtime
  // and the catcher that work over it.
  TempDir d;
  Runtime rt;
  // Built from rt, so it must stay declared after it.
  EndCatcher catcher{rt};
};

// PriceChain is filled by position: currency price, rate, price in lei, price with VAT, VAT
// percent. One chain is carried through two steps, so the second starts from the values the first
// left.
TEST(ItemPrices, TheChainRoundsLikeRound) {
  // 10.000 EUR at 4.970000 with VAT 19: 49.70 in lei, 59.14 with VAT.
  PriceChain p{10, 4.97, 0, 0, 19};
  // 10 x 4.97 = 49.70, then 49.70 x 1.19 = 59.143, which rounds to 59.14.
  pricesFromCurrency(p);
  EXPECT_DOUBLE_EQ(p.pvin, 49.70);
  EXPECT_DOUBLE_EQ(p.pvina, 59.14);
  // A sale price of 119.00 gives 100.00 in lei and the rate 10.000000 back.
  p.pvina = 119;
  // Works backwards: 119 / 119 x 100 = 100, then 100 / 10 gives the rate 10, replacing the 4.97
  // the chain began with. The currency price stays 10.
  pricesFromSale(p);
  EXPECT_DOUBLE_EQ(p.pvin, 100);
  EXPECT_DOUBLE_EQ(p.rate, 10);
  // A price in lei without a currency price leaves the rate 0.
  PriceChain lei{0, 0, 50, 0, 9};
  // The rate is a quotient by the currency price, so a zero price needs its own case. The VAT side
  // is still computed: 50 x 1.09 = 54.5.
  pricesFromLei(lei);
  EXPECT_DOUBLE_EQ(lei.rate, 0);
  EXPECT_DOUBLE_EQ(lei.pvina, 54.5);
}

// The chain from 500.000 in the currency at the currency's rate, then one
// field typed; what each field must hold after, as Python's decimal with
// ROUND_HALF_UP computes it (prec 28): pvin = round(pvinv * rate, 2),
// pvina = round(pvin * (1 + vat / 100), 2), pvin from a sale price
// round(pvina / (100 + vat) * 100, 2), the rate round(pvin / pvinv, 6).
struct ChainCase {
  // Selects the branch in the test's loop. PVINA is the fallback there, so a misspelt name would
  // run as a sale price.
  const char* typedInto;  // PVINV, CURS, PVIN or PVINA
  // Used in the failure trace alone; the calculation takes its rate from currencyRate.
  const char* currency;
  double vat, currencyRate, typed;
  // Where PVINV is typed, pvinv repeats the typed value; in the other rows it stays at the
  // starting 500.
  double pvinv, rate, pvin, pvina;  // expected
};
// Each step starts from the rounded result before it. In the first row 10.50 x 4.97 = 52.185 gives
// 52.19, and 52.19 x 1.19 = 62.1061 gives 62.11; carrying the unrounded 52.185 on would give
// 62.10. The CURS, PVIN and PVINA rows expect the same for EUR and USD, because the currency's own
// rate must leave no trace once another field is typed.
const ChainCase kChainCases[] = {
    {"PVINV", "EUR", 19, 4.97, 10.50, 10.50, 4.97, 52.19, 62.11},
    {"PVINV", "EUR", 19, 4.97, 2.50, 2.50, 4.97, 12.43, 14.79},
    {"PVINV", "EUR", 19, 4.97, 16.50, 16.50, 4.97, 82.01, 97.59},
    {"PVINV", "EUR", 19, 4.97, 0.50, 0.50, 4.97, 2.49, 2.96},
    {"PVINV", "EUR", 19, 4.97, 22.50, 22.50, 4.97, 111.83, 133.08},
    {"PVINV", "EUR", 21, 4.97, 10.50, 10.50, 4.97, 52.19, 63.15},
    {"PVINV", "EUR", 21, 4.97, 2.50, 2.50, 4.97, 12.43, 15.04},
    {"PVINV", "EUR", 21, 4.97, 16.50, 16.50, 4.97, 82.01, 99.23},
    {"PVINV", "EUR", 21, 4.97, 0.50, 0.50, 4.97, 2.49, 3.01},
    {"PVINV", "EUR", 21, 4.97, 22.50, 22.50, 4.97, 111.83, 135.31},
    {"PVINV", "USD", 19, 4.59, 10.50, 10.50, 4.59, 48.20, 57.36},
    {"PVINV", "USD", 19, 4.59, 2.50, 2.50, 4.59, 11.48, 13.66},
    {"PVINV", "USD", 19, 4.59, 16.50, 16.50, 4.59, 75.74, 90.13},
    {"PVINV", "USD", 19, 4.59, 0.50, 0.50, 4.59, 2.30, 2.74},
    {"PVINV", "USD", 19, 4.59, 22.50, 22.50, 4.59, 103.28, 122.90},
    {"PVINV", "USD", 21, 4.59, 10.50, 10.50, 4.59, 48.20, 58.32},
    {"PVINV", "USD", 21, 4.59, 2.50, 2.50, 4.59, 11.48, 13.89},
    {"PVINV", "USD", 21, 4.59, 16.50, 16.50, 4.59, 75.74, 91.65},
    {"PVINV", "USD", 21, 4.59, 0.50, 0.50, 4.59, 2.30, 2.78},
    {"PVINV", "USD", 21, 4.59, 22.50, 22.50, 4.59, 103.28, 124.97},
    {"CURS", "EUR", 19, 4.97, 10.50, 500, 10.50, 5250.00, 6247.50},
    {"CURS", "EUR", 19, 4.97, 2.50, 500, 2.50, 1250.00, 1487.50},
    {"CURS", "EUR", 19, 4.97, 16.50, 500, 16.50, 8250.00, 9817.50},
    {"CURS", "EUR", 19, 4.97, 0.50, 500, 0.50, 250.00, 297.50},
    {"CURS", "EUR", 19, 4.97, 22.50, 500, 22.50, 11250.00, 13387.50},
    {"CURS", "EUR", 21, 4.97, 10.50, 500, 10.50, 5250.00, 6352.50},
    {"CURS", "EUR", 21, 4.97, 2.50, 500, 2.50, 1250.00, 1512.50},
    {"CURS", "EUR", 21, 4.97, 16.50, 500, 16.50, 8250.00, 9982.50},
    {"CURS", "EUR", 21, 4.97, 0.50, 500, 0.50, 250.00, 302.50},
    {"CURS", "EUR", 21, 4.97, 22.50, 500, 22.50, 11250.00, 13612.50},
    {"CURS", "USD", 19, 4.59, 10.50, 500, 10.50, 5250.00, 6247.50},
    {"CURS", "USD", 19, 4.59, 2.50, 500, 2.50, 1250.00, 1487.50},
    {"CURS", "USD", 19, 4.59, 16.50, 500, 16.50, 8250.00, 9817.50},
    {"CURS", "USD", 19, 4.59, 0.50, 500, 0.50, 250.00, 297.50},
    {"CURS", "USD", 19, 4.59, 22.50, 500, 22.50, 11250.00, 13387.50},
    {"CURS", "USD", 21, 4.59, 10.50, 500, 10.50, 5250.00, 6352.50},
    {"CURS", "USD", 21, 4.59, 2.50, 500, 2.50, 1250.00, 1512.50},
    {"CURS", "USD", 21, 4.59, 16.50, 500, 16.50, 8250.00, 9982.50},
    {"CURS", "USD", 21, 4.59, 0.50, 500, 0.50, 250.00, 302.50},
    {"CURS", "USD", 21, 4.59, 22.50, 500, 22.50, 11250.00, 13612.50},
    {"PVIN", "EUR", 19, 4.97, 10.50, 500, 0.021000, 10.50, 12.50},
    {"PVIN", "EUR", 19, 4.97, 2.50, 500, 0.005000, 2.50, 2.98},
    {"PVIN", "EUR", 19, 4.97, 16.50, 500, 0.033000, 16.50, 19.64},
    {"PVIN", "EUR", 19, 4.97, 0.50, 500, 0.001000, 0.50, 0.60},
    {"PVIN", "EUR", 19, 4.97, 22.50, 500, 0.045000, 22.50, 26.78},
    {"PVIN", "EUR", 21, 4.97, 10.50, 500, 0.021000, 10.50, 12.71},
    {"PVIN", "EUR", 21, 4.97, 2.50, 500, 0.005000, 2.50, 3.03},
    {"PVIN", "EUR", 21, 4.97, 16.50, 500, 0.033000, 16.50, 19.97},
    {"PVIN", "EUR", 21, 4.97, 0.50, 500, 0.001000, 0.50, 0.61},
    {"PVIN", "EUR", 21, 4.97, 22.50, 500, 0.045000, 22.50, 27.23},
    {"PVIN", "USD", 19, 4.59, 10.50, 500, 0.021000, 10.50, 12.50},
    {"PVIN", "USD", 19, 4.59, 2.50, 500, 0.005000, 2.50, 2.98},
    {"PVIN", "USD", 19, 4.59, 16.50, 500, 0.033000, 16.50, 19.64},
    {"PVIN", "USD", 19, 4.59, 0.50, 500, 0.001000, 0.50, 0.60},
    {"PVIN", "USD", 19, 4.59, 22.50, 500, 0.045000, 22.50, 26.78},
    {"PVIN", "USD", 21, 4.59, 10.50, 500, 0.021000, 10.50, 12.71},
    {"PVIN", "USD", 21, 4.59, 2.50, 500, 0.005000, 2.50, 3.03},
    {"PVIN", "USD", 21, 4.59, 16.50, 500, 0.033000, 16.50, 19.97},
    {"PVIN", "USD", 21, 4.59, 0.50, 500, 0.001000, 0.50, 0.61},
    {"PVIN", "USD", 21, 4.59, 22.50, 500, 0.045000, 22.50, 27.23},
    {"PVINA", "EUR", 19, 4.97, 10.50, 500, 0.017640, 8.82, 10.50},
    {"PVINA", "EUR", 19, 4.97, 2.50, 500, 0.004200, 2.10, 2.50},
    {"PVINA", "EUR", 19, 4.97, 16.50, 500, 0.027740, 13.87, 16.50},
    {"PVINA", "EUR", 19, 4.97, 0.50, 500, 0.000840, 0.42, 0.50},
    {"PVINA", "EUR", 19, 4.97, 22.50, 500, 0.037820, 18.91, 22.50},
    {"PVINA", "EUR", 21, 4.97, 10.50, 500, 0.017360, 8.68, 10.50},
    {"PVINA", "EUR", 21, 4.97, 2.50, 500, 0.004140, 2.07, 2.50},
    {"PVINA", "EUR", 21, 4.97, 16.50, 500, 0.027280, 13.64, 16.50},
    {"PVINA", "EUR", 21, 4.97, 0.50, 500, 0.000820, 0.41, 0.50},
    {"PVINA", "EUR", 21, 4.97, 22.50, 500, 0.037200, 18.60, 22.50},
    {"PVINA", "USD", 19, 4.59, 10.50, 500, 0.017640, 8.82, 10.50},
    {"PVINA", "USD", 19, 4.59, 2.50, 500, 0.004200, 2.10, 2.50},
    {"PVINA", "USD", 19, 4.59, 16.50, 500, 0.027740, 13.87, 16.50},
    {"PVINA", "USD", 19, 4.59, 0.50, 500, 0.000840, 0.42, 0.50},
    {"PVINA", "USD", 19, 4.59, 22.50, 500, 0.037820, 18.91, 22.50},
    {"PVINA", "USD", 21, 4.59, 10.50, 500, 0.017360, 8.68, 10.50},
    {"PVINA", "USD", 21, 4.59, 2.50, 500, 0.004140, 2.07, 2.50},
    {"PVINA", "USD", 21, 4.59, 16.50, 500, 0.027280, 13.64, 16.50},
    {"PVINA", "USD", 21, 4.59, 0.50, 500, 0.000820, 0.41, 0.50},
    {"PVINA", "USD", 21, 4.59, 22.50, 500, 0.037200, 18.60, 22.50},
    // Binary halves that are decimal ties, and a product past 64 bits.
    {"PVINV", "EUR", 19, 5, 0.201, 0.201, 5, 1.01, 1.20},
    {"PVINV", "EUR", 19, 4.975, 123456789.125, 123456789.125, 4.975, 614197525.90, 730895055.82},
    {"PVINV", "EUR", 19, 4.97, -16.5, -16.5, 4.97, -82.01, -97.59},
};

// The expected values come from the table and not from a formula repeated here, so an error in the
// chain can't hide in both places.
TEST(ItemPrices, EachFieldOfTheChainMovesTheOthersOnTheDecimalValue) {
  for (const ChainCase& c : kChainCases) {
    PriceChain p{500, c.currencyRate, 0, 0, c.vat, 3};
    // Fills the whole chain first, for example 2485.00 and 2957.15 at 4.97 with VAT 19, so that a
    // field left stale by the next step shows up as a wrong value.
    pricesFromCurrency(p);
    const std::string field = c.typedInto;
    if (field == "PVINV") {
      p.pvinv = c.typed;
      pricesFromCurrency(p);
    } else if (field == "CURS") {
      p.rate = c.typed;
      // A typed rate goes through the same function as a typed currency price, since both are
      // factors of the price in lei: 500 x 10.50 = 5250.00.
      pricesFromCurrency(p);
    } else if (field == "PVIN") {
      p.pvin = c.typed;
      // Here the rate is the result: 10.50 / 500 = 0.021, while 10.50 x 1.19 = 12.495 rounds up to
      // 12.50.
      pricesFromLei(p);
    } else {
      p.pvina = c.typed;
      // The typed sale price must stand as typed and not be computed again from the rounded price
      // in lei. With VAT 21, 22.50 gives 18.60, and 18.60 x 1.21 would come back as 22.51.
      pricesFromSale(p);
    }
    // Names the row in failures of the four checks below; the trace lasts until the end of this
    // pass of the loop.
    SCOPED_TRACE(field + " := " + std::to_string(c.typed) + " " + c.currency + " VAT " +
                 std::to_string(c.vat));
    // Exact equality, unlike the few units of tolerance in EXPECT_DOUBLE_EQ: each result must be
    // the very double that the decimal literal in the table gives.
    EXPECT_EQ(p.pvinv, c.pvinv);
    EXPECT_EQ(p.rate, c.rate);
    EXPECT_EQ(p.pvin, c.pvin);
    EXPECT_EQ(p.pvina, c.pvina);
  }
}

// Whether a code can be chosen depends on its rubric: 21 is refused where sub-codes such as 21-1
// stand below it, and accepted in the rubric that has none.
TEST_F(Items, DeclarationCodesWithSubCodesCannotBeChosen) {
  // Codes are passed both padded with blanks and bare, and both forms must be recognised.
  EXPECT_EQ(prodDict(rt, "394-PROD-TXI", "21           "),
            "Cod produs taxare inversa cu descendenti !");
  EXPECT_EQ(prodDict(rt, "394-PROD-TXI", "21-1         "), "");
  EXPECT_EQ(prodDict(rt, "394-PROD-TXI", "30"), "");
  EXPECT_EQ(prodDict(rt, "394-PROD-TX0", "21"), "");  // no sub-codes in that rubric
  EXPECT_EQ(prodDict(rt, "394-PROD-TX0", "99"), "Cod produs neplatitor TVA  INEXISTENT !");
  // The same check as a script calls it: the result is logical, and the message comes back through
  // the variable passed by reference with @.
  EXPECT_FALSE(rt.eval("PROD_DICT('394-PROD-TXI', '21', @X_M)").logical());
  EXPECT_EQ(rt.getVar("X_M").str(), "Cod produs taxare inversa cu descendenti !");
}

// The refusal and a deletion that succeeds run through the same calls, which shows that the
// refusal comes from the item and not from the set-up.
TEST_F(Items, AnItemWithALotIsNotDeleted) {
  auto def = itemsEntity();
  // Every operation name the entity yields must be registered, or scripts could not call it; the
  // missing name is printed.
  for (const std::string& name : entity::entityNames(*def))
    EXPECT_NE(rt.registry().find(name), nullptr) << name;
  ASSERT_TRUE(h_UseAlias(rt, {"grm", "um", "icm", "nomm"}));
  table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm"));
  // Gives the private variables declared below a scope that ends with the test.
  Runtime::Frame frame(rt, "TEST");
  rt.declarePrivate("X_OPER", Value::chr("D"));
  // The buffer's variables must be declared before a record is read into them.
  entity::declareBuffer(rt, *def);
  ASSERT_TRUE(t.seek(Value::chr("CALC01"), table::SeekMode::Exact).ok());
  // Checked apart from the seek's status, so that the test goes no further unless the table stands
  // on CALC01.
  ASSERT_TRUE(t.found());
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_DOUBLE_EQ(rt.getVar("NOMM_CURS").num(), 4.97);  // 2485 lei for 500 EUR
  // Compares just the start of the name, so whatever follows it in the field doesn't matter.
  EXPECT_EQ(rt.getVar("GRM_DENUM").str().substr(0, 7), "Marfuri");
  EXPECT_EQ(rt.getVar("UM_DENUM").str().substr(0, 6), "Bucata");
  entity::Result r = entity::deleteCurrent(rt, *def);
  EXPECT_EQ(r.message, "Articol existent in loturi de intrare/stoc. STERGERE ABANDONATA !");
  // Moving the table doesn't refresh the buffer, so the record is read again before the second
  // deletion.
  ASSERT_TRUE(t.seek(Value::chr("ZAH01"), table::SeekMode::Exact).ok());
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_TRUE(entity::deleteCurrent(rt, *def).ok());
  // A new item starts on the standard VAT type with its current rate.
  entity::initBuffer(rt, *def);
  // Compared at the full width of six characters, trailing blanks included.
  EXPECT_EQ(rt.getVar("NOMM_TVAPOZ").str(), "AS    ");
  EXPECT_EQ(rt.getVar("NOMM_TVA").num(), 19);
}

}  // namespace
}  // namespace qv::reference
