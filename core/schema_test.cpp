// Tests of the schema and of the demo database built from it: the catalogue
// lists every entry, every table opens with its structure and index keys,
// the rows a first run needs are there, and an outside DBF reader agrees.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "core/catalogue.h"
#include "core/schema.h"
#include "core/schema_build.h"
#include "core/schema_demo.h"
#include "core/schema_demo_packages.h"
#include "core/schema_qkald.h"
#include "core/submemo_port.h"
#include "platform/os/fault_env.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

extern char** environ;

namespace qv::schema {
namespace {

struct TempDir {
  TempDir() {
    char t[] = "/tmp/qv_schema_XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string path;
};

std::unique_ptr<table::Table> openShared(const std::string& file) {
  std::unique_ptr<table::Table> t;
  Status s =
      table::Table::open(Env::posix(), file, {.exclusive = false, .readOnly = true}, nullptr, &t);
  EXPECT_TRUE(s.ok()) << s.toString();
  return t;
}

std::string field(table::Table& t, const char* name) {
  int p = t.fieldPos(name);
  EXPECT_GT(p, 0) << name;
  return p ? trimBlanks(t.get(p).str()) : "";
}

// All records of a table as {field name -> trimmed text / value}.
std::vector<std::map<std::string, Value>> rows(table::Table& t) {
  std::vector<std::map<std::string, Value>> out;
  EXPECT_TRUE(t.goTop().ok());
  while (!t.eof()) {
    std::map<std::string, Value> r;
    for (int i = 1; i <= t.fieldCount(); ++i) {
      Value v = t.get(i);
      if (v.isText()) v = Value::chr(trimBlanks(v.str()));
      r[t.fields()[static_cast<std::size_t>(i - 1)].name] = v;
    }
    out.push_back(std::move(r));
    EXPECT_TRUE(t.skip(1).ok());
  }
  return out;
}

// ---- the schema itself ------------------------------------------------------

TEST(Schema, EntriesAreWellFormed) {
  std::set<std::string> aliases, files;
  for (const TableSchema& t : knownTables()) {
    SCOPED_TRACE(t.alias);
    EXPECT_TRUE(aliases.insert(t.alias).second) << "duplicate alias";
    EXPECT_LE(t.alias.size(), 4u);
    EXPECT_TRUE(std::none_of(t.alias.begin(), t.alias.end(),
                             [](char c) { return std::isupper(static_cast<unsigned char>(c)); }));
    EXPECT_FALSE(t.title.empty());
    EXPECT_LE(t.indexes.size(), 8u);
    if (t.isDirectory()) {
      EXPECT_TRUE(t.fields.empty());
      EXPECT_FALSE(t.path.empty()) << "a directory entry needs a directory";
      continue;
    }
    if (t.isOutsideFile()) continue;
    EXPECT_TRUE(files.insert(t.path + "/" + t.name).second) << "two entries share a file";
    EXPECT_LE(t.name.size(), 8u);
    table::Structure f = t.fields;
    EXPECT_TRUE(table::normalizeStructure(f).ok());
    EXPECT_EQ(f.size(), t.fields.size());
    if (!t.indexes.empty()) {
      EXPECT_EQ(t.key, t.indexes[0].key) << "index 1 is the primary key";
    }
  }
  EXPECT_EQ(findTable("HLOG"), findTable("hlog"));
  EXPECT_EQ(findTable("file"), &catalogueSchema());
  EXPECT_EQ(findTable("nosuch"), nullptr);
  EXPECT_TRUE(structureOf("nosuch").empty());
  // Entries the start-up of every edition cannot do without.
  for (const char* a :
       {"comp", "apl", "stat", "lst", "tmp", "hlog", "jrn", "gcmd", "dict", "l_", "tsta"})
    EXPECT_NE(findTable(a), nullptr) << a;
  EXPECT_EQ(findTable("col")->name, kDemoColourSet);
  EXPECT_EQ(findTable("jrn")->name, "JURVELTO");
}

TEST(Schema, AppendRowRefusesWhatDoesNotFitAndWritesNothing) {
  TempDir dir;
  const TableSchema& apl = *findTable("apl");
  ASSERT_TRUE(createTable(Env::posix(), dir.path, apl).ok());
  EXPECT_TRUE(createTable(Env::posix(), dir.path, apl).is(StatusCode::Exists));
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(openForBuild(Env::posix(), dir.path, apl, &t).ok());
  EXPECT_TRUE(
      appendRow(*t, {{"CODE", Value::chr("MM")}}).is(StatusCode::Invalid));  // longer than C1
  EXPECT_TRUE(
      appendRow(*t, {{"NOSUCH", Value::chr("M")}}).is(StatusCode::Invalid));  // no such field
  EXPECT_FALSE(
      appendRow(*t, {{"CODE", Value::chr("M")}, {"NB_UPD", Value::chr("x")}}).ok());  // wrong type
  EXPECT_FALSE(appendRow(*t, {{"NB_UPD", Value::num(12345)}}).ok());  // does not fit N3
  EXPECT_EQ(t->lastRec(), 0u);
  EXPECT_TRUE(appendRow(*t, {{"CODE", Value::chr("M")}, {"NB_UPD", Value::num(7)}}).ok());
  EXPECT_EQ(t->lastRec(), 1u);
}

// ---- the demo database ---------------------------------------------------------

class DemoDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions o;
    o.month = Date::fromYmd(2024, 2, 15);
    Status s = buildDemoDatabase(dir_.path, o);
    ASSERT_TRUE(s.ok()) << s.toString();
  }
  std::string file(const char* alias) { return tableFile(dir_.path, *findTable(alias)); }
  TempDir dir_;
};

TEST_F(DemoDatabase, CatalogueListsEveryEntryAndEveryTableHasItsStructureAndIndexes) {
  auto cat = openShared(dir_.path + "/FILES.DBF");
  ASSERT_TRUE(cat);
  // The catalogue's own structure.
  ASSERT_EQ(cat->fieldCount(), static_cast<int>(catalogueSchema().fields.size()));
  std::map<std::string, std::map<std::string, Value>> byAlias;
  for (auto& r : rows(*cat)) {
    std::string a = r["ALIAS"].str();
    EXPECT_TRUE(byAlias.emplace(a, r).second) << "alias listed twice: " << a;
  }
  EXPECT_EQ(byAlias.size(), knownTables().size());

  for (const TableSchema& t : knownTables()) {
    SCOPED_TRACE(t.alias);
    ASSERT_TRUE(byAlias.count(t.alias));
    auto& r = byAlias[t.alias];
    EXPECT_EQ(r["NAME"].str(), t.name);
    EXPECT_EQ(r["PATH"].str(), t.path);
    EXPECT_EQ(r["USER"].str(), t.title);
    EXPECT_EQ(r["OPEN"].str(), t.open);
    EXPECT_EQ(r["INDK1"].str(), t.key);
    for (std::size_t i = 0; i < 8; ++i) {
      std::string n = std::to_string(i + 1);
      EXPECT_EQ(r["INDF" + n].str(), i < t.indexes.size() ? t.indexes[i].file : "");
      if (i > 0) {
        EXPECT_EQ(r["INDK" + n].str(), i < t.indexes.size() ? t.indexes[i].key : "");
      }
    }
    if (t.isDirectory()) {
      EXPECT_TRUE(std::filesystem::is_directory(entryDirectory(dir_.path, t)));
      continue;
    }
    if (t.isOutsideFile()) continue;
    auto tab = openShared(tableFile(dir_.path, t));
    ASSERT_TRUE(tab);
    ASSERT_EQ(tab->fieldCount(), static_cast<int>(t.fields.size()));
    for (std::size_t i = 0; i < t.fields.size(); ++i) {
      const table::FieldDesc& got = tab->fields()[i];
      const table::FieldDesc& want = t.fields[i];
      EXPECT_EQ(got.name, want.name);
      EXPECT_EQ(got.type, want.type) << want.name;
      EXPECT_EQ(got.width, want.width) << want.name;
      EXPECT_EQ(got.dec, want.dec) << want.name;
    }
    for (std::size_t i = 0; i < t.indexes.size(); ++i) {
      Status s = tab->openIndex(indexFile(dir_.path, t, i));
      ASSERT_TRUE(s.ok()) << s.toString();
      EXPECT_EQ(tab->indexKey(static_cast<int>(i) + 1), t.indexes[i].key);
      // The index holds exactly one entry per record, in a sound tree.
      std::size_t entries = 0;
      ASSERT_TRUE(tab->index(static_cast<int>(i) + 1)
                      ->check([&](const table::NtxFile::Entry&) { ++entries; })
                      .ok());
      EXPECT_EQ(entries, tab->lastRec());
    }
  }
}

TEST_F(DemoDatabase, TheCatalogueReaderFindsEveryTableAndIndexFile) {
  auto cat = openShared(dir_.path + "/FILES.DBF");
  ASSERT_TRUE(cat);
  for (const char* code : {"M", "O"}) {
    SCOPED_TRACE(code);
    std::vector<CatalogueRow> got = readCatalogueRows(*cat, code);
    ASSERT_EQ(got.size(), knownTables().size());
    for (const CatalogueRow& r : got) {
      const TableSchema* t = findTable(r.alias);
      ASSERT_NE(t, nullptr) << r.alias;
      std::string d = dir_.path + "/" + (r.path.empty() ? "" : r.path + "/");
      if (t->isDirectory()) {
        EXPECT_TRUE(std::filesystem::is_directory(d)) << d;
        continue;
      }
      if (t->isOutsideFile()) continue;
      EXPECT_TRUE(std::filesystem::exists(d + r.name + ".DBF")) << r.alias;
      for (std::size_t i = 0; i < 8 && !r.indf[i].empty(); ++i)
        EXPECT_TRUE(std::filesystem::exists(d + r.indf[i] + ".NTX")) << r.alias << " " << r.indf[i];
    }
  }
}

TEST_F(DemoDatabase, HoldsTheRowsAFirstRunNeeds) {
  // Applications: "M" first (every edition's default), its colour set beside it.
  auto apl = openShared(file("apl"));
  auto a = rows(*apl);
  ASSERT_GE(a.size(), 1u);
  EXPECT_EQ(a[0]["CODE"].str(), "M");
  std::set<std::string> codes;
  for (auto& r : a) {
    SCOPED_TRACE(r["CODE"].str());
    EXPECT_TRUE(codes.insert(r["CODE"].str()).second);
    EXPECT_EQ(r["V"].str(), kDatabaseVersion);
    EXPECT_EQ(r["PW1"].str(), "") << "no password: the demo opens at once";
    EXPECT_EQ(r["PW2"].str(), "");
    EXPECT_TRUE(std::filesystem::exists(entryDirectory(dir_.path, *findTable("apl")) +
                                        r["COLOR"].str() + ".DBF"));
  }

  // Palettes: every name the windows ask for, anonymous ones for "*", and
  // colour strings in the fg/bg notation with known colour letters.
  for (const char* set : {kDemoColourSet, kDemoOperatorColourSet}) {
    SCOPED_TRACE(set);
    auto col = openShared(tableFile(dir_.path, *findTable("col"), set));
    std::set<std::string> names;
    int anonymous = 0;
    for (auto& r : rows(*col)) {
      EXPECT_TRUE(r["ACTIVE"].logical());
      std::string n = r["PALETTE"].str();
      if (n.empty())
        ++anonymous;
      else
        EXPECT_TRUE(names.insert(n).second) << "palette twice: " << n;
      for (const char* c : {"NORMAL", "SELECTED", "UNSELECT", "BRIGHT", "LOCKED", "BLIND", "TITLE",
                            "BORDER", "ACTBORDER", "HELP", "WARNING", "ERROR"}) {
        std::string s = r[c].str();
        std::size_t slash = s.find('/');
        ASSERT_NE(slash, std::string::npos) << n << " " << c << " '" << s << "'";
        std::string fg = s.substr(0, slash), bg = s.substr(slash + 1);
        std::string hue = fg;
        if (!hue.empty() && hue.back() == '+') hue.pop_back();
        for (const std::string& part : {hue, bg})
          EXPECT_TRUE(part == "n" || part == "b" || part == "g" || part == "bg" || part == "r" ||
                      part == "rb" || part == "gr" || part == "w")
              << n << " " << c << " '" << s << "'";
        if (std::string(c) != "BLIND") {
          EXPECT_NE(fg, bg) << "unreadable: " << n << " " << c;
        }
      }
    }
    for (const char* n : {"BACKGROUND", "MENU", "HELP", "WARNING", "ERROR", "GET", "FILE", "POPUP",
                          "CALCULATOR", "CALENDAR"})
      EXPECT_TRUE(names.count(n)) << n;
    EXPECT_GE(anonymous, 1);
  }

  // One company, with a fiscal code whose check digit holds.
  auto comp = openShared(file("comp"));
  auto c = rows(*comp);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FALSE(c[0]["SH_NAME"].str().empty());
  std::string cif = c[0]["COD_FISCAL"].str();
  ASSERT_EQ(cif.rfind("RO", 0), 0u);
  std::string digits = cif.substr(2);
  std::string body = std::string(10 - digits.size(), '0') + digits.substr(0, digits.size() - 1);
  const int weights[9] = {7, 5, 3, 2, 1, 7, 5, 3, 2};
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += (body[static_cast<std::size_t>(i)] - '0') * weights[i];
  EXPECT_EQ((sum * 10 % 11) % 10, digits.back() - '0');

  // State: the working month's first day, no archive date, the parameters.
  auto stat = openShared(file("stat"));
  auto s = rows(*stat);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["DATA"].date(), Date::fromYmd(2024, 2, 1));
  EXPECT_TRUE(s[0]["ARHDATA"].date().empty());
  ASSERT_TRUE(stat->goTop().ok());
  auto param = subMemoGet(stat->get(stat->fieldPos("DESCR")).str(), "S_PARAM");
  ASSERT_TRUE(param.has_value());
  EXPECT_NE(param->find("[JURNAL_OPERATII]\r\nJRN_VIEWPRINT = \"NU\""), std::string::npos);

