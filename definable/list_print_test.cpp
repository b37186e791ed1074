// The lists of a definable file against their golden files: a columnar list
// grouped on the partner with totals, the summary list grouped by its first
// column, a 120-wide text field in a 50-wide column; and the helpers
// SAL_BLDANTET and XTRLASTC.
#include "definable/list_print.h"

#include <cstdlib>
#include <filesystem>

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/document_list.h"
#include "definable/extract_list.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "output/printer.h"
#include "platform/os/textfile.h"
#include "scripts/doctypes/register_doctypes.h"

namespace qv::definable {
namespace {

using testing::definition;
using testing::field;

// Prints the lists of one small data file to disc and compares the text with golden files or with
// expected pieces. The fixtures put five list definitions and one document form in place, then
// SetUp opens c3 and adds three records: 1 is P2/K3/30, 2 is P1/K1/10.50 and 3 is P1/K2/20. The
// expected orders and sums of the tests rest on these numbers. Columnar and summary lists go
// through printed(), which builds the job from listRows and salListSpec and runs the printer
// itself. Extracts and document lists hand the collected record numbers to their own print
// functions between begin and end. The disc file is read only after end.
class SalPrint : public testing::DefinableRun {
 protected:
  void fixtures() override {
    // A single index expression, starting with the code, so with no group fields the records come
    // as K1, K2, K3.
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    // The position in LL is the list number: "XX X" puts C301 in lists 1, 2 and 4, and "  X" puts
    // C307 in list 3 alone. Moving a character or a blank changes which golden file shows the
    // field.
    definitions(
        {field("C3    ", "C", 1),
         field("C301  ", "C", 10, 0,
               {{"LL", Value::chr("XX X")},
                {"TL1", Value::chr("Partener")},
                {"TG", Value::chr("Partener")}}),
         field("C303  ", "C", 4, 0,
               {{"LL", Value::chr("X  1")}, {"TL1", Value::chr("Cod")}, {"TG", Value::chr("Cod")}}),
         field("C305  ", "N", 10, 2,
               {{"LL", Value::chr("TT 2")},
                {"TG", Value::chr("Valoare")},
                {"TL1", Value::chr("Valoare")},
                {"TL2", Value::chr("(lei)")}}),
         field("C307  ", "T", 120, 0,
               {{"LL", Value::chr("  X")}, {"TL1", Value::chr("Observatii")}})});
    // One definition for each way of printing: 01 and 03 columnar, 02 summary, 04 extracts three
    // across, 05 a document list. All but 03 group on C301; 03 has no group so that the order in
    // force can be tested.
    ASSERT_TRUE(
        schema::fillRows(Env::posix(), d.path, "tfl",
                         {definition("5", "01", "Contracte pe parteneri",
                                     {{"TIPL", Value::chr("L")},
                                      {"GR1", Value::chr("C301")},
                                      {"OPER1", Value::chr("' - lista'")}}),
                          definition("5", "02", "Sumar pe parteneri",
                                     {{"TIPL", Value::chr("C")}, {"GR1", Value::chr("C301")}}),
                          definition("5", "03", "Observatii", {{"TIPL", Value::chr("L")}}),
                          definition("5", "04", "Fluturasi",
                                     {{"TIPL", Value::chr("E")},
                                      {"NFLUT", Value::num(3)},
                                      {"GR1", Value::chr("C301")},
                                      {"FF1", Value::logical(true)}}),
                          definition("5", "05", "Document pe parteneri",
                                     {{"TIPL", Value::chr("D")}, {"GR1", Value::chr("C301")}})})
            .ok());
    // The print form of list 05 on the application's journal "M".
    std::string descr;
    (void)subMemoPut(descr, "MODEL",
                     "#INCEPUT\r\nCONTRACTE\r\n#INCEPUTGRUPA\r\nPartener {PART      }\r\n"
                     "#RIND\r\n  {COD }{VAL        }\r\n#SFIRSITGRUPA\r\n  ----\r\n"
                     "#SFIRSIT\r\nSFIRSIT\r\n");
    (void)subMemoPut(descr, "FORMULE",
                     "PART;Partener;C301;C12\r\nCOD;Cod;C303;C6\r\nVAL;Valoare;C305;N13.2\r\n");
    (void)subMemoPut(descr, "PgDescr:", " 62 96 56 78  2  4  0  0  6  6  1");
    // The tests call this form "M    C305_A": the journal padded to 5, then COD, then MODEL. COD
    // itself joins the file code C3, the list number 05 and "_".
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tdoc",
                                 {{{"NRJUR", Value::chr("M")},
                                   {"COD", Value::chr("C305_")},
                                   {"MODEL", Value::chr("A")},
                                   {"DENUM", Value::chr("Contracte")},
                                   {"DESCH", Value::logical(true)},
                                   {"DESCR", Value::memo(descr)}}})
                    .ok());
  }
  std::vector<const char*> registry() override { return {"C3"}; }
  void SetUp() override {
    DefinableRun::SetUp();
    rt.declarePublic("NUMEPERIOADA", Value::chr("Martie 2024"));
    ASSERT_EQ(catcher.end([&] {
      x_SetFis(rt, 1);
      // A file that cannot be created or selected is raised as an Ended, so the setup fails here
      // and not later in some test with a null table.
      if (!ensureDataFile(rt, "c3") || !h_UseAlias(rt, {"c3"})) throw coretest::Ended{1, "c3"};
    }),
              "");
    struct Row {
      const char *partner, *code;
      double value;
    };
    // P2 is added first on purpose: its record number is the lowest but its group sorts last, so a
    // list in plain record order would fail the tests. The values are passed as formulas, hence
    // the quotes inside quotes around the texts.
    for (const Row& r : {Row{"P2", "K3", 30}, Row{"P1", "K1", 10.5}, Row{"P1", "K2", 20}})
      ASSERT_TRUE(eval(std::string("EXT_ADAUGA('c3', {{'SC301', \"'") + r.partner +
                       "'\"}, {'SC303', \"'" + r.code + "'\"}, {'SC305', '" +
                       std::to_string(r.value) + "'}})")
                      .logical());
    table::Table& t = *c3();
    ASSERT_TRUE(t.goTo(1).ok());
    // The record is locked before the put and released after the commit; the note goes to record 1
    // only.
    ASSERT_TRUE(t.lockRecord().ok());
    std::string note;
    // 40 times 3 characters fills the 120 of C307 exactly, with blanks at which the text can wrap.
    for (int i = 0; i < 40; ++i) note += "ab ";
    ASSERT_TRUE(t.put(t.fieldPos("SC307"), Value::chr(note)).ok());
    ASSERT_TRUE(t.commit(true).ok());
    (void)t.unlockAll();
  }
  // Looked up by alias at each call, so no test depends on which area the file was opened in.
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  // The list printed to a disc file; its text.
  std::string printed(const char* number) {
    const std::optional<Definition> def = readDefinition(rt, "5", number);
    EXPECT_TRUE(def);
    if (!def) return "";
    table::Table& t = *c3();
    // The same ListRows is shared by the job's callbacks, which move through it, and by atEnd
    // below, which stops the report once the position reaches the number of records. A copy would
    // never see the position advance.
    std::shared_ptr<ListRows> rows = listRows(rt, t, *def);
    output::PrintJob job = output::newPrint(salListSpec(rt, *def, t, rows));
    job.atEnd = [rows] { return rows->at >= rows->recnos.size(); };
    // The summary mark is set here for kind "C" and then passed to report as well; for the other
    // kinds it stays unset and counts as false.
    if (def->listKind == "C") job.summary = true;
    job.flags = "D";
    job.lineWidth = 80;
    output::PrintContext c;
    c.listDir = d.path + "/";
    // A fixed date and time, so that whatever the printer takes from the clock is the same on each
    // run and the golden files stay comparable.
    c.clock = [] { return output::Clock{Date::fromYmd(2024, 3, 20), 9, 30, 0}; };
    output::Printer p(c);
    EXPECT_TRUE(p.begin(job));
    EXPECT_TRUE(p.report(job, job.summary.value_or(false)));
    EXPECT_TRUE(p.end(job));
    std::string text;
    // The file is named after the job's code, in listDir, which needs its closing slash.
    EXPECT_TRUE(readWholeFile(Env::posix(), d.path + "/" + job.code + ".LST", &text).ok());
    return text;
  }
  void matches(const char* number, const std::string& golden) { compare(printed(number), golden); }
  // Compares with a golden file; QV_GOLDEN=1 writes it instead.
  void compare(const std::string& text, const std::string& golden) {
    const std::string path = std::string(QV_SOURCE_DIR) + "/definable/testdata/" + golden;
    // The variable only has to exist: even an empty value or "0" rewrites the golden file. The
    // test then returns without comparing, so the new file must be read by eye before it is kept.
    if (std::getenv("QV_GOLDEN")) {
      ASSERT_TRUE(writeWholeFile(Env::posix(), path, text).ok());
      return;
    }
    std::string want;
    ASSERT_TRUE(readWholeFile(Env::posix(), path, &want).ok()) << path;
    EXPECT_EQ(text, want) << golden;
  }
};

