// The report engine: a two-level grouped list with totals and page breaks
// against a golden file, and the page, feed and total rules one by one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/printer.h"
#include "output/printjob.h"
#include "output/test_files.h"
#include "platform/os/env_wrapper.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

// A directory that lives as long as the object. The process number and the object's address make
// the name differ between programs and between objects alive together. Pass it by reference, as
// context() does: a copy would delete the same directory when it goes.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("qv_out_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(path);
  }
  ~TempDir() {
    // The form with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // The closing slash lets a test append a file name directly.
  std::string dir() const { return path.string() + "/"; }
};

using testing::readFile;

struct Row {
  std::string region, city, item;
  double qty, amount;
};

// A small sales table: two regions, three cities, eight rows.
const std::vector<Row> kSales = {
    {"NORD", "Cluj", "Caiet", 10, 25.50},  {"NORD", "Cluj", "Creion", 4, 3.20},
    {"NORD", "Iasi", "Pix", 12, 18.00},    {"NORD", "Iasi", "Radiera", 1, 0.75},
    {"NORD", "Iasi", "Stilou", 2, 130.00}, {"SUD", "Craiova", "Caiet", 7, 17.85},
    {"SUD", "Craiova", "Pix", 3, 4.50},    {"SUD", "Craiova", "Mapa", 5, 21.25},
};

// Any date or time that is printed is the same on each run, which the comparison with a golden
// file needs.
Clock fixedClock() {
  return Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0};
}

// A job over kSales with `at` as the current row. The callbacks hold this object's address, so it
// must stay where it was built and not be copied or moved. The table has to be in order of region
// and then city, because groups close on a change of key.
struct SalesJob {
  std::size_t at = 0;
  PrintJob job;
  explicit SalesJob(int pageLength) {
    // Wraps a getter in a callback that looks up the row when it is called, not when it is made,
    // so advancing `at` is enough to change what all the columns show. It may be called only while
    // `at` is below kSales.size().
    auto field = [this](auto get) { return [this, get]() { return get(kSales[at]); }; };
    JobSpec s;
    s.flags = "D";
    s.code = "vinz/reg";
    s.name = "Vinzari pe regiuni";
    s.header = {"SC EXEMPLU SRL"};
    s.titles = {[] { return std::optional<std::string>("Lista vinzarilor"); },
                [] { return std::optional<std::string>(""); }};
    s.columns = {
        newColumn("Produs              ", field([](const Row& r) { return Value::chr(r.item); })),
        newColumn(" Cant", field([](const Row& r) { return Value::num(r.qty); }), "99999"),
        newColumn("    Valoare", field([](const Row& r) { return Value::num(r.amount); }),
                  " 9999999.99"),
        newColumn("Oras    ", field([](const Row& r) { return Value::chr(r.city); })),
    };
    using K = TotalCell::Kind;
    // One entry per column: none for the product, sums for quantity and value, and for the city
    // the text that the group's rows have in common, blanks left out.
    std::vector<std::optional<K>> totals = {std::nullopt, K::Number, K::Number, K::CommonNonEmpty};
    // Groups go from the outermost inwards: whole list, region, city. The outermost key is true
    // for each row, so it changes only past the last one and its footer comes once, at the end.
    s.groups = {
        newGroup(
            {}, {[](const Value&) { return std::optional<std::string>("Total general"); }},
            [this] { return Value::logical(at < kSales.size()); }, false, totals),
        newGroup({[](bool, const Value& k) {
                   return std::optional<std::string>("Regiunea " + k.str());
                 }},
                 {[](const Value& k) { return std::optional<std::string>("Total " + k.str()); }},
                 field([](const Row& r) { return Value::chr(r.region); }), false, totals),
        newGroup({[](bool first, const Value& k) {
                   // `first` is false when the title is repeated at the top of a new page, and the
                   // title is then marked as a continuation.
                   return std::optional<std::string>("  Oras " + k.str() +
                                                     (first ? "" : " (cont.)"));
                 }},
                 {[](const Value&) { return std::optional<std::string>("  Subtotal"); }},
                 field([](const Row& r) { return Value::chr(r.city); }), false, totals),
    };
    s.pageLength = pageLength;
    s.leftOdd = 2;
    s.leftEven = 4;
    s.feed = FeedPolicy::formFeed();
    job = newPrint(std::move(s));
    // The two callbacks are set on the finished job, since newPrint takes the specification and
    // knows nothing of the rows behind it.
    job.nextRecord = [this] { ++at; };
    job.atEnd = [this] { return at >= kSales.size(); };
  }
};

PrintContext context(const TempDir& d) {
  PrintContext c;
  c.listDir = d.dir();
  c.clock = fixedClock;
  return c;
}

// QV_SOURCE_DIR comes from the build, so the file is found whatever directory the tests are
// started in.
std::string goldenPath(const char* name) {
  return std::string(QV_SOURCE_DIR) + "/output/testdata/" + name;
}

TEST(Report, TwoGroupLevelsWithTotalsAndPagesMatchGolden) {
  TempDir d;
  Printer p(context(d));
  SalesJob s(16);
  ASSERT_TRUE(p.begin(s.job));
  // The slash has become an underscore and the letters upper case; the list file read below is
  // named after this form.
  EXPECT_EQ(s.job.code, "VINZ_REG");
  ASSERT_TRUE(p.report(s.job, false));
  ASSERT_TRUE(p.end(s.job));
  std::string got = readFile(d.dir() + "VINZ_REG.LST");
  std::string want = readFile(goldenPath("report_two_groups.lst"));
  EXPECT_EQ(got, want);
  // Two pages: the Iasi footer did not fit and moved, with its group's
  // title reprinted, to page 2 (an even page: left margin 4).
  EXPECT_EQ(std::count(got.begin(), got.end(), '\f'), 1);
}

TEST(Report, TotalsOnlyPrintsTitlesAndFootersWithoutDetail) {
  TempDir d;
  Printer p(context(d));
  SalesJob s(0);
  ASSERT_TRUE(p.begin(s.job));
  ASSERT_TRUE(p.report(s.job, true));
  ASSERT_TRUE(p.end(s.job));
  std::string got = readFile(d.dir() + "VINZ_REG.LST");
  EXPECT_EQ(got.find("Stilou"), std::string::npos);
  EXPECT_NE(got.find("  Subtotal"), std::string::npos);
  // 18.00 + 0.75 + 130.00: the rows are not printed but are still added, Stilou's 130.00 among
  // them.
  EXPECT_NE(got.find("148.75"), std::string::npos);  // Iasi
  // Cluj's 25.50 + 3.20 = 28.70 and Iasi's 148.75.
  EXPECT_NE(got.find("177.45"), std::string::npos);  // NORD
}

TEST(Report, FirstAndLastPageLimitTheOutput) {
  TempDir d;
  Printer p(context(d));
  SalesJob s(14);
  s.job.firstPage = 2;
  s.job.lastPage = 2;
  ASSERT_TRUE(p.begin(s.job));
  EXPECT_FALSE(p.report(s.job, false));  // stopped when page 3 would start
  // A report that stopped early still has to be ended, just like a complete one.
  ASSERT_TRUE(p.end(s.job));
  std::string got = readFile(d.dir() + "VINZ_REG.LST");
  // Page 1 is left out of the file but still counted, so the page that is printed keeps its number
  // 2.
  EXPECT_EQ(got.find("Pag.  1"), std::string::npos);
  EXPECT_NE(got.find("Pag.  2"), std::string::npos);
  EXPECT_EQ(got.find("Pag.  3"), std::string::npos);
}

TEST(Report, FeedPolicyListFillsPagesAndEndsWithFormFeed) {
  FeedPolicy f = FeedPolicy::list({{Feed::Fill, 0}, {Feed::Fill, 0}, {Feed::FormFeed, 0}});
  EXPECT_EQ(f.forPage(1).kind, Feed::Fill);
  EXPECT_EQ(f.forPage(2).kind, Feed::Fill);
  EXPECT_EQ(f.forPage(3).kind, Feed::FormFeed);
  // Pages count from 1 and the list starts again when it is used up: with three entries, page 4
  // takes the first.
  EXPECT_EQ(f.forPage(4).kind, Feed::Fill);
  // A policy with no entries does not mean that pages run together: it still answers with a form
  // feed.
  EXPECT_EQ(FeedPolicy::none().forPage(7).kind, Feed::FormFeed);
}

TEST(Report, TextTotalCells) {
  TotalCell a{TotalCell::Common};
  a.reset();
  a.add(Value::chr("X"), 0);
  a.add(Value::chr("Y"), 0);
  // X and Y differ, so the rows have no common text and the total is empty.
  EXPECT_EQ(a.result().str(), "");
  TotalCell u{TotalCell::CommonNonEmpty};
  u.reset();
  u.add(Value::chr(""), 0);
  u.add(Value::chr("RON"), 0);
  u.add(Value::chr("  "), 0);
  u.add(Value::chr("RON"), 0);
  // The empty and the blank value are passed over, and the two that remain agree on RON. Under
  // plain Common an empty value would take part in the comparison.
  EXPECT_EQ(u.result().str(), "RON");
  TotalCell n{TotalCell::Number};
  n.reset();
  for (int i = 0; i < 3; ++i) n.add(Value::num(0.1), 2);
  EXPECT_DOUBLE_EQ(n.result().num(), 0.3);
}

TEST(Report, ListCodeFilterAndWordWrap) {
  // The outer blanks are cut, while the inner blank and the slash become underscores.
  EXPECT_EQ(filterListCode(" a/b c "), "A_B_C");
  EXPECT_EQ(filterListCode("abcdefghij"), "ABCDEFGH");
  // These signs are kept as they are and, with the X, fill the eight places a code can have.
  EXPECT_EQ(filterListCode("x$%'_@{}!#()&"), "X$%'_@{}");
  std::string t = "Un text destul de lung, despartit.";
  // Each call takes its line off the front of t. Ten characters reach "Un text de", so the break
  // goes back to after "text "; the next line, "destul de ", fills the ten exactly.
  EXPECT_EQ(strLine(t, 10), "Un text ");
  EXPECT_EQ(strLine(t, 10), "destul de ");
  EXPECT_EQ(strLine(t, 10), "lung, ");
  EXPECT_EQ(strLine(t, 10), "despartit.");
  EXPECT_EQ(t, "");
  std::string c = "ab\r\ncd";
  // A line end in the text closes the line before the width is reached, and it goes into neither
  // the returned line nor the rest.
  EXPECT_EQ(strLine(c, 10), "ab");
  EXPECT_EQ(c, "cd");
  std::string nosep = "abcdefghijkl";
  // With no blank to break at, the text is cut at the width itself.
  EXPECT_EQ(strLine(nosep, 5), "abcde");
  EXPECT_EQ(pictureDecimals("@E 999,999.99"), 2);
  EXPECT_EQ(pictureDecimals("9999"), 0);
  // The comma in the picture's function part swaps the decimal sign: the picture is written with a
  // point, the result has a comma.
  EXPECT_EQ(formatWithPicture(Value::num(1234.5), "@, 9999.99"), "1234,50");
}

TEST(Report, WrappedColumnPrintsOverSeveralLines) {
  TempDir d;
  Printer p(context(d));
  bool done = false;
  JobSpec s;
  s.flags = "D";
  s.code = "WRAP";
  // The text is 100 characters with blanks at positions 29 and 59. In a column of 30 it breaks
  // into 29 letters and a blank, the same again, 30 letters and the last 10, four lines in all.
  s.columns = {
      newColumn("Cod", [] { return Value::chr("A1"); }),
      newColumn(
          std::string(30, '-'),
          [] { return Value::chr(std::string(100, 'x').replace(29, 1, " ").replace(59, 1, " ")); },
          std::nullopt, std::string(" "))};
  s.leftOdd = s.leftEven = 0;
  PrintJob job = newPrint(std::move(s));
  // A source of a single record: not at its end until nextRecord has run once.
  job.atEnd = [&] { return done; };
  job.nextRecord = [&] { done = true; };
  ASSERT_TRUE(p.begin(job));
  ASSERT_TRUE(p.report(job, false));
  ASSERT_TRUE(p.end(job));
  std::string got = readFile(d.dir() + "WRAP.LST");
  // Header, caption, then four lines: the code only on the first.
  EXPECT_NE(got.find("\r\nA1 " + std::string(29, 'x') + " \r\n   " + std::string(29, 'x')),
            std::string::npos)
      << got;
  EXPECT_NE(got.find("\r\n   " + std::string(10, 'x')), std::string::npos);
}

TEST(Report, PrinterDeviceRunsThePrintCommandFromAnArgumentVector) {
  TempDir d;
  std::string outFile = d.dir() + "printed.txt";
  PrintContext c = context(d);
  // The bar marks the name of a system printer and not a path. What follows it is passed on whole,
  // with the shell's special characters in it.
  c.printerPath = "|Imprimanta; rm -rf /";
  std::vector<std::string> seen;
  c.printCommand = [&](const std::string& printer, const std::string& title) {
    // Keeps the vector that the real printCommand builds, while a harmless command is run in its
    // place.
    seen = printCommand(printer, title);
    // A stand-in for lp: copies its input to a file.
    return std::vector<std::string>{"/bin/sh", "-c", "cat > \"$0\"", outFile};
  };
  Printer p(c);
  SalesJob s(0);
  s.job.flags = "P";
  s.job.name = "Lista $(touch x); `id`";
  ASSERT_TRUE(p.begin(s.job));
  ASSERT_TRUE(p.report(s.job, false));
  ASSERT_TRUE(p.end(s.job));
  // The printer and the title are each one element of the vector, so no shell splits or expands
  // them.
  std::vector<std::string> want{
      "lp", "-s", "-d", "Imprimanta; rm -rf /", "-t", "Lista $(touch x); `id`"};
  EXPECT_EQ(seen, want);
  std::string got = readFile(outFile);
  EXPECT_NE(got.find("Stilou"), std::string::npos);
  EXPECT_EQ(got.back(), '\f');  // a printer page ends by the feed policy
}

TEST(Report, RoutingPrefixChoosesTheSystemPrinterAndIsNotSent) {
  TempDir d;
  std::string outFile = d.dir() + "printed.txt";
  PrintContext c = context(d);
  c.printerPath = d.dir() + "SPOOL.PRN";  // a spool file, overridden by the routing
  std::string printer = "?";
  c.printCommand = [&](const std::string& name, const std::string&) {
    printer = name;
    return std::vector<std::string>{"/bin/sh", "-c", "cat > \"$0\"", outFile};
  };
  Printer p(c);
  SalesJob s(0);
  s.job.flags = "P";
  // The length is given because the routing ends in a zero byte, where a plain literal would stop:
  // 4 for ESC and WIN, 2 for ESC and p, 7 for the name, 1 for the zero and 2 for ESC and @ make
  // 16.
  s.job.initSeq = std::string("\x1BWIN\x1BpBirou 2\0\x1B@", 16);
  EXPECT_EQ(Printer::initText(s.job), "\x1B@");
  ASSERT_TRUE(p.begin(s.job));
  ASSERT_TRUE(p.report(s.job, false));
  ASSERT_TRUE(p.end(s.job));
  EXPECT_EQ(printer, "Birou 2");
  // rfind from position 0 tests for a beginning: the printer's own sequence comes first, with no
  // part of the routing before it.
  EXPECT_EQ(readFile(outFile).rfind("\x1B@", 0), 0u);
  EXPECT_FALSE(fs::exists(d.dir() + "SPOOL.PRN"));
  // A DOS routing is recognised and removed too, but it names no system printer. The literal is
  // split because the D after \x1B would be read as a hexadecimal digit.
  Routing r =
      splitRouting(std::string("\x1B"
                               "DOS\x1B"
                               "dLPT1\0X",
                               12));
  EXPECT_TRUE(r.routed);
  EXPECT_EQ(r.printer, "");
  EXPECT_EQ(r.rest, "X");
  EXPECT_FALSE(splitRouting("\x1B@").routed);
}

TEST(Report, DeviceCommandNamesTheDeviceUnlessItKeepsThePath) {
  TempDir d;
  PrintContext c = context(d);
  c.printerPath = "/spool/Lcccc.LST";
  // The command's lambda holds this variable by reference, so assigning to it later changes what
  // the command answers.
  std::optional<std::string> answer = "/spool/ALT.PRN";
  c.deviceCommand = [&](const PrintJob&, const std::string&) { return answer; };
  PrintJob job;
  job.code = "FACTURI";
  Printer p(c);
  EXPECT_EQ(p.deviceName(job, ">"), "/spool/ALT.PRN");
  for (auto same : {std::optional<std::string>("/spool/Lcccc.LST"), std::optional<std::string>()}) {
    answer = same;
    // The name found for a job is remembered; without this call the next one would return the
    // answer of the round before.
    p.clearDeviceCache();
    // The same path back, or no answer, leaves the template in force. Its four c's take the last
    // four characters of FACTURI, giving L and TURI. Without ">" the name is the temporary one,
    // ending in .~~~.
    EXPECT_EQ(p.deviceName(job, ">"), "/spool/LTURI.LST");
    EXPECT_EQ(p.deviceName(job), "/spool/LTURI.~~~");
  }
}

// The printer row's directory and name make the device path the template
// is expanded in: a template name lands in the spool directory, a template
// written in the path wins over the name PRN.
TEST(Report, PrinterRowPath) {
  struct Case {
    const char *dir, *file, *path;
  };
  // The directory's closing slash is not doubled. A name that has its own path or begins with a
  // bar ignores the directory, and PRN stays PRN unless the directory field holds a template.
  for (const Case& c : {Case{"/date/spool", "Lcccc_ss.LST", "/date/spool/Lcccc_ss.LST"},
                        Case{"/date/spool/", "Lcccc_ss.LST", "/date/spool/Lcccc_ss.LST"},
                        Case{"/date/spool/Lcccc_ss.LST", "PRN", "/date/spool/Lcccc_ss.LST"},
                        Case{"/date/spool", "PRN", "PRN"}, Case{"", "PRN", "PRN"},
                        Case{"/date/", "/date/OUT.PRN", "/date/OUT.PRN"},
                        Case{"/date/spool", "|Laser", "|Laser"}}) {
    EXPECT_EQ(printerRowPath(c.dir, c.file), c.path) << c.dir << " " << c.file;
  }
  TemplateParams tp{"LUMP1", Date::fromYmd(2026, 12, 18), 10, 0, 0, "56", "I"};
  EXPECT_EQ(expandDeviceTemplate(printerRowPath("/date/spool", "Lcccc_ss.LST"), tp),
            "/date/spool/LUMP1_56.LST");
}

TEST(Report, DeviceTemplate) {
  TemplateParams tp{"FACT", Date::fromYmd(2026, 3, 9), 14, 5, 7, "03", "o"};
  // Six c's with a code of four characters give just FACT, without padding. The rest is 03 from
  // the parameters, then year 26, month 03 and day 09.
  EXPECT_EQ(expandDeviceTemplate("/spool/ccccccss_aall_zz.LST", tp), "/spool/FACT03_2603_09.LST");
  EXPECT_EQ(expandDeviceTemplate("/spool/Ptttttt.PRN", tp), "/spool/P140507.PRN");
  // When the code is longer than its places, its end is kept: three places of FACT give ACT.
  EXPECT_EQ(expandDeviceTemplate("/spool/ccc.LST", tp), "/spool/ACT.LST");
  EXPECT_EQ(expandDeviceTemplate("/spool/LPT.LST", tp), "/spool/LPT.LST");
  // Only the .LST ending, in either case, is exchanged for the temporary one; a .PRN name is
  // written directly.
  EXPECT_EQ(temporaryDeviceName("/spool/A.lst"), "/spool/A.~~~");
  EXPECT_EQ(temporaryDeviceName("/spool/A.PRN"), "/spool/A.PRN");
}

TEST(Report, MissingSpoolDirectoryRefusesTheJob) {
  TempDir d;
  PrintContext c = context(d);
  c.printerPath = d.dir() + "nu/exista/OUT.PRN";
  std::string msg;
  c.message = [&](const std::string& m) { msg = m; };
  Printer p(c);
  SalesJob s(0);
  s.job.flags = "P";
  EXPECT_FALSE(p.begin(s.job));
  EXPECT_EQ(msg, "Cat.spooler inexistent: " + d.dir() + "nu/exista !");
  // On Windows only PRN and LPTn are devices: a name beginning with "|" has
  // its directory tested like any other.
  struct WindowsEnv : EnvWrapper {
    using EnvWrapper::EnvWrapper;
    // Only the system's name is changed, so the directory is still looked for on the real disk.
    std::string systemName() override { return "Windows 10.0.19045"; }
  } windows(Env::posix());
  c.env = &windows;
  c.printerPath = "|" + d.dir() + "nu/exista/OUT.PRN";
  // A new printer is made because p was built from the context as it stood before these changes.
  Printer w(c);
  msg.clear();
  EXPECT_FALSE(w.begin(s.job));
  EXPECT_EQ(msg, "Cat.spooler inexistent: |" + d.dir() + "nu/exista !");
}

}  // namespace
}  // namespace qv::output
