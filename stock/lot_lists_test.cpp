// The lists of the lot browses printed over the demo's lots and a few more:
// the price catalogue and the stock lots by warehouse against golden files
// (a lot without a delivery price has a VAT % of 0), the values' totals
// equal to the sum of their lines, and the month's entries by group.
#include "stock/lot_lists.h"

#include <gtest/gtest.h>

#include "output/printer.h"
#include "platform/value/text.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

output::Clock fixedClock() {
  return output::Clock{Date::fromYmd(2024, 3, 20), 9, 30, 0};
}

using testing::golden;

class LotLists : public testing::Receipts {
 protected:
  void SetUp() override {
    testing::Receipts::SetUp();
    // A second warehouse's lot of the validated receipt, and a lot without
    // a delivery price.
    ws->append("lotm", {{"NRTRAN", Value::chr(testing::kValidated)},
                        {"CODMAT", Value::chr("CALC01")},
                        {"GEST", Value::chr("02")},
                        {"GRUPA", Value::chr("MARF")},
                        {"PACH", Value::num(1500)},
                        {"PINR", Value::num(1500)},
                        {"PINI", Value::num(1500)},
                        {"PLIV", Value::num(1800)},
                        {"PVIN", Value::num(2142)},
                        {"PCONT", Value::num(1500)},
                        {"STOCI", Value::num(4)},
                        {"IESIRI", Value::num(1.5)},
                        {"CIST", Value::num(450)}});
    ws->append("lotm", {{"NRTRAN", Value::chr(testing::kValidated)},
                        {"CODMAT", Value::chr("ZAH01")},
                        {"GEST", Value::chr("01")},
                        {"GRUPA", Value::chr("ALIM")},
                        {"UMAMB", Value::chr("SAC")},
                        {"FCTCV", Value::num(50)},
                        {"PINR", Value::num(3.2)},
                        {"PCONT", Value::num(3.5)},
                        {"STOCI", Value::num(100)}});
    ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm", "grm"}));
  }
  // List n over lotm in `order`, as the report engine writes it.
  std::string print(int n, int order) {
    table::Table& t = ws->t("lotm");
    EXPECT_TRUE(t.setOrder(order).ok());
    (void)t.goTop();
    output::PrintJob job = output::newPrint(lotListJob(ws->rt, t, n, order));
    job.atEnd = [&t] { return t.eof(); };
    return run(job);
  }
  std::string run(output::PrintJob& job) {
    job.flags = "D";
    output::PrintContext c;
    c.listDir = path + "/";
    c.clock = fixedClock;
    output::Printer p(c);
    EXPECT_TRUE(p.begin(job));
    EXPECT_TRUE(p.report(job, false));
    EXPECT_TRUE(p.end(job));
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), path + "/" + job.code + ".LST", &text).ok());
    return text;
  }
};

TEST_F(LotLists, ThePriceCatalogueAndTheStockLotsByWarehouseMatchTheirGoldenFiles) {
  // CATALG: the lot without prices shows a VAT % of 0 (H_DIV), the count
  // and a dashed line every 5 rows.
  EXPECT_EQ(print(2, 2), golden("lots_catalg.lst"));
  // "Loturi de stoc" in warehouse order: warehouse and item totals.
  EXPECT_EQ(print(6, 2), golden("lots_by_warehouse.lst"));
}

TEST_F(LotLists, ValuesAndPercentagesAreRoundedNotCut) {
  // 1.5 x 1.33 = 1.995 is 2.00; AdC (100 - 79) / 79 = 26.58 % is 27; TVA
  // (118.60 - 100) / 100 = 18.6 % is 19: each would lose its last unit if cut.
  ws->append("lotm", {{"NRTRAN", Value::chr(testing::kValidated)},
                      {"CODMAT", Value::chr("ZAH01")},
                      {"GEST", Value::chr("02")},
                      {"GRUPA", Value::chr("ALIM")},
                      {"PINI", Value::num(79)},
                      {"PLIV", Value::num(100)},
                      {"PVIN", Value::num(118.6)},
                      {"PCONT", Value::num(1.33)},
                      {"STOCI", Value::num(1.5)}});
  EXPECT_EQ(print(4, 2), golden("lots_vstoc1.lst"));
  EXPECT_EQ(print(3, 2), golden("lots_stoc.lst"));
}

TEST_F(LotLists, EachListAddsUpLineByLine) {
  struct Case {
    int list, order;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      // Values of stock at book and delivery price: 2000 + 1500 x 2.5 + 3.5 x 100 + ...
      {4, 1, {" TOTAL valoare contabila:", "6100.00", "       valoare livrare:", "14440.00"}},
      {5, 1, {" TOTAL valoare cumparare:", "valoare inregistrare:", "valoare vinzare:"}},
      {1, 1, {"RECEPTIE - 240001", "TOTAL RECEPTIE:", "TOTAL:"}},
      {6, 3, {"TOTAL ARTICOL:", "Gestiunea: 02", "Total gestiune:"}},
      {3, 2, {"Stocuri", " TOTAL:    5"}},
  };
  for (const Case& c : cases) {
    const std::string text = print(c.list, c.order);
    for (const std::string& w : c.want)
      EXPECT_NE(text.find(w), std::string::npos) << c.list << " " << w << "\n" << text;
  }
}

TEST_F(LotLists, TheMonthsEntriesAreTheValidatedReceiptsLotsByGroup) {
  table::Table& t = ws->t("lotm");
  (void)t.setOrder(1);
  std::vector<std::uint32_t> rows = monthEntries(ws->rt, t);
  ASSERT_EQ(rows.size(), 3u);  // the open receipts' lots are left out
  output::PrintJob job = output::newPrint(intartJob(ws->rt, t, rows));
  const std::string text = run(job);
  EXPECT_NE(text.find("Intrari pe articole-luna: martie 2024"), std::string::npos) << text;
  // ALIM first: the sugar's 100 x 3.20 registered, 3.50 booked.
  EXPECT_LT(text.find("ZAH01"), text.find("CALC01"));
  EXPECT_NE(text.find(" Total grupa:ALIM   - Alimente"), std::string::npos) << text;
  EXPECT_NE(text.find("320.00"), std::string::npos);
  EXPECT_NE(text.find("30.00"), std::string::npos);  // the difference
  EXPECT_NE(text.find("Verificat,"), std::string::npos);
}

}  // namespace
}  // namespace qv::stock
