// The documents' packages at scale: 50 receipts of two lots each, 50
// invoices of three rows each and 50 cash rows taken in by a database
// without documents and then by one that already holds others; every
// record read back with python3-dbf (testing/documents_read.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "cash/cash_testkit.h"
#include "cash/row_import.h"
#include "core/schema_demo_packages.h"
#include "invoicing/invoice_package.h"
#include "parties/register_parties.h"
#include "platform/table/test_util.h"
#include "platform/value/text.h"
#include "reference/items_package.h"
#include "scripts/packages/packages_testkit.h"
#include "stock/receipt_package.h"

namespace qv::cash {
namespace {

using packages::testing::writeBytes;

// Writes three text packages, runs the stock, invoicing and cash imports on them and compares the
// resulting DBF files with what an external Python process prints. The package builders and
// checkTables derive their document numbers from the same index, so the expected records need no
// list of their own. importAll depends on its order: the receipts have to be in and marked before
// the invoices can draw on their lots. The test runs that sequence first on a database built
// without documents and then on the fixture's demo database, through one shared package directory.
constexpr int kDocuments = 50;
const char* kPython = "/usr/bin/python3";

// The buffer holds 15 characters and the terminator; snprintf cuts off anything longer. The format
// must take exactly one int.
std::string numbered(const char* format, int n) {
  char b[16];
  std::snprintf(b, sizeof b, format, n);
  return b;
}
// Gives 240101 for d = 0 up to 240150 for d = 49. The constant width of six digits is what lets
// importAll select a range of receipts by string comparison.
std::string receiptNr(int d) {
  return numbered("24%04d", 101 + d);
}
// Padded with zeros to six digits: 000801 up to 000850.
std::string invoiceNr(int d) {
  return numbered("%06d", 801 + d);
}
std::string cashNr(int d) {
  return numbered("%d", 801 + d);
}

// The packages, in the demo's layouts.
std::string receipts() {
  // The two lines of a receipt differ only in the item, so the 100 lines must come in as 50
  // documents. The quantity 10 is what checkTables looks for in each lot.
  std::string out;
  for (int d = 0; d < kDocuments; ++d)
    for (const char* item : {"CALC01", "ZAH01"})
      out += "MR|" + receiptNr(d) + "|20240305|NIRC|F" + receiptNr(d) +
             "|A|20240305||F|0001||1190|190|01|" + item + "|10|100|0|0\r\n";
  return out;
}
std::string invoices() {
  // CALC01 stands on two rows of each invoice, with 1 and 3, so the check has to add quantities
  // per item. All 50 invoices together ask for 200 of CALC01, more than one lot of 10 can give, so
  // the import must move on from lot to lot.
  std::string out;
  for (int d = 0; d < kDocuments; ++d)
    for (auto [item, qty] : {std::pair{"CALC01", "1"}, {"ZAH01", "2"}, {"CALC01", "3"}})
      out += "MVF|FACT|" + invoiceNr(d) + "||A|20240310||F|0001|||0|0|0|0|01|" + item + "||" + qty +
             "|0|0|0|\r\n";
  return out;
}
std::string cashRows() {
  std::string out;
  for (int d = 0; d < kDocuments; ++d)
    out += "MIC||20240315|CHIT|" + cashNr(d) + "|A|20240315|||||F|0001||50||0\r\n";
  return out;
}

using Record = std::map<std::string, std::string>;

class DocumentsRoundTrip : public testing::Cash {
 protected:
  void SetUp() override {
    Cash::SetUp();
    equip(*ws);
  }
  // Run once per station. Both stations get the same package directory, which is how the bare
  // database can take in the items exported from the demo one.
  void equip(invoicing::testing::Station& s) {
    packages::testing::preparePackages(s.rt, &told);
    parties::registerPartiesFunctions(s.rt.registry());
    s.rt.declarePublic("X_PACDIR", Value::chr(pacDir.path + "/"));
    s.rt.declarePublic("X_PACJUR", Value::chr("D"));
  }
  // The receipts taken in, validated as the source has them (a package
  // carries no validation), then the invoices on their lots and the cash.
  void importAll(invoicing::testing::Station& s) {
    writeBytes(pacDir.path + "/TRAN.TXT", receipts());
    packages::ImportOutcome out = stock::tranImport(s.rt, "ITRAN1", "");
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.documents, kDocuments);
    ASSERT_TRUE(h_UseAlias(s.rt, {"tran", "lotm"}));
    // Selects the receipts just imported by number, 240101 to 240150, so that other receipts in
    // the demo database keep their state. String order equals numeric order here because the
    // numbers have equal length.
    auto ours = [](table::Table& t) {
      const std::string nr = t.get(t.fieldPos("NRTRAN")).str();
      return nr >= receiptNr(0) && nr <= receiptNr(kDocuments - 1);
    };
    for (const char* alias : {"tran", "lotm"}) {
      table::Table& t = s.t(alias);
      // The file lock covers the whole walk over the table, and the changes are committed before
      // it is given up.
      ASSERT_TRUE(t.lockFile().ok());
      for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
        if (t.deleted() || !ours(t)) continue;
        if (std::string(alias) == "tran") {
          ASSERT_TRUE(t.put(t.fieldPos("STARE"), Value::chr("V")).ok());
          ASSERT_TRUE(t.put(t.fieldPos("CONT"), Value::chr("401")).ok());
        } else {
          // The 100 repeats the figure that follows the quantity in the package lines.
          ASSERT_TRUE(t.put(t.fieldPos("PCONT"), Value::num(100)).ok());
          ASSERT_TRUE(t.put(t.fieldPos("PINI"), Value::num(100)).ok());
        }
      }
      ASSERT_TRUE(t.commit(true).ok());
      ASSERT_TRUE(t.unlockAll().ok());
    }
    writeBytes(pacDir.path + "/FAC.TXT", invoices());
    out = invoicing::facImport(s.rt, "IFAC_1");
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.documents, kDocuments);
    writeBytes(pacDir.path + "/INC.TXT", cashRows());
    out = incImport(s.rt, "IINC_1", "");
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.documents, kDocuments);
    // Closing the work areas hands finished files to the external reader that checkTables starts
    // next.
    coreState(s.rt).areas.closeAll();
  }
  // Every live record of the documents' tables, as python3-dbf reads them.
  std::map<std::string, std::vector<Record>> readBack(const std::string& dir) {
    std::string out;
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(table::testing::runTool({kPython, QV_DOCUMENTS_READ, dir, "TRAN.DBF", "LOTM.DBF",
                                       "FAC.DBF", "FACR.DBF", "INC.DBF"},
                                      &out, 120),
              0)
        << out;
    std::map<std::string, std::vector<Record>> tables;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> parts = splitOn(line, '|');
      Record r;
      // The first part is the file name and the others are NAME=value, so
      // "INC.DBF|NRDOC=801|SUMA=50" adds a record of two fields under INC.DBF. Only the first "="
      // splits, so a value may contain more of them.
      for (std::size_t i = 1; i < parts.size(); ++i) {
        std::size_t eq = parts[i].find('=');
        r[parts[i].substr(0, eq)] = parts[i].substr(eq + 1);
      }
      tables[parts[0]].push_back(r);
    }
    return tables;
  }
  // Empty parts are kept: "a||b" gives three, and an empty text gives one empty part, so the
  // result has at least one element.
  static std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s)
      if (c == sep)
        out.emplace_back();
      else
        out.back() += c;
    return out;
  }
  // Our documents read back whole: each receipt with its two lots of 10,
  // each invoice with its quantities per item on lots that exist, each cash
  // row; `alone`: the database holds no other receipts and invoices.
  void checkTables(const std::string& dir, bool alone) {
    auto tables = readBack(dir);
    // Counts the records that satisfy f. A file with no records gets an empty list from operator[]
    // and counts as 0, while a field missing from a record makes r.at throw.
    auto count = [&](const char* file, const std::function<bool(const Record&)>& f) {
      int n = 0;
      for (const Record& r : tables[file]) n += f(r);
      return n;
    };
    std::map<std::string, std::string> lotItem;  // NRTRAN+CODMAT -> CODMAT
    for (int d = 0; d < kDocuments; ++d) {
      const std::string nr = receiptNr(d);
      EXPECT_EQ(count("TRAN.DBF",
                      [&](const Record& r) {
                        return r.at("NRTRAN") == nr && r.at("FURNIZOR") == "0001" &&
                               r.at("NRJUR") == "MR" && r.at("DATAINT") == "2024-03-05";
                      }),
                1)
          << nr;
      for (const char* item : {"CALC01", "ZAH01"})
        EXPECT_EQ(count("LOTM.DBF",
                        [&](const Record& r) {
                          // Quantities are compared as numbers, so the decimals printed by the
                          // reader play no part.
                          return r.at("NRTRAN") == nr && r.at("CODMAT") == item &&
                                 r.at("GEST") == "01" && std::stod(r.at("STOCI")) == 10;
                        }),
                  1)
            << nr << " " << item;
    }
    // Only the keys are used, as the set of receipt and item pairs that have a lot. It takes in
    // every lot of the database, because in the demo one an invoice row may fall on a lot from
    // another receipt.
    for (const Record& r : tables["LOTM.DBF"]) lotItem[r.at("NRTRAN") + r.at("CODMAT")] = "";
    for (int d = 0; d < kDocuments; ++d) {
      const std::string nr = invoiceNr(d);
      EXPECT_EQ(count("FAC.DBF",
                      [&](const Record& r) {
                        return r.at("TIP") == "FACT" && r.at("NRFAC") == nr &&
                               r.at("CODBENEF") == "0001" && r.at("DATAFAC") == "2024-03-10";
                      }),
                1)
          << nr;
      // Adding up per item makes the result independent of how many lots the import spread a row
      // over: CALC01 gives 1 + 3 = 4 and ZAH01 gives 2. Comparing whole maps also catches an item
      // that does not belong.
      std::map<std::string, double> qty;
      for (const Record& r : tables["FACR.DBF"]) {
        if (r.at("TIP") != "FACT" || r.at("NRFAC") != nr) continue;
        qty[r.at("CODMAT")] += std::stod(r.at("CANT"));
        EXPECT_TRUE(lotItem.count(r.at("NRTRAN") + r.at("CODMAT"))) << nr << " " << r.at("NRTRAN");
      }
      EXPECT_EQ(qty, (std::map<std::string, double>{{"CALC01", 4}, {"ZAH01", 2}})) << nr;
    }
    for (int d = 0; d < kDocuments; ++d)
      EXPECT_EQ(count("INC.DBF",
                      [&](const Record& r) {
                        return r.at("TIPDOC") == "CHIT" && r.at("NRDOC") == cashNr(d) &&
                               r.at("PARTENER") == "0001" && std::stod(r.at("SUMA")) == 50;
                      }),
                1)
          << cashNr(d);
    // Exact totals hold only without other documents: 50 receipts, 100 lots, 50 invoices.
    if (alone) {
      EXPECT_EQ(tables["TRAN.DBF"].size(), static_cast<std::size_t>(kDocuments));
      EXPECT_EQ(tables["LOTM.DBF"].size(), static_cast<std::size_t>(2 * kDocuments));
      EXPECT_EQ(tables["FAC.DBF"].size(), static_cast<std::size_t>(kDocuments));
    }
  }
  table::testing::TempDir pacDir;
  std::vector<std::string> told;
};

