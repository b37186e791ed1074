// The supplier documents still to pay: the fills' rules as a table of
// cases (payments before and after a cut-off, the "!" mark, brackets, the
// strict due date, negative amounts), and the lists over the receipts of
// May 2024 against their golden files, with their totals, and the work
// table gone after every run, Esc included.
#include "stock/unpaid_receipts.h"

#include <gtest/gtest.h>

#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_lists_testkit.h"
#include "stock/receipt_rules.h"

namespace qv::stock {
namespace {

Date may(int day) {
  return Date::fromYmd(2024, 5, day);
}

CreditorPart part(double total, double paid, Date due) {
  CreditorPart p;
  p.total = total;
  p.paid = paid;
  p.due = due;
  return p;
}

std::vector<Bracket> ages() {
  return {{0, 30}, {31, 60}, {61, 99999}};
}

TEST(UnpaidFills, ThePaymentsCountByTheirDateAgainstTheCutOff) {
  const std::vector<Payment> paid = {{may(10), 200, 0, 0}, {may(20), 100, 0, 0}};
  // Stored 300 = the payments found: no mark.
  std::optional<UnpaidRow> r = fillAtCutOff(part(1000, 300, may(12)), paid, true, may(15));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->unpaid, 800);
  EXPECT_EQ(r->paidAfter, 100);
  EXPECT_EQ(r->unpaidToday, 700);
  EXPECT_EQ(r->mark, "");
  // Stored 250: "!".
  EXPECT_EQ(fillAtCutOff(part(1000, 250, may(12)), paid, true, may(15))->mark, "!");
  // A customs part without a creditor (total 0) paid anyway: negative.
  r = fillAtCutOff(part(0, 0, may(12)), {{may(10), 50, 0, 0}}, true, may(15));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->unpaid, -50);
  // The revaluation of a payment up to the cut-off raises the lei total.
  r = fillAtCutOff(part(1000, 0, may(12)), {{may(10), 0, 0, 12.5}}, true, may(15));
  EXPECT_EQ(r->unpaid, 1012.5);
}

TEST(UnpaidFills, OverdueAmountsGoIntoTheBracketOfTheirDays) {
  struct Case {
    const char* what;
    double total, paid;
    Date due, cutOff;
    bool quick;
    std::vector<double> want;  // empty: the part is dropped
  };
  const Date leap = Date::fromYmd(2024, 2, 29);
  const std::vector<Case> cases = {
      {"50 days late", 500, 0, Date::fromYmd(2024, 1, 10), leap, false, {0, 500, 0}},
      {"quick, 50 days late", 500, 0, Date::fromYmd(2024, 1, 10), leap, true, {0, 500, 0}},
      {"due on the cut-off itself", 500, 0, leap, leap, false, {}},
      {"due after the cut-off", 500, 0, Date::fromYmd(2024, 3, 1), leap, true, {}},
      {"paid over the total", 500, 600, Date::fromYmd(2024, 1, 10), leap, true, {}},
      {"a year late", 70, 0, Date::fromYmd(2023, 2, 28), leap, false, {0, 0, 70}},
  };
  for (const Case& c : cases) {
    std::vector<Bracket> b = ages();
    CreditorPart p = part(c.total, c.paid, c.due);
    std::optional<UnpaidRow> r =
        c.quick ? fillFromStored(p, true, &b, c.cutOff)
                : fillOverdue(p, {{c.cutOff, c.paid, 0, 0}}, true, b, c.cutOff);
    if (c.want.empty()) {
      EXPECT_FALSE(r) << c.what;
      continue;
    }
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->brackets, c.want) << c.what;
    EXPECT_EQ(r->unpaid, c.total - c.paid) << c.what;
  }
}

