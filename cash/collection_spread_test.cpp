// The spread of a received amount over unpaid invoices: the greedy shares,
// the toggles and edits of the window, and the candidates of a firm.
#include "cash/collection_spread.h"

#include <gtest/gtest.h>

#include "cash/cash_testkit.h"
#include "invoicing/invoice_testkit.h"
#include "cash/collection_window.h"

namespace qv::cash {
namespace {

// Sets just the total; paid and share keep their default 0, so the open amount equals the given
// number.
std::vector<SpreadInvoice> open(std::vector<double> amounts) {
  std::vector<SpreadInvoice> out;
  for (double a : amounts) out.push_back({.total = a});
  return out;
}

std::vector<double> shares(const std::vector<SpreadInvoice>& v) {
  std::vector<double> out;
  for (const SpreadInvoice& i : v) out.push_back(i.share);
  return out;
}

// Amounts 600, 300 and 500 against 1000 make the third invoice take the remaining 100. Every later
// step works on the same vector, so the order of the steps matters.
TEST(CollectionSpread, GreedyThenToggledAndEdited) {
  std::vector<SpreadInvoice> v = open({600, 300, 500});
  EXPECT_DOUBLE_EQ(spreadGreedy(v, 1000), 0);
  EXPECT_EQ(shares(v), (std::vector<double>{600, 300, 100}));
  // Clearing the first share frees its 600 and leaves the others alone; the second toggle takes
  // min(600, 600) and restores the greedy result.
  toggleShare(v, 0, 1000);
  EXPECT_DOUBLE_EQ(leftOf(v, 1000), 600);
  toggleShare(v, 0, 1000);
  EXPECT_EQ(shares(v), (std::vector<double>{600, 300, 100}));
  EXPECT_DOUBLE_EQ(leftOf(v, 1000), 0);
  // An edit between 0 and the smaller of the open amount and share + left.
  struct Case {
    std::size_t at;
    double share;
    std::string why;
  };
  // The cases build on one another. Raising the third share to 150 is refused while nothing is
  // left, and taken once the second drops from 300 to 250 and frees 50. The last case then fails
  // because the limit is min(500, 150 + 0) = 150.
  for (const Case& c : std::vector<Case>{{2, 150, kBadShare},
                                         {1, -1, kBadShare},
                                         {1, 250, ""},
                                         {2, 150, ""},
                                         {2, 501, kBadShare}})
    EXPECT_EQ(editShare(v, c.at, c.share, 1000), c.why) << c.at << " " << c.share;
  EXPECT_EQ(shares(v), (std::vector<double>{600, 250, 150}));
  // A paid part counts: open = total - paid.
  std::vector<SpreadInvoice> paid = {{.total = 100, .paid = 40}};
  // The invoice takes 100 - 40 = 60, so 1000 - 60 = 940 remains.
  EXPECT_DOUBLE_EQ(spreadGreedy(paid, 1000), 940);
  EXPECT_DOUBLE_EQ(paid[0].share, 60);
}

class SpreadCandidates : public testing::Cash {};

// Invoices are added out of date order, so the result proves the sort by date as well as the
// filters. Four of the six each break one condition, named beside them, and must stay out.
TEST_F(SpreadCandidates, LeiInvoicesOfTheFirmOldestFirst) {
  auto add = [&](const char* nr, const char* client, int day, const char* state, double total,
                 const char* currency = "") {
    invoicing::testing::addHeader(*ws, "MVF", "FACT", nr, "", state,
                                  {{"CODBENEF", Value::chr(client)},
                                   {"CODL", Value::chr("F")},
                                   {"MONEDA", Value::chr(currency)},
                                   {"DATAFAC", Value::date(Date::fromYmd(2024, 3, day))},
                                   {"VALINC", Value::num(total)}});
  };
  add("000201", "0001", 5, "V  ", 600);
  add("000202", "0001", 2, "V  ", 300);
  add("000203", "0001", 8, "   ", 900);         // not validated
  add("000204", "0002", 3, "P  ", 500);         // another firm
  add("000205", "0001", 4, "V  ", 200, "EUR");  // in a currency
  add("000206", "0001", 20, "V  ", 100);        // after the date
  std::vector<SpreadInvoice> v;
  double left = 0;
  std::string message;
  ASSERT_TRUE(h_UseAlias(ws->rt, {"firm"}));
  ASSERT_TRUE(incMRepS(ws->rt, Value::chr("0001"), Value::num(1000),
                       Value::date(Date::fromYmd(2024, 3, 15)), &v, &left, &message))
      << message;
  // The invoice of 2 March comes before the one of 5 March, although it was added later. Their 300
  // and 600 use up 900 of the 1000, which gives the 100 left.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].number, "000202");
  EXPECT_EQ(v[1].number, "000201");
  EXPECT_DOUBLE_EQ(left, 100);
  // An amount of 0 fails the parameter check before the firm is looked up.
  EXPECT_FALSE(incMRepS(ws->rt, Value::chr("0001"), Value::num(0),
                        Value::date(Date::fromYmd(2024, 3, 15)), &v, &left, &message));
  EXPECT_EQ(message, "Functia h_IncMRepS - parametri incorecti!");
  // Valid parameters with an unknown firm code get past the first check and bring back the reason
  // set by spreadCandidates.
  EXPECT_FALSE(incMRepS(ws->rt, Value::chr("7777"), Value::num(10),
                        Value::date(Date::fromYmd(2024, 3, 15)), &v, &left, &message));
  EXPECT_EQ(message, "Firma negasita 7777 in firme");
}

}  // namespace
}  // namespace qv::cash