  // A period of the accounting periods covers the working month.
  auto per = openShared(file("l_"));
  bool covered = false;
  for (auto& r : rows(*per))
    if (r["SL_08"].date() <= Date::fromYmd(2024, 2, 1) &&
        Date::fromYmd(2024, 2, 29) <= r["SL_081"].date())
      covered = r["SL_00"].str() == "2024.02";
  EXPECT_TRUE(covered);

  // Empty operations log; open start and end commands, found by their index.
  auto log = openShared(file("hlog"));
  EXPECT_EQ(log->lastRec(), 0u);
  auto cmd = openShared(file("gcmd"));
  ASSERT_TRUE(cmd->openIndex(indexFile(dir_.path, *findTable("gcmd"), 0)).ok());
  for (const char* prefix : {"1_", "9_"}) {
    ASSERT_TRUE(cmd->seek(Value::chr(prefix), table::SeekMode::Soft).ok());
    ASSERT_FALSE(cmd->eof()) << prefix;
    EXPECT_EQ(field(*cmd, "COD").rfind(prefix, 0), 0u);
    EXPECT_TRUE(cmd->get(cmd->fieldPos("DESCH")).logical());
  }
}

// The month a new user runs from receipt to postings needs no data fixed:
// the firms carry their accounts, the supplier and the customer are apart
// and registered for VAT, the chart holds every account the demo names,
// the overdue lists have their brackets and the lots the kind a receipt
// gives them.
TEST_F(DemoDatabase, TheMonthRunsWithoutFixingData) {
  auto firm = openShared(file("firm"));
  std::set<std::string> accounts, named;
  bool supplier = false, customer = false;
  for (auto& r : rows(*firm)) {
    SCOPED_TRACE(r["COD"].str());
    EXPECT_EQ(r["CONTDB"].str(), "4111");
    const bool buysOnly = r["TIP"].str() == "C";
    EXPECT_EQ(r["CONTCR"].str(), buysOnly ? "" : "401");
    const bool registered = r["COD1"].str().rfind("RO", 0) == 0;
    if (r["TIP"].str() == "F" && registered) supplier = true;
    if (buysOnly && registered) customer = true;
    for (const char* f : {"CONTDB", "CONTCR"})
      if (!r[f].str().empty()) named.insert(r[f].str());
  }
  EXPECT_TRUE(supplier) << "a supplier registered for VAT";
  EXPECT_TRUE(customer) << "a customer apart from the suppliers";

  // Every account of the stock-account functions, the lots, the receipts
  // and the types' sections ('371' and the like) is in the chart.
  auto cnts = openShared(file("cnts"));
  std::map<std::string, std::string> kinds;  // group -> item type of store 01
  for (auto& r : rows(*cnts)) {
    for (const char* f : {"CONT", "CONTD", "CONTV", "CONTC", "GESI", "GESID", "GESE", "GESED"})
      if (!r[f].str().empty()) named.insert(r[f].str());
    if (r["GEST"].str() == "01") kinds[r["GRUPA"].str()] = r["TIP"].str();
  }
  auto lotm = openShared(file("lotm"));
  for (auto& r : rows(*lotm)) {
    SCOPED_TRACE(r["NRTRAN"].str());
    if (!r["CONT"].str().empty()) named.insert(r["CONT"].str());
    // The kind a receipt derives: the functions' row of the store and the
    // longest group prefix.
    std::string kind = kinds[""];
    for (const auto& [group, type] : kinds)
      if (!group.empty() && r["GRUPA"].str().rfind(group, 0) == 0) kind = type;
    EXPECT_EQ(r["TIPGEST"].str(), kind);
  }
  auto tran = openShared(file("tran"));
  for (auto& r : rows(*tran)) {
    SCOPED_TRACE(r["NRTRAN"].str());
    if (!r["CONT"].str().empty()) named.insert(r["CONT"].str());
    // A validated receipt carries the audit identifier of its validation.
    if (r["STARE"].str() == "V") {
      EXPECT_EQ(r["UPD_ID"].str().rfind("R     -", 0), 0u) << r["UPD_ID"].str();
      EXPECT_NE(r["UPD_ID"].str().find("-MR   -" + r["NRTRAN"].str() + "-"), std::string::npos);
    }
  }
  auto tdoc = openShared(file("tdoc"));
  for (auto& r : rows(*tdoc)) {
    const std::string text = r["DESCR"].str();
    for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 1)) {
      std::size_t end = at + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      if (end < text.size() && text[end] == '\'' && end - at - 1 >= 3) {
        named.insert(text.substr(at + 1, end - at - 1));
        at = end;
      }
    }
  }
  EXPECT_TRUE(named.count("378") && named.count("607") && named.count("446"));
  auto chart = openShared(dir_.path + "/" + kQkaldDirectory + "/CONT.DBF");
  for (auto& r : rows(*chart))
    if (!r["TITLU"].str().empty()) accounts.insert(r["CONT"].str());
  for (const std::string& a : named) EXPECT_TRUE(accounts.count(a)) << "not in the chart: " << a;

  // The age brackets of the overdue lists: 0-30, 31-60, 61-99999 days.
  auto cf = openShared(file("cf"));
  std::set<std::string> constants;
  for (auto& r : rows(*cf))
    if (r["TIP"].str() == "I") constants.insert(r["COD"].str());
  auto funi = openShared(file("funi"));
  std::map<std::string, std::vector<std::pair<double, double>>> intervals;
  for (auto& r : rows(*funi))
    intervals[r["COD"].str()].push_back({r["ARGI"].num(), r["ARGS"].num()});
  for (const char* code : {"INT-NEINC", "INT-NEPLA"}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(constants.count(code));
    using Bands = std::vector<std::pair<double, double>>;
    EXPECT_EQ(intervals[code], (Bands{{0, 30}, {31, 60}, {61, 99999}}));
  }
}

