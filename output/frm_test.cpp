// User list reports: the report form another program wrote, a form the
// test writes itself (groups, totals, double spacing, caption frame), and
// damaged forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/frm.h"
#include "output/frm_value.h"
#include "output/printer.h"
#include "output/register_output.h"
#include "output/test_files.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/workareas.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

using testing::fixture;
using testing::readFile;

// The files another xBase program wrote live beside the project, not in it.
#define REQUIRE_FIXTURES()                                                  \
  if (!fs::exists(fixture("TEST.DBF")) || !fs::exists(fixture("TEST.FRM"))) \
  GTEST_SKIP() << "fixtures of another xBase program not found"

// Tests the report-form reader and the job built from it, on forms assembled in memory and on
// fixture files. FrmWriter produces the bytes, parseFrm reads them, and Tables supplies the row
// callbacks over an open table; runForm prints the job into a temporary directory and returns the
// list file's text. FormulaForms drives the same path through registered functions and compares
// the two outputs. Tests that need the fixture files are skipped when those are absent.
struct FrmDir {
  fs::path path;
  FrmDir() {
    // The process id keeps test processes running side by side apart. Two objects alive in one
    // process would share the directory, and the first one destroyed would remove it for both.
    path = fs::temp_directory_path() / ("qv_frm_" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~FrmDir() {
    // The overload with an error code reports a failed removal there instead of throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string dir() const { return path.string() + "/"; }
};

// A report form built in memory, field by field.
class FrmWriter {
 public:
  // Starts as a form with valid marks and no expressions. The five parameter numbers must be
  // 65535, because a zero would refer to the first expression.
  FrmWriter() : b_(kFrmSize, '\0') {
    put(0, 2);
    put(1988, 2);
    for (int i = 0; i < 5; ++i) put(1964 + 2 * i, 65535);
  }
  // Appends a text to the pool and returns its number. The closing zero is counted in the length
  // but not written, since the buffer is already zero: a first text "1" gets length 2 and offset
  // 0, and the next one starts at offset 2. Nothing is checked here, so a test must stay within 55
  // texts and the pool's 1440 bytes.
  int expr(const std::string& text) {
    int n = count_++;
    put(4 + 2 * n, static_cast<std::uint16_t>(text.size() + 1));
    put(114 + 2 * n, static_cast<std::uint16_t>(pool_));
    b_.replace(224 + pool_, text.size(), text);
    pool_ += static_cast<int>(text.size()) + 1;
    return n;
  }
  void params(int heading, int group, int sub, int gh, int sh, int width, int lines, int left,
              int right, int cols, bool dbl, bool summary, bool eject) {
    // In file order: ten words from 1964 end at 1983, and the three flag bytes follow at 1984 to
    // 1986.
    int v[] = {heading, group, sub, gh, sh, width, lines, left, right, cols};
    for (int i = 0; i < 10; ++i) put(1964 + 2 * i, static_cast<std::uint16_t>(v[i]));
    b_[1964 + 20] = dbl ? 'Y' : 'N';
    b_[1964 + 21] = summary ? 'Y' : 'N';
    b_[1964 + 22] = eject ? 'Y' : 'N';
  }
  // i counts from 1, as the reader skips descriptor 0.
  void column(int i, int width, bool total, int dec, int contents, int header) {
    int d = 1664 + 12 * i;
    put(d, static_cast<std::uint16_t>(width));
    b_[static_cast<std::size_t>(d + 5)] = total ? 'Y' : 'N';
    put(d + 6, static_cast<std::uint16_t>(dec));
    put(d + 8, static_cast<std::uint16_t>(contents));
    put(d + 10, static_cast<std::uint16_t>(header));
  }
  void put(int at, std::uint16_t w) {
    // Low byte first, as word() in the reader expects.
    b_[static_cast<std::size_t>(at)] = static_cast<char>(w & 0xFF);
    b_[static_cast<std::size_t>(at) + 1] = static_cast<char>(w >> 8);
  }
  const std::string& bytes() const { return b_; }

 private:
  std::string b_;
  int count_ = 0;
  int pool_ = 0;
};

// TEST.DBF open under the alias TEST in a runtime with its table binding.
struct Tables {
  Runtime rt;
  table::WorkAreas areas;
  table::TableBinding binding{rt, areas};
  table::Table* t = nullptr;
  Tables() {
    Status s = areas.use(fixture("TEST.DBF"), "TEST", table::OpenMode{false, true});
    // EXPECT rather than ASSERT, because a fatal assertion cannot return from a constructor. A
    // test must therefore check t before using it.
    EXPECT_TRUE(s.ok());
    t = areas.table();
    if (t) t->goTop();
  }
  // The callbacks capture this object, so it has to outlive every job loaded with them. skip and
  // notAtEnd also need t to be set.
  FrmLoadOptions options() {
    FrmLoadOptions o;
    o.tableAlias = "TEST";
    o.compile = [this](const std::string& e) -> ValueFn {
      FormulaRef f = rt.compile(e);
      EXPECT_TRUE(f) << e;
      // The compiled formula is captured by value and evaluated at each call, on whatever row is
      // current then.
      return [this, f] { return f ? f->run(rt) : Value(); };
    };
    o.skip = [this] { t->skip(1); };
    o.notAtEnd = [this] { return !t->eof(); };
    return o;
  }
};

// Prints the form from the table's current row to its end and returns the list. The table is left
// at its end, so a second run needs goTop first.
std::string runForm(Tables& tb, const FrmForm& form, const FrmDir& d, const std::string& code) {
  PrintJob job;
  job.flags = "D";
  job.code = code;
  EXPECT_TRUE(frmLoad(job, form, tb.options()));
  PrintContext c;
  c.listDir = d.dir();
  // A fixed clock keeps date and time in the output the same on each run.
  c.clock = [] { return Clock{Date::fromYmd(2026, 3, 9), 9, 30, 0}; };
  Printer p(c);
  EXPECT_TRUE(p.begin(job));
  EXPECT_TRUE(p.report(job, job.summary.value_or(false)));
  // The job must be ended before the file is read back, so that the list is complete.
  EXPECT_TRUE(p.end(job));
  return readFile(d.dir() + code + ".LST");
}

TEST(Frm, FixtureWrittenByAnotherProgramRunsIntoTheList) {
  REQUIRE_FIXTURES();
  std::string bytes = readFile(fixture("TEST.FRM"));
  ASSERT_EQ(bytes.size(), kFrmSize);
  FrmForm form;
  std::string why;
  ASSERT_TRUE(parseFrm(bytes, &form, &why)) << why;
  ASSERT_EQ(form.columns.size(), 3u);
  EXPECT_EQ(form.columns[0].contents, "Test->First");
  EXPECT_EQ(form.columns[1].header, "\"Last\";;;");
  EXPECT_EQ(form.columns[2].contents, "Test->Street");
  EXPECT_EQ(form.pageWidth, 80);
  EXPECT_EQ(form.linesPerPage, 58);
  EXPECT_EQ(form.leftMargin, 8);
  // No heading line has any text, so the placeholder is given.
  EXPECT_EQ(frmDescription(form, 62), "???");

  Tables tb;
  ASSERT_NE(tb.t, nullptr);
  FrmDir d;
  std::string got = runForm(tb, form, d, "TESTU");
  // The header texts are expressions in that program's forms; ours shows
  // them as written, framed in code page 852 lines.
  EXPECT_NE(got.find("\r\n        \xDA\xC4"), std::string::npos);
  EXPECT_NE(got.find("\xB3\"First\""), std::string::npos);
  // Record 1 on its own line, under the frame's vertical line.
  EXPECT_NE(got.find("\r\n         Homer                Simpson              32179 Maiden Lane"),
            std::string::npos);
  // 500 records, 52 to a page of 58 lines (header, title, three caption
  // lines, bottom margin): 10 pages, and no feed after the last one.
  EXPECT_EQ(std::count(got.begin(), got.end(), '\f'), 9);
  // Nine full pages hold 9 x 52 = 468 records; the remaining 32 make the tenth.
  EXPECT_NE(got.find("Pag. 10"), std::string::npos);
  EXPECT_EQ(got.find("Pag. 11"), std::string::npos);
  EXPECT_NE(got.find("Ceci                 Gibbard"), std::string::npos);
}

// Salaries by state over TEST.DBF: a heading whose first piece is absent,
// a group with its header, a totalled column, double spacing.
std::string salaryForm() {
  FrmWriter w;
  // The heading is expression 0. Its first piece is the absent-line mark, so the description comes
  // from the second.
  int heading = w.expr(std::string(60, 'X') + ";Salariati pe state;;");
  int group = w.expr("Test->State");
  int gh = w.expr("Statul");
  int c1 = w.expr("Test->Last");
  int h1 = w.expr("Nume;====");
  int c2 = w.expr("Test->Salary");
  int h2 = w.expr("Salariu");
  w.column(1, 20, false, 0, c1, h1);
  w.column(2, 10, true, 2, c2, h2);
  // 65535 leaves out the subgroup and its header; the other numbers are a width of 60, 40 lines, a
  // left margin of 2 and two columns, with double spacing on.
  w.params(heading, group, 65535, gh, 65535, 60, 40, 2, 0, 2, true, false, false);
  return w.bytes();
}

TEST(Frm, OwnFormWithGroupTotalsAndDoubleSpacing) {
  REQUIRE_FIXTURES();
  FrmForm form;
  std::string why;
  ASSERT_TRUE(parseFrm(salaryForm(), &form, &why));
  EXPECT_EQ(frmDescription(form, 62), "Salariati pe state");

  Tables tb;
  ASSERT_NE(tb.t, nullptr);
  // Group on the state: filter the table to two states, in the order of
  // the records, so the groups are contiguous.
  FrmLoadOptions o = tb.options();
  // This job is inspected but not printed: runForm below loads one of its own.
  PrintJob job;
  job.flags = "D";
  job.code = "SAL";
  ASSERT_TRUE(frmLoad(job, form, o));
  EXPECT_EQ(job.linesPerRecord, 2);
  // The two columns of the form come after the frame column at index 0, so the form's column i is
  // also job column i.
  ASSERT_EQ(job.columns.size(), 3u);
  // Width 10 with 2 decimals leaves 10 - 2 - 1 = 7 digits before the point; "9" instead of "#"
  // marks the totalled column.
  EXPECT_EQ(job.columns[2].pictures.front().value_or(""), "9999999.99");
  EXPECT_EQ(job.columns[1].pictures.front().value_or(""), std::string(20, '#'));
  // The whole-report group comes first, then the state.
  ASSERT_EQ(job.groups.size(), 2u);
  // Caption: two lines, the first only "="? No: "Nume" and "====" are
  // first and last of the name column; others are blank, so frame lines
  // are added above and below.
  ASSERT_EQ(job.columns[1].caption.size(), 4u);
  // A tee, as this column is neither the first nor the last.
  EXPECT_EQ(job.columns[1].caption[0], std::string(20, '\xC4') + "\xC2");
  EXPECT_EQ(job.columns[1].caption[1], "Nume" + std::string(16, ' ') + "\xB3");
  EXPECT_EQ(job.columns[2].caption[3], std::string(10, '\xC4') + "\xD9");
  // The frame column has no width, so its top line is the corner alone.
  EXPECT_EQ(job.columns[0].caption[0], "\xDA");

  FrmDir d;
  std::string got = runForm(tb, form, d, "SAL");
  EXPECT_NE(got.find("Statul IL"), std::string::npos);
  EXPECT_NE(got.find("Subtotal:"), std::string::npos);
  EXPECT_NE(got.find("Total:"), std::string::npos);
  EXPECT_NE(got.find("Salariati pe state"), std::string::npos);
}

TEST(Frm, ExpressionNumbersAndCaptionRules) {
  FrmWriter w;
  int c = w.expr("1");
  int semis = w.expr(";;");
  int two = w.expr("Cod;Denumire lunga");
  w.column(1, 5, false, 0, c, semis);
  w.column(2, 5, false, 0, c, two);
  // Tells number 0, a real expression, from 65535, which means none.
  w.column(3, 9, false, 0, 0, 65535);
  w.params(65535, 65535, 65535, 65535, 65535, 80, 60, 0, 0, 3, false, true, false);
  FrmForm form;
  ASSERT_TRUE(parseFrm(w.bytes(), &form, nullptr));
  EXPECT_EQ(form.columns[2].contents, "1");  // number 0: the first expression
  EXPECT_EQ(form.columns[2].header, "");     // 65535: none
  PrintJob job;
  // Empty options are enough here: without a compiler the columns get empty values, while captions
  // and widths are still built.
  ASSERT_TRUE(frmLoad(job, form, {}));
  EXPECT_EQ(job.summary, std::optional<bool>(true));
  // ";;" gives no caption lines: padded with blanks to the 2 lines of the
  // other column, framed.
  EXPECT_EQ(job.columns[1].caption[1], "     \xB3");
  EXPECT_EQ(job.columns[2].caption[2], "Denumire lunga\xB3");
  EXPECT_EQ(job.columns[2].caption[1], "Cod           \xB3");
  // The longest header line has 14 characters, and the vertical line adds one; the form's own
  // width was 5.
  EXPECT_EQ(job.columns[2].width, 15);
}

TEST(Frm, RuleCaptionLinesBecomeTheFrame) {
  std::vector<Column> cols(2);
  // Stands for the frame column. Its padding lines are empty, so the outer lines joined over both
  // columns are still nothing but dashes.
  cols[0].width = 0;
  cols[1].width = 4;
  cols[1].caption = {"----", "Cant", "----"};
  frameCaptions(cols);
  // Still three lines: the dashes were replaced, where an ordinary caption would have grown to
  // five.
  ASSERT_EQ(cols[1].caption.size(), 3u);
  EXPECT_EQ(cols[1].caption[0], "\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(cols[1].caption[1], "Cant\xB3");
  EXPECT_EQ(cols[1].caption[2], "\xC4\xC4\xC4\xC4\xD9");
}

TEST(Frm, LoaderCallIsTakenOffTheExpression) {
  // Lower case and blanks inside the call are accepted; the blank after the comma stays in the
  // result.
  std::string e = " xf_Variabile ( ) , XF_TOTAL";
  EXPECT_TRUE(stripLoaderCall(e, loaderCallFor("fac")));
  EXPECT_EQ(e, " XF_TOTAL");
  // A "+" stands where the comma is required, so this is an ordinary expression that uses the
  // call's value.
  std::string other = "XF_VARIABILE()+1";
  EXPECT_FALSE(stripLoaderCall(other, loaderCallFor("fac")));
  EXPECT_EQ(loaderCallFor("nomm"), "");
  EXPECT_EQ(loaderCallFor("lotm"), "XR_VARIABILE()");

  int loads = 0;
  FrmWriter w;
  int c = w.expr("XF_VARIABILE(),1");
  w.column(1, 5, false, 0, c, 65535);
  w.params(65535, 65535, 65535, 65535, 65535, 80, 60, 0, 0, 1, false, false, false);
  FrmForm form;
  ASSERT_TRUE(parseFrm(w.bytes(), &form, nullptr));
  FrmLoadOptions o;
  o.tableAlias = "FAC";
  std::vector<std::string> compiled;
  o.compile = [&](const std::string& s) -> ValueFn {
    compiled.push_back(s);
    return [] { return Value(); };
  };
  o.loadVariables = [&] { ++loads; };
  PrintJob job;
  ASSERT_TRUE(frmLoad(job, form, o));
  // The compiler sees the expression without the loader call, and nothing else is compiled for a
  // form without groups.
  EXPECT_EQ(compiled, std::vector<std::string>{"1"});
  ASSERT_TRUE(job.before);
  job.before(job);
  job.skip(job);
  // One load from `before` and one from `skip`. The options have no skip callback, and the loader
  // still runs.
  EXPECT_EQ(loads, 2);
}

TEST(Frm, DamagedFormsGiveTheMessageAndNoJob) {
  REQUIRE_FIXTURES();
  std::string good = readFile(fixture("TEST.FRM"));
  ASSERT_EQ(good.size(), kFrmSize);
  // Takes the bytes by value, so each case changes one word of its own copy of the good form.
  auto damaged = [](std::string b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
    return b;
  };
  // The offsets point at expression 1 and column 1. The values sit just outside the limits where
  // possible: 55 is the first number past the table, 25 is one column too many, and 40 decimals
  // would need a width of at least 41.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truncated", good.substr(0, 1000)},
      {"one byte short", good.substr(0, kFrmSize - 1)},
      {"format mark", damaged(good, 0, 3)},
      {"end mark", damaged(good, 1988, 0)},
      {"expression length past the pool", damaged(good, 4 + 2, 2000)},
      {"expression offset past the pool", damaged(good, 114 + 2, 1439)},
      {"expression number past the table", damaged(good, 1664 + 12 + 8, 55)},
      {"too many columns", damaged(good, 1964 + 18, 25)},
      {"decimals wider than the column", damaged(good, 1664 + 12 + 6, 40)},
  };
  for (const Case& c : cases) {
    FrmForm form;
    // A marker value: it must survive, because the reader assigns *out only after every check has
    // passed.
    form.pageWidth = 123;
    std::string why;
    EXPECT_FALSE(parseFrm(c.bytes, &form, &why)) << c.what;
    EXPECT_EQ(why, kFrmDamaged) << c.what;
    EXPECT_EQ(form.pageWidth, 123) << c.what;  // untouched
  }
}

TEST(Frm, FamilyPickList) {
  FrmDir d;
  FrmWriter w;
  int h = w.expr("Stoc pe magazii");
  w.params(h, 65535, 65535, 65535, 65535, 80, 60, 0, 0, 0, false, false, false);
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // directory is read.
  std::ofstream(d.dir() + "inc_ST.FRM", std::ios::binary) << w.bytes();
  std::ofstream(d.dir() + "fac_A.FRM", std::ios::binary) << w.bytes();
  std::ofstream(d.dir() + "facrB.FRM", std::ios::binary) << w.bytes();               // family facr
  std::ofstream(d.dir() + "fac_RAU.FRM", std::ios::binary) << std::string(10, 'x');  // damaged
  std::ofstream(d.dir() + "fac_GOL.FRM", std::ios::binary);                          // empty
  std::vector<std::string> msgs;
  std::vector<FrmChoice> fac = frmFamily(Env::posix(), d.dir(), "fac", 80, &msgs);
  ASSERT_EQ(fac.size(), 1u);
  // " fac_A" is filled to 9 positions; the 15-character description gets 15 + 1 = 16, hence the
  // blank at the end.
  EXPECT_EQ(fac[0].row, " fac_A   -Stoc pe magazii ");
  // The empty file is reported; the damaged one is left out without a message.
  EXPECT_EQ(msgs, std::vector<std::string>{"Eroare la citire fisier fac_GOL.FRM"});
  // A null message list is allowed.
  std::vector<FrmChoice> inc = frmFamily(Env::posix(), d.dir(), "inc", 80, nullptr);
  ASSERT_EQ(inc.size(), 1u);
  EXPECT_EQ(inc[0].row.substr(0, 10), " inc_ST  -");
}

TEST(Frm, GroupKeyTexts) {
  EXPECT_EQ(xtr(Value::chr("ABC  ")), "ABC");
  EXPECT_EQ(xtr(Value::num(12.5, 5, 1)), "12.5");
  EXPECT_EQ(xtr(Value::date(Date::fromYmd(2026, 1, 2))), "2026.01.02");
  EXPECT_EQ(xtr(Value::logical(false)), "NU");
  // A value without a type takes the default branch and gives an empty text.
  EXPECT_EQ(xtr(Value()), "");
}

// FRM_LOAD from formulas: the job of H_NEWPRINT it fills prints exactly as
// the reader's own job; a damaged form leaves the job alone; X_VARIABILE
// runs only the current table's loader.
struct FormulaForms : Tables {
  FrmDir d;
  FormulaForms() {
    table::registerTableFunctions(rt.registry());
    registerOutputFunctions(rt.registry());
    // The same directory and clock as in runForm, so that the two lists can be compared byte for
    // byte.
    PrintContext c;
    c.listDir = d.dir();
    c.clock = [] { return Clock{Date::fromYmd(2026, 3, 9), 9, 30, 0}; };
    setPrintContext(rt, c);
  }
  Value call(const char* name, std::vector<Value> args) { return rt.callFunction(name, args); }
};

TEST(Frm, FormLoadedFromAFormulaPrintsAsTheReadersJob) {
  REQUIRE_FIXTURES();
  for (const std::string& bytes : {readFile(fixture("TEST.FRM")), salaryForm()}) {
    FormulaForms f;
    FrmForm form;
    std::string why;
    ASSERT_TRUE(parseFrm(bytes, &form, &why));
    std::string expected = runForm(f, form, f.d, "NATIV");
    // Guards the comparison below, which two nearly empty lists would also pass.
    ASSERT_GT(expected.size(), 1000u);

    Value job = f.call("H_NEWPRINT", {Value::chr("D"), Value::chr("NATIV")});
    ASSERT_TRUE(f.call("FRM_LOAD", {job, Value::chr(bytes)}).logical());
    // Both runs write the same file name. Removing the first list ensures that the text read at
    // the end comes from the second run.
    fs::remove(f.d.dir() + "NATIV.LST");
    // runForm left the table at its end; without this the second report would start there.
    f.t->goTop();
    ASSERT_TRUE(f.call("H_BEGPRINT", {job}).logical());
    ASSERT_TRUE(f.call("H_REPORT", {job}).logical());
    ASSERT_TRUE(f.call("H_ENDPRINT", {job}).logical());
    EXPECT_EQ(readFile(f.d.dir() + "NATIV.LST"), expected);
  }
}

TEST(Frm, FormLoadOfADamagedFormAndTheVariableLoader) {
  REQUIRE_FIXTURES();
  FormulaForms f;
  std::string bytes = readFile(fixture("TEST.FRM"));
  Value job = f.call("H_NEWPRINT", {Value::chr("D"), Value::chr("X"), Value::chr("Lista")});
  // A cut form, an empty one, and one of the right size whose marks are wrong.
  for (std::string bad : {bytes.substr(0, 1000), std::string(), std::string(kFrmSize, 'x')}) {
    EXPECT_FALSE(f.call("FRM_LOAD", {job, Value::chr(bad)}).logical());
    Value cols;
    // Slot 9 is read as the job's columns: still empty, so the refused form left them alone.
    ASSERT_TRUE(job.objectRef()->getSlot(9, cols));
    EXPECT_EQ(cols.arrayRef()->items.size(), 0u);
  }
  // A first argument that is not a job is refused even with good bytes.
  EXPECT_FALSE(f.call("FRM_LOAD", {Value::chr("nu e job"), Value::chr(bytes)}).logical());
  // TEST has no loader; on a table fac XF_VARIABILE runs once per call.
  EXPECT_TRUE(f.call("X_VARIABILE", {}).isNil());
  int loads = 0;
  // The counter is captured by reference, so it must stay in scope as long as the function can be
  // called.
  f.rt.registry().addCallable("XF_VARIABILE", [&loads](Runtime&, Args&) {
    ++loads;
    return Value::logical(true);
  });
  // The same table file under another alias: the alias decides which loader applies.
  ASSERT_TRUE(f.areas.use(fixture("TEST.DBF"), "FAC", table::OpenMode{false, true}).ok());
  EXPECT_TRUE(f.call("X_VARIABILE", {}).logical());
  EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace qv::output
