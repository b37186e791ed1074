// Start-up and table catalogue: rows into the registry, the local catalogue,
// required entries and the fatal texts of a failed start.
#include "core/startup.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/tables.h"

namespace qv {
namespace {

using namespace coretest;

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : env{{"H_FIL0", nullptr}, {"STATION", "PC12"}} {
    rt.declarePublic("H_APPLCODE", Value::chr("I"));
  }
  // Starts on the database; "" when it started, else "level: text".
  std::string begin(const std::string& code = "I") {
    rt.setVar("H_APPLCODE", Value::chr(code));
    BeginRequest r;
    r.dataPath = d.path;
    r.splash = false;
    return catcher.end([&] { h_Begin(rt, r); });
  }
  const CatalogueEntry& entry(const char* alias) {
    int n = slotOf(rt, alias);
    EXPECT_GT(n, 0) << alias;
    return coreState(rt).registry.at(static_cast<std::size_t>(n - 1));
  }
  TempDir d;
  EnvVars env;
  Runtime rt;
  EndCatcher catcher{rt};
};

TEST_F(StartupTest, CatalogueRowsIntoTheRegistry) {
  auto rows = baseCatalogue();
  Row nomm = cat("nomm", "NOMM", "date", "Nomenclator");
  nomm["INDF1"] = Value::chr("NOMM1");
  nomm["INDF3"] = Value::chr("NOMM3");  // after an empty INDF2: not registered
  nomm["INDK1"] = Value::chr("COD  ");
  rows.push_back(nomm);
  rows.push_back(cat("nomm", "OTHER", "x", "Duplicat"));  // the first row of an alias wins
  rows.push_back(cat("fac", "FAC", "", "Facturi", "IU"));
  rows.push_back(cat("emp", "", "", "Nimic"));  // no name, no path: skipped
  rows.push_back(cat("prn", "lp0", "/dev/", "Imprimanta"));
  rows.push_back(cat("prn2", "LPT", "../print", "Imprimanta 2"));
  buildDatabase(d.path, rows);
  ASSERT_EQ(begin(), "");

  std::string data = d.path + "/";
  const CatalogueEntry& cat1 = coreState(rt).registry[0];
  EXPECT_EQ(cat1.file, data + "FILES");
  EXPECT_EQ(cat1.title, "CATALOG FISIERE");
  EXPECT_EQ(slotOf(rt, "file"), 1);
  EXPECT_EQ(entry("nomm").file, data + "date/NOMM");
  EXPECT_EQ(entry("nomm").title, "Nomenclator");
  EXPECT_EQ(entry("nomm").indexes[0], data + "date/NOMM1");
  EXPECT_EQ(entry("nomm").indexes[1], "");
  EXPECT_EQ(entry("nomm").indexes[2], "");
  EXPECT_EQ(entry("nomm").key, "COD");
  EXPECT_EQ(entry("fac").access, "W");
  EXPECT_EQ(slotOf(rt, "emp"), 0);
  EXPECT_EQ(entry("prn").dir, "/dev/");
  EXPECT_EQ(entry("prn").file, "lp0");
  std::string parent = d.path.substr(0, d.path.rfind('/'));
  EXPECT_EQ(entry("prn2").dir, parent + "/print");
  EXPECT_EQ(entry("prn2").file, parent + "/print/LPT");
  EXPECT_EQ(entry("tmp").dir, data + "tmp/");
  EXPECT_TRUE(h_QoskStarted(rt));
  EXPECT_EQ(rt.getVar("H_APPLNAME").str(), "Operatii");
  // The registry is published for formulas.
  EXPECT_EQ(rt.eval("H_FILENAMES[FIL_NOMM]").str(), data + "date/NOMM");
  EXPECT_EQ(rt.eval("H_USERNAMES[1]").str(), "CATALOG FISIERE");
  EXPECT_TRUE(rt.eval("FIL_PDF").isNil());
}

TEST_F(StartupTest, OpenColumnLimitsRowsToApplications) {
  auto rows = baseCatalogue();
  rows.push_back(cat("fac", "FAC", "", "Facturi", "IU"));
  buildDatabase(d.path, rows);
  struct Case {
    const char* code;
    bool defined;
  };
  for (Case c : {Case{"I", true}, Case{"M", false}, Case{"U", true}}) {
    Runtime fresh;
    fresh.declarePublic("H_APPLCODE", Value::chr(c.code));
    EndCatcher catcher2(fresh);
    BeginRequest r;
    r.dataPath = d.path;
    ASSERT_EQ(catcher2.end([&] { h_Begin(fresh, r); }), "") << c.code;
    EXPECT_EQ(slotOf(fresh, "fac") > 0, c.defined) << c.code;
  }
}

TEST_F(StartupTest, LocalCatalogue) {
  TempDir local;
  auto rows = baseCatalogue();
  rows.push_back(cat("nomm", "NOMM", "", "Nomenclator"));
  rows.push_back(cat("tran", "TRAN", "", "Receptii"));
  rows.push_back(cat("fil0", "", local.path.c_str(), "Local"));
  buildDatabase(d.path, rows);
  makeTable(local.file("FILES.DBF"), catalogueStructure(),
            {cat("nomm", "", "", ""),                    // removes nomm
             cat("tran", "TRANL", "loc", "Local tran"),  // replaces tran in place
             cat("arch", "ARCH", "arh", "Arhiva"),       // arch: relative to the main catalogue
             cat("fil0x", "X", "x", "ignored")});

  struct Case {
    const char* fil0;  // H_FIL0; nullptr = unset
    bool localRead;
  };
  for (Case c : {Case{nullptr, true}, Case{"NUL", false}, Case{local.path.c_str(), true}}) {
    EnvVars e{{"H_FIL0", c.fil0}};
    Runtime fresh;
    fresh.declarePublic("H_APPLCODE", Value::chr("I"));
    EndCatcher cc(fresh);
    BeginRequest r;
    r.dataPath = d.path;
    ASSERT_EQ(cc.end([&] { h_Begin(fresh, r); }), "");
    SCOPED_TRACE(c.fil0 ? c.fil0 : "unset");
    EXPECT_EQ(slotOf(fresh, "nomm") > 0, !c.localRead);
    EXPECT_EQ(slotOf(fresh, "fil0x"), 0);
    if (c.localRead) {
      const auto& reg = coreState(fresh).registry;
      int tran = slotOf(fresh, "tran");
      ASSERT_GT(tran, 0);
      EXPECT_EQ(reg[static_cast<std::size_t>(tran - 1)].file, local.path + "/loc/TRANL");
      EXPECT_EQ(reg[static_cast<std::size_t>(slotOf(fresh, "arch") - 1)].file,
                d.path + "/arh/ARCH");
      // Opening a removed table ends the run like an alias never defined.
      EXPECT_EQ(cc.end([&] { h_UseAlias(fresh, {"nomm"}); }),
                "1: EROARE: Fisierul: nomm nu este definit !");
    } else {
      EXPECT_EQ(slotOf(fresh, "fil0"), 0);
    }
  }
}

TEST_F(StartupTest, FailedStarts) {
  EXPECT_EQ(begin(), "1: EROARE: Acces nereusit la FILES.DBF");
  auto rows = baseCatalogue();
  rows.erase(rows.begin());  // no comp
  buildDatabase(d.path, rows);
  EXPECT_EQ(begin(), "1: EROARE: Fisierul Societate absent !");
}

TEST_F(StartupTest, UnknownApplicationAndMissingTemporaryDirectory) {
  auto rows = baseCatalogue();
  rows.pop_back();
  rows.push_back(cat("tmp", "", "notthere", "Temporare"));
  buildDatabase(d.path, rows);
  EXPECT_EQ(begin("I"), "1: EROARE: Catalogul de fisiere temporare absent !");
  // The utility only hears about it and starts.
  Runtime fresh;
  fresh.declarePublic("H_APPLCODE", Value::chr("U"));
  EndCatcher cc(fresh);
  BeginRequest r;
  r.dataPath = d.path;
  EXPECT_EQ(cc.end([&] { h_Begin(fresh, r); }), "");
  Runtime other;
  other.declarePublic("H_APPLCODE", Value::chr("Z"));
  EndCatcher co(other);
  rows.pop_back();
  EXPECT_EQ(co.end([&] { h_Begin(other, r); }),
            "1: EROARE: Catalogul de fisiere temporare absent !");
}

}  // namespace
}  // namespace qv
