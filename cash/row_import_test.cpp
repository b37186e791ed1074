// The cash register's import: a row per record, the settled document's
// partner, explanation and account, the journal limit, the multi-row
// numbers, and refusals leaving nothing behind.
#include "cash/row_import.h"

#include <gtest/gtest.h>

#include "cash/cash_testkit.h"
#include "invoicing/invoice_testkit.h"
#include "parties/register_parties.h"
#include "platform/value/text.h"
#include "scripts/packages/packages_testkit.h"

namespace qv::cash {
namespace {

using packages::testing::writeBytes;

// A line of the demo layout.
struct Line {
  // The defaults make a lei collection that is accepted, so a test changes just what it is about.
  // Designated initialisers must follow the order of declaration, which is why .part stands before
  // .settled in the tests.
  std::string journal = "MIC", sheet = "", day = "20240315", type = "CHIT", nr = "100",
              docDay = "20240315", part = "", settled = "", partnerKind = "F", partner = "0001",
              lei = "50", currency = "", inCurrency = "0";
};
// The values stand in the order of kFields in row_import.cpp, with model "A", the three
// explanations empty and the last field, CODPREL, left off.
std::string text(const Line& l) {
  return l.journal + "|" + l.sheet + "|" + l.day + "|" + l.type + "|" + l.nr + "|A|" + l.docDay +
         "|" + l.part + "|" + l.settled + "|||" + l.partnerKind + "|" + l.partner + "||" + l.lei +
         "|" + l.currency + "|" + l.inCurrency + "\r\n";
}

class CashImport : public testing::Cash {
 protected:
  // The base set-up comes first, as the lines after it use its workspace and data folder.
  void SetUp() override {
    Cash::SetUp();
    packages::testing::preparePackages(ws->rt, &told);
    parties::registerPartiesFunctions(ws->rt.registry());
    ws->rt.declarePublic("X_PACDIR", Value::chr(path + "/"));
    // The tests run in mode "D"; one case below switches to "P", where a refusal at the second row
    // must take the first row away as well.
    ws->rt.declarePublic("X_PACJUR", Value::chr("D"));
  }
  // Writes the bytes as INC.TXT in the folder named by X_PACDIR, then runs the import command on
  // it.
  packages::ImportOutcome import(const std::string& bytes, const std::string& journal = "") {
    writeBytes(path + "/INC.TXT", bytes);
    return incImport(ws->rt, "IINC_1", journal);
  }
  // The live row of a type and number, positioned; false when none.
  bool row(const std::string& type, const std::string& nr) {
    EXPECT_TRUE(h_UseAlias(ws->rt, {"inc"}));
    table::Table& t = inc();
    (void)t.setOrder(2);
    // Order 2 is by type and number, so the key is both at full width, 5 + 20 characters. The walk
    // steps over deleted rows, which a rolled-back import may leave, and ends at the first other
    // key.
    const std::string key = padRight(type, 5) + padRight(nr, 20);
    for ((void)t.seek(Value::chr(key), table::SeekMode::Soft); !t.eof(); (void)t.skip(1)) {
      if (t.get(t.fieldPos("TIPDOC")).str() + t.get(t.fieldPos("NRDOC")).str() != key) break;
      if (!t.deleted()) return true;
    }
    return false;
  }
  // Reads the current record, so row() has to find it first. The text keeps its trailing blanks,
  // hence expected values such as "0002" with three blanks after it.
  std::string field(const char* name) { return inc().get(inc().fieldPos(name)).str(); }
  std::vector<std::string> told;
};

TEST_F(CashImport, ACollectionTakesItsInvoicesPartnerAndExplanation) {
  invoicing::testing::addHeader(*ws, "MVF", "FACT", "000100", "ABC000000000007", "V  ",
                                {{"CODBENEF", Value::chr("0002")},
                                 {"CONT", Value::chr("4111")},
                                 {"CODL", Value::chr("F")},
                                 {"VALINC", Value::num(119)}});
  // The partner's code is blank while its kind is still "F"; the import replaces the partner only
  // when both are given, so the invoice's 0002 must remain.
  const packages::ImportOutcome out = import(text({.settled = "000100", .partner = ""}));
  ASSERT_TRUE(out.ok) << out.message;
  ASSERT_TRUE(row("CHIT", "100"));
  EXPECT_EQ(field("PARTENER"), "0002   ");
  EXPECT_EQ(field("CONTCR"), padRight("4111", 11));
  EXPECT_EQ(rtrimBlanks(field("OBS1FAC")), "ABC000000000007-10.03.2024");
  EXPECT_EQ(field("TIPIP"), "I");
  // Blank means not validated, the state in which an import leaves its rows.
  EXPECT_EQ(field("STARE"), "   ");
  EXPECT_DOUBLE_EQ(inc().get(inc().fieldPos("SUMA")).num(), 50);
}

TEST_F(CashImport, ACustomsPaymentTakesTheCustomsCreditorAndItsAccount) {
  table::Table& tran = ws->t("tran");
  (void)tran.setOrder(1);
  ASSERT_TRUE(tran.seek(Value::chr(stock::testing::kImport), table::SeekMode::Exact).ok());
  // The two accounts differ, so that finding 446 on the row proves the customs account was taken
  // and not the supplier's 401.
  ws->set("tran", {{"CONTVAMA", Value::chr("446")}, {"CONT", Value::chr("401")}});
  const packages::ImportOutcome out = import(text(
      {.type = "DISP", .nr = "7", .part = "V", .settled = stock::testing::kImport, .partner = ""}));
  ASSERT_TRUE(out.ok) << out.message;
  ASSERT_TRUE(row("DISP", "7"));
  EXPECT_EQ(field("PARTENER"), "0002   ");
  EXPECT_EQ(field("TIPFACT"), "V");
  EXPECT_EQ(field("CONTCR"), padRight("446", 11));
  EXPECT_EQ(rtrimBlanks(field("OBS1FAC")), "D118-03.03.2024");
}

TEST_F(CashImport, AJournalLimitPassesOtherJournalsOver) {
  // The first record names a real currency journal, and the limit must pass it over without
  // refusing the package: the import succeeds and its second record becomes a row.
  const packages::ImportOutcome out = import(
      text({.journal = "MIB", .type = "INCB", .nr = "1", .currency = "EUR"}) + text({.nr = "101"}),
      "MIC");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_FALSE(row("INCB", "1"));
  EXPECT_TRUE(row("CHIT", "101"));
}

TEST_F(CashImport, MultiRowNumbers) {
  // Without PAC_INCMULT the cash collections' rule: a number once.
  ASSERT_TRUE(import(text({.nr = "100/02"})).ok);
  // The same number in the same journal, on the same day, meets the row just imported.
  packages::ImportOutcome again = import(text({.nr = "100/02"}));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "Document existent: CHIT 100/02 !");
  // With it: a new multi-row number of the type is taken, an existing one not.
  ws->rt.declarePublic("PAC_INCMULT", Value::logical(true));
  EXPECT_TRUE(import(text({.nr = "100/03"})).ok);
  // "100/03" was accepted a moment ago because no live row of the type had it; the second import
  // finds that row and must be refused.
  again = import(text({.nr = "100/03"}));
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "Document existent: CHIT 100/03 !");
}

