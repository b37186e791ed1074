// The global check over the demo database: clean first, then each planted
// fault alone with the exact report lines it gives, then all of them at
// once (the lines in phase order between the header and "Stop").
#include "programs/utility/checks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "core/journal_binding.h"
#include "platform/os/textfile.h"
#include "platform/term/keys.h"
#include "platform/term/terminal.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/main_menu.h"
#include "programs/utility/check_output.h"
#include "programs/utility/register_utility.h"
#include "programs/utility/utility_edition.h"
#include "programs/utility/utility_run.h"
#include "stock/stock_testkit.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::utility {
namespace {

using Fields = std::vector<std::pair<const char*, Value>>;

std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

Value c(const char* s) {
  return Value::chr(s);
}

Value n(double v) {
  return Value::num(v);
}

class ChecksTest : public stock::testing::Receipts {
 public:
  void SetUp() override {
    Receipts::SetUp();
    ws->rt.declarePublic("APELBAT", Value::logical(true));
  }
  // The global check unattended: whether it ran whole, and the report's
  // lines between its "Start" and "Stop" lines (checked there).
  std::vector<std::string> check(bool* whole = nullptr) {
    (void)errNrrw(ws->rt, true);
    const bool done = verCoer(ws->rt, false);
    if (whole) *whole = done;
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), reportPath(ws->rt), &text).ok());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    EXPECT_GE(lines.size(), 5u);
    if (lines.size() < 5) return {};
    EXPECT_EQ(lines[0].rfind("Societatea:      ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Baza de date: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Statia de lucru: ", 0), 0u);
    EXPECT_EQ(lines[3], std::string(150, '-'));
    EXPECT_EQ(lines[4].rfind("Start ", 0), 0u);
    std::vector<std::string> found(lines.begin() + 5, lines.end());
    if (done) {
      EXPECT_FALSE(found.empty());
      if (!found.empty()) {
        EXPECT_EQ(found.back().rfind("Stop  ", 0), 0u);
        EXPECT_EQ(found.back().size(), 25u);
        found.pop_back();
      }
    }
    return found;
  }
  void add(const char* alias, Fields f) { ws->append(alias, std::move(f)); }
  void receipt(const char* nr, const char* currency = "") {
    add("tran", {{"NRJUR", c("MR")},
                 {"NRTRAN", c(nr)},
                 {"GEST", c("01")},
                 {"MONEDA", c(currency)},
                 {"STARE", c("V")}});
  }
  void lot(const char* nr, const char* item, double issued, Fields more = {}) {
    Fields f = {{"NRTRAN", c(nr)},    {"CODMAT", c(item)},   {"GEST", c("01")},
                {"GRUPA", c("MARF")}, {"IESIRI", n(issued)}, {"STOCI", n(20)}};
    for (auto& m : more) f.push_back(m);
    add("lotm", std::move(f));
  }
  void invoice(const char* nr, Fields more = {}) {
    Fields f = {{"NRJUR", c("MVF")}, {"TIP", c("FAC")}, {"NRFAC", c(nr)}, {"STARE", c("V")}};
    for (auto& m : more) f.push_back(m);
    add("fac", std::move(f));
  }
  void line(const char* nr, const char* item, const char* receiptNr, double qty, Fields more = {}) {
    Fields f = {{"TIP", c("FAC")}, {"NRFAC", c(nr)},         {"CODMAT", c(item)},
                {"GEST", c("01")}, {"NRTRAN", c(receiptNr)}, {"GRUPA", c("MARF")},
                {"CANT", n(qty)}};
    for (auto& m : more) f.push_back(m);
    add("facr", std::move(f));
  }
  void cash(const char* sheet, Fields more) {
    Fields f = {{"NRJUR", c("MIC")}, {"NRFILA", c(sheet)}, {"TIPIP", c("I")}, {"STARE", c("V")}};
    for (auto& m : more) f.push_back(m);
    add("inc", std::move(f));
  }
};

// "Lotul: " + receipt + store + item as the stock check writes it.
std::string lotText(const char* nr, const char* item) {
  return std::string("Lotul: ") + nr + " " + pad("01", 4) + " " + pad(item, 15);
}

struct Plant {
  const char* what;
  std::function<void(ChecksTest&)> plant;
  std::vector<std::string> lines;
};