// The new user's demo: the sample receipts in the month before the working
// month (December of last year for a January), every one validated, their
// lots booked, and that month's entries in cexp summing to the lots; the
// working month holds no document and no entry.
TEST(DemoDatabaseBuild, SamplesOfTheMonthBeforeLeaveTheWorkingMonthEmpty) {
  struct Case {
    Date month, before;
    const char* prefix;
  } cases[] = {{Date::fromYmd(2024, 3, 1), Date::fromYmd(2024, 2, 1), "24"},
               {Date::fromYmd(2025, 1, 1), Date::fromYmd(2024, 12, 1), "24"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.month.year() * 100 + k.month.month());
    TempDir d;
    DemoOptions o;
    o.month = k.month;
    o.samplesMonthBefore = true;
    ASSERT_TRUE(buildDemoDatabase(d.path, o).ok());
    auto tran = openShared(tableFile(d.path, *findTable("tran")));
    auto receipts = rows(*tran);
    ASSERT_EQ(receipts.size(), 3u);
    for (auto& r : receipts) {
      SCOPED_TRACE(r["NRTRAN"].str());
      EXPECT_EQ(r["NRTRAN"].str().substr(0, 2), k.prefix);
      EXPECT_EQ(Date::fromYmd(r["DATAINT"].date().year(), r["DATAINT"].date().month(), 1),
                k.before);
      EXPECT_EQ(r["STARE"].str(), "V");
      EXPECT_EQ(r["CONT"].str(), "401");
      EXPECT_NE(r["UPD_ID"].str().find("-MR   -" + r["NRTRAN"].str() + "-"), std::string::npos);
    }
    double booked = 0;
    auto lotm = openShared(tableFile(d.path, *findTable("lotm")));
    for (auto& r : rows(*lotm)) {
      EXPECT_EQ(r["CONT"].str(), "371");
      booked += r["PCONT"].num() * r["STOCI"].num();
    }
    double goods = 0, vat = 0;
    auto cexp = openShared(tableFile(d.path, *findTable("cexp")));
    char an[4], luna[4];
    std::snprintf(an, sizeof an, "%02d", k.before.year() % 100);
    std::snprintf(luna, sizeof luna, "%02d", k.before.month());
    for (auto& r : rows(*cexp)) {
      EXPECT_EQ(r["AN"].str(), an);
      EXPECT_EQ(r["LUNA"].str(), luna);
      // The import's VAT paid at customs is owed to the customs.
      EXPECT_EQ(r["CONTCR"].str(), rtrimBlanks(r["REF"].str()) == "TVA vama" ? "446" : "401");
      (r["CONTDB"].str() == "371" ? goods : vat) += r["VAL"].num();
    }
    EXPECT_DOUBLE_EQ(goods, booked);
    EXPECT_DOUBLE_EQ(vat, 760 + 380 + 377.72);
  }
}

