/*
 * Checks the choice of a printer and paper for a print job and the application of a printer type
 * to the dialog's state. The first three tests build small printer and paper lists in memory, so
 * the row order and the classes that decide each result can be read beside the expectations. The
 * last one builds the demo database in a temporary directory, reads both tables through the real
 * readers and carries the chosen pair on into applyDialog. The job is reused within some tests, so
 * the order of their steps matters.
 */
#include "output/printsetup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/schema_demo.h"
#include "output/devices.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

// No 8-line sequence is set and only the first font has a name. With both flags false the printer
// holds no more characters than the paper's width, 80 on a width of 80.
PrinterType printer(std::string code, std::string used, bool s12, bool s17) {
  PrinterType p;
  p.code = std::move(code);
  p.used = std::move(used);
  p.s10cpi = "1B,50";
  if (s12) p.s12cpi = "1B,4D";
  if (s17) p.s17cpi = "0F";
  p.s6lpi = "1B,32";
  p.nf[0] = "Draft";
  return p;
}
PaperType paper(std::string code, std::string used, int width, int len) {
  PaperType p;
  p.code = std::move(code);
  p.used = std::move(used);
  p.width = width;
  p.len = len;
  return p;
}

TEST(PrintSetup, AutomaticChoiceTakesTheFirstClassThatHoldsTheList) {
  std::vector<PrinterType> prts = {printer("NARROW", "U1", false, false),
                                   printer("WIDE", "U2", true, true)};
  // The usage "U U1" contains class "U1", which is enough for autoChoose; only the pairing of a
  // single given code asks for an exact class.
  std::vector<PaperType> paps = {paper("A4", "U U1", 80, 70), paper("C136", "U U2", 136, 72)};
  struct Case {
    int width, pageLength;
    const char *printer, *paper;
  } cases[] = {
      {60, 0, "NARROW", "A4"},     // no page length: from the second class on
      {200, 0, "WIDE", "C136"},    // 136 x 16.67 / 10 = 226 holds it
      {240, 0, nullptr, nullptr},  // nothing holds it
      {60, 71, nullptr, nullptr},  // a page length starts at "U0": no printer, the search stops
  };
  for (const Case& c : cases) {
    PrintJob job;
    job.lineWidth = c.width;
    job.pageLength = c.pageLength;
    AutoChoice a = autoChoose(job, prts, paps);
    // A null printer is compared as "-", so a wrong choice prints its code in the failure message,
    // and a missing one does not crash the test.
    EXPECT_EQ(a.printer ? a.printer->code : "-", c.printer ? c.printer : "-") << c.width;
    if (c.printer) {
      EXPECT_EQ(a.printer->code, c.printer);
      EXPECT_EQ(a.paper->code, c.paper);
      EXPECT_TRUE(a.bothAutomatic);
      EXPECT_EQ(a.lpi, 6);
    }
  }
}

TEST(PrintSetup, GivenPrinterOrPaperPairsByItsExactClass) {
  std::vector<PrinterType> prts = {printer("P1", "U1", false, false),
                                   printer("PX", "U1U2", false, false)};
  std::vector<PaperType> paps = {paper("A", "U U2", 80, 70), paper("B", "U1", 80, 70)};
  PrintJob job;
  // The usage of "P1" is exactly "U1". Paper "A" comes first but holds only "U2", so "B" is taken.
  job.printerType = "P1";
  AutoChoice a = autoChoose(job, prts, paps);
  ASSERT_TRUE(a.printer && a.paper);
  EXPECT_EQ(a.paper->code, "B");
  EXPECT_FALSE(a.bothAutomatic);
  job.printerType = "PX";  // not exactly one class: the paper stays to be chosen
  a = autoChoose(job, prts, paps);
  EXPECT_TRUE(a.printer && !a.paper);
  // An unknown code finds no printer and so gives no class to look for a paper with; the job still
  // counts as having named its printer.
  job.printerType = "NONE";
  a = autoChoose(job, prts, paps);
  EXPECT_TRUE(!a.printer && !a.paper);
  // A code of blanks counts as not given. The paper then leads the choice: "B" has class "U1", and
  // "P1" comes before "PX", which holds "U1" as well.
  job.printerType = std::string(10, ' ');
  job.paperType = "B";
  a = autoChoose(job, prts, paps);
  ASSERT_TRUE(a.printer && a.paper);
  EXPECT_EQ(a.printer->code, "P1");
}