class UnpaidLists : public testing::ReceiptLists {
 protected:
  void SetUp() override {
    ReceiptLists::SetUp();
    mayReceipts();
    auto& reg = ws->rt.registry();
    reg.addCallable("GETDATA", [this](Runtime&, Args& a) {
      a.setRef(2, Value::date(cutOff));
      return Value::logical(dialog);
    });
    reg.addCallable("GETDATATIPL", [this](Runtime&, Args& a) {
      a.setRef(2, Value::date(cutOff));
      a.setRef(3, Value::chr(kind));
      return Value::logical(dialog);
    });
    reg.addCallable("FUNI_CITINT", [](Runtime&, Args&) {
      std::vector<Value> rows;
      for (const Bracket& b : ages())
        rows.push_back(Value::array({Value::num(b.lower + 1), Value::num(b.lower),
                                     Value::num(b.upper), Value::num(0), Value::num(0)}));
      return Value::array(std::move(rows));
    });
    for (const char* f : {"VF_CSCHD", "VF_CSCHREV"})
      reg.addCallable(f, [f](Runtime&, Args&) {
        return Value::num(std::string(f) == "VF_CSCHD" ? 4.98 : 4.9763, 10, 4);
      });
    ws->rt.setVar("DATACURENTA", Value::date(may(31)));
  }
  bool unpaid(bool lei, int order = 1) {
    ListContext c = context(order);
    return unpaidList(c, lei);
  }
  bool overdue(bool lei, int order = 1) {
    ListContext c = context(order);
    return overdueList(c, lei);
  }

  Date cutOff = may(15);
  std::string kind = "1";
  bool dialog = true;
};

TEST_F(UnpaidLists, TheListsAtACutOffMatchTheirGoldenFiles) {
  ASSERT_TRUE(unpaid(true));
  matches("unpaid_lei_cutoff.lst");
  // 240101: 1935.00 - 200.00 paid by the 15th; 100.00 after; the expenses
  // creditor's 119.00. Nothing of 240103 (no "F") nor 240104 (later).
  EXPECT_NE(printed.find("1854.00"), std::string::npos);
  EXPECT_EQ(printed.find("240103"), std::string::npos);
  EXPECT_EQ(printed.find("240104"), std::string::npos);
  ASSERT_TRUE(unpaid(false));
  matches("unpaid_currency_cutoff.lst");
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(UnpaidLists, TheOverdueListsPutEachDocumentInItsBracket) {
  cutOff = may(31);
  ASSERT_TRUE(overdue(true));
  matches("overdue_lei.lst");
  EXPECT_NE(printed.find("61-"), std::string::npos);
  ASSERT_TRUE(overdue(false, 3));
  matches("overdue_currency_by_supplier.lst");
  EXPECT_NE(printed.find("Furnizor: F-0003"), std::string::npos);
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(UnpaidLists, TheCurrentStateTotalIsTheSumOfTheRestsToPay) {
  cutOff = Date{};
  ASSERT_TRUE(unpaid(true));
  // TRAN_REST of every lei part the list takes: the supplier's of the lei
  // receipts, the customs and expenses creditors' of all.
  table::Table& t = ws->t("tran");
  double rests = 0;
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
    if (t.deleted()) continue;
    if (trimBlanks(text(t, "MONEDA")).empty())
      rests += restToPay(t, num(t, "VAL") + num(t, "VALREV"), num(t, "PLA"), "");
    rests += restToPay(t, num(t, "VALVAMA"), num(t, "PLAVAMA"), "V");
    rests += restToPay(t, num(t, "VALCHEL"), num(t, "PLACHEL"), "C");
  }
  char b[48];
  const std::size_t total = printed.find("TOTAL:");
  ASSERT_NE(total, std::string::npos) << printed;
  std::snprintf(b, sizeof b, "%.2f", rests);
  EXPECT_NE(printed.find(b, total), std::string::npos) << b << "\n" << printed;
}

TEST_F(UnpaidLists, TheWorkTableHoldsTheBracketsForCbI) {
  {
    UnpaidWork work(ws->rt, 3);
    ASSERT_TRUE(work.table());
    UnpaidRow r;
    r.receipt = "240101";
    r.brackets = {0, 500, 0};
    ASSERT_TRUE(work.write({r}));
    EXPECT_EQ(ws->rt.eval("CB_I(2)", Reach::Script).num(), 500);
    EXPECT_EQ(ws->rt.eval("CB_I(4)", Reach::Script).num(), 0);
    EXPECT_FALSE(workFiles().empty());
  }
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(UnpaidLists, EscLeavesNoWorkTableBehind) {
  // Esc in the dialog of the date, then in the list dialog.
  dialog = false;
  EXPECT_FALSE(unpaid(true));
  EXPECT_FALSE(overdue(true));
  dialog = true;
  answer = false;
  EXPECT_FALSE(unpaid(true));
  EXPECT_FALSE(overdue(false));
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace qv::stock
