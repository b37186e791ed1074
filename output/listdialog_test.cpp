// The list output dialog's rules: densities, feed policies, margins,
// destinations, and the screen destination handing its file to the viewer.
#include "output/listdialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/printer.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

// Checks the dialog's rules with small fixed records, from single calculations up to a job that is
// set up, printed and handed to the viewer. The cases share this printer, which has no 20 cpi
// sequence, and change their own copy when they need fewer densities. Refusals are checked
// together with the job they must leave alone. The last case writes a real file to a temporary
// directory and reads it back.
PrinterType matrix() {
  PrinterType p;
  p.code = "EPSON";
  p.sini = "1B,40";
  p.s10cpi = "12";
  p.s12cpi = "1B,4D";
  p.s17cpi = "0F";
  p.s6lpi = "1B,32";
  p.s8lpi = "1B,30";
  p.sbld1 = "1B,45";
  p.sbld0 = "1B,46";
  return p;
}

TEST(ListDialog, DensityHoldsTheWidth) {
  PrinterType p = matrix();
  int cpi = 0;
  std::string err;
  // 10 cpi holds 80 characters, too few for 92, so the search moves on to 12.
  ASSERT_TRUE(chooseDensity(p, 80, 92, &cpi, &err));
  EXPECT_EQ(cpi, 12);  // capacity 96
  p.s12cpi.clear();
  // With 12 cpi gone the next density is 17, which holds 133.
  ASSERT_TRUE(chooseDensity(p, 80, 92, &cpi, &err));
  EXPECT_EQ(cpi, 17);
  p.s17cpi.clear();
  // Only 10 cpi is left, so the message quotes its capacity of 80.
  EXPECT_FALSE(chooseDensity(p, 80, 92, &cpi, &err));
  EXPECT_EQ(err, std::string("Lat.pagina:92 > lat.hartie:80") + kWiderPaper);
  EXPECT_EQ(decodeSequence("1B,70,41"), "\x1bpA");
}

TEST(ListDialog, FeedPolicies) {
  // Three pages of 24 fill the 72 lines; only the last one ejects the sheet.
  FeedPolicy f = feedPolicyFor(24, 72);
  ASSERT_TRUE(f.isList);
  ASSERT_EQ(f.items.size(), 3u);
  EXPECT_EQ(f.items[0].kind, Feed::Fill);
  EXPECT_EQ(f.items[1].kind, Feed::Fill);
  EXPECT_EQ(f.items[2].kind, Feed::FormFeed);
  // Page and paper are both endless: the page is tested first, so line feeds win over fill.
  FeedPolicy lf = feedPolicyFor(9999, 9999);
  EXPECT_EQ(lf.items.front().kind, Feed::Lines);
  EXPECT_EQ(lf.items.front().lines, 4);
  EXPECT_EQ(feedPolicyFor(60, 9999).items.front().kind, Feed::Fill);
  // 12 lines remain after the page, too few for a second one.
  EXPECT_EQ(feedPolicyFor(60, 72).items.front().kind, Feed::FormFeed);
  EXPECT_EQ(paperLines(72, 8), 96);
}

TEST(ListDialog, MarginsAreBalanced) {
  int l = 10, r = 0;
  // The right margin starts at zero and still ends with a share, since it gets one column before
  // the scaling.
  balanceMargins(100, 70, &l, &r);
  EXPECT_EQ(l, 20);
  EXPECT_EQ(r, 10);
  l = 0, r = 0;
  // The line fills the paper, so there is no slack and zero margins stay zero.
  balanceMargins(80, 80, &l, &r);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 0);
}

TEST(ListDialog, Destinations) {
  struct Case {
    const char* text;
    Destination::Kind kind;
    const char* code;
    const char* message;
  } cases[] = {
      {"IMPRIMANTA", Destination::Printer, "FACT    ", ""},
      {"DISC", Destination::Disc, "FACT    ", ""},
      {"ECRAN", Destination::Screen, "ECRAN03 ", ""},
      {"TEXT3", Destination::Text, "TEXT303 ", ""},
      {"TEXT0", Destination::Invalid, "", "Destinatie TEXT1,TEXT2,...,TEXT9 !"},
      {"TEXT12", Destination::Invalid, "", "Destinatie TEXT1,TEXT2,...,TEXT9 !"},
      {"FAX", Destination::Invalid, "", "Destinatie eronata !"},
  };
  // TEXT0 and TEXT12 begin with TEXT and so get that branch's own message; FAX begins no known
  // name and gets the general one.
  for (const Case& c : cases) {
    Destination d = validateDestination(c.text, "FACT", "03");
    EXPECT_EQ(d.kind, c.kind) << c.text;
    EXPECT_EQ(d.code, c.code) << c.text;
    EXPECT_EQ(d.message, c.message) << c.text;
  }
}

