// The package framework: the declarations reader, the checks of package
// values, the generic exporter's order and the import driver's transactions
// and abandon paths (over the item importer of the demo database).
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "core/by_name.h"
#include "core/errorlog.h"
#include "core/journal.h"
#include "core/journal_binding.h"
#include "core/schema_demo.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/items.h"
#include "reference/items_package.h"
#include "scripts/packages/field_values.h"
#include "scripts/packages/package_export.h"
#include "scripts/packages/package_menu.h"
#include "scripts/packages/package_record.h"
#include "scripts/packages/package_sections.h"
#include "scripts/packages/packages_testkit.h"
#include "scripts/store/command_store.h"
#include "scripts/testing/test_screen.h"

namespace qv::packages {
namespace {

using testing::PackageTest;
using testing::putCommand;
using testing::readBytes;
using testing::writeBytes;

// Checks the package framework from its parsers up to whole imports and exports. The first tests
// call the declaration reader and the value checks directly; the later ones use a fixture with a
// demo database, store small commands or the demo's own ones, run them and then look at the
// tables, the package files and the messages told. Script variables such as X_R carry counts and
// states out of the sections, and X_PACJUR chooses how much of an import one transaction covers.
// Several tests close all tables before reading bytes or starting a run, so the order of their
// steps matters.
TEST(PackageDeclarations, StatementsJoinSkipAndSplit) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, int>> want;
  };
  const std::vector<Case> cases = {
      {"one per line", "\r\nA := 1\r\nB := 2", {{"A := 1", 2}, {"B := 2", 3}}},
      {"continued, the ';' dropped",
       "\r\nA := 1 + ;\r\n  2\r\nB := 3",
       {{"A := 1 + 2", 2}, {"B := 3", 4}}},
      {"comments skipped, also inside a statement",
       "\r\n// x\r\nA := ;\r\n// y\r\n1",
       {{"A := 1", 3}}},
      {"an empty line ends a statement",
       "\r\nA := 1;\r\n\r\nB := 2",
       {{"A := 1", 2}, {"B := 2", 4}}},
      {"blank lines give nothing", "\r\n  \r\n\r\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<DeclStatement> got = declStatements(c.text);
    // The size must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].first) << c.name;
      EXPECT_EQ(got[i].line, c.want[i].second) << c.name;
    }
  }
  // A line longer than 254 characters is read as two.
  std::vector<DeclStatement> got = declStatements("\r\nX := \"" + std::string(300, 'a') + "\"");
  // The line has 6 characters before the 300 letters and one after, 307 in all, so it splits into
  // 254 and 53. Without a ";" at the cut, the two pieces are separate statements.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.size(), 254u);
}

TEST(PackageValues, OutsideValuesAreCheckedNeverCut) {
  // The numeric field is 5 wide with 2 decimals, so 99.99 is the largest that fits: 100 would need
  // the six characters of 100.00 and is refused, while 12.345 is accepted and rounded to 12.35.
  const table::FieldDesc c5{"DENUM", 'C', 5, 0, 1}, n52{"PRET", 'N', 5, 2, 1},
      d{"DATA", 'D', 8, 0, 1}, l{"OK", 'L', 1, 0, 1};
  struct Case {
    const char* name;
    table::FieldDesc f;
    Value in;
    bool ok;
    std::string shown;  // the accepted value as text ("" to skip)
  };
  const std::vector<Case> cases = {
      {"text that fits", c5, Value::chr("abc"), true, "abc"},
      {"trailing blanks aside", c5, Value::chr("abcde   "), true, ""},
      {"text too long", c5, Value::chr("abcdef"), false, ""},
      {"number for a text", c5, Value::num(1), false, ""},
      {"number that fits", n52, Value::num(12.345), true, "12.35"},
      {"number as text", n52, Value::chr(" -1.5 "), true, "-1.50"},
      {"number overflowing", n52, Value::num(100), false, ""},
      {"mistyped number", n52, Value::chr("12a"), false, ""},
      {"two points", n52, Value::chr("1.2.3"), false, ""},
      {"date", d, Value::chr("20260228"), true, ""},
      {"date with slashes", d, Value::chr("29/02/2028"), true, ""},
      {"impossible date", d, Value::chr("20260230"), false, ""},
      {"impossible month", d, Value::chr("31/13/2026"), false, ""},
      {"blank date", d, Value::chr("  "), true, ""},
      {"logical", l, Value::chr("D"), true, ""},
      {"no logical", l, Value::chr("poate"), false, ""},
  };
  for (const Case& c : cases) {
    std::optional<Value> v = checkedValue(c.f, c.in);
    EXPECT_EQ(v.has_value(), c.ok) << c.name;
    // Cases with an empty `shown` check acceptance alone, which suits dates and logicals whose
    // text form is not at issue here.
    if (v && !c.shown.empty()) {
      EXPECT_EQ(c.f.type == 'N' ? decimalText(v->num(), c.f.dec) : v->str(),
                c.shown[0] == '-' ? c.shown.substr(1) : c.shown)
          << c.name;
    }
  }
  EXPECT_EQ(badValueMessage("PUVIN"), "Valoare incorecta in campul PUVIN !");
  // The value given, quoted by its first 80 characters at most.
  const struct {
    Value given;
    std::string message;
  } quoted[] = {
      {Value::chr("12a"), "Valoare incorecta in campul PUVIN: 12a !"},
      {Value::num(1e20), "Valoare incorecta in campul PUVIN: 1e+20 !"},
      {Value::chr(std::string(80, 'x')),
       "Valoare incorecta in campul PUVIN: " + std::string(80, 'x') + " !"},
      {Value::chr(std::string(20 << 20, 'x')),
       "Valoare incorecta in campul PUVIN: " + std::string(80, 'x') + "... !"},
      {Value(), "Valoare incorecta in campul PUVIN:  !"},
  };
  // Eighty characters are quoted whole, while the text of 20,971,520 is cut to its first eighty
  // and marked with "...". A NIL value leaves nothing between the colon and the closing " !",
  // hence the two blanks there.
  for (const auto& q : quoted) EXPECT_EQ(badValueMessage("PUVIN", q.given), q.message);
}