// A refused cash row leaves every table file of the data folder byte for
// byte as it was before it began.
TEST_F(CashImport, ARefusedRowLeavesEveryTableFileByteForByte) {
  ASSERT_TRUE(import(text({.nr = "100/02"})).ok);  // the one a duplicate meets
  struct Case {
    const char* name;
    std::string bytes;
    // Cases that name no mode run as "D", as the fixture does.
    const char* mode = "D";
  };
  const std::vector<Case> cases = {
      {"value too large", text({.lei = "1E20"})},
      {"bad date", text({.docDay = "20240230"})},
      {"missing invoice", text({.settled = "999999"})},
      {"unknown partner", text({.partner = "9999"})},
      {"duplicate", text({.nr = "100/02"})},
      {"a package refused at its second row",
       text({.nr = "101"}) + text({.nr = "102", .partner = "9999"}), "P"},
  };
  for (const Case& c : cases) {
    ws->rt.setVar("X_PACJUR", Value::chr(c.mode));
    // The tables are closed before each picture of the files, so that nothing still held in memory
    // can show up as a difference.
    coreState(ws->rt).areas.closeAll();
    const auto before = packages::testing::tableFiles(path, packages::testing::kOperationsLog);
    const packages::ImportOutcome out = import(c.bytes);
    EXPECT_FALSE(out.ok) << c.name;
    coreState(ws->rt).areas.closeAll();
    // An empty text means no file differs; otherwise the failure shows the case and the refusal it
    // got.
    EXPECT_EQ(packages::testing::differingFiles(
                  before, packages::testing::tableFiles(path, packages::testing::kOperationsLog)),
              "")
        << c.name << ": " << out.message;
  }
}

