// Tests of the card lists' figures: the structure check, the accumulator
// and its identity, the age brackets and the penalty days, as tables of
// cases over cards written out by hand.
#include "accounts/card_figures.h"

#include <gtest/gtest.h>

namespace qv::accounts {
namespace {

Date jun(int d) {
  return Date::fromYmd(2024, 6, d);
}
Date may(int d) {
  return Date::fromYmd(2024, 5, d);
}

CardRow row(const char* kind, Date day, double debit, double credit, Date due = {}) {
  CardRow r;
  r.tipinr = kind;
  // Both dates get the same day, so these rows give equal results whether penalties() goes by
  // document date or not.
  r.data = r.datadoc = day;
  r.valfac = debit;
  r.valpla = credit;
  r.datascad = due;
  return r;
}

// A card: its rows and the totals row made of their sums.
std::vector<CardRow> card(std::vector<CardRow> rows) {
  // The totals row is dated 30 June because penalties() ends the last row's interval at the date
  // of the row after it.
  CardRow t = row(kTotals, jun(30), 0, 0);
  for (const CardRow& r : rows) t.valfac += r.valfac, t.valpla += r.valpla;
  rows.push_back(t);
  return rows;
}

TEST(CardFigures, StructureCheck) {
  const CardRow b = row(kOpening, may(31), 0, 0), c = row(kInvoice, jun(2), 1, 0),
                p = row(kCollection, jun(3), 0, 1), d = row(kTotals, jun(30), 1, 1);
  struct Case {
    std::vector<CardRow> rows;
    bool ok;
    std::size_t cards;
  };
  // In order: two good cards, an empty list, a card without its opening, one without its totals, a
  // second totals row, and a second opening inside a card.
  for (const Case& k :
       {Case{{b, c, p, d, b, d}, true, 2}, Case{{}, true, 0}, Case{{c, d}, false, 0},
        Case{{b, c}, false, 0}, Case{{b, d, d}, false, 0}, Case{{b, b, d}, false, 0}}) {
    std::vector<CardSpan> spans;
    EXPECT_EQ(cardSpans(k.rows, &spans), k.ok) << k.rows.size();
    // The count is compared only for accepted lists, since a refused one may have stored cards
    // already: opening, totals, totals leaves one behind.
    if (k.ok) {
      EXPECT_EQ(spans.size(), k.cards);
    }
  }
}

// Penalties at 0.10 %/day to 2024-06-30.
TEST(CardFigures, PenaltyDays) {
  struct Case {
    const char* what;
    std::vector<CardRow> rows;
    std::vector<long> days;
    std::vector<double> amounts;
  };
  // In the part payment, 1000 runs from 10 to 20 June at 1.00 a day, giving 10.00, then 600 runs
  // to 30 June at 0.60 a day, giving 6.00. The balance due on 25 May gets 30 days and not 36,
  // because counting starts on the eve of the period.
  const std::vector<Case> cases = {
      {"part payment",
       card({row(kOpening, may(31), 0, 0, jun(10)), row(kInvoice, jun(1), 1000, 0, jun(10)),
             row(kCollection, jun(20), 0, 400)}),
       {0, 10, 10},
       {0, 10.00, 6.00}},
      {"paid before its due date",
       card({row(kOpening, may(31), 0, 0, jun(30)), row(kInvoice, jun(1), 1000, 0, jun(30)),
             row(kCollection, jun(15), 0, 1000)}),
       {0, 0, 0},
       {0, 0, 0}},
      {"due in May, unpaid", card({row(kOpening, may(31), 1000, 0, may(25))}), {30}, {30.00}},
      {"no due date: the invoice's date",
       card({row(kOpening, may(31), 0, 0), row(kInvoice, jun(5), 500, 0)}),
       {0, 25},
       {0, 12.50}},
      {"collected late in two parts",
       card({row(kOpening, may(31), 300, 0, may(20)), row(kCollection, jun(4), 0, 100),
             row(kCollection, jun(14), 0, 200)}),
       {4, 10, 0},
       {1.20, 2.00, 0}},
  };
  for (const Case& c : cases) {
    std::vector<CardSpan> spans;
    // The assertion ends the test on a refused list, before spans[0] would be read from an empty
    // vector.
    ASSERT_TRUE(cardSpans(c.rows, &spans)) << c.what;
    const std::vector<Penalty> p =
        penalties(c.rows, spans[0], {.percent = 0.10, .start = jun(1), .when = jun(30)});
    // One penalty is expected for each row but the totals; equal sizes also keep the indexing
    // below in range.
    ASSERT_EQ(p.size(), c.days.size()) << c.what;
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].days, c.days[i]) << c.what << " row " << i;
      EXPECT_DOUBLE_EQ(p[i].amount, c.amounts[i]) << c.what << " row " << i;
    }
  }
}

TEST(CardFigures, AccumulatorAndAge) {
  const std::vector<CardRow> rows =
      card({row(kOpening, may(31), 700, 0, may(16)), row(kInvoice, jun(3), 300, 0, jun(12)),
            row(kCollection, jun(10), 0, 500)});
  std::vector<CardSpan> spans;
  ASSERT_TRUE(cardSpans(rows, &spans));
  Slots s = accumulate(rows, spans[0], true);
  EXPECT_DOUBLE_EQ(s[1], 700);
  EXPECT_DOUBLE_EQ(s[2], 300);
  EXPECT_DOUBLE_EQ(s[3], 500);
  EXPECT_DOUBLE_EQ(s[4], 500);
  EXPECT_TRUE(balanced(s));
  // The invoice's due date has replaced the opening row's 16 May, as the last such row wins.
  EXPECT_EQ(s.dueDate, jun(12));
  // 18 days overdue at the end of June: the 0-30 bracket.
  std::vector<Bracket> b = {{0, 30}, {31, 60}, {61, 99999}};
  age(s, jun(30), b);
  EXPECT_DOUBLE_EQ(s[5], 500);
  EXPECT_DOUBLE_EQ(b[0].amount, 500);
  // 500.00 at 45 days, and one with no due date counted from its date.
  Slots late;
  // age() reads only slot 4 and the two dates, so the slots can be filled by hand without a card.
  late[4] = 500;
  late.dueDate = may(16);
  age(late, jun(30), b);
  EXPECT_DOUBLE_EQ(b[1].amount, 500);
  Slots undated;
  undated[4] = 80;
  // From 1 March to 30 June is 121 days, which only the open bracket holds.
  undated.invoiceDate = Date::fromYmd(2024, 3, 1);
  age(undated, jun(30), b);
  EXPECT_DOUBLE_EQ(b[2].amount, 80);
  Slots early;
  early[4] = 10;
  early.dueDate = Date::fromYmd(2024, 7, 5);
  // Due on 5 July, this balance is not overdue on 30 June, so slot 5 keeps its zero.
  age(early, jun(30), b);
  EXPECT_DOUBLE_EQ(early[5], 0);
  EXPECT_EQ(bracketHeading(b[1]), (std::vector<std::string>{"31 - 60", "zile"}));
  EXPECT_EQ(bracketHeading(b[2]), (std::vector<std::string>{"61 -", "zile"}));
  // A card whose totals row disagrees with its rows.
  std::vector<CardRow> bad = rows;
  // Only the totals row changes: slot 4 becomes 501 while the rows still give 700 + 300 - 500 =
  // 500.
  bad.back().valfac += 1;
  EXPECT_FALSE(balanced(accumulate(bad, spans[0], true)));
}

}  // namespace
}  // namespace qv::accounts
