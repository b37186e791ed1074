// Printer escape sequences: readable and stored forms, routing prefixes.
#include "core/printer_codes.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Checks two pairs of conversions: sequences between comma-separated hex tokens and readable text,
// and a stored sequence between its routing prefix and the remaining codes. The first test also
// covers the single-token helpers and the unchanged text handed back on failure. The second splits
// a sequence and merges the parts again, with one case where the merged text differs from the
// input.
TEST(PrinterCodes, ReadableAndStoredForms) {
  struct Case {
    const char* hex;
    const char* readable;
  };
  const Case cases[] = {
      {"1B,45", "Esc,E"}, {"1B,28,73,31,30,48", "Esc,(,s,1,0,H"}, {"0D,0A", "0D,0A"}};
  for (const auto& c : cases) {
    std::string text, hex;
    // The trailing blanks stand for a fixed-width field: the result must keep the padded length,
    // so the comparison below looks at the leading part.
    std::string padded = std::string(c.hex) + "      ";
    ASSERT_TRUE(x_SHex2SCar(padded, &text)) << c.hex;
    EXPECT_EQ(text.size(), padded.size());
    EXPECT_EQ(text.substr(0, std::string(c.readable).size()), c.readable);
    std::string readable = std::string(c.readable) + std::string(20, ' ');
    ASSERT_TRUE(x_SCar2SHex(readable, &hex)) << c.readable;
    EXPECT_EQ(hex.substr(0, std::string(c.hex).size()), c.hex);
  }
  std::string out;
  // Lower-case digits, a wrong separator, a half token and non-hex text are refused.
  for (const char* bad : {"1b,45", "1B;45", "1B,4", "XY"}) {
    EXPECT_FALSE(x_SHex2SCar(bad, &out)) << bad;
    EXPECT_EQ(out, bad);
  }
  EXPECT_FALSE(x_SCar2SHex("Esc,abc", &out));
  EXPECT_EQ(out, "Esc,abc");
  // A trailing comma means a blank as the last token.
  ASSERT_TRUE(x_SCar2SHex("esc,    ", &out));
  EXPECT_EQ(out.substr(0, 5), "1B,20");
  EXPECT_EQ(hex2Car("41"), "A");
  EXPECT_EQ(hex2Car("1B"), "1B");
  EXPECT_EQ(car2Hex('\x1b'), "1B");
  int pos = 1;
  EXPECT_EQ(getHex("1B,45", &pos), "1B");
  // Positions count from 1. The first token moves 1 to 4, past its comma; the last one stops at 6,
  // one past the text.
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(getHex("1B,45", &pos), "45");
  EXPECT_EQ(pos, 6);
}

TEST(PrinterCodes, RoutingPrefixSplitsAndMergesBack) {
  const std::string seq = "1B,44,4F,53,1B,70,4C,50,54,00,1B,45";
  SeqRoute r = x_SplitSIni("", seq);
  EXPECT_EQ(r.kind, "DOS");
  EXPECT_EQ(r.name, "LPT" + std::string(47, ' '));
  EXPECT_TRUE(r.named);
  EXPECT_EQ(r.rest.substr(0, 6), "1B,45 ");
  EXPECT_EQ(r.rest.size(), 200u);
  EXPECT_EQ(x_MergeSIni("", r), seq);

  SeqRoute m = x_SplitSIni("M", seq);
  EXPECT_EQ(m.rest.substr(0, 6), "Esc,E ");
  EXPECT_EQ(x_MergeSIni("M", m), seq);

  // Escape d names a DOS device without marking it named.
  SeqRoute d = x_SplitSIni("", "1B,44,4F,53,1B,64,50,52,4E,0D,1B,45");
  EXPECT_FALSE(d.named);
  EXPECT_EQ(d.name.substr(0, 4), "PRN ");
  EXPECT_EQ(d.rest.substr(0, 8), "0D,1B,45");
  // The 0D ends the name but stays in the rest, so merging writes its own 00 before it.
  EXPECT_EQ(x_MergeSIni("", d), "1B,44,4F,53,1B,64,50,52,4E,00,0D,1B,45");

  SeqRoute none = x_SplitSIni("", "1B,45");
  EXPECT_EQ(none.kind, "   ");
  EXPECT_EQ(none.rest.substr(0, 5), "1B,45");
  SeqRoute win = x_SplitSIni("", "1B,57,49,4E,1B,45");
  EXPECT_EQ(win.kind, "WIN");
  EXPECT_FALSE(win.named);
  EXPECT_EQ(win.rest.substr(0, 5), "1B,45");
}

}  // namespace
}  // namespace qv