// ---- The exporter -----------------------------------------------------------------

class Exporter : public PackageTest {};

TEST_F(Exporter, PackageLeftEndedWritesNothingButEnds) {
  // PAC_INCEPUT never writes PAC_SFR, so the package counts as already at its end: DOC_INCEPUT
  // must not run, which X_D staying 0 shows, yet PAC_SFIRSIT still does and copies the state out.
  putCommand(rt(), "EXNOP",
             "#PAC_INCEPUT\r\nX_I := 1\r\n#SFIRSIT_PAC_INCEPUT\r\n"
             "#DOC_INCEPUT\r\nX_D := 1\r\n#SFIRSIT_DOC_INCEPUT\r\n"
             "#PAC_SFIRSIT\r\nX_S := PAC_READFLD(\"PAC_STARE\")\r\n#SFIRSIT_PAC_SFIRSIT\r\n");
  rt().declarePublic("X_D", Value::num(0));
  rt().declarePublic("X_S", Value::chr(""));
  ASSERT_TRUE(ws->open("nomm"));
  ExportOutcome out = pacExport(rt(), "EXNOP");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(rt().getVar("X_D").num(), 0);
  // "C" is the state after a run that was not abandoned; the abandoned run further down finds "R"
  // in the same place.
  EXPECT_EQ(rt().getVar("X_S").str(), "C");
}

TEST_F(Exporter, JournalLimitRunsOnlyTheNextOfOtherDocumentsUnderEitherSectionName) {
  // Over the receipts: rows of journal MR exported, the others only passed.
  const std::string body =
      "#PAC_INCEPUT\r\nDBGOTOP()\r\nPAC_WRITEFLD(\"PAC_SFR\", EOF())\r\n#SFIRSIT_PAC_INCEPUT\r\n"
      "#DOC_INCEPUT\r\nPAC_WRITEFLD(\"DOC_SFR\", .F.)\r\nPAC_WRITEFLD(\"DOC_EXPORT\", .T.)\r\n"
      "#SFIRSIT_DOC_INCEPUT\r\n"
      "#@RIND\r\nX_R := X_R + 1\r\n#SFIRSIT_@RIND\r\n"
      "#@URM\r\nX_U := X_U + 1\r\nDBSKIP()\r\nPAC_WRITEFLD(\"DOC_SFR\", .T.)\r\n"
      "PAC_WRITEFLD(\"PAC_SFR\", EOF())\r\n#SFIRSIT_@URM\r\n";
  // The expected counts are taken straight from the table, so the test does not depend on how many
  // receipts the demo holds.
  table::Table* tran = ws->open("tran");
  ASSERT_TRUE(tran);
  int all = 0, mr = 0;
  for ((void)tran->goTop(); !tran->eof(); (void)tran->skip(1)) {
    ++all;
    mr += rtrimBlanks(tran->get(tran->fieldPos("NRJUR")).str()) == "MR";
  }
  ASSERT_GT(all, 0);
  for (const char* prefix : {"DOC_", "PAC_"}) {
    std::string text = body;
    // Each "@" in the body becomes the prefix, giving DOC_RIND and DOC_URM in one pass, PAC_RIND
    // and PAC_URM in the other. The loop ends because neither prefix contains an "@".
    for (std::string::size_type at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, prefix);
    putCommand(rt(), "ETRANX", text);
    rt().declarePublic("X_R", Value::num(0));
    rt().declarePublic("X_U", Value::num(0));
    // Set explicitly as well as declared, so the second pass starts from zero whatever a repeated
    // declaration does to a variable that already exists.
    rt().setVar("X_R", Value::num(0));
    rt().setVar("X_U", Value::num(0));
    ASSERT_TRUE(ws->open("tran"));
    ExportOutcome out = pacExport(rt(), "ETRANX", "MR");
    EXPECT_TRUE(out.ok) << prefix;
    // The row section ran for MR's rows only, but the next section ran for every row. It has to:
    // its DBSKIP is what moves the table on and its EOF() what ends the package, so leaving it out
    // for other journals would stop the export from advancing.
    EXPECT_EQ(rt().getVar("X_R").num(), mr) << prefix;
    EXPECT_EQ(rt().getVar("X_U").num(), all) << prefix;
  }
}

TEST_F(Exporter, AbandonTellsTheErrorAndStillEnds) {
  // Here PAC_SFR is written .F., so the document loop starts. The row section sets its own message
  // before ABANDON with "A", and that message must reach both the outcome and the user.
  putCommand(rt(), "EXBAD",
             "#PAC_INCEPUT\r\nPAC_WRITEFLD(\"PAC_SFR\", .F.)\r\n#SFIRSIT_PAC_INCEPUT\r\n"
             "#DOC_INCEPUT\r\nPAC_WRITEFLD(\"DOC_EXPORT\", .T.)\r\n#SFIRSIT_DOC_INCEPUT\r\n"
             "#DOC_RIND\r\nPAC_WRITEFLD(\"PAC_ERRMSG\", \"Oprit\")\r\nABANDON(\"\", \"A\")\r\n"
             "#SFIRSIT_DOC_RIND\r\n"
             "#PAC_SFIRSIT\r\nX_S := PAC_READFLD(\"PAC_STARE\")\r\n#SFIRSIT_PAC_SFIRSIT\r\n");
  rt().declarePublic("X_S", Value::chr(""));
  ASSERT_TRUE(ws->open("nomm"));
  ExportOutcome out = pacExport(rt(), "EXBAD");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "Oprit");
  // Compared as a whole list: the message is told exactly once and nothing else with it.
  EXPECT_EQ(told, std::vector<std::string>{"Oprit"});
  EXPECT_EQ(rt().getVar("X_S").str(), "R");
}

TEST_F(Exporter, MissingCommandRunsNothing) {
  ASSERT_TRUE(ws->open("nomm"));
  ExportOutcome out = pacExport(rt(), "ENONE");
  EXPECT_FALSE(out.ok);
  // Only this part of the message is required; the words around it are left free.
  EXPECT_NE(out.message.find("comanda generala inexistenta"), std::string::npos);
}

// ---- The import driver, over the demo's item package ------------------------------

class ItemImport : public PackageTest {
 protected:
  // Four items, the third with a unit the catalogue lacks.
  std::string fourRows(const std::string& thirdUnit = "XYZ") const {
    // The fields are, in order, COD, DENUM, GRUPA, UM, PUVIN, TVAPOZ, ACZPOZ, VAMAPOZ and VAMA.
    // Only the unit of the third row varies: with the default it is refused after two good rows,
    // with "BUC" all four are taken.
    return "A1|Articol unu|MARF|BUC|10.50|AS||8471300000|2.5\r\n"
           "A2|Articol doi||KG|1|AR|||0\r\n"
           "A3|Articol trei||" +
           thirdUnit +
           "|2|AS|||0\r\n"
           "A4|Articol patru||BUC|3|AS|||0\r\n";
  }
  int liveItems() {
    table::Table* t = ws->open("nomm");
    int n = 0;
    // The walk meets deleted records too, so each record adds 1 only when it is not deleted.
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) n += !t->deleted();
    return n;
  }
  bool hasItem(const std::string& code) {
    return ws->find(*reference::itemsEntity(), [&](table::Table& t) {
      return rtrimBlanks(t.get(t.fieldPos("COD")).str()) == code;
    });
  }
  ImportOutcome import(const std::string& mode) {
    // Mode "P" makes the whole package one transaction, "D" makes one of each document, and for
    // items each row is a document.
    rt().declarePublic("X_PACJUR", Value::chr(mode));
    rt().setVar("X_PACJUR", Value::chr(mode));
    return reference::nommImport(rt(), "INOMM1");
  }
};

TEST_F(ItemImport, BadUnitInRowThreeByPackageAndByDocument) {
  writeBytes(pac("NOMM.TXT"), fourRows());
  int start = liveItems();
  // Counting left nomm open; the areas are closed so that the import starts with no table held by
  // the test.
  coreState(rt()).areas.closeAll();

  ImportOutcome p = import("P");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.message, "Unitate de masura inexistenta: XYZ");
  EXPECT_EQ(told.back(), "Unitate de masura inexistenta: XYZ");
  // Rows one and two were good, yet in mode "P" they are undone together with the third, so the
  // count is back at its start.
  EXPECT_EQ(liveItems(), start);
  EXPECT_FALSE(journalLeft());

  ImportOutcome d = import("D");
  EXPECT_FALSE(d.ok);
  // In mode "D" the two rows before the bad one are already final. The run stops at row three, so
  // the fourth, though good, is not taken either: the count grows by 2, not 3.
  EXPECT_EQ(d.documents, 2);
  EXPECT_EQ(liveItems(), start + 2);
  EXPECT_TRUE(hasItem("A1"));
  EXPECT_TRUE(hasItem("A2"));
  EXPECT_FALSE(hasItem("A3"));
  EXPECT_FALSE(journalLeft());
}

