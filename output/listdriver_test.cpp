/*
 * Runs print jobs through runList with keys queued beforehand on a virtual terminal, then examines
 * the outcome, the list files on disk and the paths handed to the viewer. The fixture supplies a
 * temporary list directory, a fixed clock, one printer, one paper and a viewer that only records
 * what it is given. Keys have to be queued before runList is called, because the dialog reads them
 * inside that call. One test skips the terminal and applies a dialog choice straight to a viewer
 * job.
 */
#include "output/listdriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/listdialog.h"
#include "output/memoprint.h"
#include "platform/term/keys.h"
#include "ui/toolkit/testkit.h"

namespace qv::output {
namespace {

namespace fs = std::filesystem;

struct Fixture : ui::TestKit {
  fs::path dir = fs::temp_directory_path() / ("qv_driver_" + std::to_string(::getpid()));
  OutputHost host;
  std::vector<std::string> viewed;
  // The job's record cursor: its column, nextRecord and atEnd all work on these two numbers.
  int rows = 3, at = 0;
  Fixture() {
    fs::create_directories(dir);
    // A script that runs out of keys would wait for ever; the throw turns that into a failed test.
    tk.hooks().idle = [this](std::string_view) {
      if (++waits > 5000) throw std::runtime_error("read loop never ended");
    };
    host.station = "07";
    host.context.listDir = dir.string() + "/";
    host.context.station = "07";
    host.context.clock = [] { return Clock{Date::fromYmd(2026, 3, 9), 14, 5, 0}; };
    host.tables = [] {
      DialogTables t;
      PrinterType p;
      p.code = "LASER";
      p.used = "U1";
      p.sini = "1B,45";
      p.s10cpi = "1B,28,73,31,30,48";
      p.s6lpi = "1B,26,6C,36,44";
      t.printers.push_back(p);
      PaperType a4;
      a4.code = "A4";
      a4.used = "U1";
      a4.width = 80;
      a4.len = 70;
      t.papers.push_back(a4);
      return std::optional<DialogTables>(t);
    };
    host.view = [this](const std::string& f, const std::string&, int, int) { viewed.push_back(f); };
  }
  ~Fixture() { fs::remove_all(dir); }
  // The callbacks capture the fixture, so it must outlive the job. The cursor is not reset here:
  // after a full run a second job would start at its end.
  PrintJob job() {
    PrintJob j;
    j.flags = "D";
    j.code = "STOC";
    j.name = "Stoc";
    // Record 0 prints as 1, so three rows end with 3, right-aligned in four places as "   3".
    j.columns = {newColumn(
        "Rind", [this] { return Value::num(at + 1, 4, 0); }, "9999")};
    j.nextRecord = [this] { ++at; };
    j.atEnd = [this] { return at >= rows; };
    return j;
  }
  // Ctrl-Y goes first so that the typed name replaces what the field proposes.
  void destination(const char* d) {
    vb->push(term::Event{key::CtrlY});
    for (const char* s = d; *s; ++s) vb->push(term::Event{static_cast<unsigned char>(*s)});
    vb->push(term::Event{key::Enter});
  }
  int waits = 0;
};

TEST(ListDriver, ScreenDestinationWritesTheScreenFileAndOpensTheViewer) {
  Fixture f;
  PrintJob j = f.job();
  f.destination("ECRAN");
  ListOutcome o = runList(f.tk, f.host, j);
  ASSERT_TRUE(o.printed);
  ASSERT_EQ(f.viewed.size(), 1u);
  EXPECT_EQ(f.viewed[0], f.host.context.listDir + "ECRAN07.LST");
  std::ifstream in(f.viewed[0], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // The last row's number shows that the loop went through to the third record.
  EXPECT_NE(ss.str().find("   3"), std::string::npos);
  EXPECT_EQ(ss.str().find('\x1B'), std::string::npos);  // no printer sequences
}

// The viewer's Alt-L list: the viewer's lines and two columns without
// margins of their own, so a 78-column text prints at 10 cpi on A4, as the
// dialog shows it.
TEST(ListDriver, ViewerListPrintsAtTenCharactersPerInch) {
  // 78 columns of text plus 2 give the line width of 80, which just fills the 80 columns of the A4
  // entry below. The job therefore stays at 10 cpi although the printer also has a 12 cpi
  // sequence.
  PrintJob job = viewerListJob("07", "Jurnal", "ALFA SRL", 78);
  EXPECT_EQ(job.code, "LISTA_07");
  EXPECT_EQ(job.lineWidth, 80);
  EXPECT_EQ(job.cpi, 10);
  PrinterType laser;
  laser.code = "LASER";
  laser.s10cpi = "1B,28,73,31,30,48";
  laser.s12cpi = "1B,28,73,31,32,48";
  laser.s6lpi = "1B,26,6C,36,44";
  PaperType a4{"A4", "U1", 80, 70, false};
  DialogChoice c;
  c.destination = "IMPRIMANTA";
  std::string err;
  ASSERT_TRUE(applyDialog(job, c, &laser, &a4, "07", &err)) << err;
  EXPECT_EQ(job.cpi, 10);
}

TEST(ListDriver, NoPrinterTablesMeansNoDialogAndNoList) {
  Fixture f;
  // No keys are queued: a dialog opened by mistake would end in the idle hook's throw.
  f.host.tables = [] { return std::optional<DialogTables>(); };
  PrintJob j = f.job();
  EXPECT_FALSE(runList(f.tk, f.host, j).printed);
  EXPECT_FALSE(fs::exists(f.dir / "STOC.LST"));
}

// A list that prints a file whose list file on the destination would be
// that very file (DISC under its own code, ECRAN while the screen file is
// shown): refused with the reason, the file kept whole.
TEST(ListDriver, AListNeverOverwritesTheFileItPrints) {
  const struct {
    const char* destination;
    const char* file;
  } cases[] = {{"DISC", "COER.LST"}, {"ECRAN", "ECRAN07.LST"}};
  for (const auto& c : cases) {
    // A new fixture per case, so that files, keys and messages of the first case don't reach the
    // second.
    Fixture f;
    std::vector<std::string> said;
    f.host.context.message = [&said](const std::string& m) { said.push_back(m); };
    const std::string file = f.host.context.listDir + c.file;
    const std::string text = "Start 2026/03/09\r\nFirma: 0001 este multipla !\r\nStop\r\n";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // runList looks at it.
    std::ofstream(file, std::ios::binary) << text;
    PrintJob j;
    j.flags = "P";
    j.code = "COER";
    j.name = "Erori";
    j.source = file;
    f.destination(c.destination);
    const ListOutcome o = runList(f.tk, f.host, j, [&file](Printer& p, PrintJob& job) {
      return printTextFile(p, job, file, nullptr);
    });
    EXPECT_FALSE(o.printed) << c.destination;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), text) << c.destination;
    EXPECT_EQ(said, std::vector<std::string>{"Fisierul " + std::string(c.file) +
                                             " este fisierul listat ! Listare abandonata"})
        << c.destination;
  }
}

}  // namespace
}  // namespace qv::output
