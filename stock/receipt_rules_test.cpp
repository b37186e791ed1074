// The header rules: the number a new receipt proposes (a journal's first,
// the next, blank when the next is taken in another journal; no yearly
// restart), the rest to pay of each creditor, the packaging texts.
#include "stock/receipt_rules.h"

#include <gtest/gtest.h>

#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using testing::Receipts;

TEST_F(Receipts, NumberingFollowsTheLastReceiptOfTheJournal) {
  table::Table& tran = ws->t("tran");
  const Date march = Date::fromYmd(2024, 3, 15), nextYear = Date::fromYmd(2025, 1, 10);
  // The demo's journal MR holds 240001..240003: the next is 240004, in the
  // next year too (only an empty journal starts again).
  EXPECT_EQ(nextReceiptNumber(tran, "MR", march), "240004");
  EXPECT_EQ(nextReceiptNumber(tran, "MR", nextYear), "240004");
  // An empty journal: the year's two digits and 0001.
  EXPECT_EQ(nextReceiptNumber(tran, "MRX", march), "      ");  // 240001 is MR's
  EXPECT_EQ(nextReceiptNumber(tran, "MRX", nextYear), "250001");
  ws->append("tran", {{"NRJUR", Value::chr("MRX")}, {"NRTRAN", Value::chr("250001")}});
  EXPECT_EQ(nextReceiptNumber(tran, "MRX", nextYear), "250002");
  // Taken elsewhere: blank for the user to type.
  ws->append("tran", {{"NRJUR", Value::chr("MRY")}, {"NRTRAN", Value::chr("250002")}});
  EXPECT_EQ(nextReceiptNumber(tran, "MRX", nextYear), "      ");
  EXPECT_EQ(nextReceiptNumber(tran, "MR", nextYear), "240004");
  // TRAN_INIT puts the proposal into the buffer.
  ws->rt.setVar("DATACURENTA", Value::date(nextYear));
  EXPECT_TRUE(ws->rt.eval("TRAN_INIT('MR','NIRC','A')").logical());
  EXPECT_EQ(ws->rt.getVar("TRAN_NRTRAN").str(), "240004");
  EXPECT_EQ(ws->rt.getVar("TRAN_NRJUR").str(), "MR   ");
  EXPECT_EQ(ws->rt.getVar("TRAN_STARE").str(), "   ");
  EXPECT_EQ(ws->rt.getVar("TRAN_NB_UPD").num(), 0);
}

TEST_F(Receipts, RestToPayOfEachCreditor) {
  ASSERT_TRUE(ws->at(testing::kValidated));  // CODL "F1", validated
  auto rest = [&](const char* formula) { return ws->rt.eval(formula).num(); };
  EXPECT_DOUBLE_EQ(rest("TRAN_REST(100, 30, '')"), 70.00);
  EXPECT_DOUBLE_EQ(rest("TRAN_REST(100, 30, 'V')"), -30.00);  // no customs creditor
  ws->set("tran", {{"FURVAMA", Value::chr("0002")}});
  EXPECT_DOUBLE_EQ(rest("TRAN_REST(100, 30, 'V')"), 70.00);
  ws->set("tran", {{"CODL", Value::chr("1")}});
  EXPECT_DOUBLE_EQ(rest("TRAN_REST(100, 30, '')"), -30.00);  // not payable
  ASSERT_TRUE(ws->at(testing::kInternal));                   // open
  EXPECT_DOUBLE_EQ(rest("TRAN_REST(100, 30, '')"), -30.00);
  EXPECT_EQ(ws->rt.eval("TRAN_PROV('I')").str(), "IMPORT      ");
}

TEST_F(Receipts, AnEntryDateThatChangesALotsVatRate) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"nomm"}));
  const Date now = Date::fromYmd(2024, 3, 2);
  // CALC01's type "AS" is 20 % in 2016 and 19 % from 2017; only lots kept at
  // sale price ("MA") count.
  EXPECT_FALSE(entryDateChangesVat(ws->rt, testing::kInternal, now, Date::fromYmd(2016, 6, 1)));
  table::Table& lots = ws->t("lotm");
  (void)lots.setOrder(4);
  ASSERT_TRUE(lots.seek(Value::chr(testing::kInternal), table::SeekMode::Exact).ok());
  ws->set("lotm", {{"TIPGEST", Value::chr("MA")}});
  EXPECT_TRUE(entryDateChangesVat(ws->rt, testing::kInternal, now, Date::fromYmd(2016, 6, 1)));
  EXPECT_FALSE(entryDateChangesVat(ws->rt, testing::kInternal, now, Date::fromYmd(2024, 3, 20)));
  EXPECT_FALSE(entryDateChangesVat(ws->rt, testing::kInternal, now, Date{}));
}

TEST(ReceiptRules, CustomsTotalAgainstItsParts) {
  EXPECT_EQ(customsTotalError(140, 100, 20, 22.80), "Total vama # sume partiale !");
  EXPECT_EQ(customsTotalError(142.80, 100, 20, 22.80), "");
}

TEST(ReceiptRules, PackagingTexts) {
  EXPECT_EQ(packagingUnitText("CUT", 12, "BUC"), "CUT =     12.000 BUC");
  EXPECT_EQ(packagingUnitText("   ", 0, "BUC"), "BUC" + std::string(17, ' '));
  EXPECT_EQ(packagingQuantityText(40, 12, "CUT"), "3 CUT + 4.000");
  EXPECT_EQ(packagingQuantityText(36, 12, "CUT"), "3 CUT");
  EXPECT_EQ(packagingQuantityText(5, 2.5, "BAX"), "2.000 BAX");
  EXPECT_EQ(packagingQuantityText(5, 0, "BAX"), "");
}

}  // namespace
}  // namespace qv::stock
