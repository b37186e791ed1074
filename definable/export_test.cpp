// The exports of a definable file: the external export in each form (read
// back, the table by our own reader), its refusals, the section of a
// delimited format, the spreadsheet checked by xmllint, the export pass by
// record and by field, and the operands of a stored export formula.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "core/company.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/params.h"
#include "core/register_windows.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/export_extern.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "output/printjob.h"
#include "output/register_output.h"
#include "platform/os/textfile.h"
#include "platform/sheet/testing/xlsx_dump.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::field;
using testing::formula;

TEST(ExportParts, TableColumnNames) {
  EXPECT_EQ(
      dbfColumnNames({"Cod client", "Cod client", "1abc", "a.b/c", "Denumire lunga x", ""}),
      (std::vector<std::string>{"COD_CLIENT", "COD_CLIEN2", "C1ABC", "A_B_C", "DENUMIRE_L", ""}));
}

class Exports : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3", "E1"}; }
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC301"}});
    testing::catalogueFile(d.path, {"c3x", "C3OUT", "Export contracte", "Export", {}});
    testing::catalogueFile(d.path, {"e1", "E1", "Exportate", "Exportat", {}});
    auto listed = [](const char* code, const char* type, int w, int dec, const char* name,
                     const char* ll, schema::Row more = {}) {
      schema::Row r = {
          {"DENUM", Value::chr(name)}, {"LL", Value::chr(ll)}, {"TL1", Value::chr(name)}};
      r.insert(r.end(), more.begin(), more.end());
      return field(code, type, w, dec, r);
    };
    definitions(
        {field("C3    ", "C", 1), listed("C301  ", "C", 3, 0, "Cod client", "X "),
         listed("C302  ", "N", 12, 2, "Valoare", "TX", {{"E1COND", Value::chr(condition())}}),
         listed("C303  ", "D", 8, 0, "Data", "X "), listed("C304  ", "M", 10, 0, "Note", "X "),
         listed("C305  ", "F", 20, 0, "Formula", " X"), field("E1    ", "C", 1),
         field("E101  ", "C", 6), field("E102  ", "N", 10, 2), field("E103  ", "N", 10, 2)},
        {formula("E101  ", "~", "CODCIMP"), formula("E102  ", "~", "CIMP(1)"),
         formula("E103  ", "~", "CIMP(0)"),
         formula("C302  ", exportCondition(), exportFormula(), "E1")});
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {testing::definition("5", "01", "<Export contracte>"),
                                  testing::definition("5", "02", "Formule"),
                                  testing::definition("7", "01", "Catre E1",
                                                      {{"TIPL", Value::chr(exportKind())}})})
                    .ok());
  }
  virtual const char* condition() { return ""; }
  virtual std::string exportCondition() { return "~"; }
  virtual const char* exportFormula() { return "{C302*2}{'x'};{C302*3}"; }
  virtual const char* exportKind() { return "C"; }

  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    openDataFiles({"c3", "e1"});
    add("AB ", 3.5, Date::fromYmd(2024, 3, 5), "x");
    add("A\"B", 0, Date{}, "");
    x_SetFis(rt, 1);
  }
  void add(const char* code, double value, Date day, const char* note) {
    table::Table* t = area("c3");
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("SC301"), Value::chr(code)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("SC302"), Value::num(value)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("SC303"), Value::date(day)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("SC304"), Value::memo(note)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("SC305"), Value::chr("1+1")).ok());
    ASSERT_TRUE(t->flush().ok());
  }
  // Opens the file again for this run alone.
  bool exclusive(const char* alias) {
    (void)coreState(rt).areas.close(coreState(rt).areas.areaOf(alias));
    return h_UseAlias(rt, {alias}, nullptr, "EW");
  }
  std::string file(const std::string& name) {
    std::string bytes;
    return readWholeFile(Env::posix(), d.path + "/" + name, &bytes).ok() ? bytes : "<none>";
  }
  void section(const std::string& text) {
    std::string memo;
    ASSERT_TRUE(subMemoPut(memo, kParamSubMemo, text));
    ParamContext ctx;
    ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
    ctx.reader = formulaParamReader(rt);
    setParamContext(rt, std::move(ctx));
  }
};

