// The global check over the demo database: clean first, then each planted
// fault alone with the exact report lines it gives, then all of them at
// once (the lines in phase order between the header and "Stop").
#include "programs/utility/checks.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/journal_binding.h"
#include "platform/os/textfile.h"
#include "programs/utility/check_output.h"
#include "programs/utility/utility_run.h"
#include "stock/stock_testkit.h"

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

TEST(CheckTexts, DuplicateEndingsAndTheProgressBar) {
  EXPECT_EQ(duplicateText("Firma", "A"), "Firma: A este multipla !");
  EXPECT_EQ(duplicateText("Numar receptie", "1"), "Numar receptie: 1 este multiplu !");
  EXPECT_EQ(duplicateText("Grupa de articole", "G"), "Grupa de articole: G este multipla !");
  EXPECT_EQ(duplicateText("Lot de stoc", "L"), "Lot de stoc: L este multiplu !");
  EXPECT_EQ(monitorBar(3, 1), "\xDB\xDB\xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0");
}

}  // namespace
}  // namespace qv::utility
