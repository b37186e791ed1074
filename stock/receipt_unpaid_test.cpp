// What a partner still has to be paid on receipts: XR_SUMNEPLA over the
// demo's validated receipt as payments, customs parts and due dates change,
// and the lines HLP_TRANNEIN shows.
#include "stock/receipt_unpaid.h"

#include <gtest/gtest.h>

#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

class Unpaid : public testing::Receipts {
 protected:
  double sum(const std::string& call) { return ws->rt.eval(call, Reach::Script).num(); }
};

TEST_F(Unpaid, TheSumOfAPartnerFollowsPaymentsPartsAndDueDates) {
  auto d = [](int m, int day) { return Value::date(Date::fromYmd(2024, m, day)); };
  ASSERT_TRUE(ws->at(testing::kValidated));
  ASSERT_EQ(ws->field("tran", "CODL").str().find('F') != std::string::npos, true);
  ws->set("tran", {{"VAL", Value::num(2380, 14, 2)},
                   {"PLA", Value::num(380, 14, 2)},
                   {"FURVAMA", Value::chr("0001")},
                   {"VALVAMA", Value::num(100, 14, 2)},
                   {"DATADOC", d(3, 1)},
                   {"FDSCAD", d(3, 5)},
                   {"DATAVAMA", d(3, 1)},
                   {"VDSCAD", d(3, 31)}});
  ws->rt.declarePrivate("NOVER", Value::num(0));
  ws->rt.declarePrivate("NDAYS", Value::num(0));
  struct Case {
    const char* call;
    double total, overdue, days;
  };
  const std::vector<Case> cases = {
      // Supplier part 2000.00 overdue since the 5th (10 days to the 15th);
      // the customs part 100.00 due on the 31st.
      {"XR_SUMNEPLA('F0001', @NOVER, @NDAYS, STOD('20240315'))", 2100, 2000, 10},
      {"XR_SUMNEPLA('F-0001', @NOVER, @NDAYS, STOD('20240315'))", 2100, 2000, 10},
      // Before the receipt's entry date: nothing yet.
      {"XR_SUMNEPLA('F0001', @NOVER, @NDAYS, STOD('20240229'))", 0, 0, 0},
      {"XR_SUMNEPLA('F0002', @NOVER, @NDAYS, STOD('20240315'))", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(sum(c.call), c.total) << c.call;
    EXPECT_DOUBLE_EQ(ws->rt.getVar("NOVER").num(), c.overdue) << c.call;
    EXPECT_DOUBLE_EQ(ws->rt.getVar("NDAYS").num(), c.days) << c.call;
  }
  // Paid in full, or not validated: not owed.
  ws->set("tran", {{"PLA", Value::num(2380, 14, 2)}, {"VALVAMA", Value::num(0, 14, 2)}});
  EXPECT_DOUBLE_EQ(sum("XR_SUMNEPLA('F0001', @NOVER, @NDAYS, STOD('20240315'))"), 0);
  ws->set("tran", {{"PLA", Value::num(0, 14, 2)}, {"STARE", Value::chr("   ")}});
  EXPECT_DOUBLE_EQ(sum("XR_SUMNEPLA('F0001', @NOVER, @NDAYS, STOD('20240315'))"), 0);
}

TEST(UnpaidLines, TheTotalFirstThenOneLinePerPart) {
  const Date today = Date::fromYmd(2024, 3, 15);
  std::vector<UnpaidPart> parts = {
      {'F', "240003", "F1200", Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 3, 5), 1234567.8},
      {'V', "240003", "I55", Date::fromYmd(2024, 3, 1), Date{}, -30}};
  std::vector<std::string> lines = unpaidLines(parts, today);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 31), "TOTAL NEPLATIT:    1.234.537,80");
  EXPECT_EQ(lines[1], "  F    240003       F1200             2024.03.01    1.234.567,80        10");
  EXPECT_EQ(lines[2], "  V    240003       I55               2024.03.01          -30,00        14");
  EXPECT_EQ(std::string(kUnpaidHeading).size(), lines[1].size());
}

}  // namespace
}  // namespace qv::stock