TEST_F(Exports, DelimitedTextWithItsDefaults) {
  rt.declarePublic("CODEXPORT", Value::chr("E9"));
  EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, 'DEL', NIL, 1)").logical());
  // In the order of the file's index: memo left out, text quoted (an inner
  // quote doubled), dates as yyyymmdd.
  EXPECT_EQ(file("C3OUT.TXT"), "\"A\"\"B\",0.00,\r\n\"AB\",3.50,20240305\r\n\x1A");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(eval("CODEXPORT").str(), "");  // reset at the end
}

TEST_F(Exports, DelimitedFormatOfItsOwnSection) {
  section(
      "[EXPORT_DELX]\r\nSEP_CIMP = \"';'\"\r\nTIP_N = \"STR(ValCimp, LgCimp - 4, 1)\"\r\n"
      "SF_FIS = \"''\"\r\n");
  EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, 'DELX', 'out', '01')").logical());
  EXPECT_EQ(file("out.TXT"), "\"A\"\"B\";     0.0;\r\n\"AB\";     3.5;20240305\r\n");
  // A column type without a formula stops the run before the target is touched.
  ASSERT_TRUE(writeWholeFile(Env::posix(), d.path + "/f.TXT", "old").ok());
  EXPECT_EQ(ends("OPEXPORT(NIL, NIL, 'DEL', 'f', 2)"),
            "1: EROARE: nu exista formula de traducere. Cimp: C305, tip: F");
  EXPECT_EQ(file("f.TXT"), "old");
  section("[EXPORT_DELB]\r\nSEP_CIMP = \"1+\"\r\n");
  EXPECT_EQ(ends("OPEXPORT(NIL, NIL, 'DELB', 'f', 1)"),
            "1: EROARE: Separator cimp: eroare de sintaxa in definitii formule de export");
  EXPECT_EQ(file("f.TXT"), "old");
}

TEST_F(Exports, TableAndFixedWidthText) {
  EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, 'TXT', NIL, 1)").logical());
  EXPECT_EQ(file("C3OUT.TXT"), "A\"B        0.00        \r\nAB         3.5020240305\r\n\x1A");
  EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, 'dbf', NIL, 1)").logical());
  // Read as any other reader would: the table engine's own open.
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), d.path + "/C3OUT.DBF", {true, true}, nullptr, &t).ok());
  ASSERT_EQ(t->fieldCount(), 4);
  EXPECT_EQ(t->fields()[0].name, "COD_CLIENT");
  EXPECT_EQ(t->fields()[3].type, 'M');
  ASSERT_EQ(t->lastRec(), 2u);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(t->get(1).str(), "AB ");
  EXPECT_EQ(t->get(2).num(), 3.5);
  EXPECT_EQ(t->get(4).str(), "x");
}

TEST_F(Exports, RefusalsLeaveEveryFile) {
  const std::string table = file("C3.DBF");
  for (const std::string& name :
       std::vector<std::string>{"'C3.DBF'", "'C31.NTX'", "'" + d.path + "/c3.dbf'"}) {
    shown.clear();
    EXPECT_FALSE(eval("OPEXPORT(NIL, NIL, 'DBF', " + name + ", 1)").logical());
    EXPECT_EQ(shown,
              std::vector<std::string>{"Parametrul nume fisier export eronat in OpExport() !"})
        << name;
  }
  EXPECT_EQ(file("C3.DBF"), table);
  struct Case {
    const char* call;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {"OPEXPORT(NIL, NIL, 'CSV')", "CSV - optiune incorecta/absenta in OpExport()"},
           {"OPEXPORT(NIL, NIL, 'XLS')", "Utilizati program qVELTO varianta Windows"},
           {"OPEXPORT(NIL, NIL, 'DEL', NIL, 7)",
            "Lista 07 referita din OpExport() nu este definita pentru C3 !"},
           {"OPEXPORT(NIL, NIL, 'DEL', NIL, .T.)",
            "Parametrul cod lista cimpuri de export eronat in OpExport() !"}}) {
    shown.clear();
    EXPECT_FALSE(eval(c.call).logical()) << c.call;
    if (*c.message) {
      EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.call;
    }
  }
  x_SetFis(rt, 2);  // E1 has no outside file
  shown.clear();
  EXPECT_FALSE(eval("OPEXPORT(NIL, NIL, 'DEL')").logical());
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Fisierul extern e1x este inaccesibil, nu poate fi generat ! "});
  EXPECT_FALSE(eval("SAL_PRINTX(1)").logical());
  EXPECT_EQ(shown.back(), "E1x -nedefinit in Catalogul fisierelor!");
}

