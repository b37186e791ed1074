// The receipts' packages: the price fill of a lot, the checks of a package's
// documents, the transactions per document and package, the journal limit
// and the round trip into a second database.
#include "stock/receipt_package.h"

#include <gtest/gtest.h>

#include "parties/register_parties.h"
#include "platform/value/text.h"
#include "scripts/packages/packages_testkit.h"
#include "stock/stock_testkit.h"

namespace qv::stock {
namespace {

using packages::testing::readBytes;
using packages::testing::writeBytes;

TEST(ReceiptPackage, PriceFill) {
  struct Case {
    double pach, pliv, pvin, rate;
    FilledPrices want;
  };
  // The first row fills forward: purchase 10 gives delivery 10 and sale 10 x 1.19 = 11.90. The
  // second fills backward: sale 119 / 1.19 = 100 for delivery and purchase. Prices given are kept
  // (5, 6, 7), nothing given stays zero, and the registration price equals the purchase price in
  // every row.
  const std::vector<Case> cases = {
      {10, 0, 0, 19, {10, 10, 11.90, 10}}, {0, 0, 119, 19, {100, 100, 119, 100}},
      {0, 0, 0, 19, {0, 0, 0, 0}},         {5, 6, 7, 19, {5, 6, 7, 5}},
      {0, 10, 0, 9, {10, 10, 10.90, 10}},
  };
  for (const Case& c : cases) {
    FilledPrices p = fillLotPrices(c.pach, c.pliv, c.pvin, c.rate);
    EXPECT_DOUBLE_EQ(p.pach, c.want.pach) << c.pach << "/" << c.pliv << "/" << c.pvin;
    EXPECT_DOUBLE_EQ(p.pliv, c.want.pliv) << c.pach << "/" << c.pliv << "/" << c.pvin;
    EXPECT_DOUBLE_EQ(p.pvin, c.want.pvin) << c.pach << "/" << c.pliv << "/" << c.pvin;
    EXPECT_DOUBLE_EQ(p.pinr, c.want.pinr) << c.pach << "/" << c.pliv << "/" << c.pvin;
  }
}

// A line of the demo layout: the header, then the row.
std::string line(const std::string& nr, const std::string& gest = "01",
                 const std::string& item = "CALC01", const std::string& val = "1190",
                 const std::string& journal = "MR", const std::string& supplier = "0001",
                 const std::string& day = "20240305", const std::string& qty = "2") {
  // Only the entry date follows `day`; the document date stays 5 March 2024. The field after it,
  // the due date, is empty so that the import has to work it out. The supplier document takes its
  // number from the receipt, and of the three prices only the purchase price, 100, is given.
  return journal + "|" + nr + "|" + day + "|NIRC|F" + nr + "|A|20240305||F|" + supplier + "||" +
         val + "|190|" + gest + "|" + item + "|" + qty + "|100|0|0\r\n";
}

class ReceiptImport : public testing::Receipts {
 protected:
  // The base fixture comes first because it provides the workspace and the folder used here. The
  // package variables are declared once, so that import() can later change the mode with setVar.
  void SetUp() override {
    Receipts::SetUp();
    packages::testing::preparePackages(ws->rt, &told);
    parties::registerPartiesFunctions(ws->rt.registry());
    ws->rt.declarePublic("X_PACDIR", Value::chr(path + "/"));
    ws->rt.declarePublic("X_PACJUR", Value::chr("D"));
  }
  // Runs one import as a user would: the bytes become the package file in the folder X_PACDIR
  // names, then the mode is set, "D" committing document by document and "P" the package as a
  // whole. An empty journal means no limit.
  packages::ImportOutcome import(const std::string& bytes, const std::string& mode = "D",
                                 const std::string& journal = "") {
    writeBytes(path + "/TRAN.TXT", bytes);
    ws->rt.setVar("X_PACJUR", Value::chr(mode));
    return tranImport(ws->rt, "ITRAN1", journal);
  }
  // Looks the number up in tran's first order; the tests open lotm and tran with h_UseAlias before
  // calling it. A deleted record counts as absent, since a rolled back receipt may leave one
  // behind.
  bool receipt(const std::string& nr) {
    table::Table& t = ws->t("tran");
    (void)t.setOrder(1);
    return t.seek(Value::chr(nr), table::SeekMode::Exact).ok() && t.found() && !t.deleted();
  }
  std::vector<std::string> told;
};

TEST_F(ReceiptImport, RefusedDocumentsLeaveNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  // Each case spoils one thing in a line that is otherwise accepted. The journal code is printed
  // five wide, so "MX" is followed by three blanks and then " !". The file cut after 30 characters
  // ends inside the supplier document number, "F24001", and has no expected text.
  const std::vector<Case> cases = {
      {"unknown warehouse", line("240010", "77"), "Gestiune INEXISTENTA !"},
      {"one lot twice", line("240010") + line("240010"), "Lot EXISTENT !"},
      {"header differs in a row", line("240010") + line("240010", "01", "ZAH01", "1000"),
       "Antet diferit in cadrul documentului MR 240010/ F240010/  !"},
      {"unknown journal", line("240010", "01", "CALC01", "1190", "MX"),
       "Tip jurnal inexistent: MX    !"},
      {"unknown supplier", line("240010", "01", "CALC01", "1190", "MR", "9999"),
       "Furnizor INEXISTENT: F-9999"},
      {"existing number", line(testing::kInternal),
       std::string("Receptie existenta: ") + testing::kInternal + " !"},
      {"impossible date", line("240010", "01", "CALC01", "1190", "MR", "0001", "20240231"),
       "Valoare incorecta in campul JRNDATA: 20240231 ! (linia 1)"},
      {"entry date a year back", line("240010", "01", "CALC01", "1190", "MR", "0001", "20231115"),
       "Data nu este in luna curenta, F6 - modificare luna curenta"},
      {"entry date the month after",
       line("240010", "01", "CALC01", "1190", "MR", "0001", "20240401"),
       "Data nu este in luna curenta, F6 - modificare luna curenta"},
      {"quantity overflowing",
       line("240010", "01", "CALC01", "1190", "MR", "0001", "20240305", "1234567890123"),
       "Valoare incorecta in campul CANT: 1234567890123 ! (linia 1)"},
      {"unknown item", line("240010", "01", "NIMIC"), "Articolul NIMIC nu exista in nomenclator !"},
      {"file cut mid-line", line("240010").substr(0, 30), ""},
  };
  // The live records are read from the table files themselves, not through a work area, so the
  // areas are closed before each reading.
  coreState(ws->rt).areas.closeAll();
  // A document refused after its header was written is rolled back: its
  // records stay only as deleted ones.
  auto live = [&](const char* file) { return testing::dbfLiveRecords(path + "/" + file); };
  // Taken once for all cases: a record leaked by one case also makes the later ones fail, so the
  // first failure reported is the one to look at.
  const std::string tran = live("TRAN.DBF"), lotm = live("LOTM.DBF");
  for (const Case& c : cases) {
    packages::ImportOutcome out = import(c.bytes);
    EXPECT_FALSE(out.ok) << c.name;
    // An empty expected message leaves the wording open; the check below still demands that some
    // message is given.
    if (!c.message.empty()) {
      EXPECT_EQ(out.message, c.message) << c.name;
    }
    EXPECT_FALSE(out.message.empty()) << c.name;
    coreState(ws->rt).areas.closeAll();
    EXPECT_EQ(live("TRAN.DBF"), tran) << c.name;
    EXPECT_EQ(live("LOTM.DBF"), lotm) << c.name;
  }
}

// A refused receipt leaves every table file of the data folder byte for
// byte as it was before it began, however far it went.
TEST_F(ReceiptImport, ARefusedReceiptLeavesEveryTableFileByteForByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string mode;
  };
  // In the cases with two lines the first is good, so the refusal comes after something was
  // already accepted. The last case runs in mode "P", where the whole first receipt has to be
  // undone because of the second.
  const std::vector<Case> cases = {
      {"value too large", line("240010", "01", "CALC01", "1190", "MR", "0001", "20240305", "1E20"),
       "D"},
      {"value too large in the second lot",
       line("240010") + line("240010", "01", "ZAH01", "1190", "MR", "0001", "20240305", "1E20"),
       "D"},
      {"bad date", line("240010", "01", "CALC01", "1190", "MR", "0001", "20240231"), "D"},
      {"missing item", line("240010") + line("240010", "01", "NIMIC"), "D"},
      {"unknown partner", line("240010", "01", "CALC01", "1190", "MR", "9999"), "D"},
      {"duplicate", line(testing::kInternal), "D"},
      {"duplicate lot", line("240010") + line("240010"), "D"},
      {"a package refused at its second receipt", line("240010") + line("240011", "77"), "P"},
  };
  for (const Case& c : cases) {
    coreState(ws->rt).areas.closeAll();
    // Taken anew for each case and with the areas closed, so a difference belongs to this import
    // alone.
    const auto before = packages::testing::tableFiles(path, packages::testing::kOperationsLog);
    packages::ImportOutcome out = import(c.bytes, c.mode);
    EXPECT_FALSE(out.ok) << c.name;
    coreState(ws->rt).areas.closeAll();
    // Comparing bytes is stricter than counting live records: a deleted record left behind would
    // show too. An empty result means that no file differs.
    EXPECT_EQ(packages::testing::differingFiles(
                  before, packages::testing::tableFiles(path, packages::testing::kOperationsLog)),
              "")
        << c.name << ": " << out.message;
  }
}

TEST_F(ReceiptImport, ByDocumentKeepsTheGoodOnesByPackageNone) {
  const std::string bytes = line("240010") + line("240011") + line("240012", "77");
  // The package mode has to run first. After the document mode 240010 and 240011 would exist, and
  // the package would be refused for its numbers instead of for warehouse 77.
  packages::ImportOutcome p = import(bytes, "P");
  EXPECT_FALSE(p.ok);
  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm", "tran"}));
  EXPECT_FALSE(receipt("240010"));
  packages::ImportOutcome d = import(bytes, "D");
  // A result that is not ok does not mean that nothing was imported: here two documents are kept
  // and only the third is refused.
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.documents, 2);
  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm", "tran"}));
  EXPECT_TRUE(receipt("240010"));
  EXPECT_TRUE(receipt("240011"));
  EXPECT_FALSE(receipt("240012"));
  // The imported receipt stays open, its lot priced from the purchase price.
  ASSERT_TRUE(receipt("240010"));
  EXPECT_TRUE(isBlank(ws->field("tran", "STARE").str()));
  // The dates are subtracted as running day counts, which works across months: 5 March plus 30
  // days is 4 April.
  Date due = ws->field("tran", "FDSCAD").date();
  EXPECT_EQ(due.day - Date::fromYmd(2024, 3, 5).day, 30);
}

