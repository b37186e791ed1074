// The output functions as formulas and scripts call them.
#include "output/register_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv {
namespace {

TEST(RegisterOutput, FormulasReachTheFunctions) {
  Runtime rt;
  registerOutputFunctions(rt.registry());
  // A logical key has no text of its own, so XTR spells true as DA, the Romanian yes.
  EXPECT_EQ(rt.eval("XTR(.T.)").str(), "DA");
  EXPECT_EQ(rt.eval("H_NULPRN()").str(), "NUL");
  // The hexadecimal pairs become the bytes 1B (escape) and 45 (E). The expected literal is in two
  // pieces because E is itself a hexadecimal digit: written as one, \x1bE would be read as a
  // single number.
  EXPECT_EQ(rt.eval("X_CVSECV('1B,45')").str(),
            "\x1b"
            "E");
  rt.setVar("T", Value::chr("unu doi trei"));
  // Five characters would reach "unu d", so the line is broken after the last blank that fits. The
  // blank stays with the returned line, and T, passed by reference, is left with the rest.
  EXPECT_EQ(rt.eval("H_STRLINE(@T, 5)", Reach::Script).str(), "unu ");
  EXPECT_EQ(rt.getVar("T").str(), "doi trei");
  rt.setVar("E", Value::chr(""));
  // The refused call must return false and also leave its reason in E, which is why E is set
  // beforehand and passed with @.
  EXPECT_FALSE(rt.eval("H_EXPXLSXML('-', {}, {}, '', @E, '')", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("E").str(), "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");
}

// A job built, printed and read back by formulas: callbacks as blocks, the
// slots of the record as job[n], the totals of a group.
TEST(RegisterOutput, FormulasBuildAndPrintAJob) {
  namespace fs = std::filesystem;
  // The process number in the name keeps test programs running at the same time out of each
  // other's lists.
  fs::path dir = fs::temp_directory_path() / ("qv_regout_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Runtime rt;
  registerOutputFunctions(rt.registry());
  output::PrintContext c;
  c.listDir = dir.string() + "/";
  c.clock = [] { return output::Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0}; };
  // This has to come before a job is opened, because the first opening would otherwise make the
  // print engine from the catalogue.
  setPrintContext(rt, c);
  rt.setVar("I", Value::num(1));
  // The rows are in order of zone, as a group closes when its key changes: a NORD row after SUD
  // would start a second NORD group.
  rt.eval("D := {{'NORD', 10}, {'NORD', 5}, {'SUD', 7}}", Reach::Script);
  rt.eval(
      "J := H_NEWPRINT('D', 'FORM/1', 'Lista', {'Firma'}, {{|| 'TITLU'}}, NIL, "
      "{H_NEWPCOLUMN('Zona', {|| D[I][1]}), H_NEWPCOLUMN(' Cant', {|| D[I][2]}, '9999')}, "
      "{H_NEWGROUP(NIL, {|x, k| 'Tot'}, {|| I <= LEN(D)}, .F., {NIL, 0}), "
      "H_NEWGROUP({|f, k| 'Zona ' + k}, {|x, k| 'Total ' + k}, {|| IIF(I <= LEN(D), D[I][1], '')}, "
      ".F., {'', 0})}, "
      "0, 0, 1, 0, 0, NIL, {|j| I := I + 1}, {|j| I <= LEN(D)})",
      Reach::Script);
  EXPECT_EQ(rt.eval("J[2]").str(), "FORM_1");
  // The width is that of the caption ' Cant', five characters, and not the four places of the
  // picture 9999.
  EXPECT_EQ(rt.eval("J[9][2][4]").num(), 5);
  EXPECT_TRUE(rt.eval("H_BEGPRINT(J)", Reach::Script).logical());
  EXPECT_TRUE(rt.eval("H_REPORT(J)", Reach::Script).logical());
  // Read before H_ENDPRINT, which sets this slot back to 0.
  EXPECT_EQ(rt.eval("J[13]").num(), 1);
  EXPECT_TRUE(rt.eval("H_ENDPRINT(J)", Reach::Script).logical());
  std::ifstream in(dir / "FORM_1.LST", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string got = ss.str();
  EXPECT_NE(got.find("TITLU"), std::string::npos) << got;
  EXPECT_NE(got.find("Zona NORD"), std::string::npos);
  // The footer text passes the quantity column: its total goes on a new line.
  EXPECT_NE(got.find("NORD   5\r\nTotal NORD\r\n      15\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("Total SUD\r\n       7"), std::string::npos) << got;
  // 'Tot' fits in the four places of the Zona column, so the grand total, 10 + 5 + 7, shares its
  // line.
  EXPECT_NE(got.find("Tot   22"), std::string::npos) << got;
  EXPECT_EQ(rt.eval("J[13]").num(), 0);  // the counters return to 0 at the end
  fs::remove_all(dir);
}

// A caller's own loop prints the job record by record with PRLINE.
TEST(RegisterOutput, PrLinePrintsTheCurrentRecord) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qv_prline_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Runtime rt;
  registerOutputFunctions(rt.registry());
  output::PrintContext c;
  c.listDir = dir.string() + "/";
  c.clock = [] { return output::Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0}; };
  setPrintContext(rt, c);
  rt.eval("D := {'Unu', 'Doi'}", Reach::Script);
  rt.eval("I := 1", Reach::Script);
  rt.eval(
      "J := H_NEWPRINT('D', 'RIND', 'Rinduri', NIL, NIL, NIL, "
      "{H_NEWPCOLUMN('Nume ', {|| D[I]})}, {}, 0, 0, 1, 0, 0)",
      Reach::Script);
  ASSERT_TRUE(rt.eval("H_BEGPRINT(J)", Reach::Script).logical());
  // Without H_REPORT nothing else here opens a page, so the script does it before the first line;
  // the caption expected above Unu comes with it.
  rt.eval("H_NEWPG(J, 0, .F.)", Reach::Script);
  EXPECT_TRUE(rt.eval("PRLINE(J)", Reach::Script).logical());
  rt.eval("I := 2", Reach::Script);
  EXPECT_TRUE(rt.eval("PRLINE(J, .T.)", Reach::Script).logical());  // totals only: no line
  EXPECT_TRUE(rt.eval("PRLINE(J)", Reach::Script).logical());
  rt.eval("H_ENDPRINT(J)", Reach::Script);
  std::ifstream in(dir / "RIND.LST", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // The column is five wide, yet Unu is followed at once by the line end: the last value on a line
  // is not padded.
  EXPECT_NE(ss.str().find("Nume\r\nUnu\r\nDoi"), std::string::npos) << ss.str();
  fs::remove_all(dir);
}

// H_PRINTTEXT's refusals stay on the message line until a key is pressed.
TEST(RegisterOutput, PrintTextRefusalsWaitForAKey) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qv_prwait_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Runtime rt;
  // The terminal takes ownership of the backend. The plain pointer is kept only to push keys and
  // count those left, and must not be deleted here.
  auto* vb = new term::VirtualBackend(25, 80, false);
  ui::Toolkit& tk =
      ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
  ui::FixedColourTable colours(ui::standardColourRows());
  tk.setColourTable(&colours);
  tk.loadColors("/apl", "CULORI");
  registerOutputFunctions(rt.registry());
  output::PrintContext c;
  c.listDir = dir.string() + "/";
  setPrintContext(rt, c);
  rt.setVar("F", Value::chr((dir / "lipsa.txt").string()));
  rt.eval("J := H_NEWPRINT('D', 'TXT', 'Text', {}, {}, NIL, {}, {})", Reach::Script);
  // One source for each refusal: a handle number that cannot be valid, a name without the file:
  // prefix, and a well-formed name of a file that was never created.
  for (std::string source : {"'handle:0'", "'fisier.txt'", "'file:' + F"}) {
    SCOPED_TRACE(source);
    std::string shown;
    // The idle hook runs while the program waits for a key, so it sees the message row as the user
    // would during the wait.
    tk.hooks().idle = [&](std::string_view) { shown += tk.term().cells().rowText(tk.maxRow()); };
    vb->push(term::Event{key::Esc}, 5000);  // long after a timed message would have gone
    EXPECT_FALSE(rt.eval("H_PRINTTEXT(J, " + source + ")", Reach::Script).logical());
    // Nothing left in the script proves that the call consumed the Esc, that is, that it really
    // waited.
    EXPECT_EQ(vb->scriptLeft(), 0u);
    EXPECT_TRUE(shown.find("Eroare") != std::string::npos ||
                shown.find("Fisier inexistent") != std::string::npos)
        << shown;
  }
  fs::remove_all(dir);
}

// H_PRINTTEXT's sources: a name, a handle of a file opened by FOPEN (read
// from its start, its position given back), and the refusals.
TEST(RegisterOutput, PrintTextTakesANameOrAnOpenHandle) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("qv_prtext_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "t.txt", std::ios::binary) << "Primul rind\r\nAl doilea\r\n";
  Runtime rt;
  registerOutputFunctions(rt.registry());
  output::PrintContext c;
  c.listDir = dir.string() + "/";
  c.clock = [] { return output::Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0}; };
  std::string msg;
  c.message = [&msg](const std::string& m) { msg = m; };
  setPrintContext(rt, c);
  rt.setVar("F", Value::chr((dir / "t.txt").string()));
  rt.eval("R := FOPEN(F, 0)", Reach::Script);
  rt.eval("W := FOPEN(F, 1)", Reach::Script);
  // Position 7 is just after "Primul ". Printing from there would begin with "rind", so finding
  // the whole first line shows that the handle is read from its start.
  rt.eval("FSEEK(R, 7, 0)", Reach::Script);
  rt.eval("J := H_NEWPRINT('D', 'TXT', 'Text', {}, {}, NIL, {}, {})", Reach::Script);
  struct Case {
    std::string source;
    bool ok;
    std::string message;
    std::vector<std::string> printed;  // none: nothing is printed
  };
  const std::vector<std::string> whole = {"Primul rind\r\n", "Al doilea"};
  // A source needs a prefix, file: or handle:. Zero, a negative number and a bare name are refused
  // with nothing printed, while a failed read still counts as a printed job.
  const Case cases[] = {
      {"'file:' + F", true, "", whole},
      {"'handle:' + LTRIM(STR(R))", true, "", whole},
      {"'handle:0'", false, "Eroare numar handle !", {}},
      {"'handle: -3'", false, "Eroare numar handle !", {}},
      {"'fisier.txt'",
       false,
       "Eroare parametru h_PrintText(): nu s-a transmis un nume de fisier !",
       {}},
      // A handle open for writing only cannot be read: the line says so.
      {"'handle:' + LTRIM(STR(W))", true, "", {"Eroare citire fisier: "}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source);
    // The message and the list are both cleared, so that what an earlier case left behind cannot
    // satisfy this one.
    msg.clear();
    fs::remove(dir / "TXT.LST");
    EXPECT_EQ(rt.eval("H_PRINTTEXT(J, " + k.source + ")", Reach::Script).logical(), k.ok);
    EXPECT_EQ(msg, k.message);
    std::ifstream in(dir / "TXT.LST", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A list that was never created leaves the stream unopened and the text empty, so this check
    // holds for a missing file as well as for an empty one.
    if (k.printed.empty()) {
      EXPECT_EQ(ss.str(), "");
    }
    for (const std::string& piece : k.printed)
      EXPECT_NE(ss.str().find(piece), std::string::npos) << ss.str();
  }
  // A move of 0 from the current place changes nothing and returns the position, still the 7 set
  // before the loop.
  EXPECT_EQ(rt.eval("FSEEK(R, 0, 1)", Reach::Script).num(), 7);  // its place given back
  rt.eval("FCLOSE(R) .AND. FCLOSE(W)", Reach::Script);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv
