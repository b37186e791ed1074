// The annex listing: the order of the entries, the report printed from the
// temporary table, and a run that leaves no table behind.
#include "scripts/uitools/annex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/station.h"
#include "output/printer.h"
#include "platform/table/test_util.h"
#include "ui/toolkit/testkit.h"

namespace qv::scripts {
namespace {

// Checks the listing in three stages on a small directory tree: the sorted entries alone, the
// report printed to a file, and the complete run with its clean-up. The tree is built anew for
// each test and holds five entries, two directories and three files, which is the total the report
// has to show. Names in mixed case, a hidden file and a size above 999 give the sorting and the
// formatting something to act on.
struct Annexes : ::testing::Test {
  void SetUp() override {
    annex = dir.file("anexe");
    ::mkdir(annex.c_str(), 0775);
    ::mkdir((annex + "/zeta").c_str(), 0775);
    ::mkdir((annex + "/Alfa").c_str(), 0775);
    std::ofstream(annex + "/b.txt") << "bb";
    // 1234 bytes, so that the size must appear with its separator, as "1,234".
    std::ofstream(annex + "/A.TXT") << std::string(1234, 'a');
    std::ofstream(annex + "/.ascuns") << "h";
  }
  std::vector<std::string> names(const std::vector<ui::FileEntry>& e) {
    std::vector<std::string> out;
    for (const auto& x : e) out.push_back(x.name);
    return out;
  }
  table::testing::TempDir dir;
  std::string annex;
};

TEST_F(Annexes, DirectoriesFirstThenFilesByNameWithoutCaseHiddenIncluded) {
  // "." has a lower code than the letters, so ".ascuns" leads the files but still follows both
  // directories.
  EXPECT_EQ(names(annexEntries(Env::posix(), annex)),
            (std::vector<std::string>{"Alfa", "zeta", ".ascuns", "A.TXT", "b.txt"}));
}

TEST_F(Annexes, ReportListsEveryEntryAndTheCount) {
  std::string file = dir.file("ANX.DBF");
  ASSERT_TRUE(table::Table::create(Env::posix(), file, annexStructure()).ok());
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), file, {true, false}, nullptr, &t).ok());
  // Also leaves the table on its first record, where the report below starts.
  ASSERT_TRUE(fillAnnexTable(*t, annexEntries(Env::posix(), annex)));
  auto printed = std::make_shared<int>(0);
  Runtime rt;
  // The name is put into the company cache of this run; the check on the first printed line
  // expects to find it there.
  companyCache(rt).company = {{col::SH_NAME, Value::chr("ALFA COMERT SRL")}};
  output::PrintJob job = annexReport(rt, *t, annex, printed);
  output::PrintContext ctx;
  ctx.listDir = dir.path + "/";
  output::Printer p(ctx);
  ASSERT_TRUE(p.begin(job));
  ASSERT_TRUE(p.report(job, false));
  ASSERT_TRUE(p.end(job));
  // The file is named after the job's code, ANXLST, and lies in ctx.listDir.
  std::ifstream in(dir.file("ANXLST.LST"), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string list = ss.str();
  EXPECT_NE(list.substr(0, list.find("\r\n")).find("ALFA COMERT SRL"), std::string::npos) << list;
  for (std::string want : {std::string("Continut catalog anexe"), "Catalog anexe: " + annex,
                           std::string("Nume fisier/ catalog"), std::string("Dimensiune"),
                           std::string("<DIR>"), std::string("1,234"), std::string(".ascuns"),
                           std::string("Nr.total fisiere/ cataloage: 5")})
    EXPECT_NE(list.find(want), std::string::npos) << want;
  EXPECT_LT(list.find("Alfa"), list.find("b.txt"));
  EXPECT_EQ(*printed, 5);
  // Every row is one printed line, each heading stands over its own values
  // and the values stand apart: name, size (right-aligned in 17), date, time.
  std::vector<std::string> lines;
  // Steps over the two characters of each CR LF. A last line without one ends at list.size(), and
  // the next start, size + 2, ends the loop.
  for (std::size_t at = 0, nl; at < list.size(); at = nl + 2) {
    nl = list.find("\r\n", at);
    if (nl == std::string::npos) nl = list.size();
    lines.push_back(list.substr(at, nl - at));
  }
  // The first line that holds the text, or "" when none does. Case counts, so "Alfa" does not stop
  // at the "ALFA COMERT SRL" line.
  auto lineWith = [&](const std::string& text) {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return l;
    return std::string();
  };
  const std::string head = lineWith("Nume fisier/ catalog");
  auto over = [&head](const char* heading, std::size_t from, std::size_t to) {
    std::size_t at = head.find(heading);
    // The heading must lie wholly inside the half-open range from `from` to `to`.
    return at != std::string::npos && at >= from && at + std::strlen(heading) <= to;
  };
  for (const char* name : {"A.TXT", "Alfa"}) {
    const std::string row = lineWith(name);
    ASSERT_FALSE(row.empty()) << name;
    EXPECT_EQ(row.find_first_of("\r\f"), std::string::npos) << row;
    const std::size_t start = row.find(name);
    const std::size_t size = row.find_first_not_of(' ', start + std::strlen(name));
    // `end` is the blank after the size. The size is right-aligned in 17, so its column begins at
    // end - 17: "1,234" has 12 blanks before it there.
    const std::size_t end = row.find(' ', size);
    ASSERT_NE(end, std::string::npos) << row;
    EXPECT_TRUE(over("Nume fisier/ catalog", start, end - 17)) << head << "\n" << row;
    EXPECT_TRUE(over("Dimensiune", end - 17, end)) << head << "\n" << row;
    // The date takes end + 1 to end + 10 with its slashes at offsets 2 and 5, which gives end + 3
    // and end + 6; a blank stands on either side.
    EXPECT_EQ(row.substr(end, 1) + row[end + 3] + row[end + 6] + row[end + 11], " // ") << row;
    EXPECT_TRUE(over("Data", end + 1, end + 11)) << head << "\n" << row;
    // The time starts at end + 12, so its colons are at end + 14 and end + 17.
    EXPECT_EQ(std::string(1, row[end + 14]) + row[end + 17], "::") << row;
    EXPECT_TRUE(over("Ora", end + 12, end + 20)) << head << "\n" << row;
  }
}

