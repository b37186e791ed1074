// The cell buffer: clipping, boxes, scrolling, saved regions, damage.
#include "platform/term/cells.h"

#include <gtest/gtest.h>

namespace qv::term {
namespace {

// Checks the cell buffer through its public calls: clipping at the edges, saved regions, scrolling
// and the record of changed columns. Each test builds its own 25 x 80 buffer, so none depends on
// another.
TEST(CellBuffer, WritesAreClippedAndNeverScroll) {
  CellBuffer b(25, 80);
  b.text(24, 75, "abcdefgh", 0x1F);
  EXPECT_EQ(b.rowText(24).substr(75), "abcde");
  EXPECT_EQ(b.at(24, 79).attr, 0x1F);
  b.text(-1, 0, "x", 0x07);
  b.text(3, -2, "xyz", 0x07);  // starts left of the screen: only "z" lands
  EXPECT_EQ(b.rowText(3).substr(0, 2), "z ");
  EXPECT_EQ(b.rowText(0), std::string(80, ' '));
}

TEST(CellBuffer, SaveRestoreIsByteExact) {
  CellBuffer b(25, 80);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      b.put(r, c, Cell{static_cast<std::uint8_t>(r * 7 + c), static_cast<Attr>(c)});
  // The whole screen is kept as the reference, so the final comparison also catches a box or
  // restore that strays outside its rectangle.
  std::string before = b.save(0, 0, 24, 79);
  ASSERT_EQ(before.size(), 25u * 80 * 2);
  std::string under = b.save(5, 10, 12, 40);
  b.box(5, 10, 12, 40, "\xda\xc4\xbf\xb3\xd9\xc4\xc0\xb3 ", 0x1E);
  EXPECT_EQ(b.at(5, 10).ch, 0xDA);
  EXPECT_EQ(b.at(12, 40).ch, 0xD9);
  EXPECT_EQ(b.at(8, 20).ch, ' ');
  b.restore(5, 10, 12, 40, under);
  EXPECT_EQ(b.save(0, 0, 24, 79), before);
}

TEST(CellBuffer, ScrollMovesRowsInsideTheRectangle) {
  CellBuffer b(25, 80);
  for (int r = 0; r < 5; ++r) b.text(r, 0, std::string(1, static_cast<char>('a' + r)), 0x07);
  // Rows a b c d e become c d e . . and the later scroll by -1 turns them into - c d e . with the
  // last row pushed out.
  b.scroll(0, 0, 4, 0, 2, Cell{'.', 0x07});
  EXPECT_EQ(b.at(0, 0).ch, 'c');
  EXPECT_EQ(b.at(2, 0).ch, 'e');
  EXPECT_EQ(b.at(4, 0).ch, '.');
  b.scroll(0, 0, 4, 0, -1, Cell{'-', 0x07});
  EXPECT_EQ(b.at(0, 0).ch, '-');
  EXPECT_EQ(b.at(1, 0).ch, 'c');
}

TEST(CellBuffer, DamageCoversOnlyChangedCells) {
  CellBuffer b(25, 80);
  // Construction marks every row as changed, so the damage has to be cleared before it can be
  // measured.
  b.clearDamage();
  b.text(3, 10, "ab", 0x07);
  b.put(3, 40, Cell{'z', 0x07});
  b.put(4, 0, Cell{' ', 0x07});  // unchanged: no damage
  EXPECT_EQ(b.damage(3).first, 10);
  EXPECT_EQ(b.damage(3).last, 40);
  EXPECT_TRUE(b.damage(4).empty());
}

}  // namespace
}  // namespace qv::term