TEST_F(CashImport, RefusedRowsLeaveNothing) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  // The messages depend on the order of the checks in row(): each line is valid up to the check it
  // is meant to fail, so moving a check there can change which text a case gets.
  const std::vector<Case> cases = {
      {"unknown journal", text({.journal = "MIX"}), "Tip jurnal inexistent: MIX   !"},
      {"unknown type", text({.type = "NIMIC"}), "Tip document INEXISTENT: MIC  NIMICA"},
      {"closed sheet", text({.sheet = "240000"}), "Fila este inchisa !"},
      {"no number", text({.nr = ""}), "Nr.document absent !"},
      {"unknown invoice", text({.settled = "999999"}), "Factura inexistenta 999999 !"},
      {"wrong part letter", text({.type = "DISP", .part = "X", .settled = "240002"}),
       "Tip factura diferita de \"F\",\"V\",\"C\" sau \" \" !"},
      {"unknown receipt", text({.type = "DISP", .part = "F", .settled = "999999"}),
       "Receptie inexistenta: 999999 !"},
      {"customs in a currency journal",
       text({.journal = "MIB", .type = "PLB", .part = "V", .settled = "240002", .currency = "EUR"}),
       "Tastati: F sau spatiu !"},
      {"lei row in a currency journal", text({.journal = "MIB", .type = "INCB"}),
       "Moneda jurnalului # moneda inregistrarii !"},
      {"unknown payer", text({.partner = "9999"}), "Platitor INEXISTENT: F-9999"},
      {"unknown beneficiary", text({.type = "DISP", .partner = "9999"}),
       "Beneficiar INEXISTENT: F-9999"},
      {"row dated a year back", text({.day = "20230315"}),
       "Data nu este in luna curenta, F6 - modificare luna curenta"},
      {"row dated the month after", text({.day = "20240401"}),
       "Data nu este in luna curenta, F6 - modificare luna curenta"},
      {"amount overflowing", text({.lei = "12345678901234"}),
       "Valoare incorecta in campul DOC_VAL: 12345678901234 ! (linia 1)"},
      {"impossible date", text({.docDay = "20240230"}),
       "Valoare incorecta in campul DOC_DATA: 20240230 ! (linia 1)"},
  };
  coreState(ws->rt).areas.closeAll();
  // Taken once before the loop, since no case may add a row: a row left by one case would also
  // fail the cases after it.
  const std::string before = stock::testing::dbfLiveRecords(path + "/INC.DBF");
  for (const Case& c : cases) {
    const packages::ImportOutcome out = import(c.bytes);
    EXPECT_FALSE(out.ok) << c.name;
    EXPECT_EQ(out.message, c.message) << c.name;
    coreState(ws->rt).areas.closeAll();
    EXPECT_EQ(stock::testing::dbfLiveRecords(path + "/INC.DBF"), before) << c.name;
  }
}

}  // namespace
}  // namespace qv::cash
