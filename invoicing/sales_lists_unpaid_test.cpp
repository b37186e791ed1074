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
    reg.addCallable("FUNI_CITINT", [this](Runtime&, Args&) {
      std::vector<Value> rows;
      for (const AgeBracket& b : bands ? ages() : std::vector<AgeBracket>{})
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
  bool bands = true;  // "INT-NEINC" has its brackets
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

// Without the brackets' constant the overdue lists say so on their first
// title line and have no age columns; with it the line stays empty.
TEST_F(UnpaidInvoices, AnOverdueListWithoutItsBracketsSaysSo) {
  cutOff = may(31);
  for (bool lei : {true, false}) {
    SCOPED_TRACE(lei ? "lei" : "valuta");
    bands = false;
    ASSERT_TRUE(overdue(lei));
    const std::size_t note = printed.find(kNoBrackets);
    EXPECT_NE(note, std::string::npos) << printed;
    EXPECT_LT(note, printed.find("Facturi emise in "));
    EXPECT_EQ(printed.find("61 -"), std::string::npos);
    bands = true;
    ASSERT_TRUE(overdue(lei));
    EXPECT_EQ(printed.find(kNoBrackets), std::string::npos);
  }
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

// The steps as formula functions walk fac by date and fill the working
// values; their amounts are the printed list's.
class UnpaidSteps : public UnpaidInvoices {
 protected:
  struct Row {
    std::string number;
    double unpaid, after, today;
    std::string mark;
    bool operator==(const Row&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << r.number << " " << r.unpaid << " " << r.after << " " << r.today << " '" << r.mark
             << "'";
  }
  // Every row `skip` gives from the top of fac by date.
  std::vector<Row> walk(const std::string& skip, const std::string& more = ")") {
    table::Table& fac = ws->t("fac");
    EXPECT_TRUE(fac.setOrder(2).ok() && fac.goTop().ok());
    std::vector<Row> rows;
    for (int step = 0; eval(skip + std::to_string(step) + more).logical(); step = 1)
      rows.push_back(current());
    EXPECT_TRUE(ws->rt.getVar("X_EOF").logical());
    return rows;
  }
  Row current() {
    auto n = [this](const char* v) { return ws->rt.getVar(v).num(); };
    return {ws->rt.getVar("X_NRFAC").str(), n("X_NEINC"), n("X_INCD"), n("X_NEINCD"),
            ws->rt.getVar("X_ST").str()};
  }
};

TEST_F(UnpaidSteps, AtTheCutOffTheyGiveTheDatedListsRows) {
  ws->rt.setVar("X_DATASF", Value::date(may(15)));
  const std::vector<Row> rows = walk("FAC_2NEPSKP(.T., ");
  // 240001 settled after the 15th; 240004's collection unknown to VALPLA.
  const std::vector<Row> want = {{"240000", 119, 0, 119, ""},
                                 {"240001", 73.5, 73.5, 0, ""},
                                 {"240002", 68.98, 0, 68.98, ""},
                                 {"240004", 1090, 0, 1090, "!"}};
  EXPECT_EQ(rows, want);
  ASSERT_TRUE(unpaid(true));
  double sum = 0;
  for (const Row& r : rows) sum += r.unpaid;
  EXPECT_NEAR(total(1), sum, 0.001) << printed;
  // The currency list's one invoice, half collected before the cut-off.
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.goTop().ok());
  ASSERT_TRUE(eval("FAC_2NEPSKP(.F., 0)").logical());
  EXPECT_EQ(ws->rt.getVar("X_NRFAC").str(), "240003");
  EXPECT_DOUBLE_EQ(ws->rt.getVar("X_NEINCVAL").num(), 59.5);
  EXPECT_EQ(ws->rt.getVar("X_MONEDA").str(), "EUR");
  // The current state: the stored amounts of every date (240004's
  // collection unseen; 240001 paid in full).
  std::vector<std::string> numbers;
  for (const Row& r : walk("FAC_1NEPSKP(.T., ")) numbers.push_back(r.number);
  EXPECT_EQ(numbers,
            (std::vector<std::string>{"240000", "240002", "240004", "240005", "240007", "240010"}));
  EXPECT_TRUE(ws->messages.empty());
}

TEST_F(UnpaidSteps, ReturnsAndCollectionsSplitOrStopAtTheCutOff) {
  ws->rt.setVar("X_DATASF", Value::date(may(15)));
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.setOrder(1).ok());
  ASSERT_TRUE(fac.seek(Value::chr("FACT 240001"), table::SeekMode::Exact).ok() && fac.found());
  struct Case {
    const char* calls;
    Row want;
  };
  const std::vector<Case> cases = {
      {"FAC_INC1NP()", {"240001", 173.5, 59.5, 114, "!"}},
      {"FAC_INC2NP()", {"240001", 73.5, 14, 59.5, "!"}},
      {"FAC_INC1NP() .AND. FAC_INC2NP()", {"240001", 73.5, 73.5, 0, ""}},
      {"FAC_INC1() .AND. FAC_INC2()", {"240001", 73.5, 0, 73.5, "!"}},
  };
  for (const Case& c : cases) {
    ws->rt.setVar("X_NRFAC", Value::chr(""));  // a fresh start at the total
    ASSERT_TRUE(eval(c.calls).logical()) << c.calls;
    EXPECT_EQ(current(), c.want) << c.calls;
  }
}

TEST_F(UnpaidSteps, InBracketModeTheOverdueGoIntoTheirBand) {
  // The band of a number of days late: its CFIX (1, 32, 62).
  ws->rt.registry().addCallable("COFCT", [](Runtime&, Args& a) {
    const double days = a[1].num();
    return Value::num(days <= 30 ? 1 : days <= 60 ? 32 : 62);
  });
  ws->rt.setVar("X_DATASF", Value::date(may(31)));
  ws->rt.setVar("ABANDS", eval("FUNI_CITINT('INT-NEINC')"));
  auto band = [this](int i) { return eval("ABANDS[" + std::to_string(i) + "][4]").num(); };
  // As the printed overdue list: 240001 settled, 240004 not yet due; 240002
  // 21 days late, the proforma 240005 15 days.
  const std::vector<Row> want = {{"240002", 68.98, 0, 68.98, ""}, {"240005", 1190, 0, 1190, ""}};
  EXPECT_EQ(walk("FAC_2SCADSKP(.T., ", ", ABANDS)"), want);
  EXPECT_DOUBLE_EQ(band(1), 0);  // the last skip found nothing
  EXPECT_DOUBLE_EQ(band(2), 0);
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.goTop().ok());
  ASSERT_TRUE(eval("FAC_2SCADSKP(.T., 0, ABANDS)").logical());
  EXPECT_DOUBLE_EQ(band(1), 68.98);
  // The stored amounts give the same rows.
  EXPECT_EQ(walk("FAC_1NEPSKP(.T., ", ", ABANDS)"), want);
  // 45 days late falls in the second band.
  ws->rt.setVar("X_DATASF", Value::date(Date::fromYmd(2024, 6, 24)));
  ASSERT_TRUE(fac.goTop().ok());
  ASSERT_TRUE(eval("FAC_1NEPSKP(.T., 0, ABANDS)").logical());
  EXPECT_EQ(ws->rt.getVar("X_NRFAC").str(), "240002");
  EXPECT_DOUBLE_EQ(band(1), 0);
  EXPECT_DOUBLE_EQ(band(2), 68.98);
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
