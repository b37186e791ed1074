// The unpaid and overdue invoices' lists: the fills at a cut-off (returns
// and collections on either side of it, the consistency mark) and the
// brackets as tables of cases; the lists of May 2024 against their golden
// files; the current state's total equal to the rests to collect; fac
// given back as it was, also after Esc.
#include "invoicing/sales_lists_unpaid.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_rules.h"
#include "invoicing/sales_lists_testkit.h"

namespace qv::invoicing {
namespace {

Date may(int day) {
  return Date::fromYmd(2024, 5, day);
}

std::vector<AgeBracket> ages() {
  return {{0, 30}, {31, 60}, {61, 99999}};
}

TEST(UnpaidInvoiceFills, ReturnsAndCollectionsSplitAtTheCutOff) {
  InvoiceDue d;
  d.number = "240001";
  d.total = 173.5;
  d.paid = 173.5;
  d.due = may(13);
  struct Case {
    const char* what;
    std::vector<Settlement> s;
    double unpaid, after, today;
    const char* mark;
  };
  const Settlement before{may(10), false, 100, 0, 0}, later{may(20), false, 14, 0, 0};
  const Settlement ret{may(17), true, -59.5, 0, 0}, early{may(12), true, -59.5, 0, 0};
  const std::vector<Case> cases = {
      // Fully settled after the cut-off: unpaid at it, nothing today.
      {"collected after", {before, later, ret}, 73.5, 73.5, 0, ""},
      {"the return before", {before, later, early}, 14, 14, 0, ""},
      {"stored differs", {before, ret}, 73.5, 59.5, 14, "!"},
      {"a revaluation", {{may(10), false, 100, 0, 2.5}, later, ret}, 76, 73.5, 2.5, ""},
  };
  for (const Case& c : cases) {
    const UnpaidInvoice r = unpaidAtCutOff(d, c.s, may(15));
    EXPECT_DOUBLE_EQ(r.unpaid, c.unpaid) << c.what;
    EXPECT_DOUBLE_EQ(r.collectedAfter, c.after) << c.what;
    EXPECT_DOUBLE_EQ(r.unpaidToday, c.today) << c.what;
    EXPECT_EQ(r.mark, c.mark) << c.what;
  }
  // The stored amounts: total with the revaluation, less what was paid.
  d.revaluation = 1.25;
  d.paid = 100;
  EXPECT_DOUBLE_EQ(unpaidStored(d).unpaid, 74.75);
}

TEST(UnpaidInvoiceFills, OverdueAmountsGoIntoTheBracketOfTheirDays) {
  struct Case {
    const char* what;
    double unpaid;
    Date due;
    std::vector<double> want;  // empty: not listed
  };
  const Date cutOff = may(31);
  const std::vector<Case> cases = {
      {"21 days", 68.99, may(10), {68.99, 0, 0}},
      {"31 days", 10, Date::fromYmd(2024, 4, 30), {0, 10, 0}},
      {"a year", 70, Date::fromYmd(2023, 5, 31), {0, 0, 70}},
      {"due on the cut-off", 10, may(31), {}},
      {"not yet due", 10, Date::fromYmd(2024, 6, 14), {}},
      {"paid over the total", -5, may(10), {}},
      {"no due date", 10, Date{}, {}},
  };
  for (const Case& c : cases) {
    UnpaidInvoice r;
    r.doc.due = c.due;
    r.unpaid = c.unpaid;
    const bool listed = overdueInto(r, ages(), true, cutOff);
    EXPECT_EQ(listed, !c.want.empty()) << c.what;
    if (listed) {
      EXPECT_EQ(r.brackets, c.want) << c.what;
    }
  }
}

class UnpaidInvoices : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    mayInvoices();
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
      for (const AgeBracket& b : ages())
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
    entity::BrowseList c = list(order);
    return unpaidInvoices(c, lei);
  }
  bool overdue(bool lei, int order = 1) {
    entity::BrowseList c = list(order);
    return overdueInvoices(c, lei);
  }
  // The n-th amount (from 0) after " TOTAL:".
  double total(int n = 0) {
    const std::size_t at = printed.rfind(" TOTAL:");
    EXPECT_NE(at, std::string::npos) << printed;
    if (at == std::string::npos) return 0;
    const char* p = printed.c_str() + at + 7;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    for (int i = 0; i < n; ++i) v = std::strtod(p = end, &end);
    return v;
  }

  Date cutOff = may(15);
  std::string kind = "1";
  bool dialog = true;
};

TEST_F(UnpaidInvoices, TheListsAtTheCutOffMatchTheirGoldenFiles) {
  ASSERT_TRUE(unpaid(true));
  same("unpaid_lei_cutoff.lst");
  // 240001 settled after the 15th: 73.50 at the cut-off, 0 today; the
  // proforma and 240007 (later) and the return, the internal exit absent.
  EXPECT_NE(printed.find("73.50"), std::string::npos);
  for (const char* absent : {"240005", "240006", "240007", "240008", "240003"})
    EXPECT_EQ(printed.find(absent), std::string::npos) << absent;
  ASSERT_TRUE(unpaid(false));
  same("unpaid_currency_cutoff.lst");
  EXPECT_NE(printed.find("240003"), std::string::npos);
  EXPECT_TRUE(errorFiles().empty());
}

TEST_F(UnpaidInvoices, TheOverdueListsPutEachInvoiceInItsBracket) {
  cutOff = may(31);
  ASSERT_TRUE(overdue(true));
  same("overdue_lei.lst");
  kind = "2";
  ASSERT_TRUE(overdue(false, 3));
  same("overdue_currency_by_client.lst");
  EXPECT_NE(printed.find("Client: F-0003"), std::string::npos);
  EXPECT_NE(printed.find("(lista rapida pe baza sumelor neincasate din facturi)"),
            std::string::npos);
}

TEST_F(UnpaidInvoices, TheCurrentStateTotalIsTheSumOfTheRestsToCollect) {
  cutOff = Date{};
  ASSERT_TRUE(unpaid(true));
  table::Table& t = ws->t("fac");
  double rests = 0;
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
    const std::string state = rundata::text(t, "STARE");
    if (t.deleted() || rundata::text(t, "NRJUR") != "MVF  " ||
        !trimBlanks(rundata::text(t, "MONEDA")).empty())
      continue;
    rests += restToCollect(rundata::num(t, "VALINC") + rundata::num(t, "VALREV"),
                           rundata::num(t, "VALPLA"), rundata::text(t, "CODL"), state) *
             (hasLetter(state, 'V') || hasLetter(state, 'P') ? 1 : 0);
  }
  EXPECT_NEAR(total(1), rests, 0.001) << printed;
}

TEST_F(UnpaidInvoices, FacComesBackAsItWasAlsoAfterEsc) {
  table::Table& t = ws->t("fac");
  for (bool esc : {false, true}) {
    dialog = !esc;
    entity::BrowseList c = list(3);
    ASSERT_TRUE(t.skip(2).ok());
    const std::uint32_t at = t.recNo();
    EXPECT_EQ(unpaidInvoices(c, true), !esc);
    EXPECT_EQ(t.order(), 3);
    EXPECT_EQ(t.recNo(), at);
  }
}

}  // namespace
}  // namespace qv::invoicing