TEST(PrintSetup, PrinterTypeAppliedChoosesTheSystemPrinterOfItsRouting) {
  // The default is the second entry, so finding the first one proves that the name in the sequence
  // was used, not the default flag.
  std::vector<SystemPrinter> sys = {{"HP LaserJet Birou", false}, {"PDF_virtual", true}};
  PrinterType p = printer("L", "U1", false, false);
  p.s8lpi.clear();
  // escape WIN escape p "laserjet" zero, then escape @
  p.sini = "1B,57,49,4E,1B,70,6C,61,73,65,72,6A,65,74,00,1B,40";
  PrinterSetup s = applyPrinterType(&p, 1, 8, sys, "IMPRIMANTA");
  EXPECT_EQ(s.lpi, 6);  // no 8-line sequence
  EXPECT_EQ(s.fontName, "Draft");
  EXPECT_TRUE(s.canChooseSystem);
  EXPECT_EQ(s.systemPrinter, "HP LaserJet Birou");
  EXPECT_EQ(applyPrinterType(&p, 1, 6, sys, "ECRAN").systemPrinter, "");
  // Without system printers there is nothing to choose, whatever the routing prefix says.
  EXPECT_FALSE(applyPrinterType(&p, 1, 6, {}, "IMPRIMANTA").canChooseSystem);
  PrinterType rebuilt = withSystemPrinter(p, "PDF_virtual");
  // The rebuilt sequence is decoded again: the new name must have replaced the old one, and the
  // codes after the prefix must have come through unchanged.
  Routing r = splitRouting(decodeSequence(rebuilt.sini));
  EXPECT_TRUE(r.routed);
  EXPECT_EQ(r.printer, "PDF_virtual");
  EXPECT_EQ(r.rest, "\x1B@");
  p.sini = "1B,57,49,4E,1B,64";  // no printer named: the default one
  EXPECT_EQ(applyPrinterType(&p, 1, 6, sys, "DISC").systemPrinter, "PDF_virtual");
  // Without a printer type a density of 7 becomes 6, and no font has a name.
  PrinterSetup none = applyPrinterType(nullptr, 1, 7, sys, "DISC");
  EXPECT_EQ(none.lpi, 6);
  EXPECT_EQ(none.fontName, "");
}

TEST(PrintSetup, DemoDatabaseTablesReadIntoUsablePairs) {
  // The process number in the name keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("qv_prts_" + std::to_string(::getpid()));
  ASSERT_TRUE(schema::buildDemoDatabase(dir.string()).ok());
  std::unique_ptr<table::Table> prts, paps;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), (dir / "PRTS.DBF").string(), {false, true}, nullptr, &prts)
          .ok());
  ASSERT_TRUE(
      table::Table::open(Env::posix(), (dir / "PAPS.DBF").string(), {false, true}, nullptr, &paps)
          .ok());
  auto printers = readPrinterTypes(*prts);
  auto papers = readPaperTypes(*paps);
  ASSERT_GE(printers.size(), 2u);
  ASSERT_GE(papers.size(), 2u);
  PrintJob job;
  job.lineWidth = 120;
  AutoChoice a = autoChoose(job, printers, papers);
  ASSERT_TRUE(a.printer && a.paper);
  DialogChoice c;
  c.destination = "DISC";
  std::string err;
  // applyDialog changes the job, and the next two checks read the density and the bold sequence it
  // set.
  EXPECT_TRUE(applyDialog(job, c, a.printer, a.paper, "01", &err)) << err;
  EXPECT_GE(lineCapacity(a.paper->width, job.cpi), 120);
  EXPECT_FALSE(job.bold.onSeq.empty());
  // A document's print (a page length: the invoice's 62 x 90, or 62 x 150)
  // has no printer of class "U0": the dialog is proposed the first usual
  // pair that holds it, the font named, and starts on the printer.
  struct Case {
    int width;
    const char *printer, *paper;
  } cases[] = {{90, "LASER", "A4"}, {150, "MATRICEAL", "CONT136"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.width);
    PrintJob document;
    document.pageLength = 62;
    document.lineWidth = k.width;
    EXPECT_FALSE(autoChoose(document, printers, papers).printer);
    AutoChoice d = proposeChoice(document, printers, papers);
    ASSERT_TRUE(d.printer && d.paper);
    EXPECT_TRUE(d.proposed);
    EXPECT_FALSE(d.bothAutomatic);
    EXPECT_EQ(d.printer->code, k.printer);
    EXPECT_EQ(d.paper->code, k.paper);
    EXPECT_FALSE(applyPrinterType(d.printer, 1, 6, {}, "IMPRIMANTA").fontName.empty());
  }
  // A list the automatic choice serves keeps it, and so does a job that
  // names its printer.
  PrintJob list;
  list.lineWidth = 120;
  EXPECT_TRUE(proposeChoice(list, printers, papers).bothAutomatic);
  // The code is not in the table. Since the job names a printer, no usual pair is proposed in its
  // place.
  list.printerType = "NICIUNA";
  EXPECT_FALSE(proposeChoice(list, printers, papers).printer);
  // Both tables are closed before the directory with their files is removed.
  prts->close();
  paps->close();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::output