std::vector<Plant> plants() {
  const std::string blanks39(39, ' '), blanks21(21, ' ');
  return {
      {"three firms with one code",
       [](ChecksTest& t) {
         t.add("firm", {{"COD", c("0001")}});
         t.add("firm", {{"COD", c("0001")}});
       },
       {"Firma: " + pad("0001", 7) + " este multipla !"}},
      {"two receipts with one number",
       [](ChecksTest& t) {
         t.receipt("990001");
         t.receipt("990001");
       },
       {"Numar receptie: 990001 este multiplu !"}},
      {"outputs of 9.5 against 10 issued; 10.0004 passes",
       [](ChecksTest& t) {
         t.receipt("990002");
         t.lot("990002", "CALC01", 10);
         t.lot("990002", "ZAH01", 10);
         t.invoice("990002");
         t.line("990002", "CALC01", "990002", 9.5);
         t.line("990002", "ZAH01", "990002", 10.0004);
       },
       {lotText("990002", "CALC01") + " --> iesiri in lot:      10.000",
        blanks39 + "suma iesiri  :       9.500"}},
      {"an output line without its invoice and one without its lot",
       [](ChecksTest& t) {
         t.receipt("990003");
         t.lot("990003", "CALC01", 0);
         t.line("990003", "CALC01", "990003", 1);
         t.invoice("990004");
         t.line("990004", "ZAH01", "990077", 0);
       },
       {lotText("990003", "CALC01") + " --> Factura:FAC  990003 lipseste",
        "Lotul de iesire: 990003 " + pad("CALC01", 15) + " " + pad("01", 4) +
            " 990003 --> lipseste factura",
        "Lotul de iesire: 990004 " + pad("ZAH01", 15) + " " + pad("01", 4) +
            " 990077 --> lipseste intrarea"}},
      {"a lot without its receipt and one in another currency",
       [](ChecksTest& t) {
         t.lot("990005", "CALC01", 0);
         t.receipt("990006", "EUR");
         t.lot("990006", "CALC01", 0, {{"MONEDA", c("USD")}});
       },
       {lotText("990005", "CALC01") + " --> Lipseste receptia:990005",
        lotText("990006", "CALC01") + " USD --> nu are moneda receptiei:EUR"}},
      {"accounting price and group differing (not on a CMPL lot)",
       [](ChecksTest& t) {
         t.receipt("990007");
         t.lot("990007", "CALC01", 2, {{"PCONT", n(5)}});
         t.lot("990007", "ZAH01", 1, {{"PCONT", n(5)}, {"METSTOC", c("CMPL")}});
         t.invoice("990007");
         t.line("990007", "CALC01", "990007", 1, {{"PUCONT", n(4)}});
         t.line("990007", "CALC01", "990007", 1, {{"PUCONT", n(5)}, {"GRUPA", c("ALIM")}});
         t.line("990007", "ZAH01", "990007", 1, {{"PUCONT", n(4)}});
       },
       {"Lotul de iesire: 990007 " + pad("CALC01", 15) + " 01   990007 --> PU Cont=       4.000",
        "Lotul de intrare:       " + pad("CALC01", 15) + " 01   990007 --> PU Cont=       5.000",
        "Lotul de iesire: 990007 " + pad("CALC01", 15) + " 01   990007 --> Grupa=ALIM  ",
        "Lotul de intrare:       " + pad("CALC01", 15) + " 01   990007 --> Grupa=MARF  "}},
      {"a cash row of type X, SUMAFAC against SUMA (not with O)",
       [](ChecksTest& t) {
         t.cash("990001", {{"TIPIP", c("X")}});
         t.cash("990002", {{"SUMA", n(100)}, {"SUMAFAC", n(90)}});
         t.cash("990003", {{"SUMA", n(100)}, {"SUMAFAC", n(90)}, {"CODL", c("O")}});
       },
       {"Incasare/Plata MIC   990001: Tip incorect: X",
        "Incasare MIC   990002 --> SUMA:             100.00",
        blanks21 + " --> SUMAFAC:           90.00"}},
      {"a collection of a number that is only a return",
       [](ChecksTest& t) {
         t.invoice("990008", {{"NRJUR", c("MVR")}});
         t.cash("990004",
                {{"NRFAC", c("990008")}, {"MONEDA", c("EUR")}, {"CODL", c("R")}, {"SUMA", n(0)}});
       },
       {"Incasarea MIC  /990004: factura 990008 este retur !"}},
      {"unknown unit, unknown locality, a Romanian locality without county",
       [](ChecksTest& t) {
         t.add("nomm", {{"COD", c("ZZ01")}, {"UM", c("XYZ")}});
         t.add("firm", {{"COD", c("0099")}, {"LOCALITATE", c("Atlantida")}});
         t.add("loc", {{"DENUM", c("Satu Nou")}, {"TARA", c("RO")}});
       },
       {"Cod: " + pad("ZZ01", 15) + " UM: XYZ inexistenta !",
        "Firma: " + pad("0099", 7) + " localitatea: " + pad("Atlantida", 20) + " inexistenta !",
        "Localitatea: " + pad("Satu Nou", 20) + " nu are judetul completat !"}},
      {"an item of an unknown group and one of an unknown VAT type",
       [](ChecksTest& t) {
         t.add("nomm", {{"COD", c("ZZ02")}, {"GRUPA", c("NIMIC")}});
         t.add("nomm", {{"COD", c("ZZ03")}, {"TVAPOZ", c("QQ")}});
       },
       {"Cod: " + pad("ZZ02", 15) + " grupa: " + pad("NIMIC", 6) + " inexistenta !",
        "Cod: " + pad("ZZ03", 15) + " TipTVA: " + pad("QQ", 6) + " inexistent !"}},
      {"an invoice of a missing partner",
       [](ChecksTest& t) {
         t.invoice("990009", {{"TIPBENEF", c("F")}, {"CODBENEF", c("0777")}});
       },
       {"Factura/iesire: FAC  990009 partener: F-0777    inexistent !"}},
  };
}

TEST_F(ChecksTest, TheCleanDemoLeavesTheHeaderAndTheStopLine) {
  bool whole = false;
  EXPECT_EQ(check(&whole), std::vector<std::string>{});
  EXPECT_TRUE(whole);
  EXPECT_EQ(errNrrw(ws->rt, false), 0);
}

TEST_F(ChecksTest, EachPlantedFaultAloneThenAllAtOnce) {
  std::vector<std::string> all;
  for (const Plant& p : plants()) {
    SCOPED_TRACE(p.what);
    fresh();
    ws->rt.declarePublic("APELBAT", Value::logical(true));
    p.plant(*this);
    EXPECT_EQ(check(), p.lines);
    all.insert(all.end(), p.lines.begin(), p.lines.end());
  }
  fresh();
  ws->rt.declarePublic("APELBAT", Value::logical(true));
  for (const Plant& p : plants()) p.plant(*this);
  std::vector<std::string> found = check();
  std::sort(found.begin(), found.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(found, all);
  EXPECT_EQ(errNrrw(ws->rt, false) > 0, true);
}

// QBRANU <dir> <arg> as a real process without a terminal (stdin closed, no
// TERM), under a timeout: its exit level and what it wrote.
struct Outcome {
  int level = -1;
  std::string out;
};
Outcome qbranu(const std::string& dir, const std::string& arg) {
  // QBRANU is built beside this test program.
  const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "QBRANU";
  const std::string out = dir + ".out";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || in < 0 || ::chdir("/tmp") != 0) ::_exit(100);
    ::dup2(in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::unsetenv("TERM");
    ::setenv("STATION", "B1", 1);
    const char* argv[] = {"timeout", "120", bin.c_str(), dir.c_str(), arg.c_str(), nullptr};
    ::execvp("timeout", const_cast<char* const*>(argv));
    ::_exit(101);
  }
  int st = 0;
  if (pid > 0) ::waitpid(pid, &st, 0);
  Outcome o;
  o.level = pid > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  (void)readWholeFile(Env::posix(), out, &o.out);
  return o;
}

// A workstation that died inside a journalled change: the journal is left.
void leaveJournal(const std::string& dir) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    {
      stock::testing::Workstation w(dir);
      table::Table& lots = w.t("lotm");
      Journal& j = runJournal(w.rt);
      if (!w.ok || !lots.lockFile().ok() || j.begin() != std::optional<bool>(true)) {
        code = 3;
      } else {
        (void)lots.goTo(1);
        j.write(lots, "lotm", 1, 'E');
        (void)lots.put(lots.fieldPos("OBS"), Value::chr("SCHIMBAT"));
        (void)lots.commit(true);
      }
      if (code == 0) ::_exit(0);  // dies before the end of the transaction
    }
    ::_exit(code);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  ASSERT_EQ(WEXITSTATUS(st), 0);
}

