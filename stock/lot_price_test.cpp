// LOTM_PRET over the lots of an item in a warehouse.
#include "stock/lot_price.h"

#include <gtest/gtest.h>

#include "core/fatal_catcher_test.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::Receipts;

// Only the lots 5, 3 and 9 match both the default key and a validated receipt; 100 and 7 would
// distort the results if either check failed.
class LotPrice : public Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    // Lots 5, 3, 9 on the validated receipt, 100 on an open one, 7 elsewhere.
    for (auto [nr, gest, item, price] :
         std::vector<std::tuple<const char*, const char*, const char*, double>>{
             {testing::kValidated, "09", "PRETX", 5},
             {testing::kInternal, "09", "PRETX", 100},
             {testing::kValidated, "09", "PRETX", 3},
             {testing::kValidated, "09", "PRETX", 9},
             {testing::kValidated, "08", "PRETX", 7}})
      ws->append("lotm", {{"NRTRAN", Value::chr(nr)},
                          {"GEST", Value::chr(gest)},
                          {"CODMAT", Value::chr(item)},
                          {"PVIN", Value::num(price)}});
  }
  // Without a filter an empty Value is passed, which exercises the ".T." default.
  double price(const std::string& flags, const char* filter = nullptr) {
    return lotPrice(ws->rt, Value::chr(key), filter ? Value::chr(filter) : Value(), flags,
                    Value::chr("PVIN"))
        .num();
  }
  // The warehouse is padded to four characters to line up with GEST + CODMAT; a test may replace
  // the key before calling price.
  std::string key = std::string("09  ") + "PRETX";
};

TEST_F(LotPrice, LargestSmallestSumFirstLast) {
  // Order 3 differs from the order 2 that lotPrice walks in, so a missing restore would show at
  // the end.
  table::Table& lots = ws->t("lotm");
  (void)lots.setOrder(3);
  (void)lots.goTop();
  const std::uint32_t rec = lots.recNo();
  for (auto [flags, want] : std::vector<std::pair<const char*, double>>{
           {"M", 9}, {"m", 3}, {"S", 17}, {"t", 5}, {"", 9}})
    EXPECT_EQ(price(flags), want) << flags;
  // The filter drops the 3, leaving 5 + 9 = 14.
  EXPECT_EQ(price("S", "PVIN > 4"), 14);
  key = "77  NIMIC";
  EXPECT_EQ(price("M"), 0);
  EXPECT_EQ(lots.order(), 3);
  EXPECT_EQ(lots.recNo(), rec);
}

// The numeric key is refused before either expression is compiled; the second call has a good key
// and fails on the unfinished comparison.
TEST_F(LotPrice, BadKeyOrFilterEndsTheRun) {
  EXPECT_EQ(qv::testing::fatalText(
                [&] { lotPrice(ws->rt, Value::num(1), Value(), "M", Value::chr("PVIN")); }),
            kLotPriceKey);
  EXPECT_EQ(qv::testing::fatalText([&] { price("M", "PVIN >"); }), kLotPriceSyntax);
}

}  // namespace
}  // namespace qv::stock