// NEW_PAC_REC: the item importer's record, every field empty.
TEST_F(ItemImport, ANewPackageRecordHasTheImportersFieldsEmpty) {
  Value rec = rt().eval("NEW_PAC_REC()", Reach::Script);
  ASSERT_TRUE(rec.isArray());
  std::vector<std::string> names;
  // Each entry is a pair with the name at 0 and the value at 1; the check that it is an array has
  // to come before those are read.
  for (const Value& pair : rec.arrayRef()->items) {
    ASSERT_TRUE(pair.isArray());
    names.push_back(pair.arrayRef()->items[0].str());
    EXPECT_TRUE(pair.arrayRef()->items[1].isNil()) << names.back();
  }
  // Only presence is asked for, so fields may be added to the record or reordered without touching
  // this test.
  for (const char* f : {"PAC_COD", "PAC_OBS", "PAC_VALIDARE", "PAC_JURNALIZARE", "PAC_STARE",
                        "PAC_ERRMSG", "PAC_SFR", "COD", "DENUM", "GRUPA", "UM", "PUVIN", "TVAPOZ",
                        "ACZPOZ", "VAMAPOZ", "VAMA", "REZOLVAT"})
    EXPECT_NE(std::find(names.begin(), names.end(), f), names.end()) << f;
}

TEST_F(ItemImport, FieldsTakenAsTheFormTakesThem) {
  writeBytes(pac("NOMM.TXT"), fourRows("BUC"));
  ImportOutcome out = import("P");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.documents, 4);
  ASSERT_TRUE(hasItem("A1"));
  // The values are read from the current record, and nothing here moves to one: the lookup of A1
  // just above has to come first, with no other search between them.
  table::Table& t = *ws->open("nomm");
  auto num = [&](const char* f) { return t.get(t.fieldPos(f)).num(); };
  EXPECT_EQ(num("PVIN"), 10.5);
  EXPECT_EQ(num("PVINA"), 0);  // the sale price is not taken
  EXPECT_EQ(num("TVA"), 19);   // the current row of type AS
  EXPECT_EQ(num("VAMA"), 2.5);
  EXPECT_EQ(rtrimBlanks(t.get(t.fieldPos("VAMAPOZ")).str()), "8471300000");
}

TEST_F(ItemImport, DamagedPackagesAreRefusedWholeWithTheirMessage) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // "" = any refusal
  };
  // Messages ending in "(linia 1)" come from the value checks; those of the catalogue lookups
  // carry no line. GRUPA shows both: NUEXIST is refused as a value, while MAR passes that check
  // and then finds no group of exactly that name. The random bytes are built with an explicit
  // length because they contain a zero, at which a plain literal would stop; the 12 takes in the
  // literal's closing zero too.
  const std::vector<Case> cases = {
      {"name too long", "B1|" + std::string(31, 'x') + "||BUC|1|AS|||0\r\n",
       "Valoare incorecta in campul DENUM: " + std::string(31, 'x') + " ! (linia 1)"},
      {"price overflowing", "B1|x||BUC|1234567890123|AS|||0\r\n",
       "Valoare incorecta in campul PUVIN: 1234567890123 ! (linia 1)"},
      {"price mistyped", "B1|x||BUC|12,5|AS|||0\r\n",
       "Valoare incorecta in campul PUVIN: 12,5 ! (linia 1)"},
      {"duty mistyped", "B1|x||BUC|1|AS|||abc\r\n",
       "Valoare incorecta in campul VAMA: abc ! (linia 1)"},
      {"code too long", "B1234567890123456|x||BUC|1|AS|||0\r\n",
       "Valoare incorecta in campul COD: B1234567890123456 ! (linia 1)"},
      {"empty code", " |x||BUC|1|AS|||0\r\n", "Cod vid !"},
      {"existing code, any case", "calc01|x||BUC|1|AS|||0\r\n", "Articol existent: CALC01"},
      {"unknown group", "B1|x|NUEXIST|BUC|1|AS|||0\r\n",
       "Valoare incorecta in campul GRUPA: NUEXIST ! (linia 1)"},
      {"group not exact", "B1|x|MAR|BUC|1|AS|||0\r\n", "Grupa inexistenta: MAR"},
      {"unit not exact", "B1|x||BU|1|AS|||0\r\n", "Unitate de masura inexistenta: BU"},
      {"unknown VAT type", "B1|x||BUC|1|ZZ|||0\r\n", "Pozitia TVA inexistenta: ZZ"},
      {"unknown excise", "B1|x||BUC|1|AS|Q9||0\r\n", "Pozitie acciz inexistenta: Q9"},
      {"file cut mid-record", "B1|x||BU", ""},
      {"random bytes", std::string("\x01\xff|\x7f\x80\r\n\x1a\x00zz", 12), ""},
  };
  const std::string file = testing::tableFile(rt(), "nomm");
  // Closed before the first reading, so the bytes compared later are those of a table nobody has
  // open.
  coreState(rt()).areas.closeAll();
  const std::string before = readBytes(file);
  for (const Case& c : cases) {
    told.clear();
    writeBytes(pac("NOMM.TXT"), c.bytes);
    // Each package has a single record, so even in mode "D" a refusal must leave nothing behind.
    ImportOutcome out = import("D");
    EXPECT_FALSE(out.ok) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(out.message, c.message) << c.name;
    }
    EXPECT_FALSE(out.message.empty()) << c.name;
    coreState(rt()).areas.closeAll();
    // Comparing the file's bytes is stricter than counting items: a row added and then marked
    // deleted would leave the count as it was but not the file.
    EXPECT_EQ(readBytes(file), before) << c.name;
    EXPECT_FALSE(journalLeft()) << c.name;
  }
}