TEST_F(DocumentsRoundTrip, FiftyOfEachIntoAnEmptyDatabaseAndIntoOneHoldingOthers) {
  std::string out;
  if (table::testing::runTool({kPython, "-c", "import dbf"}, &out) != 0)
    GTEST_SKIP() << "python3-dbf missing";
  // The items go first, from the demo's own package.
  ASSERT_TRUE(reference::nommExport(ws->rt, "ENOMM1").ok);
  // Set aside rather than destroyed, because the second half of the test goes on with this
  // station.
  auto demo = std::move(ws);
  table::testing::TempDir bare;
  ASSERT_TRUE(schema::buildDatabaseWithoutDocuments(Env::posix(), bare.path + "/db",
                                                    {.month = Date::fromYmd(2024, 3, 1)})
                  .ok());
  ws = std::make_unique<invoicing::testing::Station>(bare.path + "/db");
  ASSERT_TRUE(ws->ok);
  equip(*ws);
  // Journal codes are five characters wide, hence the trailing blanks.
  for (const char* journal : {"MVF  ", "MVR  "}) addJournal(journal);
  registerCashFunctions(ws->rt.registry());
  ASSERT_TRUE(reference::nommImport(ws->rt, "INOMM1").ok);
  importAll(*ws);
  checkTables(bare.path + "/db", true);
  // Releases the station while the directory with its files still exists.
  ws.reset();

  // The demo database with its own receipts, invoices and cash rows.
  ws = std::move(demo);
  // No second equip is needed, since SetUp already did it for this station.
  importAll(*ws);
  checkTables(path, false);
}

}  // namespace
}  // namespace qv::cash