TEST_F(SalPrint, AGroupedListWithTotalsMatchesItsGoldenFile) {
  // The group brings records 2 and 3 (P1, 10.50 + 20.00 = 30.50) before record 1 (P2, 30.00), the
  // reverse of the order of entry.
  matches("01", "sal_list_grouped.lst");
}

TEST_F(SalPrint, ASummaryGroupedByItsFirstColumnPrintsOneLinePerGroup) {
  // Position 2 of the marks leaves out the code, so the three records give two lines: P1 with
  // 30.50 and P2 with 30.00.
  matches("02", "sal_list_summary.lst");
}

TEST_F(SalPrint, AWideTextFieldWrapsInFiftyColumnsWithAnExtraFrame) {
  // Only C307 is marked for list 3, and only record 1 has a note, so one wrapped text stands
  // beside two empty ones.
  matches("03", "sal_list_wide.lst");
}

TEST_F(SalPrint, ExtractsThreeAcrossStartANewRowWhereTheBreakGroupChanges) {
  const std::optional<Definition> def = readDefinition(rt, "5", "04");
  ASSERT_TRUE(def);
  table::Table& t = *c3();
  std::shared_ptr<ListRows> rows = listRows(rt, t, *def);
  // Three records would fit in a single row of three; the second row comes only from the change of
  // C301 after P1.
  EXPECT_EQ(extractRows(rt, t, *def, rows->recnos, 3).size(), 2u);  // P1 P1 | P2
  output::PrintJob job = extractJob(rt, *def);
  // A width of 0 means that there is nothing to print, so it is ruled out before the printer
  // starts.
  ASSERT_GT(job.lineWidth, 0);
  job.flags = "D";
  job.pageLength = 66;
  output::PrintContext c;
  c.listDir = d.path + "/";
  c.clock = [] { return output::Clock{Date::fromYmd(2024, 3, 20), 9, 30, 0}; };
  output::Printer p(c);
  ASSERT_TRUE(p.begin(job));
  // Takes the place of report(): the extracts walk the record numbers themselves, so this job gets
  // no atEnd.
  ASSERT_TRUE(printExtracts(rt, p, job, *def, t, rows->recnos));
  ASSERT_TRUE(p.end(job));
  std::string text;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/" + job.code + ".LST", &text).ok());
  compare(text, "sal_extracts.lst");
}

