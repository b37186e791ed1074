// Stored lists: the catalogue keeps one record per list code, and a page
// range of a stored list reprints exactly its lines.
#include "output/storedlists.h"
#include "output/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/os/env.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

struct Dir {
  fs::path path = fs::temp_directory_path() / ("qv_lst_" + std::to_string(::getpid()));
  Dir() { fs::create_directories(path); }
  ~Dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const char* n) const { return (path / n).string(); }
};

// Prints through a stand-in for the print command that copies to a file.
PrintContext copyingContext(const std::string& out) {
  PrintContext c;
  c.printerPath = "|";
  c.printCommand = [out](const std::string&, const std::string&) {
    return std::vector<std::string>{"/bin/sh", "-c", "cat > \"$0\"", out};
  };
  return c;
}

TEST(StoredLists, PagesTwoToThreeOfFive) {
  Dir d;
  std::string list = d.file("L.LST");
  std::string body =
      "INI"
      "p1a\r\np1b\r\n\fp2a\r\np2b\r\n\fp3a\r\n\fp4a\r\n\fp5a\r\n";
  std::ofstream(list, std::ios::binary) << body;
  ListEntry e;
  e.appCode = "o";
  e.code = "L";
  e.pageLength = 60;
  e.seqLength = 3;
  std::string out = d.file("printed");
  Printer p(copyingContext(out));
  std::string err;
  ASSERT_TRUE(printStoredList(p, e, list, 2, 3, &err)) << err;
  EXPECT_EQ(readFile(out),
            "INI"
            "p2a\r\np2b\r\n\fp3a\r\n");

  std::string gone = d.file("GONE.LST");
  EXPECT_FALSE(printStoredList(p, e, gone, 1, 1, &err));
  EXPECT_EQ(err, "Fisierul " + gone + " nu exista");
}

TEST(StoredLists, LineTerminators) {
  auto lines = splitListLines("a\r\nb\n\rc\rd\ne\ff");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].end, "\r\n");
  EXPECT_EQ(lines[1].end, "\n\r");
  EXPECT_EQ(lines[2].end, "\r");
  EXPECT_EQ(lines[3].end, "\n");
  EXPECT_EQ(lines[4].end, "\f");
  EXPECT_EQ(lines[5].text, "f");
  EXPECT_EQ(lines[5].end, "");
}

// The screen shows a stored list without its printer's sequences: the
// initialisation text, PCL and ESC/P commands and bare control bytes go,
// lines, form feeds and the code-page-852 text stay.
TEST(StoredLists, ScreenTextWithoutDeviceSequences) {
  struct Case {
    std::string bytes;
    int seq;
    std::string shown;
  };
  const std::string esc = "\x1B";
  const std::vector<Case> cases = {
      {esc + "E" + esc + "(s3TLista\r\n", 0, "Lista\r\n"},             // PCL reset and font
      {esc + "E" + esc + "&l1OLista", 2, "Lista"},                     // initialisation text
      {"A" + esc + "(s1B" + "gros" + esc + "(s0BB\f", 0, "AgrosB\f"},  // bold on, off
      {"\x0F" + std::string("mic\x12 ") + esc + "P" + esc + "W\x01lat", 0, "mic lat"},
      {"a\tb\r\n\x8A\xA0\n", 0, "a\tb\r\n\x8A\xA0\n"},  // tabs and 852 letters kept
      {"Lista" + esc, 0, "Lista"},                      // cut short at the end
      {"ab", 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(screenListText(c.bytes, c.seq), c.shown) << c.bytes;
}

TEST(StoredLists, SameCodeTwiceKeepsOneRecord) {
  Dir d;
  table::Structure s = {{"APPL_CODE", 'C', 1, 0}, {"LISTCODE", 'C', 8, 0}, {"LISTNAME", 'C', 25, 0},
                        {"LDATE", 'D', 8, 0},     {"LTIME", 'C', 5, 0},    {"PG_WIDTH", 'N', 4, 0},
                        {"PG_LEN", 'N', 4, 0},    {"PG_NB", 'N', 4, 0},    {"LPRT", 'C', 10, 0},
                        {"LPAP", 'C', 10, 0},     {"LSEQ", 'N', 4, 0},     {"NB_UPD", 'N', 6, 0}};
  std::string path = d.file("LST.DBF");
  ASSERT_TRUE(table::Table::create(Env::posix(), path, s).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), path, table::OpenMode{}, nullptr, &t).ok());
  ListEntry e;
  e.appCode = "o";
  e.code = "STOC";
  e.name = "Stocuri";
  e.date = Date::fromYmd(2026, 3, 1);
  e.pages = 3;
  e.printer = "EPSON";
  ASSERT_TRUE(registerList(*t, e).ok());
  e.date = Date::fromYmd(2026, 3, 9);
  e.pages = 5;
  e.printer = "LASER";
  ASSERT_TRUE(registerList(*t, e).ok());
  EXPECT_EQ(t->lastRec(), 1u);
  t->goTop();
  EXPECT_EQ(t->get(t->fieldPos("PG_NB")).num(), 5);
  EXPECT_EQ(t->get(t->fieldPos("LDATE")).date().day, Date::fromYmd(2026, 3, 9).day);
  EXPECT_EQ(t->get(t->fieldPos("LPRT")).str(), "LASER     ");
  EXPECT_EQ(t->get(t->fieldPos("NB_UPD")).num(), 1);

  // Deleted, the record is not reused: the next print appends a new one,
  // and a second open of the catalogue (another workstation) then updates
  // that one.
  ASSERT_TRUE(t->goTo(1).ok());
  ASSERT_TRUE(t->lockRecord(1).ok());
  ASSERT_TRUE(t->deleteRecord().ok());
  ASSERT_TRUE(t->unlockRecord(1).ok());
  ASSERT_TRUE(registerList(*t, e).ok());
  EXPECT_EQ(t->lastRec(), 2u);
  std::unique_ptr<table::Table> other;
  ASSERT_TRUE(table::Table::open(Env::posix(), path, table::OpenMode{}, nullptr, &other).ok());
  e.pages = 7;
  ASSERT_TRUE(registerList(*other, e).ok());
  EXPECT_EQ(other->lastRec(), 2u);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(t->get(t->fieldPos("PG_NB")).num(), 7);
  EXPECT_EQ(t->get(t->fieldPos("NB_UPD")).num(), 1);
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_TRUE(t->deleted());
  other->close();
  t->close();
}

}  // namespace
}  // namespace qv::output