TEST_F(ReceiptImport, JournalLimitPassesOtherJournalsOver) {
  const std::string bytes = line("240010") + line("240011", "01", "CALC01", "1190", "MV");
  // A document of another journal is passed over, not refused, so the import stays ok and counts
  // one document.
  packages::ImportOutcome out = import(bytes, "D", "MR");
  EXPECT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.documents, 1);
  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm", "tran"}));
  EXPECT_TRUE(receipt("240010"));
  EXPECT_FALSE(receipt("240011"));
}

// A lot takes the item's group (which chooses its stock accounts).
TEST_F(ReceiptImport, LotTakesTheItemsGroup) {
  packages::ImportOutcome out =
      import(line("240010") + line("240010", "01", "ZAH01", "1190", "MR", "0001", "20240305"));
  ASSERT_TRUE(out.ok) << out.message;
  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm", "tran"}));
  table::Table& lots = ws->t("lotm");
  (void)lots.setOrder(1);
  for (auto [item, group] : {std::pair{"CALC01", "MARF"}, {"ZAH01", "ALIM"}}) {
    // The key is positional: number (6), item padded to 15, warehouse (2). Without the padding the
    // warehouse would stand in the wrong place and the exact seek would miss.
    ASSERT_TRUE(
        lots.seek(Value::chr("240010" + padRight(item, 15) + "01"), table::SeekMode::Exact).ok() &&
        lots.found())
        << item;
    EXPECT_EQ(trimBlanks(ws->field("lotm", "GRUPA").str()), group) << item;
  }
}