// The extracts' pieces by name: the block of the current record, the
// spacing of blocks on a page (continuous paper; one block per page; shared
// room), and the list's inner steps refusing outside a list.
TEST_F(SalPrint, TheExtractsPiecesByNameAndTheInnerStepsRefusing) {
  // Record 1 belongs to P2, the partner looked for in the block below.
  ASSERT_TRUE(c3()->goTo(1).ok());
  const Value block = eval("SAL_EF_PRINTF('04')");
  ASSERT_TRUE(block.isArray());
  const std::vector<Value>& lines = block.arrayRef()->items;
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front().str().front(), '\xDA');
  EXPECT_EQ(lines.back().str().front(), '\xC0');
  bool partner = false;
  for (const Value& l : lines) {
    // Lines of equal length let blocks stand side by side without shifting the next one.
    EXPECT_EQ(l.str().size(), lines.front().str().size()) << l.str();
    partner = partner || l.str().find("P2") != std::string::npos;
  }
  EXPECT_TRUE(partner);
  EXPECT_EQ(eval("LEN(SAL_EF_PRINTF('09'))").num(), 0);  // no field marked for list 9

  // The results must fit the sheet. In the last case 1 line on top, 6 blocks of 8 lines and 5 gaps
  // of 2 take 59 of the 66 lines; across, a margin of 4, two blocks of 30 and a gap of 3 take 67
  // of 80.
  const struct {
    const char* call;
    std::vector<int> spacing;  // across, gap, margin, down, top, vgap
  } spacings[] = {
      {"DIST_INTR_FLUT(136, 9999, 40, 8)", {3, 2, 2, 9999, 1, 1}},
      {"DIST_INTR_FLUT(80, 10, 30, 8)", {2, 3, 4, 1, 0, 1}},
      {"DIST_INTR_FLUT(80, 66, 30, 8)", {2, 3, 4, 6, 1, 2}},
  };
  for (const auto& c : spacings) {
    const Value v = eval(c.call);
    ASSERT_TRUE(v.isArray()) << c.call;
    std::vector<int> got;
    for (const Value& n : v.arrayRef()->items) got.push_back(static_cast<int>(n.num()));
    EXPECT_EQ(got, c.spacing) << c.call;
  }

  catchMessages();
  const std::pair<const char*, const char*> steps[] = {
      {"CMPF_WFILE(.F.)", "CMPF_WFILE() -se executa numai in editorul de formule !"},
      {"CMPE_GETS()", "CMPE_GETS() -se executa numai in editorul de formule !"},
      {"BLD2GETS()", "BLD2GETS() -se executa numai in editorul de formule !"},
      {"WRAPFLD({})", "WRAPFLD() -se executa numai in timpul listarii !"},
      {"TIP_FLUTURAS()", "TIP_FLUTURAS() -se executa numai in timpul listarii !"},
      {"X_EXPORTA('')", "X_EXPORTA() -se executa numai in timpul exportului !"},
      {"CALCVALTOT(1)", "CALCVALTOT() -se executa numai in timpul exportului !"},
  };
  for (const auto& [call, text] : steps) {
    // Emptied before each call, so each step must give exactly its one message besides returning
    // false.
    shown.clear();
    EXPECT_FALSE(eval(call).logical()) << call;
    EXPECT_EQ(shown, std::vector<std::string>{text}) << call;
  }
}

