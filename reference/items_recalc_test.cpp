// The price recalculations over the demo catalogue: an item without a rate
// at the day keeps its prices in both modes, every row written has its
// counter raised with the wrap, retail lots keep theirs.
#include "reference/items_recalc.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/locks.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "reference/register_reference.h"

namespace qv::reference {
namespace {

using namespace coretest;

// Runs recalcItems and recalcLots directly on a demo database, without the screens. SetUp adds the
// rows the demo lacks: an item in a currency without a rate, a retail lot, and a lot whose prices
// differ from its item's. The tests take the file locks that the functions expect from their
// caller, run one pass or more, and compare the counts returned with prices and counters read back
// from the tables.
class ItemRecalc : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerReferenceFunctions(rt.registry());
    ASSERT_TRUE(h_UseAlias(rt, {"csch", "lotm", "nomm"}));
    // GBP has no rate at all; EUR at 999 wraps.
    row("nomm", "CALC01", {{"NB_UPD", Value::num(999)}});
    append("nomm", {{"COD", Value::chr("LIRA01")},
                    {"MONEDA", Value::chr("GBP")},
                    {"PVINV", Value::num(10)},
                    {"PVIN", Value::num(60)},
                    {"PVINA", Value::num(71.4)},
                    {"TVA", Value::num(19)}});
    // Prices 1 and 2 differ from those of CALC01, so only the MA type can keep this lot from being
    // rewritten.
    append("lotm", {{"CODMAT", Value::chr("CALC01")},
                    {"GEST", Value::chr("02")},
                    {"TIPGEST", Value::chr("MA")},
                    {"PLIV", Value::num(1)},
                    {"PVIN", Value::num(2)}});
    // The counterpart: the same prices under type MR, which must be replaced by those of ZAH01.
    append("lotm", {{"CODMAT", Value::chr("ZAH01")},
                    {"GEST", Value::chr("01")},
                    {"TIPGEST", Value::chr("MR")},
                    {"PLIV", Value::num(1)},
                    {"PVIN", Value::num(2)}});
  }
  table::Table& t(const char* alias) {
    return *coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
  }
  // h_AddRec works on the current area, so the table is selected first. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void append(const char* alias, const Row& values) {
    coreState(rt).areas.select(coreState(rt).areas.areaOf(alias));
    ASSERT_TRUE(h_AddRec(rt));
    for (const auto& [f, v] : values) ASSERT_TRUE(t(alias).put(t(alias).fieldPos(f), v).ok());
    ASSERT_TRUE(t(alias).flush().ok());
    ASSERT_TRUE(t(alias).unlockAll().ok());
  }
  void row(const char* alias, const char* code, const Row& values) {
    ASSERT_TRUE(at(alias, code));
    // The record is locked before the writes and everything is unlocked at the end. That would
    // release a file lock too, so row is called before lockFile.
    ASSERT_TRUE(t(alias).lockRecord().ok());
    for (const auto& [f, v] : values) ASSERT_TRUE(t(alias).put(t(alias).fieldPos(f), v).ok());
    ASSERT_TRUE(t(alias).flush().ok());
    ASSERT_TRUE(t(alias).unlockAll().ok());
  }
  // Moves the table to the row and leaves it there with the order changed; get and row rely on
  // that position.
  bool at(const char* alias, const std::string& code) {
    table::Table& x = t(alias);
    (void)x.setOrder(std::string_view(alias) == "lotm" ? 3 : 1);  // lots by item + warehouse
    return x.seek(Value::chr(code), table::SeekMode::Exact).ok() && x.found();
  }
  double get(const char* alias, const char* code, const char* field) {
    EXPECT_TRUE(at(alias, code)) << code;
    return t(alias).get(t(alias).fieldPos(field)).num();
  }
  // The record numbers are gathered before recalcItems runs, as its callers in the screens do.
  std::vector<std::uint32_t> all() {
    std::vector<std::uint32_t> recs;
    for ((void)t("nomm").goTop(); !t("nomm").eof(); (void)t("nomm").skip(1))
      recs.push_back(t("nomm").recNo());
    return recs;
  }
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
};