// The applications table holds the scrambled passwords: in a directory
// shared through its group (set-group-ID) it is readable by the group only;
// elsewhere it keeps the usual mode, so no workstation is locked out.
TEST(Schema, PasswordTableKeptInTheGroup) {
  for (bool shared : {true, false}) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), shared ? 02775 : 0775), 0);
    mode_t old = ::umask(022);
    ASSERT_TRUE(schema::buildDemoDatabase(dir.path + "/db").ok());
    ::umask(old);
    auto mode = [&](const char* f) {
      return static_cast<int>(std::filesystem::status(dir.path + "/db/" + f).permissions());
    };
    EXPECT_EQ(mode("APL.DBF"), shared ? 0660 : 0644) << shared;
    EXPECT_EQ(mode("STARE.DBF"), 0644) << shared;  // only the passwords' table
  }
}

TEST_F(DemoDatabase, AnExistingDatabaseIsNeverOverwritten) {
  const std::string cat = dir_.path + "/FILES.DBF";
  std::ifstream in(cat, std::ios::binary);
  std::stringstream before;
  before << in.rdbuf();
  EXPECT_TRUE(buildDemoDatabase(dir_.path).is(StatusCode::Exists));
  std::ifstream again(cat, std::ios::binary);
  std::stringstream after;
  after << again.rdbuf();
  EXPECT_EQ(before.str(), after.str());
}

