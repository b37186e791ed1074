/*
 * Checks that a LineReader finds the same lines at the same offsets in both directions. Each case
 * is written to a temporary file, read from offset 0 by following next, then read again from
 * size() by following prevStart. Both walks must give the expected texts, and their offsets must
 * agree.
 */
#include "ui/viewer/linereader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qv::ui {
namespace {

struct Lines {
  std::vector<std::string> text;
  std::vector<std::uint64_t> offsets;
};

Lines forwards(LineReader& r) {
  Lines out;
  std::uint64_t off = 0, next = 0;
  std::string t;
  while (r.lineAt(off, t, next)) {
    out.text.push_back(t);
    out.offsets.push_back(off);
    off = next;
  }
  return out;
}

Lines backwards(LineReader& r) {
  Lines out;
  // size() already leaves out a final Ctrl-Z, so this walk starts where the forward one ends.
  std::uint64_t off = r.size(), s = 0, next = 0;
  std::string t;
  // From the end: the last line, then each one before.
  while (r.prevStart(off, s)) {
    r.lineAt(s, t, next);
    out.text.insert(out.text.begin(), t);
    out.offsets.insert(out.offsets.begin(), s);
    off = s;
  }
  return out;
}

TEST(LineReader, ForwardsAndBackwardsAgree) {
  char tmpl[] = "/tmp/qv_lines_XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::string f = dir + "/T.TXT";
  std::string big(5000, 'x');
  struct Case {
    std::string bytes;
    int width;
    bool wrap;
    std::vector<std::string> lines;
  };
  // With width 3 and wrapping, "abcdefg\r\nhi" has lines at 0, 3, 6 and 9. Going back from 9, the
  // line end is dropped, leaving end 7, and (7 - 0 - 1) / 3 * 3 = 6 finds "g".
  const Case cases[] = {
      {"a\r\nbb\nccc\rd\n\re", 80, false, {"a", "bb", "ccc", "d", "e"}},
      {"a\r\n\r\nb\r\n", 80, false, {"a", "", "b"}},
      {"t\tab\r\n", 80, false, {"t ab"}},
      {"abcdefg\r\nhi", 3, true, {"abc", "def", "g", "hi"}},
      {"abcdef\r\nhi", 3, true, {"abc", "def", "hi"}},
      {"abcdefg\r\nhi", 3, false, {"abc", "hi"}},
      {big + "\r\n" + "end", 1024, false, {big.substr(0, 1024), "end"}},
      {"", 80, false, {}},
      // The end-of-file byte of a text file written by the system is no
      // character of its last line; one inside the text stays.
      {"a\r\nb\r\n\x1A", 80, false, {"a", "b"}},
      {"a\r\nb\x1A", 80, false, {"a", "b"}},
      {"\x1A", 80, false, {}},
      {"a\x1A"
       "b\r\n",
       80,
       false,
       {"a\x1A"
        "b"}},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the reader opens it.
    std::ofstream(f, std::ios::binary) << c.bytes;
    LineReader r(Env::posix());
    ASSERT_TRUE(r.open(f, c.width, c.wrap).ok());
    Lines fw = forwards(r);
    EXPECT_EQ(fw.text, c.lines) << testing::PrintToString(c.bytes);
    Lines bw = backwards(r);
    EXPECT_EQ(bw.text, c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(bw.offsets, fw.offsets) << testing::PrintToString(c.bytes);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::ui
