// Tests of the company, application and state records and of the mapping of
// a linked database (a small fixture directory standing in for the
// accounting product's tables, built through the table engine).
#include "core/company.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/fatal_catcher_test.h"
#include "core/journal_test_util.h"
#include "core/schema.h"
#include "platform/formula/runtime.h"
#include "platform/os/env_wrapper.h"

namespace qv {
namespace {

using Row = std::map<std::string, Value>;

// Creates a table and fills it through the engine, one map per record. It returns void because the
// ASSERT macros need that; a failure leaves only this function, and the calling test goes on. The
// table closes on return, before the tested code opens the file.
void makeTable(const std::string& path, const table::Structure& s, const std::vector<Row>& rows) {
  ASSERT_TRUE(table::Table::create(Env::posix(), path, s).ok()) << path;
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), path, {true, false}, nullptr, &t).ok());
  for (const Row& r : rows) {
    ASSERT_TRUE(t->append().ok());
    for (const auto& [f, v] : r) ASSERT_TRUE(t->put(t->fieldPos(f), v).ok()) << f;
  }
}

// A complete company record with two signatories, the third left blank. It has no sector, so
// addresses built from it show the county.
Row company(const std::string& name) {
  return {{"SH_NAME", Value::chr(name)},
          {"LOCALITATE", Value::chr("Cluj-Napoca")},
          {"JUDET", Value::chr("Cluj")},
          {"STRADA", Value::chr("Memorandumului")},
          {"NR", Value::chr("28")},
          {"BLOC", Value::chr("A")},
          {"SCARA", Value::chr("2")},
          {"AP", Value::chr("14")},
          {"COD_POSTAL", Value::chr("400114")},
          {"TIT1", Value::chr("Director")},
          {"NAME1", Value::chr("Ion Pop")},
          {"TIT2", Value::chr("Contabil sef")},
          {"NAME2", Value::chr("Ana Ilie")}};
}

// An Env that refuses writing opens of one file (a read-only share).
struct ReadOnlyFile : EnvWrapper {
  ReadOnlyFile() : EnvWrapper(Env::posix()) {}
  std::string path;
  // Refuses only opens that ask for writing, so the probe fails while the later read-only opening
  // of the same file succeeds.
  Status open(const std::string& p, const OpenOptions& o, std::unique_ptr<File>* out) override {
    if (p == path && o.write) return Status(StatusCode::AccessDenied, p, EACCES);
    return EnvWrapper::open(p, o, out);
  }
};

// Holds the host and records what its callbacks receive. The callbacks are set in build, which a
// test must call before reading anything. Only the latest access mode and message are kept.
struct RecordsFixture : ::testing::Test {
  Runtime rt;
  testing::TempDb db;
  RunRecordsHost host;
  std::string mode, said;
  bool logOn = false;

  // The order of comps matters: the first record becomes the program owner, the second, if given,
  // the data owner.
  void build(const std::vector<Row>& comps, const std::string& version) {
    makeTable(db.path + "COMP.DBF", schema::structureOf("comp"), comps);
    makeTable(db.path + "APL.DBF", schema::structureOf("apl"),
              {{{"CODE", Value::chr("I")},
                {"V", Value::chr(version)},
                {"EXE_FILE", Value::chr("QBRANI")}}});
    makeTable(db.path + "STARE.DBF", schema::structureOf("stat"),
              {{{"STARE", Value::chr("OK")}, {"DATA", Value::date(Date::fromYmd(2026, 12, 1))}}});
    host.compPath = db.path + "COMP.DBF";
    host.aplPath = db.path + "APL.DBF";
    host.statPath = db.path + "STARE.DBF";
    host.applCode = "I";
    // The ending lies beyond the five characters compared, so a database of version "0.1.0" is
    // accepted.
    host.programVersion = "0.1.0 (linux)";
    host.setAccessMode = [this](const std::string& m) { mode = m; };
    host.message = [this](const std::string& m) { said = m; };
    host.logOn = [this](bool) { logOn = true; };
  }
};

TEST_F(RecordsFixture, ReadsTheRunAndChecksTheVersion) {
  build({company("Velto Soft"), company("Alfa Trade")}, "0.1.0");
  RunState st;
  // The probe is on by default, and the plain environment lets the state file be opened for
  // writing, hence mode "W".
  ASSERT_TRUE(x_Citeste(rt, host, &st));
  EXPECT_EQ(mode, "W");
  EXPECT_TRUE(logOn);
  EXPECT_EQ(x_SocProg(rt), "Velto Soft");
  // Two records were built, so the data owner comes from the second one.
  EXPECT_EQ(x_SocData(rt), "Alfa Trade");
  EXPECT_EQ(x_SocData(rt, "NO_FIELD"), "");
  // Only the start is compared, so padding blanks in the field do not matter.
  EXPECT_EQ(st.state.str().substr(0, 2), "OK");
  EXPECT_EQ(x_VerDb(rt, host, false, nullptr), "0.1.0");
  std::string exe;
  double upd = -1;
  EXPECT_TRUE(vf_Apl(host, "I", &exe, &upd));
  EXPECT_EQ(exe.substr(0, 6), "QBRANI");
  // The failed lookup also has to reset upd, as the next check shows.
  EXPECT_FALSE(vf_Apl(host, "Z", &exe, &upd));
  EXPECT_EQ(upd, 0);

  host.programVersion = "0.2.0";
  // Reset so that the check below proves this call, and not the earlier one, switched the log on.
  logOn = false;
  EXPECT_FALSE(x_Citeste(rt, host, &st));
  EXPECT_EQ(said, "Programul: 0.2.0, iar baza de date: 0.1.0");
  EXPECT_TRUE(logOn);  // switched on after a failure too

  ReadOnlyFile ro;
  ro.path = host.statPath;
  host.env = &ro;
  host.programVersion = "0.1.0";
  // The refused probe makes the run read-only but does not stop it, since the tables are opened
  // only for reading.
  EXPECT_TRUE(x_Citeste(rt, host, &st));
  EXPECT_EQ(mode, "R");
  host.statPath = "";
  // An empty path ends the run during the probe, before any table is opened.
  EXPECT_EQ(testing::fatalText([&] { x_Citeste(rt, host, &st); }), "Fisierul Stare absent !");
}

TEST_F(RecordsFixture, AddressAndSignature) {
  build({company("Velto Soft")}, "0.1.0");
  // No RunState is wanted here; the call only fills the company cache.
  ASSERT_TRUE(x_Citeste(rt, host, nullptr));
  // The default width of 999 leaves room for every piece.
  EXPECT_EQ(x_SocAdresa(rt), "400114-Cluj-Napoca,str.Memorandumului,nr.28,bl.A/2/14,jud.Cluj");
  // A long street does not fit 20: it and the building stay out.
  EXPECT_EQ(x_SocAdresa(rt, 20), "Cluj-Napoca,jud.Cluj");
  // A width of 5 is raised to 20, where the locality (11) and the county (9) fit exactly.
  EXPECT_EQ(x_SocAdresa(rt, 5), "Cluj-Napoca,jud.Cluj");  // at least 20
  // One company record: the data owner is the program owner.
  EXPECT_EQ(x_Semnatura(rt, "12", 60, 0, "qVELTO", "0.1"), "");
  std::string l1 = x_Semnatura(rt, "12", 60, 1, "qVELTO", "0.1");
  std::string l2 = x_Semnatura(rt, "12", 60, 2, "qVELTO", "0.1");
  // There is room for margins, so the row fills the width exactly.
  EXPECT_EQ(l1.size(), 60u);
  EXPECT_NE(l1.find("Director"), std::string::npos);
  EXPECT_NE(l2.find("Ana Ilie"), std::string::npos);
  // Too narrow: "1" goes first.
  std::string narrow = x_Semnatura(rt, "12", 14, 2, "qVELTO", "0.1");
  EXPECT_EQ(narrow.find("Ion Pop"), std::string::npos);
  EXPECT_NE(narrow.find("Ana Ilie"), std::string::npos);
  // Even the remaining column of 12 is wider than 3, so no column is left and the row is empty.
  EXPECT_EQ(x_Semnatura(rt, "12", 3, 1, "qVELTO", "0.1"), "");
  // Changes only the cached program owner; SH_NAME of the company stays, so the two now differ and
  // the owner line appears.
  x_WriteXs(rt, "xSocProg", Value::chr("Alt Proprietar"));
  // The owner line has 26 characters, 12 for the words and 14 for the name, and is right-aligned
  // in 40.
  EXPECT_EQ(x_Semnatura(rt, "V", 40, 0, "qVELTO", "0.1"),
            std::string(40 - 26, ' ') + "Intocmit de Alt Proprietar");
}

// The linked database: FILES.DBF, APL, COMP and one table under a subdirectory.
struct LinkedDb {
  testing::TempDb dir;
  explicit LinkedDb(const std::string& owner) {
    // Only the directory is made, not the PCONT table in it: mapping reads the catalogue entry and
    // does not open the table it names.
    std::filesystem::create_directories(dir.path + "CONT");
    auto row = [](const char* alias, const char* name, const char* path, const char* user,
                  const char* open, const char* indf, const char* indk) {
      return Row{{"ALIAS", Value::chr(alias)}, {"NAME", Value::chr(name)},
                 {"PATH", Value::chr(path)},   {"USER", Value::chr(user)},
                 {"OPEN", Value::chr(open)},   {"INDF1", Value::chr(indf)},
                 {"INDK1", Value::chr(indk)}};
    };
    // Two entries share the alias pcon and differ in OPEN, so for code "C" the second must be
    // passed over. The entries with an empty OPEN serve any code.
    makeTable(dir.path + "FILES.DBF", schema::catalogueSchema().fields,
              {row("apl", "APL", "", "Aplicatii", "", "", ""),
               row("comp", "COMP", "", "Societate", "", "", ""),
               row("pcon", "PCONT", "CONT", "Plan de conturi", "C", "PCONT1", "CONT"),
               row("pcon", "WRONG", "", "Alt produs", "X", "", "")});
    makeTable(dir.path + "APL.DBF", schema::structureOf("apl"), {{{"CODE", Value::chr("C")}}});
    makeTable(dir.path + "COMP.DBF", schema::structureOf("comp"), {company(owner)});
  }
};

