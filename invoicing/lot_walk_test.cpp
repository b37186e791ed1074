// The walk of imported exit rows over the stock lots: the rows of a table
// of lot sets and quantities, and how a second row of the same key goes on.
#include "invoicing/lot_walk.h"

#include <gtest/gtest.h>

namespace qv::invoicing {
namespace {

// Runs the walk over small lot sets and compares the rows as one string. walkAll passes the same
// state through all the quantities of a case, so a second quantity shows how the walk resumes, and
// it expects each call to be accepted. The second test drives walkLots directly to check a change
// of key and a refusal.
std::vector<WalkRow> walkAll(WalkState& s, const std::vector<WalkLot>& lots,
                             const std::vector<double>& quantities) {
  std::vector<WalkRow> rows;
  for (double q : quantities) EXPECT_TRUE(walkLots(s, walkKey("01", "CALC01", q), lots, q, &rows));
  return rows;
}

// Quantities are written in thousandths as whole numbers, so 4 from lot 2 reads "2:4000 " and the
// comparison has no decimals to format.
std::string shown(const std::vector<WalkRow>& rows) {
  std::string out;
  for (const WalkRow& r : rows)
    out += std::to_string(r.rec) + ":" + std::to_string(static_cast<int>(r.quantity * 1000)) + " ";
  return out;
}

TEST(LotWalk, RowsOverTheLots) {
  // rec, validated, STOCI, IESIRI.
  const WalkLot open{1, false, 50, 0};
  struct Case {
    const char* name;
    std::vector<WalkLot> lots;
    std::vector<double> quantities;
    std::string rows;  // rec:quantity x 1000
  };
  // In the first case lot 1 is passed and lot 2 gives 6 of its 10; the second row takes the 4 left
  // there and 2 from lot 3. In the return case lot 3 is over-issued by 3, so it takes -2, then -1,
  // and the last -1 goes to lot 2.
  const std::vector<Case> cases = {
      {"free 10, rows 6 and 6, a next free lot",
       {open, {2, true, 10, 0}, {3, true, 5, 0}},
       {6, 6},
       "2:6000 2:4000 3:2000 "},
      {"the last free lot, then the zero-stock lot",
       {{2, true, 0, 3}, {3, true, 10, 0}},
       {6, 6},
       "3:6000 3:4000 2:2000 "},
      {"the last free lot, then the over-issued lot",
       {{2, true, 4, 6}, {3, true, 10, 0}},
       {6, 6},
       "3:6000 3:4000 2:2000 "},
      {"the last free lot and nothing else: the same lot",
       {{2, true, 10, 0}},
       {6, 6},
       "2:6000 2:6000 "},
      {"no free lot: the zero-stock lot takes all",
       {{2, true, 3, 3}, {3, true, 0, 0}},
       {4},
       "3:4000 "},
      {"no free lot, no zero-stock lot: the even lot", {{2, true, 3, 3}}, {4}, "2:4000 "},
      {"a return goes on the over-issued lot first",
       {{2, true, 10, 0}, {3, true, 2, 5}},
       {-2, -2},
       "3:-2000 3:-1000 2:-1000 "},
      {"lots of receipts not validated are passed", {open, {2, true, 1, 0}, open}, {3}, "2:3000 "},
      {"a quantity of 0 takes nothing", {{2, true, 10, 0}}, {0}, ""},
  };
  for (const Case& c : cases) {
    // A fresh state for each case, so no target or taken quantity leaks into the next.
    WalkState s;
    EXPECT_EQ(shown(walkAll(s, c.lots, c.quantities)), c.rows) << c.name;
  }
}

TEST(LotWalk, AnotherKeyStartsAgainAndNoValidatedLotRefuses) {
  const std::vector<WalkLot> lots = {{2, true, 10, 0}, {3, true, 5, 0}};
  WalkState s;
  std::vector<WalkRow> rows;
  ASSERT_TRUE(walkLots(s, walkKey("01", "CALC01", 6), lots, 6, &rows));
  // Another warehouse (another key): the walk starts again at the first lot.
  ASSERT_TRUE(walkLots(s, walkKey("02", "CALC01", 6), lots, 6, &rows));
  // Had the second call gone on from the first, it would have given 2:4000 and 3:2000.
  EXPECT_EQ(shown(rows), "2:6000 2:6000 ");
  EXPECT_NE(walkKey("01", "CALC01", 1), walkKey("01", "CALC01", -1));
  EXPECT_EQ(walkKey("    ", "CALC01", 1), "CALC01A");
  rows.clear();
  // The state still holds the earlier walk here, so the empty key below proves that a refusal
  // clears it.
  EXPECT_FALSE(walkLots(s, "X", {{2, false, 10, 0}}, 1, &rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(s.key.empty());
}

}  // namespace
}  // namespace qv::invoicing
