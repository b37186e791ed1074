// Tables by alias: saved-state lists, modes, ad-hoc areas, run-time aliases,
// key look-ups with the broken-index check, orders of key expressions.
#include "core/tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/catalogue.h"
#include "core/core_screen.h"
#include "core/core_test_util.h"
#include "core/ext_use.h"
#include "core/index_check.h"
#include "core/interaction.h"
#include "core/records.h"
#include "core/register_core.h"
#include "core/startup.h"
#include "core/station.h"
#include "platform/os/env_wrapper.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/ntx_format.h"
#include "platform/table/test_util.h"

namespace qv {
namespace {

using namespace coretest;

class TablesTest : public ::testing::Test {
 protected:
  TablesTest() {
    auto rows = baseCatalogue();
    Row nomm = cat("nomm", "NOMM", "", "Nomenclator");
    nomm["INDF1"] = Value::chr("NOMM1");
    nomm["INDF2"] = Value::chr("NOMM2");
    nomm["INDK1"] = Value::chr("CODE");
    rows.push_back(nomm);
    buildDatabase(d.path, rows);
    std::vector<Row> items;
    for (const char* c : {"D", "AB", "C", "E", "B"})
      items.push_back({{"CODE", Value::chr(c)}, {"NAME", Value::chr(std::string("n") + c)}});
    makeTable(d.file("NOMM.DBF"), {fld("CODE", 'C', 5), fld("NAME", 'C', 10)}, items);
    rt.declarePublic("H_APPLCODE", Value::chr("I"));
    BeginRequest r;
    r.dataPath = d.path;
    EXPECT_EQ(catcher.end([&] { h_Begin(rt, r); }), "");
    // The indexes, built through the work areas so keys compile as formulas.
    CoreState& s = coreState(rt);
    s.areas.select(50);
    EXPECT_TRUE(s.areas.use(d.file("NOMM"), "tmpidx", {true, false}).ok());
    EXPECT_TRUE(s.areas.table()->createIndex(d.file("NOMM1.NTX"), "CODE").ok());
    EXPECT_TRUE(s.areas.table()->createIndex(d.file("NOMM2.NTX"), "UPPER(NAME)").ok());
    EXPECT_TRUE(s.areas.close(50).ok());
    setCoreUiHooks(rt, {.message = [this](std::string_view m) { messages.emplace_back(m); }});
  }
  table::Table& current() { return *coreState(rt).areas.table(); }
  std::string code() { return current().get(1).str().substr(0, 2); }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  std::vector<std::string> messages;
};

TEST_F(TablesTest, SavedStateListClosesWhatItOpenedAndRestoresTheRest) {
  Value list = Value::array();
  ArrayData* save = list.arrayRef().get();
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}, save));
  EXPECT_EQ(coreState(rt).areas.current(), slotOf(rt, "nomm"));
  EXPECT_EQ(current().order(), 1);
  EXPECT_EQ(code(), "AB");  // first record of order 1
  ASSERT_EQ(save->items.size(), 1u);
  h_CloseAlias(rt, nullptr, save);
  EXPECT_FALSE(coreState(rt).areas.used(slotOf(rt, "nomm")));
  EXPECT_TRUE(save->items.empty());

  // Already open with a filter, order 0, record 3.
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  table::Table& t = current();
  ASSERT_TRUE(t.setOrder(0).ok());
  t.setFilter([&t] { return t.get(1).str() >= "B"; }, "CODE >= 'B'");
  ASSERT_TRUE(t.goTo(3).ok());
  coreState(rt).areas.select(7);
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}, save));
  EXPECT_EQ(t.order(), 1);
  EXPECT_EQ(t.filterText(), "CODE >= 'B'");  // the filter stays
  ASSERT_EQ(save->items.size(), 1u);
  ASSERT_TRUE(t.goTo(1).ok());
  t.clearFilter();
  ASSERT_TRUE(t.setOrder(2).ok());
  coreState(rt).areas.select(9);
  h_CloseAlias(rt, nullptr, save);
  EXPECT_EQ(coreState(rt).areas.current(), 9);  // the caller's area is kept
  EXPECT_EQ(t.order(), 0);
  EXPECT_EQ(t.filterText(), "CODE >= 'B'");
  EXPECT_EQ(t.recNo(), 3u);
  ASSERT_TRUE(t.goTop().ok());
  EXPECT_EQ(t.recNo(), 1u);  // "D": the compiled filter hides "AB"
  ASSERT_TRUE(t.skip(1).ok());
  EXPECT_EQ(t.recNo(), 3u);

  // A restored record deleted meanwhile: the next one becomes current.
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}, save));
  ASSERT_TRUE(t.setOrder(0).ok());
  t.clearFilter();
  ASSERT_TRUE(t.goTo(3).ok());
  ASSERT_TRUE(t.lockRecord().ok());
  ASSERT_TRUE(t.deleteRecord().ok());
  ASSERT_TRUE(t.flush().ok());
  h_CloseAlias(rt, nullptr, save);
  EXPECT_EQ(t.recNo(), 4u);
}

TEST_F(TablesTest, AnOpenTableInAnotherModeIsRefused) {
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}, nullptr, "R"));
  EXPECT_FALSE(h_UseAlias(rt, {"nomm"}, nullptr, "W"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Fisierul Nomenclator este deja deschis in alt mod de acces !");
  EXPECT_FALSE(h_UseAlias(rt, {"nomm"}, nullptr, "E"));
  EXPECT_TRUE(h_UseAlias(rt, {"nomm"}, nullptr, "R"));
  EXPECT_TRUE(h_UseAlias(rt, {"nomm"}));
  // The program-wide read-only mode opens tables read-only.
  h_CloseAlias(rt, nullptr, nullptr);
  EXPECT_EQ(h_SetAccesMode(rt, "R"), "W");
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  EXPECT_TRUE(current().readOnly());
}

// A table this workstation may not write (the file's modes, whoever runs
// the tests: the Env says so as the system would to a user without the
// right) opens read-only for viewing, a "W" request too, and its access
// mode becomes "R" for the access gate; a writable one stays "W".
TEST_F(TablesTest, ATableThisWorkstationMayOnlyReadOpensReadOnly) {
  struct NotWritable : EnvWrapper {
    NotWritable(Env& base, std::string f) : EnvWrapper(base), file(std::move(f)) {}
    std::string file;
    Status open(const std::string& path, const OpenOptions& o,
                std::unique_ptr<File>* out) override {
      if (path == file && o.write) return Status(StatusCode::AccessDenied, path, EACCES);
      return EnvWrapper::open(path, o, out);
    }
    bool canWrite(const std::string& path) override {
      return path != file && EnvWrapper::canWrite(path);
    }
  } env(Env::posix(), d.file("NOMM.DBF"));
  CoreState& s = coreState(rt);
  s.areas.setEnv(env);
  int n = slotOf(rt, "nomm");
  for (const char* mode : {"", "W"}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(h_UseAlias(rt, {"nomm"}, nullptr, mode, 0.0));
    EXPECT_TRUE(current().readOnly());
    EXPECT_FALSE(current().eof());
    EXPECT_EQ(code(), "AB");  // order 1, first record
    EXPECT_EQ(rt.eval("H_ACCESMODE[" + std::to_string(n) + "]").str(), "R");
    h_CloseAlias(rt, nullptr, nullptr);
  }
  EXPECT_TRUE(messages.empty());
  s.areas.setEnv(Env::posix());
  ASSERT_TRUE(h_UseAlias(rt, {"comp"}));  // a table it may write: read-write
  EXPECT_FALSE(current().readOnly());
  EXPECT_EQ(rt.eval("H_ACCESMODE[" + std::to_string(slotOf(rt, "comp")) + "]").str(), "W");
}

TEST_F(TablesTest, AdHocAreasStayAboveTheRegistry) {
  CoreState& s = coreState(rt);
  for (int area : {201, 202}) {
    s.areas.select(area);
    ASSERT_TRUE(s.areas.use(d.file("COMP"), "c" + std::to_string(area), {}).ok());
  }
  EXPECT_EQ(h_NewSelect(rt), 203);
  EXPECT_EQ(s.areas.current(), 203);
  // A catalogue longer than 200 entries: ad-hoc areas start above it.
  for (int i = 0; i < 260; ++i) {
    NewAliasRequest r;
    r.alias = "x" + std::to_string(i);
    r.path = d.path;
    r.name = "COMP";
    h_NewAlias(rt, r);
  }
  int size = static_cast<int>(s.registry.size());
  EXPECT_EQ(h_NewSelect(rt), size + 1);
  EXPECT_EQ(rt.eval("LEN(H_FILENAMES)").num(), size);
}

TEST_F(TablesTest, NewAliasRulesAndMisuse) {
  NewAliasRequest r{"tmpx", d.path, "NOMM"};
  r.title = "Temporar";
  r.indexes = std::vector<std::string>{d.file("NOMM1")};
  r.key = "CODE";
  h_NewAlias(rt, r);
  int n = slotOf(rt, "tmpx");
  ASSERT_GT(n, 0);
  const CatalogueEntry& e = coreState(rt).registry[static_cast<std::size_t>(n - 1)];
  EXPECT_EQ(e.file, d.path + "/NOMM");
  EXPECT_EQ(e.indexes[0], d.file("NOMM1"));
  EXPECT_EQ(e.indexes[1], "");
  EXPECT_EQ(e.logKey.str(), "CODE");
  ASSERT_TRUE(h_UseAlias(rt, {"tmpx"}));
  EXPECT_EQ(catcher.end([&] { h_NewAlias(rt, r); }),
            "1: EROARE: h_NewAlias(...) apelat peste un fisier deschis !");
  NewAliasRequest noKey{"tmpy", d.path, "NOMM"};
  noKey.indexes = std::vector<std::string>{"A"};
  EXPECT_EQ(catcher.end([&] { h_NewAlias(rt, noKey); }),
            "1: EROARE: h_NewAlias(...) fara cheia primara !");
  EXPECT_EQ(catcher.end([&] {
    h_NewAlias(rt, NewAliasRequest{"", "p", "n"});
  }),
            "1: EROARE: h_NewAlias(...) cu parametrii eronati");
}

// A walk over an index whose keys are out of order ends the run
// with the broken-index message instead of going round for ever.
TEST_F(TablesTest, ASkipLoopOverAnIndexOutOfOrderEndsWithTheBrokenIndexMessage) {
  table::registerTableFunctions(rt.registry());
  {
    // Order 1 holds AB B C D E in one page: "D" becomes "A", before "C".
    std::string b = table::testing::readFile(d.file("NOMM1.NTX"));
    std::size_t at = b.find("D    ", 1024);
    ASSERT_NE(at, std::string::npos);
    b[at] = 'A';
    table::testing::writeFile(d.file("NOMM1.NTX"), b);
  }
  // The check at open may already see the damage; either way the run ends
  // with the message and never goes round (the engine's own tests walk it).
  int steps = 0;
  std::string end = catcher.end([&] {
    if (!h_UseAlias(rt, {"nomm"}) || !current().goTop().ok()) return;
    while (!rt.eval("EOF()").logical() && ++steps < 100) rt.eval("DBSKIP()");
  });
  EXPECT_EQ(end.rfind("1:", 0), 0u) << end;
  // The walk ends with the broken-index message; the check at open ends with
  // it too, followed by its remedy line (the last line is what is caught).
  EXPECT_TRUE(end.find("Indecsii fisierului Nomenclator distrusi !") != std::string::npos ||
              end.find("Remediu: refaceti indecsii") != std::string::npos)
      << end;
  EXPECT_LT(steps, 100);
}

TEST_F(TablesTest, KeyLookupAndBrokenIndex) {
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  table::Table& t = current();
  ASSERT_TRUE(t.goTo(4).ok());
  auto codeIs = [&](const char* c) {
    return [&t, c] {
      return t.get(1).str().substr(0, 5) ==
             std::string(c) + std::string(5 - std::string(c).size(), ' ');
    };
  };
  EXPECT_TRUE(h_VfCode(rt, Value::chr("C"), codeIs("C"), 1));
  EXPECT_EQ(t.recNo(), 3u);
  // "A" finds "AB" as a prefix: the full-width look finds nothing, no broken index.
  ASSERT_TRUE(t.goTo(4).ok());
  EXPECT_FALSE(h_VfCode(rt, Value::chr("A"), codeIs("A"), 1));
  EXPECT_EQ(t.recNo(), 4u);  // not found: the record comes back
  EXPECT_EQ(t.order(), 1);
  // Sequential search.
  EXPECT_TRUE(h_VfCode(rt, Value(), codeIs("E"), 0));
  EXPECT_EQ(t.recNo(), 4u);
  // The index says "C" but the check refuses the record: the index is broken.
  EXPECT_EQ(catcher.end([&] {
    h_VfCode(
        rt, Value::chr("C"), [] { return false; }, 1);
  }),
            "1: EROARE: Indecsii fisierului Nomenclator distrusi !");
  EXPECT_EQ(h_GetIndOrd(rt, "CODE"), 1);
  EXPECT_EQ(h_GetIndOrd(rt, "upper( name"), 2);
  EXPECT_EQ(h_GetIndOrd(rt, "NAME"), 0);
}

// Damaged or foreign indexes found when the table opens by its alias: the
// run ends with the system's message and exit level, and the cause beside it.
TEST_F(TablesTest, DamagedOrForeignIndexEndsTheRunAtOpen) {
  using table::ntx::kPageSize;
  auto patch = [&](std::size_t off, std::uint32_t v) {
    std::fstream f(d.file("NOMM1.NTX"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(off));
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    f.write(reinterpret_cast<const char*>(b), 4);
  };
  auto rebuild = [&](const char* key) {
    CoreState& s = coreState(rt);
    s.areas.closeAll();
    s.areas.select(50);
    ASSERT_TRUE(s.areas.use(d.file("NOMM"), "tmpidx", {true, false}).ok());
    ASSERT_TRUE(s.areas.table()->createIndex(d.file("NOMM1.NTX"), key).ok());
    ASSERT_TRUE(s.areas.close(50).ok());
    indexChecksOf(rt).walked.clear();
  };
  // The root page of the fresh five-key index is its only page, at 1024;
  // item i starts at the offset its slot holds.
  auto itemOffset = [&](int i) {
    std::ifstream f(d.file("NOMM1.NTX"), std::ios::binary);
    f.seekg(kPageSize + table::ntx::kPageSlots + 2 * i);
    unsigned char b[2];
    f.read(reinterpret_cast<char*>(b), 2);
    return static_cast<std::size_t>(kPageSize + (b[0] | (b[1] << 8)));
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* cause;  // the start of the cause line
  };
  std::vector<Case> cases = {
      {"another key", [&] { rebuild("NAME"); }, " Cauza  : cheia indexului este \"NAME\""},
      {"a child pointer that loops",
       [&] {
         rebuild("CODE");
         for (int i = 0; i <= 5; ++i) patch(itemOffset(i) + table::ntx::kItemChild, kPageSize);
       },
       " Cauza  : paginile nu pot fi parcurse"},
      {"a record met twice",
       [&] {
         rebuild("CODE");
         patch(itemOffset(1) + table::ntx::kItemRecno, 4);
         patch(itemOffset(2) + table::ntx::kItemRecno, 4);
       },
       " Cauza  : articolul 4 apare de doua ori"},
      {"a record beyond the table",
       [&] {
         rebuild("CODE");
         patch(itemOffset(0) + table::ntx::kItemRecno, 77);
       },
       " Cauza  : articolul 77 nu exista in tabela"},
      {"a root outside the file",
       [&] {
         rebuild("CODE");
         patch(table::ntx::kRoot, 64 * kPageSize);
       },
       " Cauza  : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    catcher.lines.clear();
    EXPECT_EQ(catcher.end([&] { h_UseAlias(rt, {"nomm"}); }).substr(0, 3), "1: ");
    auto has = [&](const std::string& text) {
      for (const std::string& l : catcher.lines)
        if (l.find(text) != std::string::npos) return true;
      return false;
    };
    EXPECT_TRUE(has(" Indecsii fisierului Nomenclator distrusi ! "));
    EXPECT_TRUE(has(" Fisier : " + d.file("NOMM1.NTX")));
    EXPECT_TRUE(has(c.cause));
    EXPECT_FALSE(coreState(rt).areas.used(slotOf(rt, "nomm")));  // nothing left open
  }
  // Rebuilt, the index opens and is walked once per run.
  rebuild("CODE");
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  EXPECT_EQ(code(), "AB");
  EXPECT_EQ(indexChecksOf(rt).walked.count(d.file("NOMM1.NTX")), 1u);
}

TEST_F(TablesTest, RecordsAsMaps) {
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  Value rec = h_GetRec(rt);
  ASSERT_TRUE(rec.isHash());
  EXPECT_EQ(rec.hashRef()->find(Value::chr("NAME"))->str().substr(0, 3), "nAB");
  ASSERT_TRUE(h_CloneRec(rt));
  EXPECT_EQ(current().lastRec(), 6u);
  EXPECT_EQ(current().get(2).str().substr(0, 3), "nAB");
  EXPECT_FALSE(h_PutRec(rt, Value::hash()));
}

TEST(Station, Identifier) {
  struct Case {
    const char* station;
    const char* id;
  };
  for (Case c : {Case{"PC12", "12"}, Case{"A", "A "}, Case{"", ""}, Case{"AB  ", "AB"},
                 Case{"P;1/2", "12"}, Case{"$(X)", "X "}}) {
    EnvVars e{{"STATION", c.station}};
    EXPECT_EQ(h_StatId(), c.id) << c.station;
  }
  EnvVars e{{"H_OS", "Linux"}, {"OS", "Other"}, {"H_STOS", "Windows"}};
  EXPECT_EQ(h_Os("u"), "LINUX");
  EXPECT_EQ(h_StOs("l"), "windows");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(TablesTest, TablesOfAnotherDatabase) {
  TempDir other;
  auto rows = baseCatalogue();
  rows.push_back(cat("art", "ARTE", "data", "Articole", "K"));
  rows.push_back(cat("bal", "BAL", "", "Balanta"));
  buildDatabase(other.path, rows);
  ::mkdir(other.file("data").c_str(), 0775);
  makeTable(other.file("data/ARTE.DBF"), {fld("CODE", 'C', 5)}, {{{"CODE", Value::chr("Z")}}});
  int before = coreState(rt).areas.current();

  ExtUse ext(other.path, "K");
  ext.setAfis({{"art", "kart"}, {"art ", "again"}});
  ASSERT_TRUE(ext.open(rt)) << ext.error();
  int area = ext.areaOf("kart");
  EXPECT_GE(area, coreState(rt).adHocBase());
  EXPECT_EQ(coreState(rt).areas.current(), area);
  EXPECT_EQ(coreState(rt).areas.table()->get(1).str().substr(0, 1), "Z");
  EXPECT_EQ(ext.areaOf("again"), 0);  // an internal alias is kept once
  ext.close(rt);
  EXPECT_FALSE(coreState(rt).areas.used(area));

  struct Case {
    const char* code;
    const char* alias;
    const char* error;
  };
  std::string missing = "Nu exista fisierul: " + other.path + "/BAL.DBF !";
  for (Case c : {Case{"", "art", "h_ExtUse() -cod aplicatie nedefinit!"},
                 Case{"M", "art", "Fisierul extern nu este definit: art"},
                 Case{"K", "bal", missing.c_str()}}) {
    coreState(rt).areas.select(before);
    ExtUse bad(other.path, c.code);
    bad.setAfis({{c.alias, ""}});
    EXPECT_FALSE(bad.open(rt));
    EXPECT_EQ(bad.error(), c.error);
    EXPECT_EQ(coreState(rt).areas.current(), before);
  }
  ExtUse none(other.file("nowhere"), "K");
  EXPECT_FALSE(none.open(rt));
  EXPECT_EQ(none.error(), "Catalogul fisierelor (extern) nu exista!");

  // The same object from formulas: Init, set_afis with a list, open, close.
  registerCoreFunctions(rt.registry());
  coreState(rt).areas.select(before);
  rt.declarePublic("OEXT", rt.eval("H_EXTUSE('" + other.path + "', 'K')"));
  EXPECT_TRUE(rt.eval("H_EXTUSE_AFIS(OEXT, {{'art', 'kart'}, 'art'})").logical());
  ASSERT_TRUE(rt.eval("H_EXTUSE_OPEN(OEXT)").logical()) << rt.eval("H_EXTUSE_ERROR(OEXT)").str();
  EXPECT_EQ(rt.eval("kart->CODE").str().substr(0, 1), "Z");
  int viaFormula = static_cast<int>(rt.eval("H_EXTUSE_AREA(OEXT, 'kart')").num());
  EXPECT_GE(viaFormula, coreState(rt).adHocBase());
  rt.eval("H_EXTUSE_CLOSE(OEXT)");
  EXPECT_FALSE(coreState(rt).areas.used(viaFormula));
  rt.declarePublic("OBAD", rt.eval("H_EXTUSE('" + other.path + "', 'K')"));
  rt.eval("H_EXTUSE_AFIS(OBAD, 'bal')");
  EXPECT_FALSE(rt.eval("H_EXTUSE_OPEN(OBAD)").logical());
  EXPECT_EQ(rt.eval("H_EXTUSE_ERROR(OBAD)").str(), missing);
}

}  // namespace
}  // namespace qv