// A file name from a formula is a name of the outside file's folder or one
// with a folder the user gives: one that climbs out (".."), names a device,
// a pipe or a folder, is too long or holds a control character is refused
// in every format, and nothing is written anywhere.
// The spreadsheet's path may name any folder (the user chooses it), but its
// file's own name is checked the same; a list's code passes the list codes'
// filter and a device's name left by it is refused.
TEST_F(Exports, HostileFileNamesWriteNothingAnywhere) {
  const std::string outside = d.path + "_outside", lists = d.path + "_lists";
  std::filesystem::create_directory(outside);
  std::filesystem::create_directory(lists);
  registerOutputFunctions(rt.registry());
  output::PrintContext print;
  print.listDir = lists + "/";
  print.message = [this](const std::string& m) { shown.push_back(m); };
  setPrintContext(rt, print);
  // The data, outside and list folders whole; of the shared folder above
  // them (other programs write there too) the names "../x" could give.
  auto listing = [&] {
    std::string all;
    for (const std::string& dir : {d.path, outside, lists, d.path + "/.."})
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (dir == d.path + "/.." && name != "x" && name.rfind("x.", 0) != 0) continue;
        all += e.path().string() + " " + std::to_string(e.is_regular_file() ? e.file_size() : 0) +
               "\n";
      }
    return all;
  };
  // What stands there is no file: a folder and a pipe named as files.
  std::filesystem::create_directory(outside + "/d.txt");
  ASSERT_EQ(::mkfifo((outside + "/p.txt").c_str(), 0600), 0);
  const std::string before = listing();
  // Names that are no plain name of a file, then paths out of the folder.
  const std::vector<std::string> plainHostile = {"'..'",
                                                 "'CON'",
                                                 "'nul.txt'",
                                                 "'LPT1'",
                                                 "'a:b'",
                                                 "REPLICATE('a', 300)",
                                                 "'a' + CHR(7) + 'b'",
                                                 "'a' + CHR(10)"};
  std::vector<std::string> hostile = {"'../x'",
                                      "'../x.dbf'",
                                      "'" + outside + "/../x.dbf'",
                                      "'sub/../../x'",
                                      "'" + outside + "/d.txt'",
                                      "'" + outside + "/p.txt'"};
  hostile.insert(hostile.end(), plainHostile.begin(), plainHostile.end());
  for (const char* format : {"DBF", "TXT", "DEL", "XLSXML"})
    for (const std::string& name : hostile) {
      SCOPED_TRACE(std::string(format) + " " + name);
      shown.clear();
      EXPECT_FALSE(
          eval("OPEXPORT(NIL, NIL, '" + std::string(format) + "', " + name + ", 1)").logical());
      EXPECT_EQ(shown,
                std::vector<std::string>{"Parametrul nume fisier export eronat in OpExport() !"});
    }
  for (const std::string& name : plainHostile) {
    SCOPED_TRACE("spreadsheet " + name);
    const std::string path = "'" + outside + "/' + " + name;
    rt.setVar("ERR", Value::chr(""));
    EXPECT_FALSE(eval("H_EXPXLSXML('<', {'T'}, {}, " + path + ", @ERR)").logical());
    EXPECT_EQ(rt.getVar("ERR").str(), "Erorare Parametrii h_ExpXlsXml(): Nume fisier eronat !");
    EXPECT_FALSE(eval("H_DBF2XLSXML(" + path + ", NIL, {}, @ERR)").logical());
    EXPECT_EQ(rt.getVar("ERR").str(), "Cod:2.Erorare parametrii!");
  }
  // Lists to disc: the codes of devices are refused; any other code is
  // filtered into a plain name of the list folder ("../x" gives ___X.LST).
  for (const char* code : {"CON", "nul", "LPT1", "CLOCK$", "com3"}) {
    SCOPED_TRACE(std::string("list ") + code);
    shown.clear();
    eval("J := H_NEWPRINT('D', '" + std::string(code) + "', 'Lista', {}, {}, NIL, {})");
    EXPECT_FALSE(eval("H_BEGPRINT(J)").logical());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("nume de fisier nepermis"), std::string::npos) << shown[0];
  }
  EXPECT_EQ(listing(), before);
  std::vector<std::string> want, written;
  for (const std::string& code : {std::string("../x"), outside + "/x", std::string("a\x07")}) {
    eval("J := H_NEWPRINT('D', '" + code + "', 'Lista', {}, {}, NIL, {})");
    EXPECT_TRUE(eval("H_BEGPRINT(J)").logical()) << code;
    EXPECT_TRUE(eval("H_ENDPRINT(J)").logical()) << code;
    want.push_back(output::filterListCode(code) + ".LST");
  }
  for (const auto& e : std::filesystem::directory_iterator(lists)) {
    written.push_back(e.path().filename().string());
    std::filesystem::remove(e.path());
  }
  std::sort(want.begin(), want.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, want);
  EXPECT_EQ(listing(), before);
  std::filesystem::remove_all(lists);
  std::filesystem::remove_all(outside);
}