TEST_F(ReceiptImport, RoundTripIntoASecondDatabase) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm", "tran"}));
  packages::ExportOutcome ex = tranExport(ws->rt, "ETRAN1", "MR");
  ASSERT_TRUE(ex.ok) << ex.message;
  const std::string package = readBytes(path + "/TRAN.TXT");
  ASSERT_FALSE(package.empty());

  // The same database with its receipts and lots deleted, then the package.
  const std::string source = path;
  // The first workspace is kept alive under another name, because fresh() sets up a new one in
  // `ws` and both are compared at the end.
  auto src = std::move(ws);
  fresh();
  // Both tables are emptied, otherwise the import would refuse the numbers as existing. Each
  // record is locked before it is deleted.
  for (const char* alias : {"tran", "lotm"}) {
    table::Table& t = ws->t(alias);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
      ASSERT_TRUE(t.lockRecord().ok());
      ASSERT_TRUE(t.deleteRecord().ok());
    }
    ASSERT_TRUE(t.flush().ok());
    (void)t.unlockAll();
  }
  packages::testing::preparePackages(ws->rt, &told);
  ws->rt.declarePublic("X_PACDIR", Value::chr(path + "/"));
  ws->rt.declarePublic("X_PACJUR", Value::chr("P"));
  writeBytes(path + "/TRAN.TXT", package);
  packages::ImportOutcome in = tranImport(ws->rt, "ITRAN1", "");
  ASSERT_TRUE(in.ok) << in.message;

  ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm", "tran"}));
  ASSERT_TRUE(h_UseAlias(src->rt, {"lotm", "tran"}));
  // Every live source record must have a partner with the same key, so this holds only while the
  // source's receipts all lie in the exported "MR" journals. A failed assertion leaves just this
  // lambda, and the next table is still compared.
  auto same = [&](const char* alias, const std::vector<const char*>& fields,
                  const std::function<std::string(table::Table&)>& key) {
    table::Table& a = src->t(alias);
    table::Table& b = ws->t(alias);
    int n = 0;
    for ((void)a.goTop(); !a.eof(); (void)a.skip(1)) {
      if (a.deleted()) continue;
      bool found = false;
      // The loop skips once more after a match, leaving the table one record too far; the step
      // back after it returns to the match.
      for ((void)b.goTop(); !b.eof() && !found; (void)b.skip(1))
        found = !b.deleted() && key(b) == key(a);
      ASSERT_TRUE(found) << alias << " " << key(a);
      (void)b.skip(-1);
      // Text, number and day count are joined so that one loop serves fields of different types.
      for (const char* f : fields)
        EXPECT_EQ(a.get(a.fieldPos(f)).str() + std::to_string(a.get(a.fieldPos(f)).num()) +
                      std::to_string(a.get(a.fieldPos(f)).date().day),
                  b.get(b.fieldPos(f)).str() + std::to_string(b.get(b.fieldPos(f)).num()) +
                      std::to_string(b.get(b.fieldPos(f)).date().day))
            << alias << " " << key(a) << " " << f;
      ++n;
    }
    // Guards against passing on an empty source table.
    EXPECT_GT(n, 0) << alias;
  };
  same("tran",
       {"NRJUR", "DATAINT", "TIPDCM", "MODEL", "NRDOC", "DATADOC", "TIPFURN", "FURNIZOR", "NRCMD",
        "VAL", "TVA"},
       [](table::Table& t) { return t.get(t.fieldPos("NRTRAN")).str(); });
  // Receipt, item and warehouse identify a lot, as a receipt may hold only one per item and
  // warehouse.
  same("lotm", {"STOCI", "PACH", "PLIV", "PVIN"}, [](table::Table& t) {
    return t.get(t.fieldPos("NRTRAN")).str() + t.get(t.fieldPos("CODMAT")).str() +
           t.get(t.fieldPos("GEST")).str();
  });
}

}  // namespace
}  // namespace qv::stock
