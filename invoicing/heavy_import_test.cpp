// The exits' import under SIGKILL: a worker importing 500 documents, each
// validated inside the import's transaction, is killed at a random moment;
// after the next start's recovery every document is whole or absent (one
// transaction per document) or the package is all or nothing (one for the
// package), and every lot's exits equal its validated rows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/testing/crash_runs.h"
#include "invoicing/invoice_package.h"
#include "invoicing/invoice_testkit.h"
#include "scripts/packages/packages_testkit.h"

namespace qv::invoicing {
namespace {

constexpr int kDocuments = 500;

// A workstation that imports packages.
struct ImportStation : stock::testing::Workstation {
  explicit ImportStation(const std::string& dir) : Workstation(dir) {
    if (!ok) return;
    testing::equip(*this);
    packages::testing::preparePackages(rt, &told);
    rt.declarePublic("X_PACDIR", Value::chr(dir + "/"));
    rt.declarePublic("X_PACJUR", Value::chr("D"));
    rt.declarePublic("X_PACVAL", Value::chr("D"));
    for (const char* name : {"H_MESERR", "H_MESWAR"})
      rt.registry().addCallable(name, [this](Runtime&, Args& a) {
        messages.push_back(a[0].str());
        return Value::chr("");
      });
  }
  std::vector<std::string> told;
};

// 500 invoices of one row of 0.01 of CALC01 from warehouse 01.
std::string package() {
  std::string out;
  char nr[16];
  for (int i = 0; i < kDocuments; ++i) {
    std::snprintf(nr, sizeof nr, "%06d", 1000 + i);
    out += std::string("MVF|FACT|") + nr +
           "||A|20240310||F|0001|||0|0|0|0|01|CALC01||0.01|2500|0|0|\r\n";
  }
  return out;
}

class HeavyExitImport : public testing::Invoices {
 protected:
  // The validated lot with stock for all the package, the package file.
  void prepare() {
    table::Table& l = ws->t("lotm");
    (void)l.setOrder(1);
    ASSERT_TRUE(l.seek(Value::chr(std::string(stock::testing::kValidated) + "CALC01         01  "),
                       table::SeekMode::Exact)
                    .ok() &&
                l.found());
    ws->set("lotm", {{"STOCI", Value::num(100)}});
    packages::testing::writeBytes(path + "/FAC.TXT", package());
    ws.reset();
  }

  // After the recovery: documents imported (each whole), and every lot's
  // exits against its validated rows.
  int check(const std::string& dir, int run) {
    ImportStation w(dir);
    EXPECT_TRUE(w.ok);
    Journal& j = runJournal(w.rt);
    TransactionInfo info;
    if (j.exists(kTransactionName, &info).value_or(false)) {
      EXPECT_TRUE(j.rollback().value_or(false)) << "run " << run;
    }
    EXPECT_TRUE(h_UseAlias(w.rt, {"fac", "facr", "lotm"}));
    for (const char* alias : {"fac", "facr", "lotm"})
      EXPECT_TRUE(w.t(alias).verifyIndexes().ok()) << alias << " run " << run;
    table::Table& fac = w.t("fac");
    table::Table& rows = w.t("facr");
    std::map<std::string, double> validated;  // per lot
    int documents = 0;
    (void)fac.setOrder(0);
    for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
      if (fac.deleted() || fac.get(fac.fieldPos("NRFAC")).str() < "001000") continue;
      ++documents;
      EXPECT_EQ(fac.get(fac.fieldPos("STARE")).str(), "V  ") << "run " << run;
      const std::string key = "FACT " + fac.get(fac.fieldPos("NRFAC")).str();
      int n = 0;
      (void)rows.setOrder(1);
      for ((void)rows.seek(Value::chr(key), table::SeekMode::Soft);
           !rows.eof() &&
           rows.get(rows.fieldPos("TIP")).str() + rows.get(rows.fieldPos("NRFAC")).str() == key;
           (void)rows.skip(1)) {
        if (rows.deleted()) continue;
        ++n;
        EXPECT_DOUBLE_EQ(rows.get(rows.fieldPos("CANT")).num(), 0.01) << "run " << run;
        validated[rows.get(rows.fieldPos("NRTRAN")).str()] += 0.01;
      }
      EXPECT_EQ(n, 1) << key << " run " << run;
    }
    table::Table& lots = w.t("lotm");
    (void)lots.setOrder(0);
    for ((void)lots.goTop(); !lots.eof(); (void)lots.skip(1)) {
      if (lots.deleted() || lots.get(lots.fieldPos("CODMAT")).str() != "CALC01         ") continue;
      EXPECT_NEAR(lots.get(lots.fieldPos("IESIRI")).num(),
                  validated[lots.get(lots.fieldPos("NRTRAN")).str()], 1e-6)
          << lots.get(lots.fieldPos("NRTRAN")).str() << " run " << run;
    }
    return documents;
  }

  void killedImports(const std::string& mode, std::uint32_t seed) {
    prepare();
    const std::string pristine = path, dir = pristine + "_run" + mode;
    int partial = 0;
    coretest::killedRuns<ImportStation>(
        pristine, dir, coretest::crashRunCount(3, 12), seed,
        [mode](ImportStation& w) {
          w.rt.setVar("X_PACJUR", Value::chr(mode));
          return facImport(w.rt, "IFAC_1").ok;
        },
        [&](int run) {
          const int documents = check(dir, run);
          if (mode == "P") {
            EXPECT_TRUE(documents == 0 || documents == kDocuments) << documents << " run " << run;
          }
          if (documents > 0 && documents < kDocuments) ++partial;
        });
    if (mode == "P") {
      EXPECT_EQ(partial, 0);
    }
  }
};

TEST_F(HeavyExitImport, KilledByDocumentLeavesWholeDocuments) {
  killedImports("D", 20240310);
}

TEST_F(HeavyExitImport, KilledByPackageLeavesAllOrNothing) {
  killedImports("P", 20240311);
}

}  // namespace
}  // namespace qv::invoicing