// A name with a folder the user gives stands: an absolute folder as
// written, another below the outside file's folder; a folder that is not
// there is named.
TEST_F(Exports, AFolderTheUserGivesHoldsTheExport) {
  const std::string outside = d.path + "_given";
  std::filesystem::create_directory(outside);
  std::filesystem::create_directory(d.path + "/sub");
  struct Case {
    std::string format, name, written;
  };
  for (const Case& c : std::vector<Case>{{"XLSXML", outside + "/exp.xml", outside + "/exp.xml"},
                                         {"DEL", outside + "/exp", outside + "/exp.TXT"},
                                         {"TXT", "sub/exp.txt", d.path + "/sub/exp.txt"}}) {
    shown.clear();
    EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, '" + c.format + "', '" + c.name + "', 1)").logical())
        << c.name << (shown.empty() ? "" : " " + shown.back());
    EXPECT_TRUE(std::filesystem::is_regular_file(c.written)) << c.written;
  }
  shown.clear();
  EXPECT_FALSE(eval("OPEXPORT(NIL, NIL, 'DEL', 'nodir/x', 1)").logical());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("Nu exista catalogul: ", 0), 0u) << shown[0];
  EXPECT_FALSE(std::filesystem::exists(d.path + "/nodir"));
  std::filesystem::remove_all(outside);
}