TEST_F(ItemImport, ScriptErrorRollsBackAndIsLogged) {
  // Set before the run, because the same name is used below to read the log back.
  errorLogName(rt()) = d.path + "/error.log";
  writeBytes(pac("NOMM.TXT"), fourRows("BUC"));
  // The stored command is copied, changed and saved under another code, so INOMM1 itself stays
  // whole. The 10 characters replaced are the section's opening line, "#PAC_URM" with its line
  // break, which the new text puts back before its condition.
  std::string text = scripts::gcmdGetCmd(rt(), Value::chr("INOMM1"));
  // The third row's PAC_URM fails at run time.
  text.replace(text.find("#PAC_URM\r\n"), 10,
               "#PAC_URM\r\n#IF PAC_READFLD(\"COD\") == \"A3\"\r\nX_Z := 1 + \"a\"\r\n#ENDIF\r\n");
  putCommand(rt(), "INOMM9", text);
  rt().declarePublic("X_PACJUR", Value::chr("P"));
  ImportOutcome out = reference::nommImport(rt(), "INOMM9");
  EXPECT_FALSE(out.ok);
  // runSection adds the command and section to the message when the script set none, so the
  // command's code must be found in it.
  EXPECT_NE(out.message.find("INOMM9"), std::string::npos) << out.message;
  // The first row had gone through before the third failed; mode "P" takes it back as well.
  EXPECT_FALSE(hasItem("A1"));
  EXPECT_FALSE(journalLeft());
  EXPECT_NE(readBytes(errorLogName(rt())).find("INOMM9"), std::string::npos);
}

// While an import holds its table, another workstation's save is refused
// (the lock of an item and an add), and is had once the import ended.
TEST_F(ItemImport, AnotherWorkstationsSaveIsRefusedWhileTheImportRuns) {
  writeBytes(pac("NOMM.TXT"), fourRows("BUC"));
  // The answer adds 1 for a lock had and 2 for a record added, so 0 means both were refused and 3
  // that both were had; -1 says that the table could not be opened or positioned. The lock is
  // given up before the append, so that one attempt does not influence the other.
  auto save = [](testing::Workstation& w) {
    table::Table* t = w.open("nomm");
    if (!t || !t->goTop().ok()) return -1;
    const bool locked = t->lockRecord().ok();
    (void)t->unlockAll();
    const bool added = t->append().ok();
    return (locked ? 1 : 0) + (added ? 2 : 0);
  };
  // The other workstation's answer: 0 when neither was had.
  int during = -1;
  // The callable lets the script run the other workstation's attempt in the middle of the import.
  // It writes to `during` by reference, so that variable must outlive the run.
  rt().registry().addCallable("X_ALTASTATIE", [&](Runtime&, Args&) {
    during = reference::testing::otherWorkstation(
        d.path, [&](testing::Workstation& w) { return save(w) == 0; });
    return Value();
  });
  std::string text = scripts::gcmdGetCmd(rt(), Value::chr("INOMM1"));
  text.replace(text.find("#PAC_URM\r\n"), 10,
               "#PAC_URM\r\n#IF PAC_READFLD(\"COD\") == \"A3\"\r\nX_ALTASTATIE()\r\n#ENDIF\r\n");
  putCommand(rt(), "INOMM9", text);
  // With mode "D" the attempt comes at the third row, after two documents have been finished: the
  // table has to stay held between transactions, not just within one.
  rt().declarePublic("X_PACJUR", Value::chr("D"));
  ImportOutcome out = reference::nommImport(rt(), "INOMM9");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(during, 0);
  EXPECT_EQ(reference::testing::otherWorkstation(
                d.path, [&](testing::Workstation& w) { return save(w) == 3; }),
            0);
}