TEST_F(SalPrint, ADocumentListPrintsTheRecordsThroughTheTypesFormByGroup) {
  doctypes::registerDocTypeFunctions(rt.registry());
  catchMessages();
  // Outside the document mode nothing is printed.
  EXPECT_TRUE(eval("SAL_PRINTD('05')").logical());
  rt.declarePublic("TDOC_MODE", Value::logical(true));
  rt.declarePublic("J", Value::chr(""));
  // The journal comes back through the reference, padded to 5, the form in which it starts the
  // name given to documentJob.
  EXPECT_TRUE(eval("SAL_CODJRN(@J)").logical());
  EXPECT_EQ(rt.getVar("J").str(), "M    ");
  EXPECT_EQ(documentModel("N6", "03"), "N603_A");

  const std::optional<Definition> def = readDefinition(rt, "5", "05");
  ASSERT_TRUE(def);
  table::Table& t = *c3();
  std::shared_ptr<ListRows> rows = listRows(rt, t, *def);
  // The list walks records 2, 3 and 1 and so would end on 1; starting from 3 makes the check after
  // printing show that the record was put back.
  ASSERT_TRUE(t.goTo(3).ok());
  output::PrintJob job = documentJob(rt, *def, "M    C305_A");
  // The blanks that pad the journal are gone from the code, which also names the disc file.
  EXPECT_EQ(job.code, "MC305_A");
  EXPECT_EQ(job.lineWidth, 78);
  job.flags = "D";
  output::PrintContext c;
  c.listDir = d.path + "/";
  c.clock = [] { return output::Clock{Date::fromYmd(2024, 3, 20), 9, 30, 0}; };
  output::Printer p(c);
  ASSERT_TRUE(p.begin(job));
  ASSERT_TRUE(printDocumentRecords(rt, p, job, "M    C305_A", *def, t, rows->recnos));
  ASSERT_TRUE(p.end(job));
  EXPECT_EQ(t.recNo(), 3u);
  std::string text;
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/" + job.code + ".LST", &text).ok());
  const std::vector<std::string> order = {
      "CONTRACTE", "Partener P1", "  K1            10.50", "  K2            20.00",
      "----",      "Partener P2", "  K3            30.00", "----",
      "SFIRSIT"};
  // Each piece is searched from the end of the one before, so the order counts and the second
  // "----" must be a second group footer, not the first one found again.
  std::size_t at = 0;
  for (const std::string& piece : order) {
    const std::size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
    at = found + piece.size();
  }
  EXPECT_TRUE(shown.empty());
}