TEST_F(Exports, SpreadsheetOfAList) {
  EXPECT_TRUE(eval("SAL_PRINTX(1)").logical()) << (shown.empty() ? "" : shown.back());
  EXPECT_EQ(eval("X_1").str(), d.path + "/C3OUT.XML");
  const std::string xml = file("C3OUT.XML");
  EXPECT_NE(xml.find("Export contracte"), std::string::npos);  // the title without "<" ">"
  EXPECT_NE(xml.find("TOTAL:"), std::string::npos);            // C302 totals, C301 has no label
  if (std::system("xmllint --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  EXPECT_EQ(std::system(("xmllint --noout " + d.path + "/C3OUT.XML").c_str()), 0);
}

// The edition with the Windows services writes the "XLS" workbook; read
// back with python3-openpyxl.
TEST_F(Exports, WorkbookInTheWindowsEdition) {
  setWindowsServices(rt, true);
  companyCache(rt).company = {{"SH_NAME", Value::chr("Firma Test SRL   ")}};
  EXPECT_FALSE(eval("OPEXPORT(NIL, NIL, 'XLS')").logical());  // a list is needed
  EXPECT_EQ(shown.back(), "Lista inexistenta: C35" + std::string("00"));
  shown.clear();
  EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, 'XLS', NIL, 1)").logical())
      << (shown.empty() ? "" : shown.back());
  EXPECT_TRUE(shown.empty());
  if (!sheet::testing::openpyxlAvailable()) GTEST_SKIP() << "python3-openpyxl is not installed";
  nlohmann::json wb = sheet::testing::dumpXlsx(d.path + "/C3OUT.XLSX");
  ASSERT_TRUE(wb.is_object());
  nlohmann::json c = wb["cells"];
  EXPECT_EQ(wb["merged"], nlohmann::json::array({"A1:D1", "A2:D2", "A3:D3", "A4:D4"}));
  EXPECT_EQ(c["A1"]["value"], "Firma Test SRL");  // no headings: the company
  EXPECT_EQ(c["A3"]["value"], "Export contracte");
  EXPECT_EQ(c["A5"]["value"], "Cod client");
  EXPECT_EQ(c["B5"]["value"], "Valoare");
  // The records in the file's order: text, number, date, memo.
  EXPECT_EQ(c["A6"]["value"], "A\"B");
  EXPECT_EQ(c["B6"]["value"], 0);
  EXPECT_EQ(c["C6"]["value"], nullptr);
  EXPECT_EQ(c["A7"]["value"], "AB");
  EXPECT_EQ(c["B7"]["value"], 3.5);
  EXPECT_EQ(c["B7"]["format"], "0.00");
  EXPECT_EQ(c["C7"]["value"], "2024-03-05");
  EXPECT_EQ(c["D7"]["value"], "x");
  EXPECT_EQ(c["A8"]["top"], "thin");
}

// E1 fed by the field C302 of C3, with both operand lists.
TEST_F(Exports, FieldExportWritesListOneThenListTwo) {
  x_SetFis(rt, 2);
  ASSERT_TRUE(exclusive("e1"));
  EXPECT_TRUE(eval("OPEXPORT('E1')").logical()) << (shown.empty() ? "" : shown.back());
  table::Table* e = area("e1");
  std::string out;
  for (std::uint32_t r = 1; r <= e->lastRec(); ++r) {
    ASSERT_TRUE(e->goTo(r).ok());
    out += trimBlanks(e->get(e->fieldPos("SE101")).str()) + "=" +
           std::to_string(static_cast<int>(e->get(e->fieldPos("SE102")).num())) + " ";
  }
  // The second contract's value is 0: CIMP(0) writes no record for it.
  EXPECT_EQ(out, "C302=7 C302=10 ");
  // A run empties the file first.
  EXPECT_TRUE(eval("OPEXPORT('E1')").logical());
  EXPECT_EQ(e->lastRec(), 2u);
}

class ExportsWithoutFormula : public Exports {
  const char* condition() override { return "C301"; }
  std::string exportCondition() override { return "ZZ"; }
};

TEST_F(ExportsWithoutFormula, AbandonsTheExport) {
  x_SetFis(rt, 2);
  ASSERT_TRUE(exclusive("e1"));
  EXPECT_FALSE(eval("OPEXPORT('E1')").logical());
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Formula de export absent. Cimp: C302, valoare conditie: A\"B !"});
  EXPECT_EQ(area("e1")->lastRec(), 0u);
}

class ExportsByRecord : public Exports {
  const char* exportKind() override { return "A"; }
};

TEST_F(ExportsByRecord, OneRecordPerSourceRecordAndCimpOutsideAFieldExport) {
  x_SetFis(rt, 2);
  ASSERT_TRUE(exclusive("e1"));
  // The export file's formulas call CIMP(): outside a field export it ends the run.
  EXPECT_EQ(ends("OPEXPORT('E1')"),
            "1: EROARE: Cimp() nu este apelat in cadrul operatiei de export de tip coloana !");
}

// The demo's N6 and its outside file n6x.
class DemoExport : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"N6"}; }
};

TEST_F(DemoExport, ContractsToTheOutsideFile) {
  ASSERT_GT(x_SetFis(rt, 1), 0);
  ASSERT_TRUE(h_UseAlias(rt, {"n6"}));
  EXPECT_TRUE(eval("OPEXPORT(NIL, NIL, 'DEL')").logical());
  std::string out;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/CONTRX.TXT", &out).ok());
  ASSERT_EQ(out.substr(0, 9), "\"C00001\",");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
  EXPECT_EQ(out.back(), '\x1A');
}

}  // namespace
}  // namespace qv::definable