TEST_F(Annexes, MissingDirectoryAndARunThatLeavesNoTableBehind) {
  Runtime rt;
  ui::TestKit kit;
  std::string error;
  EXPECT_FALSE(listAnnexes(rt, kit.tk, dir.file("nu-exista"), error));
  EXPECT_EQ(error, kAnnexDirMissing);

  // No temporary directory in the catalogue: no table anywhere else.
  EXPECT_FALSE(listAnnexes(rt, kit.tk, annex, error));
  EXPECT_EQ(error, kAnnexTableFailed);

  ::mkdir(dir.file("tmp").c_str(), 0775);
  CoreState& s = coreState(rt);
  CatalogueEntry tmp;
  tmp.alias = "tmp";
  tmp.dir = dir.file("tmp") + "/";
  s.registry.push_back(tmp);
  // Slot 1 is the entry just added, which tempDirectory reads as index 0.
  setSlot(rt, "tmp", 1);
  publishRegistry(rt);
  // The run opens its table in an area of its own and must come back to this one.
  s.areas.select(3);
  // No printer tables: no dialog, no list; the table is made and erased.
  error.clear();
  // A successful run does not touch `error`, which is why it was cleared first.
  EXPECT_TRUE(listAnnexes(rt, kit.tk, annex, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.areas.current(), 3);
  // Area 0 means that no open table has the alias any more.
  EXPECT_EQ(s.areas.areaOf("anexe"), 0);
  struct stat st {};
  // stat has to fail: the path is built as in listAnnexes, and the file must be gone.
  EXPECT_NE(::stat((tmp.dir + "ANXLST" + h_StatId() + ".DBF").c_str(), &st), 0);
}

}  // namespace
}  // namespace qv::scripts