TEST_F(ItemImport, UnfinishedTransactionAndReadOnlyRunWriteNothing) {
  writeBytes(pac("NOMM.TXT"), fourRows("BUC"));
  int start = liveItems();
  // A transaction is left open on purpose. value_or(false) makes an error and a plain refusal both
  // stop the test here, since without the open transaction the next check would prove nothing.
  ASSERT_TRUE(runJournal(rt()).begin().value_or(false));
  ImportOutcome busy = import("P");
  // Ended before the second import, which would otherwise be refused for this transaction and not
  // for the read-only mode.
  runJournal(rt()).end();
  EXPECT_FALSE(busy.ok);
  EXPECT_EQ(busy.message, kUnfinishedTransaction);
  EXPECT_EQ(liveItems(), start);

  coreState(rt()).accessMode = "R";
  ImportOutcome ro = import("D");
  // Write access is put back at once, so the mode covers the import alone.
  coreState(rt()).accessMode = "W";
  EXPECT_FALSE(ro.ok);
  EXPECT_EQ(liveItems(), start);
}

TEST_F(ItemImport, RoundTripIntoASecondDatabase) {
  // Two more items, then the catalogue exported.
  writeBytes(pac("NOMM.TXT"), fourRows("BUC"));
  ASSERT_TRUE(import("P").ok);
  // Both runtimes get this same value, so the second database's import reads exactly what the
  // first one's export wrote.
  rt().setVar("X_PACDIR", Value::chr(d.path + "/out_"));
  ASSERT_TRUE(ws->open("nomm"));
  ExportOutcome ex = reference::nommExport(rt(), "ENOMM1");
  ASSERT_TRUE(ex.ok) << ex.message;

  // A second database whose catalogue is empty.
  coretest::TempDir d2;
  ASSERT_TRUE(schema::buildDemoDatabase(d2.path).ok());
  testing::Workstation other(d2.path);
  std::vector<std::string> told2;
  testing::preparePackages(other.rt, &told2);
  table::Table* t2 = other.open("nomm");
  // The second database starts with the same demo items, and importing a code that exists is
  // refused; all of them are deleted first. The deletions are then flushed and the locks given up,
  // since the import has to hold the table itself.
  for ((void)t2->goTop(); !t2->eof(); (void)t2->skip(1)) {
    ASSERT_TRUE(t2->lockRecord().ok());
    ASSERT_TRUE(t2->deleteRecord().ok());
  }
  ASSERT_TRUE(t2->flush().ok());
  (void)t2->unlockAll();
  other.rt.declarePublic("X_PACDIR", Value::chr(d.path + "/out_"));
  ImportOutcome in = reference::nommImport(other.rt, "INOMM1");
  ASSERT_TRUE(in.ok) << in.message;

  // Every field the package carries or the import derives, equal.
  table::Table* src = ws->open("nomm");
  t2 = other.open("nomm");
  int compared = 0;
  for ((void)src->goTop(); !src->eof(); (void)src->skip(1)) {
    if (src->deleted()) continue;
    // The code is compared untrimmed; both tables have the same structure, so equal codes carry
    // equal padding.
    std::string code = src->get(src->fieldPos("COD")).str();
    bool found = false;
    // The step runs once more after `found` turns true and before the condition is tested, which
    // leaves t2 one record past the match. The skip back by one below returns to it, and without
    // it the comparison would read the neighbour's fields.
    for ((void)t2->goTop(); !t2->eof() && !found; (void)t2->skip(1))
      found = !t2->deleted() && t2->get(t2->fieldPos("COD")).str() == code;
    ASSERT_TRUE(found) << code;
    (void)t2->skip(-1);
    // Text and number are joined into one string, so a single comparison serves character and
    // numeric fields alike.
    for (const char* f :
         {"DENUM", "GRUPA", "UM", "PVIN", "TVAPOZ", "TVA", "ACZPOZ", "ACZ", "VAMAPOZ", "VAMA"})
      EXPECT_EQ(src->get(src->fieldPos(f)).str() + std::to_string(src->get(src->fieldPos(f)).num()),
                t2->get(t2->fieldPos(f)).str() + std::to_string(t2->get(t2->fieldPos(f)).num()))
          << code << " " << f;
    ++compared;
  }
  // Four imported items and the two the demo already had. The count also guards against a walk
  // that compared nothing.
  EXPECT_EQ(compared, 6);
}

}  // namespace
}  // namespace qv::packages

