// Spreadsheet XML export: phases, subtotal formulas, the patched row count,
// error codes, and well-formed output read back by xmllint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/test_files.h"
#include "output/xlsxml.h"
#include "platform/formula/runtime.h"
#include "platform/os/fault_env.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/workareas.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

// Runs a program from an argument vector and returns its standard output.
std::string run(const std::vector<std::string>& argv, int* status) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output becomes the pipe's write end and its error output goes to
    // /dev/null, so the caller gets the program's results without warnings mixed in.
    dup2(fds[1], 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    // The pointers borrow the strings of argv, which outlive the call to execvp; the closing null
    // is how execvp finds the end of the list.
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which exit would run or flush a second time; 127 reads as a failure in
    // haveXmllint.
    _exit(127);
  }
  ::close(fds[1]);
  // The parent has just closed its own write end: while that stayed open, read would never report
  // the end of the data. The output is drained before waitpid, since a child blocked on a full
  // pipe would never exit.
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  waitpid(pid, status, 0);
  return out;
}

// Tries the program itself instead of searching the path: a missing binary ends with run's 127.
// Tests ask only after their plain string checks, so those still count where the XML cannot be
// parsed.
bool haveXmllint() {
  int st = 0;
  run({"xmllint", "--version"}, &st);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// A small sales table (CP852 texts, numbers, dates, logicals) in a temp dir.
struct Fixture {
  // The process id in the name keeps test processes running side by side out of each other's
  // files.
  fs::path dir;
  Runtime rt;
  table::WorkAreas areas;
  // Built from rt and areas, so it has to be declared after them; it is also destroyed before
  // them.
  table::TableBinding binding{rt, areas};
  table::Table* t = nullptr;
  Fixture() {
    dir = fs::temp_directory_path() / ("qv_xls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    table::Structure s = {
        {"ORAS", 'C', 20, 0}, {"VAL", 'N', 10, 2}, {"DATA", 'D', 8, 0}, {"ACTIV", 'L', 1, 0}};
    std::string path = (dir / "VINZ.DBF").string();
    EXPECT_TRUE(table::Table::create(areas.env(), path, s).ok());
    EXPECT_TRUE(areas.use(path, "VINZ", table::OpenMode{true, false}).ok());
    t = areas.table();
    // d is a day of March 2026, with 0 for an empty date, so the third row exercises a date cell
    // without a value. The second city carries &, < and >, which would break the XML if they were
    // written raw.
    struct R {
      const char* oras;
      double val;
      int d;
      bool activ;
    } rows[] = {{"Bra\xADov", 10.25, 1, true},
                {"T\xC7rgu & <Mure\xAD>", 5.5, 2, false},
                {"Ia\xADi", 100, 0, true}};
    for (const R& r : rows) {
      EXPECT_TRUE(t->append().ok());
      t->put(1, Value::chr(r.oras));
      t->put(2, Value::num(r.val, 10, 2));
      t->put(3, r.d ? Value::date(Date::fromYmd(2026, 3, r.d)) : Value::date(Date{}));
      t->put(4, Value::logical(r.activ));
    }
    t->flush();
    // The appends leave the table on its last row, while the "-" phase exports the current record.
    // The group test counts on starting at 10.25 and reaching 5.5 after one skip.
    t->goTop();
  }
  // The tables are closed before their directory goes. The error_code form of remove_all reports a
  // failure without throwing, which a destructor must not do.
  ~Fixture() {
    areas.closeAll();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string file(const char* name) const { return (dir / name).string(); }
};

// Builds the ten slots of a column description in the order the export reads them; slots 7 and 8
// are fixed at nil and false. A len of 0 is passed as nil, so the case for code 110 really sends
// no length.
Value col(std::vector<Value> caption, const char* kind, Value source, const char* type = "",
          double len = 0, double dec = 0, Value total = Value(), Value freeze = Value()) {
  return Value::array({Value::array(std::move(caption)), Value::chr(kind), std::move(source),
                       Value::chr(type), len ? Value::num(len) : Value(), Value::num(dec), Value(),
                       Value::logical(false), std::move(total), std::move(freeze)});
}

Value titles2() {
  // The literal is split after \xAD because the next letter, e, is a hexadecimal digit and would
  // be taken into the escape.
  return Value::array({Value::array({Value::chr("Vinzari pe ora\xAD"
                                                "e"),
                                     Value::chr("C")}),
                       Value::array({Value::chr("Martie 2026"), Value::chr("R")})});
}

TEST(XlsXml, WholeTableIsWellFormedWithTypesAndPatchedRowCount) {
  Fixture f;
  XlsXmlExport x(f.rt);
  // Filled beforehand, so the later comparison with "" proves that success clears the text and
  // does not merely leave it alone.
  std::string err = "x";
  // "oras " is in lower case with a trailing blank, to show that a field is found whatever its
  // case and padding.
  Value cols = Value::array({col({Value::chr("Oras")}, "F", Value::chr("oras ")),
                             col({Value::chr("Valoare")}, "F", Value::chr("VAL")),
                             col({Value::chr("Data")}, "F", Value::chr("DATA")),
                             col({Value::chr("Activ")}, "F", Value::chr("ACTIV"))});
  // The blank is deliberate: the sheet name checked below is "vinz1", without it.
  std::string out = f.file("vinz 1.xml");
  // Starts away from the first record, so that a missing restore after the scan would show in
  // recNo.
  f.t->goTo(2);
  ASSERT_TRUE(x.phase(Value::chr(""), titles2(), cols, Value::chr(out), &err, Value())) << err;
  EXPECT_EQ(err, "");
  EXPECT_EQ(f.t->recNo(), 2u);  // the record position is restored
  std::string xml = readFile(out);
  // Two titles, one caption row and three records make 6. The blanks after the digit fill the rest
  // of the placeholder, which is overwritten in place and so must keep its width.
  EXPECT_NE(xml.find("ss:ExpandedRowCount=\"6      \""), std::string::npos);
  EXPECT_NE(xml.find("<Worksheet ss:Name=\"vinz1\">"), std::string::npos);
  EXPECT_NE(xml.find("<Data ss:Type=\"Number\">10.25</Data>"), std::string::npos);
  EXPECT_NE(xml.find("<Data ss:Type=\"DateTime\">2026-03-01T00:00:00.000</Data>"),
            std::string::npos);
  EXPECT_NE(xml.find("<Data ss:Type=\"Boolean\">1</Data>"), std::string::npos);
  EXPECT_NE(xml.find("<Cell ss:StyleID=\"Column3\"/>"), std::string::npos);  // the empty date
  // Without a declared encoding an XML reader assumes UTF-8, and plain ASCII is valid UTF-8, so
  // the two checks here belong together.
  EXPECT_EQ(xml.find("encoding"), std::string::npos);
  for (char ch : xml) ASSERT_LT(static_cast<unsigned char>(ch), 128u);  // plain ASCII
  if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  int st = 0;
  run({"xmllint", "--noout", out}, &st);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // Rows 1 to 3 are the two titles and the caption, so row 5 is the second record and row 4 the
  // first. The expected bytes are UTF-8: C4 83 for the CP852 byte C7, C5 9F for AD.
  std::string city = run(
      {"xmllint", "--xpath", "string((//*[local-name()='Row'])[5]/*[local-name()='Cell'][1])", out},
      &st);
  EXPECT_EQ(city, "T\xC4\x83rgu & <Mure\xC5\x9F>\n");  // Romanian letters kept
  std::string first = run(
      {"xmllint", "--xpath", "string((//*[local-name()='Row'])[4]/*[local-name()='Cell'][1])", out},
      &st);
  EXPECT_EQ(first, "Bra\xC5\x9Fov\n");
}

// A file name a spreadsheet program would refuse as a sheet name (the
// characters []:*?/\ or more than 31 characters) still opens: those
// characters become "_" and the name is cut; "&" stays, as an entity.
TEST(XlsXml, SheetNameFitsWhatSpreadsheetProgramsAccept) {
  Fixture f;
  Value cols = Value::array({col({Value::chr("Oras")}, "F", Value::chr("ORAS"))});
  // In the first name "]", "[" and the second "]" each turn into "_". In the second the blanks are
  // dropped before the cut: the 31 characters kept end in "anul", and "ui2026" is lost.
  struct Case {
    const char* file;
    const char* sheet;
  } cases[] = {
      {"vinz][1]&co.xml", "vinz__1_&#38;co"},  // ":" is no part of a file name
      {"vinzari pe orase in luna martie a anului 2026.xml", "vinzaripeoraseinlunamartieaanul"}};
  for (const Case& c : cases) {
    XlsXmlExport x(f.rt);
    std::string err;
    std::string out = f.file(c.file);
    ASSERT_TRUE(x.phase(Value::chr(""), Value::array(), cols, Value::chr(out), &err, Value()))
        << err << " " << c.file;
    std::string xml = readFile(out);
    EXPECT_NE(xml.find(std::string("<Worksheet ss:Name=\"") + c.sheet + "\">"), std::string::npos)
        << c.file;
  }
}

TEST(XlsXml, GroupSubtotalFormulasAndGrandTotal) {
  Fixture f;
  XlsXmlExport x(f.rt);
  std::string err;
  // The first column's total is a character expression, hence the quotes inside the string; the
  // second's true asks for a sum. The last true on the second column freezes the panes there,
  // which gives the SplitVertical of 2 below.
  Value cols = Value::array(
      {col({Value::chr("Oras")}, "F", Value::chr("ORAS"), "", 0, 0, Value::chr("\"Total\"")),
       col({Value::chr("Valoare")}, "F", Value::chr("VAL"), "", 0, 0, Value::logical(true),
           Value::logical(true))});
  std::string out = f.file("grup.xml");
  // Later phases pass nil for titles, columns and file name: the exporter keeps what "<" gave it.
  auto ph = [&](const char* p) {
    return x.phase(Value::chr(p), Value(), Value(), Value(), &err, Value());
  };
  ASSERT_TRUE(
      x.phase(Value::chr("<"), Value::array(), cols, Value::chr(out), &err, Value::chr("852")))
      << err;
  ASSERT_TRUE(ph("[")) << err;
  ASSERT_TRUE(ph("-")) << err;
  f.t->skip(1);
  ASSERT_TRUE(ph("-")) << err;
  ASSERT_TRUE(ph("]")) << err;
  ASSERT_TRUE(ph(">")) << err;
  std::string xml = readFile(out);
  // Each total carries its value beside its formula, for readers that do
  // not compute formulas.
  std::size_t g =
      xml.find("=SUBTOTAL(9,R[-3]C:R[-1]C)\"><Data ss:Type=\"Number\">15.75</Data></Cell>");
  // This range also takes in the group's own subtotal row. SUBTOTAL leaves out cells that are
  // themselves subtotals, so the result stays 15.75 and does not become 31.50.
  std::size_t t =
      xml.find("=SUBTOTAL(9,R[-5]C:R[-1]C)\"><Data ss:Type=\"Number\">15.75</Data></Cell>");
  EXPECT_NE(g, std::string::npos);
  EXPECT_NE(t, std::string::npos);
  EXPECT_LT(g, t);
  EXPECT_NE(xml.find("<Data ss:Type=\"String\">Total</Data>"), std::string::npos);
  EXPECT_NE(xml.find("<SplitVertical>2</SplitVertical>"), std::string::npos);
  EXPECT_NE(xml.find("ss:ExpandedRowCount=\"7      \""), std::string::npos);
  if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  int st = 0;
  run({"xmllint", "--noout", out}, &st);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  // The group's formula covers exactly the group's rows: the two values
  // above it (10.25 + 5.5), and the grand total every body row; each total
  // row holds that sum.
  std::string vals =
      run({"xmllint", "--xpath",
           "//*[local-name()='Row']/*[local-name()='Cell'][2]/*[local-name()='Data']/text()", out},
          &st);
  // "Valoare" is the caption row's second cell. 5.5 appears as 5.50 because the field VAL has two
  // decimals.
  EXPECT_EQ(vals, "Valoare\n10.25\n5.50\n15.75\n15.75\n");
}

TEST(XlsXml, PhaseOrderAndErrorCodes) {
  Fixture f;
  XlsXmlExport x(f.rt);
  std::string err;
  Value cols = Value::array(
      {col({Value::chr("Val")}, "F", Value::chr("VAL"), "", 0, 0, Value::logical(true))});
  std::string out = f.file("ord.xml");
  auto ph = [&](const char* p) {
    return x.phase(Value::chr(p), Value(), Value(), Value(), &err, Value());
  };
  ASSERT_TRUE(x.phase(Value::chr("<"), Value::array(), cols, Value::chr(out), &err, Value()));
  // A row written outside any group rules out a later "[", which is refused with 140.
  ASSERT_TRUE(ph("-"));
  EXPECT_FALSE(ph("["));
  EXPECT_EQ(err, "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");
  EXPECT_FALSE(x.open());
  EXPECT_FALSE(ph("-"));  // abandoned: the next call must be "<"
  EXPECT_EQ(err, "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");

  // The same exporter and the same file name are used again: after a failure a new "<" starts
  // afresh and replaces the file left behind.
  ASSERT_TRUE(x.phase(Value::chr("<"), Value::array(), cols, Value::chr(out), &err, Value()));
  EXPECT_FALSE(ph("]"));
  EXPECT_EQ(err, "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");
  ASSERT_TRUE(x.phase(Value::chr("<"), Value::array(), cols, Value::chr(out), &err, Value()));
  ASSERT_TRUE(ph("["));
  // Closing with a group still open has its own code, 150, where the other order errors give 140.
  EXPECT_FALSE(ph(">"));
  EXPECT_EQ(err, "Cod:150.Erorare secventa de apel h_ExpXlsXml() !");

  EXPECT_FALSE(x.phase(Value::chr("?"), Value(), Value(), Value(), &err, Value()));
  EXPECT_EQ(err, "Erorare Parametrii!!! Cod Eroare:100");
  // The trailing 4 is the argument count. It is judged before the values, so the nil titles do not
  // get to produce code 102.
  EXPECT_FALSE(x.phase(Value::chr("<"), Value(), Value(), Value(), &err, Value(), 4));
  EXPECT_EQ(err, "Erorare Parametrii!!! Cod Eroare:100");
  // The message names the missing directory, not the file, and carries no "Cod:" number.
  EXPECT_FALSE(x.phase(Value::chr("<"), Value::array(), cols, Value::chr(f.file("nu/exista/a.xml")),
                       &err, Value()));
  EXPECT_EQ(err, "Nu exista catalogul: " + f.file("nu/exista"));

  // Each case spoils one thing: a title without its alignment (103), a column with a caption alone
  // (105), an unknown kind (107), an empty expression (108), an unknown type (109), no length
  // (110), 6 decimals in a length of 5 (111), an unknown field (112), a code page outside the
  // supported three (113).
  struct Case {
    Value titles, cols, cp;
    int code;
  } cases[] = {
      {Value::chr("x"), cols, Value(), 102},
      {Value::array({Value::array({Value::chr("t")})}), cols, Value(), 103},
      {Value::array(), Value::array(), Value(), 104},
      {Value::array(), Value::array({Value::array({Value::chr("a")})}), Value(), 105},
      {Value::array(), Value::array({col({}, "Q", Value::chr("VAL"))}), Value(), 107},
      {Value::array(), Value::array({col({}, "E", Value::chr(""))}), Value(), 108},
      {Value::array(), Value::array({col({}, "E", Value::chr("1"), "X", 5)}), Value(), 109},
      {Value::array(), Value::array({col({}, "E", Value::chr("1"), "N", 0)}), Value(), 110},
      {Value::array(), Value::array({col({}, "E", Value::chr("1"), "N", 5, 6)}), Value(), 111},
      {Value::array(), Value::array({col({}, "F", Value::chr("NUEXISTA"))}), Value(), 112},
      {Value::array(), cols, Value::chr("1252"), 113},
  };
  // One exporter serves the whole list: a refused "<" leaves no export open, so each case is
  // judged by itself.
  for (const Case& c : cases) {
    EXPECT_FALSE(x.phase(Value::chr("<"), c.titles, c.cols, Value::chr(out), &err, c.cp)) << c.code;
    EXPECT_EQ(err, "Cod:" + std::to_string(c.code) + ".Erorare parametrii!");
  }
}

TEST(XlsXml, TypeMismatchClosesTheFile) {
  Fixture f;
  XlsXmlExport x(f.rt);
  std::string err;
  Value cols = Value::array({col({Value::chr("X")}, "E", Value::chr("\"text\""), "N", 5, 0)});
  std::string out = f.file("tip.xml");
  // Opening succeeds although the expression yields text for a numeric column; the mismatch comes
  // out when the first row is evaluated.
  ASSERT_TRUE(x.phase(Value::chr("<"), Value::array(), cols, Value::chr(out), &err, Value()));
  EXPECT_FALSE(x.phase(Value::chr("-"), Value(), Value(), Value(), &err, Value()));
  EXPECT_EQ(err, "Cod:130.Erorare parametrii!");
  EXPECT_FALSE(x.open());
  EXPECT_TRUE(fs::exists(out));  // the partly written file stays
}

TEST(XlsXml, AFullDiskEndsTheExportWithItsMessageAndTheTableAsItWas) {
  Fixture f;
  FaultEnv fault(Env::posix());
  XlsXmlExport x(f.rt);
  x.setEnv(fault);
  Value cols = Value::array({col({Value::chr("Oras")}, "F", Value::chr("oras ")),
                             col({Value::chr("Valoare")}, "F", Value::chr("VAL"))});
  std::string out = f.file("plin.xml");
  // Record 3 is not where a scan begins, so the recNo check below would catch a failed export that
  // left the table at its top.
  f.t->goTo(3);
  std::uint32_t rows = f.t->lastRec();
  // The file can still be created and only writing to it fails, which gives 300 instead of one of
  // the opening codes.
  fault.plan.writeBudget = 0;  // not one byte more fits
  std::string err;
  EXPECT_FALSE(x.phase(Value::chr(""), titles2(), cols, Value::chr(out), &err, Value()));
  EXPECT_EQ(err, "Cod:300.Eroare scriere in fisier " + out + "!");
  EXPECT_FALSE(x.open());
  EXPECT_EQ(f.t->recNo(), 3u);
  EXPECT_EQ(f.t->lastRec(), rows);
  // A disk that refuses writes: the file left by the failed export cannot
  // be replaced, and a new one cannot be made.
  fault.plan = {};
  // With the plan reset, the zero budget no longer plays a part and the failure comes from
  // opening. The first file exists from the attempt above and gives 201; "nou.xml" does not exist
  // and gives 202.
  fault.plan.refuseWrites = true;
  EXPECT_FALSE(x.phase(Value::chr(""), titles2(), cols, Value::chr(out), &err, Value()));
  EXPECT_EQ(err, "Cod:201.Eroare fisier " + out + "!");
  EXPECT_FALSE(
      x.phase(Value::chr(""), titles2(), cols, Value::chr(f.file("nou.xml")), &err, Value()));
  EXPECT_EQ(err, "Cod:202.Eroare fisier " + f.file("nou.xml") + "!");
}

TEST(XlsXml, MemoRowsAndFillerColumn) {
  Fixture f;
  XlsXmlExport x(f.rt);
  std::string err;
  Value cols =
      Value::array({col({Value::chr("Note")}, "V", Value::memo("unu\r\ndoi\r\ntrei"), "M", 10)});
  Value titles = Value::array({Value::array({Value::chr(std::string(40, 'T')), Value::chr("L")})});
  std::string out = f.file("memo.xml");
  ASSERT_TRUE(x.phase(Value::chr("<"), titles, cols, Value::chr(out), &err, Value())) << err;
  ASSERT_TRUE(x.phase(Value::chr("-"), Value(), Value(), Value(), &err, Value())) << err;
  ASSERT_TRUE(x.phase(Value::chr(">"), Value(), Value(), Value(), &err, Value())) << err;
  std::string xml = readFile(out);
  // Three lines at 15 each make the height of 45. Each CR LF pair becomes a single &#10;.
  EXPECT_NE(xml.find("<Row ss:Height=\"45\"><Cell ss:StyleID=\"Column1\"><Data "
                     "ss:Type=\"String\">unu&#10;doi&#10;trei</Data>"),
            std::string::npos);
  // Title 40 x 6.5 = 260 wide, the memo column 65: a filler of 195.
  EXPECT_NE(xml.find("<Column ss:Width=\"195.00\"/>"), std::string::npos);
  // The memo column plus the filler: one column was asked for, two are declared.
  EXPECT_NE(xml.find("ss:ExpandedColumnCount=\"2\""), std::string::npos);

  // Eight lines would need 8 x 15 = 120, but the height expected below is 75, so a row stops
  // growing at five lines.
  Value eight = Value::array(
      {col({Value::chr("Note")}, "V", Value::memo("1\n2\n3\n4\n5\n6\n7\n8"), "M", 10)});
  ASSERT_TRUE(x.phase(Value::chr("<"), Value::array(), eight, Value::chr(out), &err, Value()))
      << err;
  ASSERT_TRUE(x.phase(Value::chr("-"), Value(), Value(), Value(), &err, Value())) << err;
  ASSERT_TRUE(x.phase(Value::chr(">"), Value(), Value(), Value(), &err, Value())) << err;
  EXPECT_NE(readFile(out).find("<Row ss:Height=\"75\">"), std::string::npos);
}

TEST(XlsXml, TableExportArgumentCodes) {
  Fixture f;
  XlsXmlExport x(f.rt);
  std::string err;
  std::string out = f.file("tab.xml");
  // From here each call breaks one argument and keeps those checked before it valid, so the codes
  // 1 to 8 also fix the order of the checks. This one passes five values but states a count of 3.
  EXPECT_FALSE(x.exportTable(Value::chr(out), Value(), Value::array(), &err, Value(), 3));
  EXPECT_EQ(err, "Cod:1.Erorare parametrii!");
  EXPECT_FALSE(x.exportTable(Value::chr(""), Value(), Value::array(), &err, Value()));
  EXPECT_EQ(err, "Cod:2.Erorare parametrii!");
  EXPECT_FALSE(x.exportTable(Value::chr(out), Value::logical(true), Value::array(), &err, Value()));
  EXPECT_EQ(err, "Cod:3.Erorare parametrii!");
  // No work area is called ALTA. A wrong type of table argument gives 3, an unknown name 4.
  EXPECT_FALSE(x.exportTable(Value::chr(out), Value::chr("ALTA"), Value::array(), &err, Value()));
  EXPECT_EQ(err, "Cod:4.Erorare parametrii!");
  EXPECT_FALSE(x.exportTable(Value::chr(out), Value(), Value::chr("ORAS"), &err, Value()));
  EXPECT_EQ(err, "Cod:5.Erorare parametrii!");
  EXPECT_FALSE(
      x.exportTable(Value::chr(out), Value(), Value::array({Value::chr(" ")}), &err, Value()));
  EXPECT_EQ(err, "Cod:6.Erorare parametrii!");
  EXPECT_FALSE(
      x.exportTable(Value::chr(out), Value(), Value::array({Value::chr("NU")}), &err, Value()));
  EXPECT_EQ(err, "Cod:7.Erorare parametrii!");
  EXPECT_FALSE(x.exportTable(Value::chr(out), Value(), Value::array(), &err, Value::chr("866")));
  EXPECT_EQ(err, "Cod:8.Erorare parametrii!");
  // The alias in lower case and the field name with blanks around it are both accepted.
  ASSERT_TRUE(x.exportTable(Value::chr(out), Value::chr("vinz"),
                            Value::array({Value::chr(" val "), Value::chr("oras")}), &err, Value()))
      << err;
  std::string xml = readFile(out);
  EXPECT_LT(xml.find(">VAL</Data>"), xml.find(">ORAS</Data>"));  // the order given
  // One caption row and three records: this export writes no title rows.
  EXPECT_NE(xml.find("ss:ExpandedRowCount=\"4      \""), std::string::npos);
}

}  // namespace
}  // namespace qv::output
