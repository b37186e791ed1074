/*
 * Checks the sub-memo container through getSubmemo and putSubmemo, comparing stored characters as
 * well as returned texts. Most cases build a container by chaining the put helper, then read it
 * back or alter it at fixed offsets. With two entries the lines start at offsets 10 and 30 and the
 * bodies at 50, which is what the numbers in the cases rely on. Refused writes are also checked to
 * leave the container as it was.
 */
#include "ui/memo/submemo.h"

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

// Takes the container by value, so calls can be nested and the caller's string stays available for
// comparison.
std::string put(std::string c, std::string_view name, std::string_view text) {
  EXPECT_EQ(putSubmemo(c, name, text), SubmemoResult::Ok);
  return c;
}

TEST(Submemo, StoredLayoutIsExact) {
  std::string c = put(put("", "A", "xyz"), "B", "12");
  EXPECT_EQ(c,
            "HSUBMEMO\r\n"
            "A          51    0\r\n"
            "B          54    0\r\n"
            "xyz12");
  EXPECT_EQ(getSubmemo(c, "A"), "xyz");
  EXPECT_EQ(getSubmemo(c, "B"), "12");
  EXPECT_EQ(getSubmemo(c, "C"), "");
  EXPECT_EQ(getSubmemo("", "A"), "");
}

// A's text grows from 3 to 18 characters, so B's start moves from 51 + 3 = 54 to 51 + 18 = 69.
TEST(Submemo, LongerTextMovesNextStartAndKeepsItsText) {
  std::string c = put(put("", "A", "xyz"), "B", "12");
  std::string d = put(c, "A", "a much longer text");
  EXPECT_NE(d.substr(30, 20), c.substr(30, 20));  // B's directory line moved
  EXPECT_EQ(d.substr(30, 20), "B          69    0\r\n");
  EXPECT_EQ(getSubmemo(d, "B"), "12");
  EXPECT_EQ(getSubmemo(d, "A"), "a much longer text");
}

TEST(Submemo, EmptyTextRemovesAndLastRemovalLeavesEmpty) {
  std::string c = put(put("", "A", "xyz"), "B", "12");
  std::string d = put(c, "A", "");
  EXPECT_EQ(getSubmemo(d, "A"), "");
  EXPECT_EQ(getSubmemo(d, "B"), "12");
  EXPECT_EQ(put(d, "B", ""), "");
  EXPECT_EQ(put(c, "Missing", ""), c);
}

// Both names cut to "PARAMETR", so the second put replaces the first text and one directory line
// remains.
TEST(Submemo, NamesAreTheirFirstEightCharacters) {
  std::string c = put("", "PARAMETRU1", "one");
  c = put(c, "PARAMETRU2", "two");
  EXPECT_EQ(getSubmemo(c, "PARAMETR"), "two");
  EXPECT_EQ(c.size(), 10u + 20u + 3u);
}

TEST(Submemo, OversizedResultIsRefusedUnchanged) {
  std::string c = put("", "A", std::string(99000, 'a'));
  std::string before = c;
  // B would start at 51 + 99000 = 99051, which still fits the field; it is the total of 50 +
  // 100000 characters that is refused.
  EXPECT_EQ(putSubmemo(c, "B", std::string(1000, 'b')), SubmemoResult::TooLong);
  EXPECT_EQ(c, before);
  // Exactly at the limit is still fine.
  std::string e;
  EXPECT_EQ(putSubmemo(e, "A", std::string(kSubmemoMax - 30, 'x')), SubmemoResult::Ok);
  EXPECT_EQ(e.size(), kSubmemoMax);
}

TEST(Submemo, LegacyPageDescriptionReadsAsOneEntry) {
  // 8 + 10 + 20 + 2 makes the 40 characters that the older form requires, leaving 30 characters of
  // text before the line end.
  std::string legacy = "PgDescr:" + std::string("66 2 3 80 ") + std::string(20, ' ') + "\r\n";
  legacy.resize(40, ' ');
  ASSERT_EQ(legacy.size(), 40u);
  auto t = getSubmemo(legacy, "PgDescr:");
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, legacy.substr(8, 30));
  std::string c = legacy;
  ASSERT_EQ(putSubmemo(c, "Other", "x"), SubmemoResult::Ok);
  // Writing another entry converts the older form: the description becomes a normal first line,
  // its text starting at 10 + 40 + 1 = 51.
  EXPECT_EQ(c.substr(10, 20), "PgDescr:   51    0\r\n");
  EXPECT_EQ(getSubmemo(c, "PgDescr:"), legacy.substr(8, 30));
}

TEST(Submemo, DamagedDirectoriesAreReportedNeverReadOutOfRange) {
  std::string good = put(put("", "A", "xyz"), "B", "12");
  // Overwrites in place, so the length stays the same. In A's line the start field is at 18 and
  // the check at 23; B's start is at 38 and its line end at 48.
  auto damage = [&](std::size_t at, std::string_view with) {
    std::string d = good;
    d.replace(at, with.size(), with);
    return d;
  };
  const std::string cases[] = {
      "not a container",   "HSUBMEMO\r\nA", damage(18, "99999"),  // A starts far past the end
      damage(38, "   52"),  // B starts inside A (still in order) is fine...
      damage(38, "   40"),  // ...but B before the bodies is not
      damage(38, "   ab"),  // not digits
      damage(18, "   61"),  // directory length not a whole line count
      damage(48, "\n\r"),   // line end broken
      good.substr(0, 45),   // cut inside the directory
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto r = getSubmemo(cases[i], "B");
    // Case 3 is the valid one: position 52 is offset 51, one character into "xyz", so B reads
    // "yz12".
    if (i == 3) {
      EXPECT_EQ(r, "yz12") << i;
      continue;
    }
    EXPECT_FALSE(r.has_value()) << i;
    std::string c = cases[i];
    EXPECT_EQ(putSubmemo(c, "B", "x"), SubmemoResult::Damaged) << i;
    EXPECT_EQ(c, cases[i]);
  }
  // A wrong check field on the entry read.
  EXPECT_FALSE(getSubmemo(damage(23, "    1"), "A").has_value());
  EXPECT_EQ(getSubmemo(damage(23, "    1"), "B"), "12");
}

}  // namespace
}  // namespace qv::ui