TEST(ListDialog, PageLongerThanPaperKeepsTheJob) {
  PrintJob job;
  job.code = "L";
  job.lineWidth = 70;
  PaperType a4{"A4", "U1", 80, 72, false};
  PrinterType p = matrix();
  DialogChoice c;
  c.pageLength = 80;
  std::string err;
  // 80 lines are asked of a paper with 72 at 6 lpi. The message pads both numbers to four places.
  EXPECT_FALSE(applyDialog(job, c, &p, &a4, "03", &err));
  EXPECT_EQ(err, "Lg.pagina:  80 > lg.hartie:  72");
  EXPECT_EQ(job.pageLength, 0);
  // 24 goes into 72 three times, so the derived feed policy is a list.
  c.pageLength = 24;
  ASSERT_TRUE(applyDialog(job, c, &p, &a4, "03", &err)) << err;
  EXPECT_EQ(job.pageLength, 24);
  EXPECT_TRUE(job.feed.isList);
  EXPECT_EQ(job.initSeq, "\x1b@");
  EXPECT_EQ(job.bold.onSeq,
            "\x1b"
            "E");
  EXPECT_EQ(job.flags, "P");
}

// A line wider than the paper holds at any density is refused whatever the
// destination, saying what to do, and the dialog stays with the job as it was.
TEST(ListDialog, EveryDestinationRefusesAWideLine) {
  // The screen and text destinations are refused too, because the width is checked before their
  // margins and sequences are cleared.
  for (const char* destination : {"IMPRIMANTA", "DISC", "ECRAN", "TEXT1"}) {
    SCOPED_TRACE(destination);
    PrintJob job;
    job.code = "FACNEINC";
    job.lineWidth = 143;
    job.leftOdd = job.leftEven = job.rightOdd = job.rightEven = 0;
    PaperType a4{"A4", "U1", 80, 72, false};
    PrinterType p = matrix();  // 17 cpi at most: 133 columns
    DialogChoice c;
    c.destination = destination;
    std::string err;
    EXPECT_FALSE(applyDialog(job, c, &p, &a4, "03", &err));
    EXPECT_EQ(err, std::string("Lat.pagina:143 > lat.hartie:133") + kWiderPaper);
    EXPECT_EQ(job.code, "FACNEINC") << "a refused choice leaves the job";
  }
}

TEST(ListDialog, ScreenDestinationPrintsPlainAndOpensTheViewer) {
  // The process id keeps the directories of test runs going on at the same time apart.
  fs::path dir = fs::temp_directory_path() / ("qv_ecran_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bool done = false;
  JobSpec s;
  s.code = "STOC";
  s.name = "Stocuri";
  s.columns = {newColumn("Produs", [] {
    // The literal is split because a C++ hex escape takes in every hex digit after it, and the C
    // and a of "Caiet" are such digits.
    return Value::chr(
        "\x0f"
        "Caiet"
        "\x0f");
  })};
  PrintJob job = newPrint(std::move(s));
  // The flag set by nextRecord ends the list after one record. Both lambdas refer to `done`, which
  // must outlive the job.
  job.atEnd = [&] { return done; };
  job.nextRecord = [&] { done = true; };
  PrinterType p = matrix();
  PaperType a4{"A4", "U1", 80, 72, false};
  DialogChoice c;
  c.destination = "ECRAN";
  std::string err;
  // Has to come before begin: it gives the job the code that names the file.
  ASSERT_TRUE(applyDialog(job, c, &p, &a4, "03", &err)) << err;
  EXPECT_EQ(job.code, "ECRAN03");
  EXPECT_EQ(job.leftOdd, 0);
  PrintContext ctx;
  ctx.listDir = dir.string() + "/";
  Printer pr(ctx);
  ASSERT_TRUE(pr.begin(job));
  ASSERT_TRUE(pr.report(job, false));
  ASSERT_TRUE(pr.end(job));
  std::string viewed, title;
  int width = 0, length = 0;
  AfterListHooks hooks;
  hooks.view = [&](const std::string& f, const std::string& t, int w, int l) {
    viewed = f;
    title = t;
    width = w;
    length = l;
  };
  // The same station as in applyDialog, or the viewer would be given another file name.
  afterList(job, validateDestination("ECRAN", "STOC", "03"), ctx.listDir, "03", hooks);
  EXPECT_EQ(viewed, ctx.listDir + "ECRAN03.LST");
  EXPECT_EQ(title, "Stocuri");
  // The line is 6 wide, as the caption "Produs", and afterList adds 2.
  EXPECT_EQ(width, 8);
  // No page length was chosen, so the paper's 72 lines apply.
  EXPECT_EQ(length, 72);
  std::ifstream in(viewed, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  EXPECT_EQ(text.find('\x1b'), std::string::npos);               // no printer sequences
  EXPECT_NE(text.find("\r\nCaiet"), std::string::npos) << text;  // no margin
  std::error_code ec;
  // The overload with an error code does not throw on a file system error, so a failed clean-up
  // does not fail the test.
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace qv::output