TEST_F(ItemRecalc, LeiFromTheCurrencyKeepsItemsWithoutARate) {
  ASSERT_TRUE(t("nomm").lockFile().ok());
  RecalcCount c = recalcItems(rt, t("nomm"), all(), 'L', Date::fromYmd(2024, 3, 6));
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.items, 1);   // CALC01 at 4.98; ZAH01 has no currency
  EXPECT_EQ(c.noRate, 1);  // LIRA01
  // 4.98 is the rate on 6 March; with 19% VAT, 2490 * 1.19 gives the sale price 2963.1.
  EXPECT_DOUBLE_EQ(get("nomm", "CALC01", "PVIN"), 2490);
  EXPECT_DOUBLE_EQ(get("nomm", "CALC01", "PVINA"), 2963.1);
  EXPECT_EQ(get("nomm", "CALC01", "NB_UPD"), 0);  // 999 wraps
  EXPECT_DOUBLE_EQ(get("nomm", "LIRA01", "PVIN"), 60);
  EXPECT_DOUBLE_EQ(get("nomm", "LIRA01", "PVINA"), 71.4);
  EXPECT_EQ(get("nomm", "LIRA01", "NB_UPD"), 0);
  // Again at the same day: nothing changes, nothing is written.
  c = recalcItems(rt, t("nomm"), all(), 'L', Date::fromYmd(2024, 3, 6));
  EXPECT_EQ(c.items, 0);
  // Still 0 and not 1: a row whose prices already match is not written, so its counter does not
  // move.
  EXPECT_EQ(get("nomm", "CALC01", "NB_UPD"), 0);
  // Before the first rate of EUR: kept too.
  c = recalcItems(rt, t("nomm"), all(), 'L', Date::fromYmd(2024, 2, 1));
  // On 1 February EUR has no rate yet, so CALC01 joins LIRA01.
  EXPECT_EQ(c.noRate, 2);
  EXPECT_DOUBLE_EQ(get("nomm", "CALC01", "PVIN"), 2490);
}

TEST_F(ItemRecalc, CurrencyFromLeiRoundsToTheFieldsDecimals) {
  // Gives a lei price whose quotient does not come out even, so that the rounding shows.
  row("nomm", "CALC01", {{"PVIN", Value::num(1000)}});
  ASSERT_TRUE(t("nomm").lockFile().ok());
  RecalcCount c = recalcItems(rt, t("nomm"), all(), 'V', Date::fromYmd(2024, 3, 1));
  EXPECT_EQ(c.items, 1);
  EXPECT_EQ(c.noRate, 1);
  EXPECT_DOUBLE_EQ(get("nomm", "CALC01", "PVINV"), 201.207);  // 1000 / 4.97, 3 decimals
  // GBP has no rate in this mode either, so the currency price stays at 10.
  EXPECT_DOUBLE_EQ(get("nomm", "LIRA01", "PVINV"), 10);
}

TEST_F(ItemRecalc, LotsTakeTheItemPricesExceptRetailAndUnpricedOnes) {
  ASSERT_TRUE(t("nomm").lockFile().ok());
  ASSERT_TRUE(t("lotm").lockFile().ok());
  RecalcCount c = recalcLots(t("nomm"), t("lotm"));
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.lots, 1);  // ZAH01's lot; CALC01's MR lot already had the prices
  // Builds the key of order 3: the item code padded to 15, then the warehouse padded to 4. For
  // ZAH01 and 01 that is ZAH01, ten blanks, 01 and two blanks, 19 characters in all.
  auto lot = [&](const char* code, const char* gest, const char* field) {
    std::string k = code;
    k.resize(15, ' ');
    k += gest;
    k.resize(19, ' ');
    EXPECT_TRUE(at("lotm", k)) << k;
    return t("lotm").get(t("lotm").fieldPos(field)).num();
  };
  // The item's delivery price 4.5 lands in PLIV and its sale price 4.91 in PVIN, replacing 1 and
  // 2.
  EXPECT_DOUBLE_EQ(lot("ZAH01", "01", "PLIV"), 4.5);
  EXPECT_DOUBLE_EQ(lot("ZAH01", "01", "PVIN"), 4.91);
  EXPECT_EQ(lot("ZAH01", "01", "NB_UPD"), 1);
  EXPECT_DOUBLE_EQ(lot("CALC01", "02", "PLIV"), 1);  // MA: kept
  EXPECT_DOUBLE_EQ(lot("CALC01", "02", "PVIN"), 2);
  // The counter shows that the retail lot was not written at all, not merely given equal prices.
  EXPECT_EQ(lot("CALC01", "02", "NB_UPD"), 0);
}

}  // namespace
}  // namespace qv::reference