namespace qv::packages {
namespace {

TEST(PackageMenu, HeadingsAndActions) {
  // " Import " takes 8 of the 15 characters; the 7 left over are split 3 before and 4 after. A
  // width too small for the name still gets one dash on each side, as the next line shows.
  EXPECT_EQ(groupHeading("Import", 15), "--- Import ----");
  EXPECT_EQ(groupHeading("Export", 3), "- Export -");
  // A code in lower case finds its action too, while an unknown one such as RAPORT1 gives an empty
  // function name instead of an error.
  EXPECT_EQ(packageAction("itran_bank").function, "TRAN_JIMPORT");
  EXPECT_TRUE(packageAction("IINC_1").journal);
  EXPECT_EQ(packageAction("ELOTF1").function, "LOTF_EXPORT");
  EXPECT_EQ(packageAction("RAPORT1").function, "");
}

class Menu : public testing::PackageTest {};

TEST_F(Menu, ItemBrowseOffersBothGroupsHeaded) {
  std::optional<entity::MenuEntry> m = importExportMenu(rt(), "NOMM", "");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->caption, "ImpExp");
  std::vector<std::string> texts;
  for (const auto& e : m->entries) texts.push_back(e.first);
  EXPECT_EQ(texts, (std::vector<std::string>{"--- Import ----", "Import articole",
                                             "--- Export ----", "Export articole"}));
  // Actions run parallel to the entries: position 0 is a heading and has none, position 1 is the
  // import and has one.
  EXPECT_FALSE(m->actions[0]);
  EXPECT_TRUE(m->actions[1]);
  EXPECT_FALSE(importExportMenu(rt(), "ZZZZ", ""));
}

// The item browse offers the pull-down after its own (the eighth pad):
// Enter, Down past the export's heading to "Export articole", Enter writes
// the catalogue's package; the pull-down stays until Esc.
TEST_F(Menu, TheItemBrowsesPullDownRunsAnExport) {
  installParamContext(rt());
  scripts::testing::RecordingScreen screen(rt());
  // Seven moves to the right lead from the first pad to the eighth. The two Esc at the end leave
  // the pull-down and then the browse.
  for (int i = 0; i < 7; ++i) screen.vb->keys({key::Right});
  screen.vb->keys({key::Enter, key::Down, key::Enter, key::Esc, key::Esc});
  EXPECT_TRUE(rt().eval("OP_NOMM('')", Reach::Script).logical());
  // No key may be left over: that would mean the screens closed earlier than the script of keys
  // expects.
  EXPECT_EQ(screen.vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen.shown("ImpExp"));
  EXPECT_TRUE(screen.shown("Export articole"));
  // An export that succeeds tells the user nothing.
  EXPECT_EQ(told, std::vector<std::string>{});
  const std::string out = readBytes(pac("NOMM.TXT"));
  EXPECT_NE(out.find("CALC01|Calculator portabil|MARF|BUC|2485.00|AS"), std::string::npos) << out;
  EXPECT_NE(out.find("ZAH01|Zahar|ALIM|KG|4.50|AR"), std::string::npos) << out;
}

}  // namespace
}  // namespace qv::packages

namespace qv::packages {
namespace {

class DocumentExports : public testing::PackageTest {};

// Limited to a journal, only its own documents are exported: MI's, not
// those of MIC and MIB walked past.
TEST_F(DocumentExports, CashDocumentsOfTheJournalAskedOnly) {
  table::Table* inc = ws->open("inc");
  ASSERT_TRUE(inc);
  // A collection in each journal besides the opening balances (which stay).
  for (const char* journal : {"MIC", "MIB", "MI"}) {
    ASSERT_TRUE(inc->append().ok());
    for (auto [f, v] : {std::pair{"NRJUR", Value::chr(journal)},
                        {"NRFILA", Value::chr("240001")},
                        {"TIPIP", Value::chr("I")},
                        {"TIPDOC", Value::chr("CHIT")},
                        {"NRDOC", Value::chr("1")}})
      ASSERT_TRUE(inc->put(inc->fieldPos(f), v).ok());
    ASSERT_TRUE(inc->flush().ok());
    ASSERT_TRUE(inc->unlockAll().ok());
  }
  int all = 0, mic = 0, mi = 0;
  for ((void)inc->goTop(); !inc->eof(); (void)inc->skip(1)) {
    // Deleted rows and those of type "S" are left out of the expected counts, as the export is
    // expected to leave them out.
    if (inc->deleted() || inc->get(inc->fieldPos("TIPIP")).str() == "S") continue;
    ++all;
    // Trimmed and upper-cased, then compared whole, so that MIC is not counted under MI.
    const std::string j = rtrimBlanks(upperAscii(inc->get(inc->fieldPos("NRJUR")).str()));
    mic += j == "MIC";
    mi += j == "MI";
  }
  ASSERT_GT(mi, 0);
  ASSERT_GT(all, 0);
  auto lines = [&] {
    std::string text = readBytes(pac("INC.TXT"));
    int n = 0;
    // Lines are counted by their CR LF; moving on by 2 steps past the pair just found.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
  };
  // From the current record: the first.
  (void)inc->goTop();
  ASSERT_TRUE(documentExport(rt(), "EINC_1", {"inc", {"tjur"}}, "").ok);
  EXPECT_EQ(lines(), all);
  (void)inc->goTop();
  ASSERT_TRUE(documentExport(rt(), "EINC_1", {"inc", {"tjur"}}, "MIC").ok);
  // The same file is written again by each export. Rows of an earlier run left in it would make
  // this count too high.
  EXPECT_EQ(lines(), mic);
  (void)inc->goTop();
  ASSERT_TRUE(documentExport(rt(), "EINC_1", {"inc", {"tjur"}}, "MI").ok);
  // MI is also the beginning of MIC and MIB, so a limit that compared only the first letters would
  // give more lines than expected here.
  EXPECT_EQ(lines(), mi);
  // The table is given back without the limit.
  EXPECT_TRUE(ws->open("inc")->filterText().empty());
}

// The demo's exports of the account sheets and the lot cards: a row of the
// work table gives one line of its package.
TEST_F(DocumentExports, TheDemoSheetAndLotCardExportsWriteALinePerRow) {
  using Row = std::vector<std::pair<const char*, Value>>;
  // CONT is followed by a field that is never filled, which shows as the empty place after 401 in
  // the expected lines. The journal is missing here because the two sheets differ in it.
  const Row sheet = {{"TIPDOC", Value::chr("NIRC")},
                     {"NR", Value::chr("240001")},
                     {"DATA", Value::date(Date::fromYmd(2024, 3, 5))},
                     {"DATASCAD", Value::date(Date::fromYmd(2024, 4, 4))},
                     {"TIPPART", Value::chr("F")},
                     {"PARTENER", Value::chr("0002")},
                     {"DENUMIRE", Value::chr("Furnizor SA")},
                     {"CONT", Value::chr("401")},
                     {"VALFAC", Value::num(1190)},
                     {"VALPLA", Value::num(500)},
                     {"VALTVA", Value::num(190)}};
  // The row is taken by value, so adding the journal leaves the shared `sheet` unchanged for the
  // next case.
  auto with = [](Row r, const char* journal) {
    r.emplace_back("JUR", Value::chr(journal));
    return r;
  };
  const Row card = {{"GEST", Value::chr("01")},
                    {"CODMAT", Value::chr("CALC01")},
                    {"NRTRAN", Value::chr("240003")},
                    {"NRJUR", Value::chr("MR")},
                    {"CODDOC", Value::chr("NIRC")},
                    {"NRDOC", Value::chr("240003")},
                    {"DATADOC", Value::date(Date::fromYmd(2024, 3, 1))},
                    {"TIP", Value::chr("C1+")},
                    {"CANTI", Value::num(10)},
                    {"VALI", Value::num(20000)}};
  struct Case {
    const char *command, *alias, *file;
    Row row;
    std::string line;
  };
  // Dates come out as eight digits and numbers with fixed decimals, so 10 becomes 10.000 and 20000
  // becomes 20000.00. Numeric fields the row does not set still appear, as 0.000 or 0.00.
  const std::vector<Case> cases = {
      {"EFURF1", "furf", "FURF.TXT", with(sheet, "MR"),
       "MR|NIRC|240001|20240305|20240404|F|0002|Furnizor SA|401||1190.00|500.00|190.00"},
      {"EFACF1", "facf", "FACF.TXT", with(sheet, "MVF"),
       "MVF|NIRC|240001|20240305|20240404|F|0002|Furnizor SA|401||1190.00|500.00|190.00"},
      {"ELOTF1", "lotf", "LOTF.TXT", card,
       "01|CALC01|240003|MR|NIRC|240003|20240301|C1+|10.000|0.000|20000.00|0.00"},
  };
  for (const Case& c : cases) {
    table::Table* t = ws->open(c.alias);
    ASSERT_TRUE(t) << c.alias;
    ASSERT_TRUE(t->append().ok());
    for (const auto& [field, value] : c.row) ASSERT_TRUE(t->put(t->fieldPos(field), value).ok());
    ASSERT_TRUE(t->flush().ok());
    // Flushed and closed before the export, which has to open the table for itself and find the
    // row there.
    coreState(rt()).areas.closeAll();
    // The function is looked up from the command's code and then called by name, so the test also
    // covers the link between the two that the menu relies on.
    const std::string function = packageAction(c.command).function;
    EXPECT_TRUE(callByNameRequired(rt(), function, {Value::chr(c.command)}).logical()) << c.command;
    // The whole file is compared, so the one row added must give one line and nothing may stand
    // before or after it.
    EXPECT_EQ(readBytes(pac(c.file)), c.line + "\r\n") << c.command;
  }
}

}  // namespace
}  // namespace qv::packages