// The night run as a scheduler meets it: the exit level says whether the
// check ran whole and clean, and nothing waits for a user.
TEST_F(ChecksTest, UnattendedAsARealProcess) {
  ws.reset();
  for (const char* arg : {"/coer_gl", "/COER_GL"}) {
    const Outcome clean = qbranu(path, arg);
    EXPECT_EQ(clean.level, 0) << arg << ": " << clean.out;
  }
  // Three errors.
  ws = std::make_unique<stock::testing::Workstation>(path);
  add("firm", {{"COD", c("0001")}});
  add("firm", {{"COD", c("0001")}});
  cash("990001", {{"TIPIP", c("X")}});
  add("nomm", {{"COD", c("ZZ01")}, {"UM", c("XYZ")}});
  ws.reset();
  const Outcome three = qbranu(path, "/coer_gl");
  EXPECT_EQ(three.level, 1);
  EXPECT_NE(three.out.find("Verif.globala terminata cu erori.Nr.erori:      3"), std::string::npos)
      << three.out;
  // A table that cannot be opened: interrupted, never a success.
  ASSERT_TRUE(Env::posix().rename(path + "/FACR.DBF", path + "/FACR.BAK").ok());
  const Outcome missing = qbranu(path, "/coer_gl");
  EXPECT_EQ(missing.level, 1);
  EXPECT_NE(missing.out.find("Verificare coerenta globala intrerupta !"), std::string::npos)
      << missing.out;
  {
    // The report keeps what was found, with the interruptions, without "Stop".
    stock::testing::Workstation w(path);
    std::string report;
    ASSERT_TRUE(readWholeFile(Env::posix(), reportPath(w.rt), &report).ok());
    EXPECT_NE(report.find("Firma: 0001    este multipla !"), std::string::npos) << report;
    EXPECT_NE(report.find("           Verificare stocuri intrerupta !\r\n"
                          "           Verificare coerenta globala intrerupta !"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Stop  "), std::string::npos) << report;
  }
  ASSERT_TRUE(Env::posix().rename(path + "/FACR.BAK", path + "/FACR.DBF").ok());
  // A journal left by a crash ends the run at once.
  leaveJournal(path);
  const Outcome journal = qbranu(path, "/coer_gl");
  EXPECT_EQ(journal.level, 1);
  EXPECT_NE(journal.out.find(kLeftoverJournal), std::string::npos) << journal.out;
}

// The headless terminal that keeps every screen it was given: the progress
// window, which waits for no key, included.
class ShownScreens : public term::VirtualBackend {
 public:
  explicit ShownScreens(std::string* shown) : VirtualBackend(25, 80), shown_(shown) {}
  void present(const term::CellBuffer& b, int row, int col, int shape) override {
    for (int r = 0; r < b.rows(); ++r) *shown_ += b.rowText(r) + "\n";
    VirtualBackend::present(b, row, col, shape);
  }

 private:
  std::string* shown_;
};

// "- coerenta globala" chosen in the menu: its introduction and question,
// the progress window through the seven phases, then the report in the
// viewer with what the check found.
TEST_F(ChecksTest, TheGlobalCheckFromTheMenu) {
  add("firm", {{"COD", c("0001")}});
  add("firm", {{"COD", c("0001")}});
  Runtime& rt = ws->rt;
  rt.setVar("APELBAT", Value::logical(false));
  std::string shown;
  auto* vb = new ShownScreens(&shown);
  ui::Toolkit& tk =
      ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
  ui::FixedColourTable colours{ui::standardColourRows()};
  tk.setColourTable(&colours);
  registerUtilityFunctions(rt, tk);
  vb->keys({'D', key::Enter, key::Esc});
  const operations::MenuPlan plan = utilityMenu(rt, tk);
  EXPECT_EQ(plan.title, "Utilitar qVELTO");
  EXPECT_EQ(plan.firstEntry, 1);
  const operations::MainMenu menu = operations::buildMainMenu(rt, plan.pads, plan.rows);
  ASSERT_FALSE(menu.bar.empty());
  ASSERT_GE(menu.bar[0].items.size(), 2u);
  EXPECT_EQ(menu.bar[0].items[1].text, "- coerenta globala                   ");
  EXPECT_TRUE(menu.run(1, 2));
  EXPECT_EQ(vb->scriptLeft(), 0u);
  for (const char* text :
       {"VERIFICARE COERENTA GLOBALA", "Executati? [D/N] : ", "Coerenta globala",
        "Faza 1/7 -Coerenta unicitate coduri", "Faza 7/7 -Coerenta nomenclatoare", "\xDB",
        "Erori de coerenta globala", "Firma: 0001    este multipla !", "Stop  "})
    EXPECT_NE(shown.find(text), std::string::npos) << text;
  EXPECT_EQ(errNrrw(rt, false), 1);
  EXPECT_TRUE(ws->logged("Coerenta globala"));
}

TEST(CheckTexts, DuplicateEndingsAndTheProgressBar) {
  EXPECT_EQ(duplicateText("Firma", "A"), "Firma: A este multipla !");
  EXPECT_EQ(duplicateText("Numar receptie", "1"), "Numar receptie: 1 este multiplu !");
  EXPECT_EQ(duplicateText("Grupa de articole", "G"), "Grupa de articole: G este multipla !");
  EXPECT_EQ(duplicateText("Lot de stoc", "L"), "Lot de stoc: L este multiplu !");
  EXPECT_EQ(monitorBar(3, 1), "\xDB\xDB\xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0");
}

}  // namespace
}  // namespace qv::utility