// One linked database goes through the checks in turn, with got, refused and warned holding what
// the host was told.
TEST(MapLinked, MapsTablesReadOnlyAfterTheOwnerCheck) {
  LinkedDb linked("Alfa Trade");
  MapHost host;
  host.linkedDir = [&](const std::string& code) -> std::optional<std::string> {
    if (code == "C") return linked.dir.path;
    return std::nullopt;
  };
  host.ownerName = "Alfa Trade";
  std::vector<MappedEntry> got;
  std::vector<std::string> refused;
  host.registerEntry = [&](const MappedEntry& e) { got.push_back(e); };
  host.refuse = [&](const std::vector<std::string>& l) { refused = l; };
  ASSERT_TRUE(x_MapW(host, "C", "qKALD", {{"pcon", "kpc"}}, Value()));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].alias, "kpc");
  // The file is registered without an extension, under the directory named by PATH.
  EXPECT_EQ(got[0].file, linked.dir.path + "CONT/PCONT");
  EXPECT_EQ(got[0].indexes[0], linked.dir.path + "CONT/PCONT1");
  EXPECT_EQ(got[0].title, "Plan de conturi");
  EXPECT_EQ(got[0].access, "R");
  EXPECT_EQ(got[0].key, "CONT");

  host.ownerName = "Beta";
  got.clear();
  // An empty local alias stands for the catalogue's own. The refusal comes from the owner check,
  // before the tables are looked up, so nothing is registered.
  EXPECT_FALSE(x_MapW(host, "C", "qKALD", {{"pcon", ""}}, Value()));
  EXPECT_EQ(refused, std::vector<std::string>{"Proprietar date diferit in qKALD si qVELTO"});
  EXPECT_TRUE(got.empty());
  std::vector<std::string> warned;
  host.warn = [&](const std::vector<std::string>& l) { warned = l; };
  // The owner still differs, but "d" only warns and the mapping goes through.
  EXPECT_TRUE(x_MapW(host, "C", "qKALD", {{"pcon", ""}}, Value::chr("d")));
  EXPECT_EQ(warned.size(), 1u);
  EXPECT_TRUE(x_MapW(host, "C", "qKALD", {{"pcon", ""}}, Value::logical(false)));

  // The "x" skips the owner check, which would otherwise refuse first and hide the missing alias.
  EXPECT_FALSE(x_MapW(host, "C", "qKALD", {{"xyz", ""}}, Value::chr("x")));
  EXPECT_EQ(refused.back(), "xyz - nedefinit in " + linked.dir.path);
  // The host knows no directory for "Q", so the call fails before it looks for any file.
  EXPECT_FALSE(x_MapW(host, "Q", "qKALD", {}, Value()));
  EXPECT_EQ(refused.back(), "fil_Q -nu este definit !");
  // The last 16 - 4 = 12 characters are "alfa/contab/"; cutting at the first separator leaves
  // "/contab/".
  EXPECT_EQ(x_FileRight("/date/firme/alfa/contab/", 16), ".../contab/");
}

TEST(MapLinked, PathsOfTheLinkedCatalogue) {
  ::setenv("QV_KALD", "/srv/kald/", 1);
  ::unsetenv("QV_NOPE");
  struct Case {
    const char* file;
    const char* dir;
    const char* path;
  };
  // The cases cover backslashes, a directory with and without its closing separator, a prefix that
  // expands to an absolute path, an absolute file, blanks around a name with no directory, and an
  // undefined prefix, which stays in the text and is placed under the directory.
  for (Case c :
       {Case{"CONT\\PCONT", "/d/kald", "/d/kald/CONT/PCONT"},
        Case{"PCONT", "/d/kald/", "/d/kald/PCONT"},
        Case{"%QV_KALD%CONT\\PCONT", "/d/kald/", "/srv/kald/CONT/PCONT"},
        Case{"/abs/PCONT", "/d/kald/", "/abs/PCONT"}, Case{"  CONT/PCONT ", "", "CONT/PCONT"},
        Case{"%QV_NOPE%PCONT", "/d/", "/d/%QV_NOPE%PCONT"}})
    EXPECT_EQ(x_FileFnp(c.file, c.dir), c.path) << c.file;
  ::unsetenv("QV_KALD");
}

}  // namespace
}  // namespace qv