TEST_F(SalPrint, ADocumentListWithoutAJournalOfTheApplicationSaysSoAndPrintsNothing) {
  catchMessages();
  rt.declarePublic("TDOC_MODE", Value::logical(true));
  // The only form belongs to journal "M", so an application "Z" finds none. SAL_PRINTD still
  // returns true, so the proof is the single message and the absence of any .LST file.
  rt.setVar("H_APPLCODE", Value::chr("Z"));
  EXPECT_FALSE(eval("SAL_CODJRN()").logical());
  EXPECT_TRUE(eval("SAL_PRINTD('05')").logical());
  EXPECT_EQ(shown, (std::vector<std::string>{"Aplicatia nu are tip jurnal asociat !"}));
  for (const auto& e : std::filesystem::directory_iterator(d.path))
    EXPECT_NE(e.path().extension(), ".LST") << e.path();
}

TEST_F(SalPrint, WithoutGroupsOrASecondIndexTheListKeepsTheOrderInForceAndWritesNoIndex) {
  const std::optional<Definition> def = readDefinition(rt, "5", "03");
  ASSERT_TRUE(def);
  (void)c3()->goTo(2);
  std::shared_ptr<ListRows> rows = listRows(rt, *c3(), *def);
  // The order in force (index 1: K1, K2, K3), no sort.
  EXPECT_EQ(rows->recnos, (std::vector<std::uint32_t>{2, 3, 1}));
  // rfind from position 0 looks only at the start of the name: 0 means that it begins with "MAN",
  // and any other result passes.
  for (const auto& e : std::filesystem::directory_iterator(d.path))
    EXPECT_NE(e.path().filename().string().rfind("MAN", 0), 0u) << e.path();
}

TEST_F(SalPrint, HeaderLinesAndLastFrameCharacters) {
  // The empty formula in the middle stays as an empty line, while the closing ";" adds none: three
  // lines. The first is only searched for " A", because the company name comes before it.
  const Value lines = eval("SAL_BLDANTET(\"' A';;'C';\")");
  ASSERT_TRUE(lines.isArray());
  ASSERT_EQ(lines.arrayRef()->items.size(), 3u);
  EXPECT_NE(lines.arrayRef()->items[0].str().find(" A"), std::string::npos);
  EXPECT_EQ(lines.arrayRef()->items[1].str(), "");
  EXPECT_EQ(lines.arrayRef()->items[2].str(), "C");
  EXPECT_TRUE(eval("SAL_BLDANTET('')").arrayRef()->items.empty());
  // Replaced by place: \xC2 is first in `last` and becomes \xBF, \xC5 is second and becomes \xB4.
  // "ab" ends in a character not listed and the empty string has no last one, so both stay.
  EXPECT_EQ(xtrLastC({"ab", "\xC2", "\xC5", ""}, "\xC2\xC5", "\xBF\xB4"),
            (std::vector<std::string>{"ab", "\xBF", "\xB4", ""}));
}

}  // namespace
}  // namespace qv::definable
