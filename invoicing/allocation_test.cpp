// The spreading of an exit quantity over lots: the rows it makes, the lots
// it skips, the rest on the last row, the walk that takes nothing.
#include "invoicing/allocation.h"

#include <gtest/gtest.h>

namespace qv::invoicing {
namespace {

// Sets stoci one above the wanted free amount and iesiri to 1, so stoci minus iesiri is exactly
// free: 4 gives 5 and 1, and -2 gives -1 and 1, an overdrawn lot. The purchase price pini is 7,
// unlike the 6 of request(), so a row's purchase price shows which of the two it came from.
AllocLot lot(const char* nr, double free, bool validated = true, const char* kind = "MR",
             double pvin = 11.9) {
  AllocLot l;
  l.nrtran = nr;
  l.gestKind = kind;
  l.stoci = free + 1;
  l.iesiri = 1;
  l.pini = 7;
  l.pcont = 8;
  l.pvin = pvin;
  l.receiptValidated = validated;
  return l;
}

// The sale price 11.9 equals the default pvin of lot(), so a shop lot matches unless a test gives
// it another price.
AllocRequest request(double quantity, const AllocLot& chosen) {
  AllocRequest q;
  q.quantity = quantity;
  q.chosen = chosen;
  q.delivery = 10;
  q.sale = 11.9;
  q.purchase = 6;
  q.book = 8;
  return q;
}

std::vector<double> quantities(const Allocation& a) {
  std::vector<double> v;
  for (const AllocRow& r : a.rows) v.push_back(r.quantity);
  return v;
}

TEST(Allocation, SpreadsOverTheLotsInOrder) {
  // Each case spreads 10. With 4/3/5 the third lot gives only the 3 still needed; with 4/3 the
  // last row takes 10 - 4 = 6 although its lot has 3, and the warning names both figures.
  const struct {
    const char* name;
    std::vector<AllocLot> lots;
    std::vector<double> want;
    std::string warning;
  } cases[] = {
      {"4/3/5", {lot("000001", 4), lot("000002", 3), lot("000003", 5)}, {4, 3, 3}, ""},
      {"4/3: the rest on the last row",
       {lot("000001", 4), lot("000002", 3)},
       {4, 6},
       "Ultimul lot are        3.000 si ar trebui        6.000"},
      {"an unvalidated receipt is skipped",
       {lot("000001", 4), lot("000002", 3, false), lot("000003", 5)},
       {4, 6},
       "Ultimul lot are        5.000 si ar trebui        6.000"},
      {"empty and overdrawn lots and another kind are skipped",
       {lot("000001", 4), lot("000002", 0), lot("000003", -2), lot("000004", 9, true, "EN"),
        lot("000005", 6)},
       {4, 6},
       ""},
  };
  for (const auto& c : cases) {
    const Allocation a = allocate(request(10, c.lots.front()), c.lots);
    EXPECT_EQ(quantities(a), c.want) << c.name;
    EXPECT_EQ(a.warning, c.warning) << c.name;
  }
  // The third case again, this time looking inside the rows: the second row must come from lot
  // 000003, as 000002 is not validated.
  const Allocation a = allocate(request(10, lot("000001", 4)),
                                {lot("000001", 4), lot("000002", 3, false), lot("000003", 5)});
  EXPECT_EQ(a.rows[1].nrtran, "000003");
  EXPECT_DOUBLE_EQ(a.rows[1].purchase, 7) << "each row takes its lot's purchase price";
  EXPECT_DOUBLE_EQ(a.rows[1].delivery, 10) << "the typed delivery price";
  EXPECT_DOUBLE_EQ(a.rows[1].book, 8);
}

TEST(Allocation, ShopLotsMatchTheSalePriceAndBookModelTakesBookPrice) {
  const AllocLot chosen = lot("000001", 2, true, "MA", 11.9);
  // Lot 000002 has enough stock but sells at 12.5 instead of 11.9, so the missing 5 - 2 = 3 must
  // come from 000003.
  const Allocation shop = allocate(request(5, chosen), {chosen, lot("000002", 9, true, "MA", 12.5),
                                                        lot("000003", 9, true, "MA")});
  EXPECT_EQ(quantities(shop), (std::vector<double>{2, 3}));
  EXPECT_EQ(shop.rows[1].nrtran, "000003");

  AllocRequest book = request(5, lot("000001", 2));
  book.bookModel = true;
  // The request has 10, 11.9 and 6 as its other prices and the lots have pini 7, so an 8 in all
  // three fields can only be a book price.
  const Allocation b = allocate(book, {lot("000001", 2), lot("000002", 9)});
  for (const AllocRow& r : b.rows) {
    EXPECT_DOUBLE_EQ(r.delivery, 8);
    EXPECT_DOUBLE_EQ(r.sale, 8);
    EXPECT_DOUBLE_EQ(r.purchase, 8);
  }
}

TEST(Allocation, AWalkThatTakesNothingKeepsTheRequestedRow) {
  const AllocLot chosen = lot("000007", 4, false), next = lot("000008", 5, false);
  const Allocation a = allocate(request(10, chosen), {chosen, next});
  // An assertion that stops the test, because the next lines index the first row.
  ASSERT_EQ(a.rows.size(), 1u);
  EXPECT_EQ(a.rows[0].nrtran, "000007");
  EXPECT_DOUBLE_EQ(a.rows[0].quantity, 10);
  EXPECT_DOUBLE_EQ(a.rows[0].purchase, 6) << "the prices typed in the form";
  EXPECT_FALSE(a.warning.empty());
}

TEST(Allocation, StartsOnlyAboveAPositiveFreeStock) {
  EXPECT_TRUE(needsAllocation(10, lot("1", 4)));
  EXPECT_FALSE(needsAllocation(4, lot("1", 4)));
  // A quantity above the free stock is not enough by itself: with nothing free, or less than
  // nothing, no spreading starts.
  EXPECT_FALSE(needsAllocation(10, lot("1", 0)));
  EXPECT_FALSE(needsAllocation(10, lot("1", -3)));
  EXPECT_FALSE(needsAllocation(4.0004, lot("1", 4))) << "3 decimals";
}

}  // namespace
}  // namespace qv::invoicing
