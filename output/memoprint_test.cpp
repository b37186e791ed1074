/*
 * Prints memos through a real Printer into a list file in a temporary folder, then compares the
 * bytes of that file with the expected layout. The helpers supply the folder, a context with a
 * fixed clock and a narrow job, so dates, widths and page breaks are known beforehand. Each
 * printing test runs begin, printMemo and end in that order, and reads the file after end has
 * closed it.
 */
#include "output/memoprint.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::output {
namespace {

namespace fs = std::filesystem;

// Declared before the Printer in each test, so it is destroyed after it, when the output is
// already closed.
struct Dir {
  fs::path path = fs::temp_directory_path() / ("qv_memo_" + std::to_string(::getpid()));
  Dir() { fs::create_directories(path); }
  ~Dir() { fs::remove_all(path); }
  std::string dir() const { return path.string() + "/"; }
  // Binary mode keeps the carriage returns, which the expected strings contain.
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

PrintContext context(const Dir& d) {
  PrintContext c;
  c.listDir = d.dir();
  c.clock = [] { return Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0}; };
  return c;
}

// Flag D sends the output to MEMO.LST in the list folder. Equal odd and even margins give every
// page the same two leading blanks.
PrintJob memoJob(int pageLength, int bottom) {
  PrintJob j;
  j.flags = "D";
  j.code = "MEMO";
  j.name = "Nota";
  j.lineWidth = 30;
  j.pageLength = pageLength;
  j.bottomMargin = bottom;
  j.leftOdd = j.leftEven = 2;
  j.titles = {[] { return std::optional<std::string>("TITLU"); }};
  return j;
}

TEST(MemoPrint, LinesFollowBreaksTabsAndWidth) {
  auto l = memoLines("a\tb\r\nsoft\x8D\nline\n" + std::string(25, 'x') + "\r\n\r\n\r\n", 4, 10);
  std::vector<std::string> want = {
      "a   b", "soft", "line", std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')};
  EXPECT_EQ(l, want);
}

// Header and title take rows 0 and 1, so five lines fit before the footer at row 7; the other four
// go to page 2.
TEST(MemoPrint, PagesCarryHeaderTitlesAndPageFooters) {
  Dir d;
  Printer p(context(d));
  PrintJob j = memoJob(10, 3);
  std::string text;
  for (int i = 1; i <= 9; ++i) text += "Rind " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(p.begin(j));
  ASSERT_TRUE(printMemo(p, j, text));
  ASSERT_TRUE(p.end(j));
  std::string got = d.read("MEMO.LST");
  std::string head1 = "  Nota" + std::string(10, ' ') + "09.03.26 Pag.  1\r\n";
  std::string title = "  " + std::string(12, ' ') + "TITLU\r\n";
  std::string want = head1 + title;
  for (int i = 1; i <= 5; ++i) want += "  Rind " + std::to_string(i) + "\r\n";
  // The footer has 6 characters, so (30 - 6) / 2 gives 12 blanks after the margin.
  want += "  " + std::string(12, ' ') + "- 1. -";
  ASSERT_EQ(got.substr(0, want.size()), want) << got;
  EXPECT_NE(got.find("09.03.26 Pag.  2\r\n"), std::string::npos);
  EXPECT_NE(got.find("  Rind 9\r\n"), std::string::npos);
  EXPECT_NE(got.find("- 2. -"), std::string::npos);
  EXPECT_EQ(got.find("Rind 10"), std::string::npos);
}

TEST(MemoPrint, SinglePageHasNoFooterAndRangeSkipsPages) {
  Dir d;
  Printer p(context(d));
  PrintJob j = memoJob(10, 3);
  ASSERT_TRUE(p.begin(j));
  ASSERT_TRUE(printMemo(p, j, "Un rind\r\n"));
  ASSERT_TRUE(p.end(j));
  EXPECT_EQ(d.read("MEMO.LST").find("- 1. -"), std::string::npos);

  PrintJob r = memoJob(10, 3);
  r.firstPage = 2;
  r.lastPage = 2;
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "Rind " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(p.begin(r));
  EXPECT_TRUE(printMemo(p, r, text));
  ASSERT_TRUE(p.end(r));
  std::string got = d.read("MEMO.LST");
  EXPECT_EQ(got.find("Rind 5\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("Rind 6\r\n"), std::string::npos);
  EXPECT_EQ(got.find("Rind 11"), std::string::npos);
}

TEST(MemoPrint, EscStopsWithTheMessage) {
  Dir d;
  PrintContext c = context(d);
  int calls = 0;
  // The page start makes the first call and each line one more, so the fourth call stops the
  // printing before "c".
  c.escPressed = [&] { return ++calls > 3; };
  std::string msg;
  c.message = [&](const std::string& m) { msg = m; };
  Printer p(c);
  // Page length 0 means one endless page without a footer.
  PrintJob j = memoJob(0, 1);
  ASSERT_TRUE(p.begin(j));
  EXPECT_FALSE(printMemo(p, j, "a\nb\nc\nd\ne\nf\n"));
  p.end(j);
  EXPECT_EQ(msg, "Listare intrerupta !");
  EXPECT_NE(d.read("MEMO.LST").find("Listare intrerupta !"), std::string::npos);
  std::string err;
  EXPECT_FALSE(printTextFile(p, j, d.dir() + "nu_exista.txt", &err));
  EXPECT_EQ(err, "Fisier inexistent: " + d.dir() + "nu_exista.txt !");
  // A name that is there but cannot be read as a file is said apart.
  std::filesystem::create_directory(d.dir() + "catalog");
  EXPECT_FALSE(printTextFile(p, j, d.dir() + "catalog", &err));
  EXPECT_EQ(err, "Eroare deschidere fisier: " + d.dir() + "catalog");
}

}  // namespace
}  // namespace qv::output