TEST(DemoDatabaseBuild, ANewDirectoryAppearsOnlyWhenComplete) {
  TempDir root;
  const std::string target = root.path + "/demo-data";
  FaultEnv full(Env::posix());
  full.plan.writeBudget = 20000;  // the disk fills up half-way through
  Status s = buildDemoDatabase(full, target);
  EXPECT_TRUE(s.is(StatusCode::DiskFull)) << s.toString();
  EXPECT_TRUE(std::filesystem::is_empty(root.path)) << "nothing is left behind";

  s = buildDemoDatabase(target + "/");  // room again: the same call succeeds
  EXPECT_TRUE(s.ok()) << s.toString();
  EXPECT_TRUE(std::filesystem::exists(target + "/FILES.DBF"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path), {}), 1);
}

// A database to take packages in: the reference tables as the demo's, no
// items and no documents; the cash journals open with their balances.
TEST(DemoDatabaseBuild, WithoutDocumentsKeepsTheReferenceTablesOnly) {
  TempDir root;
  ASSERT_TRUE(buildDatabaseWithoutDocuments(Env::posix(), root.path + "/db").ok());
  EXPECT_TRUE(
      buildDatabaseWithoutDocuments(Env::posix(), root.path + "/db").is(StatusCode::Exists));
  auto count = [&](const char* alias) {
    return openShared(tableFile(root.path + "/db", *findTable(alias)))->lastRec();
  };
  for (const char* alias : {"nomm", "tran", "lotm", "fac", "facr", "lotf"})
    EXPECT_EQ(count(alias), 0u) << alias;
  EXPECT_EQ(count("inc"), 5u);  // the journals' opening balances
  for (const char* alias : {"um", "grm", "icm", "vama", "firm", "gest", "tdoc", "gcmd"})
    EXPECT_GT(count(alias), 0u) << alias;
}

// ---- an outside reader ------------------------------------------------------------

int run(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DemoDatabase, PerlXBaseReadsTheCatalogue) {
  const std::string out = dir_.path + "/perl.txt";
  if (run({"perl", "-MXBase", "-e", "1"}, out) != 0)
    GTEST_SKIP() << "perl's XBase module is not installed";
  const char* script =
      "my $t = XBase->new($ARGV[0]) or die XBase->errstr;"
      "for my $i (0 .. $t->last_record) {"
      "  my ($del, $a, $n, $k) = $t->get_record($i, 'ALIAS', 'NAME', 'INDK1');"
      "  print join('|', $a, $n, $k), \"\\n\" unless $del; }";
  ASSERT_EQ(run({"perl", "-MXBase", "-e", script, dir_.path + "/FILES.DBF"}, out), 0);
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), knownTables().size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TableSchema& t = knownTables()[i];
    EXPECT_EQ(lines[i], t.alias + "|" + t.name + "|" + t.key);
  }
}

}  // namespace
}  // namespace qv::schema
