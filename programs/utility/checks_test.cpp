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
#include <map>

#include "core/interaction.h"
#include "core/journal_binding.h"
#include "core/scramble.h"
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

// Cuts as well as fills: a text longer than n loses its end, as it would in a field of that width.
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

// The headless terminal that keeps every screen it was given: the progress
// window, which waits for no key, included.
class ShownScreens : public term::VirtualBackend {
 public:
  // The string belongs to the test and must outlive this backend, which appends to it at every
  // present.
  explicit ShownScreens(std::string* shown) : VirtualBackend(25, 80), shown_(shown) {}
  // Each screen is added as lines of text before it is passed on, so a text that was overwritten a
  // moment later can still be found.
  void present(const term::CellBuffer& b, int row, int col, int shape) override {
    for (int r = 0; r < b.rows(); ++r) *shown_ += b.rowText(r) + "\n";
    VirtualBackend::present(b, row, col, shape);
  }

 private:
  std::string* shown_;
};

class ChecksTest : public stock::testing::Receipts {
 public:
  // With APELBAT true the checks run as called from another program, with no dialogue. The tests
  // that go through the menu or the printing set it to false first.
  void SetUp() override {
    Receipts::SetUp();
    ws->rt.declarePublic("APELBAT", Value::logical(true));
  }
  // The utility's functions over a headless screen whose screens are
  // collected in `shown`; its keys are the returned backend's.
  ShownScreens* utilityScreen(std::string* shown) {
    // The terminal takes ownership through the unique_ptr below; the raw pointer is kept only to
    // script keys and to ask how many are left, and is valid as long as that terminal.
    auto* vb = new ShownScreens(shown);
    tk =
        &ui::attachUi(ws->rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->setColourTable(&colours);
    registerUtilityFunctions(ws->rt, *tk);
    return vb;
  }
  ui::Toolkit* tk = nullptr;
  ui::FixedColourTable colours{ui::standardColourRows()};
  // The global check unattended: whether it ran whole, and the report's
  // lines between its "Start" and "Stop" lines (checked there).
  std::vector<std::string> check(bool* whole = nullptr) {
    (void)errNrrw(ws->rt, true);
    // The error count was restarted just above, so what errNrrw gives after this call belongs to
    // this run alone.
    const bool done = runGlobalCheck(ws->rt, false);
    if (whole) *whole = done;
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), reportPath(ws->rt), &text).ok());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      // The report's lines end in CR LF. A last line without them is taken up to the end of the
      // text, and a closing CR LF adds no empty line.
      const std::size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    EXPECT_GE(lines.size(), 5u);
    // The EXPECT above does not stop the function, so this return keeps the indexing below within
    // the vector.
    if (lines.size() < 5) return {};
    EXPECT_EQ(lines[0].rfind("Societatea:      ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Baza de date: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Statia de lucru: ", 0), 0u);
    EXPECT_EQ(lines[3], std::string(150, '-'));
    EXPECT_EQ(lines[4].rfind("Start ", 0), 0u);
    std::vector<std::string> found(lines.begin() + 5, lines.end());
    // Only a run that went to its end writes "Stop". After an interrupted one the last line is
    // kept, since it is a message and not the footer.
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
  // The extra fields follow the defaults, here and in the helpers below. Some plants give a
  // default field again, such as NRJUR "MVR" for a return, and count on the later value being the
  // one stored.
  void receipt(const char* nr, const char* currency = "", Fields more = {}) {
    Fields f = {{"NRJUR", c("MR")},
                {"NRTRAN", c(nr)},
                {"GEST", c("01")},
                {"MONEDA", c(currency)},
                {"STARE", c("V")}};
    for (auto& m : more) f.push_back(m);
    add("tran", std::move(f));
  }
  // A payable receipt of supplier F-0001 and a collectible invoice of
  // customer F-0001, with these totals.
  void payable(const char* nr, Fields more) {
    // Partner and CODL together are what lets the document be settled. A plain receipt() lacks
    // them, which the plant on VAT at payment uses to get its "platibil" message.
    Fields f = {{"TIPFURN", c("F")}, {"FURNIZOR", c("0001")}, {"CODL", c("F")}};
    for (auto& m : more) f.push_back(m);
    receipt(nr, "", std::move(f));
  }
  void collectible(const char* nr, Fields more) {
    Fields f = {{"TIPBENEF", c("F")}, {"CODBENEF", c("0001")}, {"CODL", c("F")}};
    for (auto& m : more) f.push_back(m);
    invoice(nr, std::move(f));
  }
  // A validated cash row in lei settling a document: a collection ("I") of
  // an invoice or a payment ("P") of a receipt's supplier invoice.
  void settle(const char* sheet, const char* type, const char* nr, const char* partner, double sum,
              Fields more = {}) {
    // SUMA and SUMAFAC are equal, so phase 4 has nothing to say about the amounts. TIPFACT is "F"
    // for a payment and blank for a collection, the same kind letter that ends PaidTotals::key.
    Fields f = {{"TIPIP", c(type)},
                {"NRFAC", c(nr)},
                {"TIPFACT", c(std::string(type) == "P" ? "F" : " ")},
                {"TIPPART", c("F")},
                {"PARTENER", c(partner)},
                {"SUMA", n(sum)},
                {"SUMAFAC", n(sum)}};
    for (auto& m : more) f.push_back(m);
    cash(sheet, std::move(f));
  }
  // The issued quantity goes into IESIRI, the figure phase 2 compares with the sum of the output
  // lines. A plant that wants phase 2 quiet must make the two agree.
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
  // NRFAC ties the line to its invoice; NRTRAN, CODMAT and GEST tie it to its lot. Leaving out
  // either partner gives a finding of phase 3.
  void line(const char* nr, const char* item, const char* receiptNr, double qty, Fields more = {}) {
    Fields f = {{"TIP", c("FAC")}, {"NRFAC", c(nr)},         {"CODMAT", c(item)},
                {"GEST", c("01")}, {"NRTRAN", c(receiptNr)}, {"GRUPA", c("MARF")},
                {"CANT", n(qty)}};
    for (auto& m : more) f.push_back(m);
    add("facr", std::move(f));
  }
  // A validated collection without a document number or amounts; each plant adds just the fields
  // its rule looks at.
  void cash(const char* sheet, Fields more) {
    Fields f = {{"NRJUR", c("MIC")}, {"NRFILA", c(sheet)}, {"TIPIP", c("I")}, {"STARE", c("V")}};
    for (auto& m : more) f.push_back(m);
    add("inc", std::move(f));
  }
};

// "Lotul: " + receipt + store + item as the stock check writes it.
std::string lotText(const char* nr, const char* item) {
  // The store is padded to 4 and the item to 15, because the report prints fields with their
  // blanks and the lines are compared whole.
  return std::string("Lotul: ") + nr + " " + pad("01", 4) + " " + pad(item, 15);
}

// An amount as the report right-aligns it.
std::string right(const std::string& s, std::size_t n) {
  // The test on the sizes is needed because they are unsigned: for a text longer than n the
  // subtraction would wrap to a huge count. Such a text is returned unchanged.
  return std::string(n > s.size() ? n - s.size() : 0, ' ') + s;
}

// A report line and the phase that writes it.
struct Line {
  // The phase is not part of the text; it serves to check the order of the lines when all plants
  // are in one database.
  int phase;
  std::string text;
};

// The lines are listed in the order the check writes them, since a plant alone is compared line by
// line, order included.
struct Plant {
  const char* what;
  std::function<void(ChecksTest&)> plant;
  std::vector<Line> lines;
};

// Each plant keeps to document numbers and codes that no other plant uses within the same table,
// apart from its own intended duplicates. A new plant must do so too: all of them also go into one
// database, where a shared number would add or remove findings.
std::vector<Plant> plants() {
  const std::string blanks39(39, ' '), blanks21(21, ' ');
  return {
      {"three firms with one code",
       [](ChecksTest& t) {
         // However many records share the code, one line is expected, because checkUniqueRow names
         // a repeated key once.
         t.add("firm", {{"COD", c("0001")}});
         t.add("firm", {{"COD", c("0001")}});
       },
       {{1, "Firma: " + pad("0001", 7) + " este multipla !"}}},
      {"two receipts with one number",
       [](ChecksTest& t) {
         t.receipt("990001");
         t.receipt("990001");
       },
       {{1, "Numar receptie: 990001 este multiplu !"}}},
      {"outputs of 9.5 against 10 issued; 10.0004 passes",
       [](ChecksTest& t) {
         // The first lot is off by 0.5 and is reported with both sums. The second is off by
         // 0.0004, which the comparison must let through as rounding.
         t.receipt("990002");
         t.lot("990002", "CALC01", 10);
         t.lot("990002", "ZAH01", 10);
         t.invoice("990002");
         t.line("990002", "CALC01", "990002", 9.5);
         t.line("990002", "ZAH01", "990002", 10.0004);
       },
       {{2, lotText("990002", "CALC01") + " --> iesiri in lot:      10.000"},
        {2, blanks39 + "suma iesiri  :       9.500"}}},
      {"an output line without its invoice and one without its lot",
       [](ChecksTest& t) {
         // The line without an invoice is seen from both sides: phase 2 comes to it from the lot,
         // phase 3 from the line itself. The lot has 0 issued although the line holds 1, and no
         // difference of sums is expected.
         t.receipt("990003");
         t.lot("990003", "CALC01", 0);
         t.line("990003", "CALC01", "990003", 1);
         // The opposite case: the invoice exists, but no lot has receipt 990077. The quantity is
         // 0.
         t.invoice("990004");
         t.line("990004", "ZAH01", "990077", 0);
       },
       {{2, lotText("990003", "CALC01") + " --> Factura:FAC  990003 lipseste"},
        {3, "Lotul de iesire: 990003 " + pad("CALC01", 15) + " " + pad("01", 4) +
                " 990003 --> lipseste factura"},
        {3, "Lotul de iesire: 990004 " + pad("ZAH01", 15) + " " + pad("01", 4) +
                " 990077 --> lipseste intrarea"}}},
      {"a lot without its receipt and one in another currency",
       [](ChecksTest& t) {
         // No receipt 990005 is added, so the lot has nothing to refer to. The next lot has its
         // receipt, but in EUR while the lot is in USD.
         t.lot("990005", "CALC01", 0);
         t.receipt("990006", "EUR");
         t.lot("990006", "CALC01", 0, {{"MONEDA", c("USD")}});
       },
       {{2, lotText("990005", "CALC01") + " --> Lipseste receptia:990005"},
        {2, lotText("990006", "CALC01") + " USD --> nu are moneda receptiei:EUR"}}},
      {"accounting price and group differing (not on a CMPL lot)",
       [](ChecksTest& t) {
         // The quantities agree, 1 + 1 against 2 and 1 against 1, so phase 2 stays silent. The
         // first line differs only in price, 4 against 5, and the second only in group; each gives
         // a pair of report lines, one for the output and one for the lot. The CMPL lot has the
         // same price difference and gives none.
         t.receipt("990007");
         t.lot("990007", "CALC01", 2, {{"PCONT", n(5)}});
         t.lot("990007", "ZAH01", 1, {{"PCONT", n(5)}, {"METSTOC", c("CMPL")}});
         t.invoice("990007");
         t.line("990007", "CALC01", "990007", 1, {{"PUCONT", n(4)}});
         t.line("990007", "CALC01", "990007", 1, {{"PUCONT", n(5)}, {"GRUPA", c("ALIM")}});
         t.line("990007", "ZAH01", "990007", 1, {{"PUCONT", n(4)}});
       },
       {{3,
         "Lotul de iesire: 990007 " + pad("CALC01", 15) + " 01   990007 --> PU Cont=       4.000"},
        {3,
         "Lotul de intrare:       " + pad("CALC01", 15) + " 01   990007 --> PU Cont=       5.000"},
        {3, "Lotul de iesire: 990007 " + pad("CALC01", 15) + " 01   990007 --> Grupa=ALIM  "},
        {3, "Lotul de intrare:       " + pad("CALC01", 15) + " 01   990007 --> Grupa=MARF  "}}},
      {"a cash row of type X, SUMAFAC against SUMA (not with O)",
       [](ChecksTest& t) {
         // Three separate rows: a type that is neither collection nor payment, amounts of 100 and
         // 90 that must be reported, and the same amounts with CODL "O", which are accepted.
         t.cash("990001", {{"TIPIP", c("X")}});
         t.cash("990002", {{"SUMA", n(100)}, {"SUMAFAC", n(90)}});
         t.cash("990003", {{"SUMA", n(100)}, {"SUMAFAC", n(90)}, {"CODL", c("O")}});
       },
       {{4, "Incasare/Plata MIC   990001: Tip incorect: X"},
        {4, "Incasare MIC   990002 --> SUMA:             100.00"},
        {4, blanks21 + " --> SUMAFAC:           90.00"}}},
      {"a collection of a number that is only a return",
       [](ChecksTest& t) {
         // The number is found, but only in journal MVR, so the message must say that it is a
         // return and not that it does not exist.
         t.invoice("990008", {{"NRJUR", c("MVR")}});
         t.cash("990004",
                {{"NRFAC", c("990008")}, {"MONEDA", c("EUR")}, {"CODL", c("R")}, {"SUMA", n(0)}});
       },
       {{4, "Incasarea MIC  /990004: factura 990008 este retur !"}}},
      {"a payment and a collection for another partner",
       [](ChecksTest& t) {
         // The amounts agree, 10 against 10, so phases 5 and 6 have nothing to add. Only the
         // partner differs, and the report gives it first as the cash record has it, then as the
         // document has it.
         t.payable("990010", {{"PLA", n(10)}});
         t.settle("990010", "P", "990010", "0002", 10);
         t.collectible("990024", {{"VALPLA", n(10)}});
         t.settle("990011", "I", "990024", "0003", 10);
       },
       {{4, "Plata    MIC  /990010 partener plata    --> 0002   "},
        {4, "Receptia 990010       partener furnizor --> 0001   "},
        {4, "Incasarea MIC  /990011 partener incasare --> 0003   "},
        {4, "Factura   990024       beneficiar        --> 0001   "}}},
      {"a collection of an internal number and of one that does not exist",
       [](ChecksTest& t) {
         // Journal MVI makes the first number internal. The second, 990099, is given to no invoice
         // by any plant, so it stays missing when all are planted together.
         t.invoice("990023", {{"NRJUR", c("MVI")}});
         t.cash("990016", {{"NRFAC", c("990023")}});
         t.cash("990017", {{"NRFAC", c("990099")}});
       },
       {{4, "Incasarea MIC  /990016: factura 990023 este interna !"},
        {4, "Incasarea MIC  /990017: factura 990099 inexistenta!"}}},
      {"a receipt and an invoice whose paid totals differ from their payments",
       [](ChecksTest& t) {
         // The receipt says 100 paid and the cash records give 80; the invoice says 50 and they
         // give 40. The invoice also has 10 of VAT due, while settle() records no VAT on the
         // collection, hence the second pair with 0.00.
         t.payable("990011", {{"PLA", n(100)}});
         t.settle("990012", "P", "990011", "0001", 80);
         t.collectible("990030", {{"VALPLA", n(50)}, {"TVAI", n(10)}});
         t.settle("990013", "I", "990030", "0001", 40);
       },
       {{5, "Total plati din receptia: 990011F " + right("100.00", 15) + " lei"},
        {5, "Suma plati:               " + std::string(8, ' ') + right("80.00", 15) + " lei"},
        {6, "Total incasari din factura: 990030  " + right("50.00", 15) + " lei"},
        {6, "Suma incasari:              " + std::string(8, ' ') + right("40.00", 15) + " lei"},
        {6, "Total TVA exigibil din factura:    990030  " + right("10.00", 15) + " lei"},
        {6, "Suma de pe incasari:               " + std::string(8, ' ') + right("0.00", 15) +
                " lei"}}},
      {"VAT due on collection: paid in full with VAT not due; not payable",
       [](ChecksTest& t) {
         // Paid in full, none of the 19.00 of VAT made due.
         t.payable("990013",
                   {{"OPTVA", c("Iz")}, {"VAL", n(119)}, {"TVA", n(19)}, {"PLA", n(119)}});
         // Payment and stored total are both 119, so the sums agree and only the VAT rule speaks:
         // all is paid, yet 19.00 is still not due.
         t.settle("990014", "P", "990013", "0001", 119);
         t.collectible(
             "990012",
             {{"OPTVA", c("Iz")}, {"VALINC", n(119)}, {"VALICM", n(19)}, {"VALPLA", n(119)}});
         t.settle("990015", "I", "990012", "0001", 119);
         // Paid in part: nothing to say yet.
         t.collectible(
             "990026",
             {{"OPTVA", c("Iz")}, {"VALINC", n(119)}, {"VALICM", n(19)}, {"VALPLA", n(50)}});
         // Here 50 of 119 is collected. VAT that is not yet due is normal at that point, so no
         // line is expected.
         t.settle("990018", "I", "990026", "0001", 50);
         // The VAT on collection on documents that cannot be settled.
         t.receipt("990014", "", {{"OPTVA", c("Iz")}});
         // Both documents were made without partner and CODL, so they cannot be settled, and a VAT
         // operation tied to payment contradicts that.
         t.invoice("990025", {{"OPTVA", c("Iz")}});
       },
       {{5, pad("Factura: 990013F platita integral, TVA neexigibil: ", 52) + right("19.00", 12) +
                " != 0"},
        {5, "Receptia: 990014: Operatia TVA la plata, documentul trebuie sa fie platibil !"},
        {6, "Factura: 990012  incasata integral, TVA neexigibil: " + right("19.00", 12) + " != 0"},
        {6,
         "Document iesire: MVF   990025: Operatia TVA la incasare, documentul trebuie sa fie "
         "incasabil !"}}},
      {"the fiscal-receipt rules",
       [](ChecksTest& t) {
         // Nine invoices and seven lines. 990020, 990021 and 990027 are the accepted combinations
         // and must give nothing, while 990022 breaks two rules at once and gives two lines.
         t.invoice("990015", {{"CODL", c("c")}});
         t.invoice("990016", {{"CODL", c("b")}, {"CIF", c("RO123")}, {"NRRS", c("AB 000016")}});
         t.invoice("990017", {{"CIF", c("RO123")}});
         t.invoice("990018", {{"CODL", c("c")}, {"CIF", c("RO123")}, {"NRRS", c("AB 000018")}});
         t.invoice("990019", {{"CODL", c("b")}, {"CIF", c("0")}});
         t.invoice("990020", {{"CODL", c("c")}, {"CIF", c("0")}});
         t.invoice("990021", {{"CODL", c("b")}, {"CIF", c("0")}, {"NRRS", c("AB 000021")}});
         t.invoice("990022", {{"CODL", c("b")}});
         // Only the series: no special number.
         t.invoice("990027", {{"CODL", c("c")}, {"CIF", c("RO123")}, {"NRRS", c("AB ")}});
       },
       {{6, "Document iesire: MVF   990015: Bon fiscal cu campul CIF vid !"},
        {6, "Document iesire: MVF   990016: Factura aditionala la bonul fiscal si CIF#0 !"},
        {6, "Document iesire: MVF   990017: Bon fiscal cu CIF si \"c\" absent din CODL !"},
        {6, "Document iesire: MVF   990018: Bon fiscal cu CIF si Numar regim special completat !"},
        {6,
         "Document iesire: MVF   990019: Factura aditionala la bonul fiscal fara numar (numarul "
         "necompletat in campul NRRS) !"},
        {6, "Document iesire: MVF   990022: Bon fiscal cu campul CIF vid !"},
        {6,
         "Document iesire: MVF   990022: Factura aditionala la bonul fiscal fara numar (numarul "
         "necompletat in campul NRRS) !"}}},
      {"unknown unit, unknown locality, a Romanian locality without county",
       [](ChecksTest& t) {
         // Each record breaks one reference: a unit that is in no record of um, a locality missing
         // from loc, and a locality of country RO without its county.
         t.add("nomm", {{"COD", c("ZZ01")}, {"UM", c("XYZ")}});
         t.add("firm", {{"COD", c("0099")}, {"LOCALITATE", c("Atlantida")}});
         t.add("loc", {{"DENUM", c("Satu Nou")}, {"TARA", c("RO")}});
       },
       {{7, "Cod: " + pad("ZZ01", 15) + " UM: XYZ inexistenta !"},
        {7,
         "Firma: " + pad("0099", 7) + " localitatea: " + pad("Atlantida", 20) + " inexistenta !"},
        {7, "Localitatea: " + pad("Satu Nou", 20) + " nu are judetul completat !"}}},
      {"an item of an unknown group and one of an unknown VAT type",
       [](ChecksTest& t) {
         // The two faults are on separate items, so each message can be traced to one field: GRUPA
         // on ZZ02, TVAPOZ on ZZ03.
         t.add("nomm", {{"COD", c("ZZ02")}, {"GRUPA", c("NIMIC")}});
         t.add("nomm", {{"COD", c("ZZ03")}, {"TVAPOZ", c("QQ")}});
       },
       {{7, "Cod: " + pad("ZZ02", 15) + " grupa: " + pad("NIMIC", 6) + " inexistenta !"},
        {7, "Cod: " + pad("ZZ03", 15) + " TipTVA: " + pad("QQ", 6) + " inexistent !"}}},
      {"an invoice of a missing partner",
       [](ChecksTest& t) {
         // The partner is written as kind, "-" and code, the form partnerExists takes; the code
         // keeps its blanks up to 7 characters.
         t.invoice("990009", {{"TIPBENEF", c("F")}, {"CODBENEF", c("0777")}});
       },
       {{7, "Factura/iesire: FAC  990009 partener: F-0777    inexistent !"}}},
  };
}

// The base for the tests below: the demo data gives no finding of its own, so every line they see
// comes from what they added.
TEST_F(ChecksTest, TheCleanDemoLeavesTheHeaderAndTheStopLine) {
  bool whole = false;
  EXPECT_EQ(check(&whole), std::vector<std::string>{});
  EXPECT_TRUE(whole);
  EXPECT_EQ(errNrrw(ws->rt, false), 0);
}

TEST_F(ChecksTest, EachPlantedFaultAloneThenAllAtOnce) {
  std::vector<std::string> all;
  std::map<std::string, int> phaseOf;
  for (const Plant& p : plants()) {
    SCOPED_TRACE(p.what);
    // Every plant starts from a new database, so nothing remains from the one before. APELBAT must
    // then be declared again.
    fresh();
    ws->rt.declarePublic("APELBAT", Value::logical(true));
    p.plant(*this);
    std::vector<std::string> lines;
    for (const Line& l : p.lines) {
      lines.push_back(l.text);
      // Keyed by the text alone, which works because no line is expected from two different
      // phases.
      phaseOf[l.text] = l.phase;
    }
    EXPECT_EQ(check(), lines);
    all.insert(all.end(), lines.begin(), lines.end());
  }
  fresh();
  ws->rt.declarePublic("APELBAT", Value::logical(true));
  for (const Plant& p : plants()) p.plant(*this);
  std::vector<std::string> found = check();
  // The phases one after the other, then the same lines as each alone.
  int phase = 0;
  for (const std::string& l : found) {
    const auto at = phaseOf.find(l);
    // A line no plant announced is passed over here, where only the order matters; the comparison
    // of the sorted lists below still fails on it.
    if (at == phaseOf.end()) continue;
    EXPECT_GE(at->second, phase) << l;
    phase = std::max(phase, at->second);
  }
  // Within a phase the lines of different plants mix in the order the tables are read, so both
  // lists are sorted. They remain vectors and not sets: a line written twice, or once too few, is
  // still noticed.
  std::sort(found.begin(), found.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(found, all);
  EXPECT_EQ(errNrrw(ws->rt, false) > 0, true);
}

// QBRANU <dir> <arg> as a real process without a terminal (stdin closed, no
// TERM), under a timeout, H_PASSFILE naming passFile when given: its exit
// level and what it wrote.
struct Outcome {
  // Stays -1 when the fork fails or the process ends by a signal, so it can never pass for one of
  // the expected levels 0 and 1.
  int level = -1;
  std::string out;
};
Outcome qbranu(const std::string& dir, const std::string& arg, const std::string& passFile = "") {
  // QBRANU is built beside this test program.
  const std::string bin = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "QBRANU";
  // The output goes beside the database directory and not into it, so the run does not find a
  // strange file among its tables.
  const std::string out = dir + ".out";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Everything from here to the exec happens in the child, which leaves by _exit so as not to
    // run the test program's own exit handlers or write its buffers a second time. Levels 100 and
    // 101 mark a failed set-up or exec.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (fd < 0 || in < 0 || ::chdir("/tmp") != 0) ::_exit(100);
    ::dup2(in, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::unsetenv("TERM");
    ::unsetenv("H_PASSFILE");
    // Set only when asked for, after the variable inherited from the test's own environment was
    // removed; otherwise the case without a named file would depend on who runs the tests.
    if (!passFile.empty()) ::setenv("H_PASSFILE", passFile.c_str(), 1);
    ::setenv("STATION", "B1", 1);
    // The timeout of 120 seconds turns a run that waits for a key into a failed test instead of
    // one that never ends.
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
  // The change is made in a child process, so that it can die without taking the test along. The
  // exit code tells the parent whether the change was really made.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 0;
    {
      stock::testing::Workstation w(dir);
      table::Table& lots = w.t("lotm");
      Journal& j = runJournal(w.rt);
      // begin() gives an optional, and only an engaged true counts as a started transaction. On
      // failure, code 3 reaches the parent and the test stops there.
      if (!w.ok || !lots.lockFile().ok() || j.begin() != std::optional<bool>(true)) {
        code = 3;
      } else {
        (void)lots.goTo(1);
        // The journal entry comes before the record is changed, so what is left behind covers a
        // change already committed to the table.
        j.write(lots, "lotm", 1, 'E');
        (void)lots.put(lots.fieldPos("OBS"), Value::chr("SCHIMBAT"));
        (void)lots.commit(true);
      }
      // Must stay inside the block: _exit here skips the Workstation's destructor, which would
      // otherwise close things in good order and defeat the purpose.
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
  // The test's own workstation is closed first, so the child process has the database to itself.
  ws.reset();
  // The argument must work in either case.
  for (const char* arg : {"/coer_gl", "/COER_GL"}) {
    const Outcome clean = qbranu(path, arg);
    EXPECT_EQ(clean.level, 0) << arg << ": " << clean.out;
  }
  // Three errors.
  ws = std::make_unique<stock::testing::Workstation>(path);
  // The expected count is 3: the repeated firm code counts once although two records are added,
  // then the cash type and the unknown unit.
  add("firm", {{"COD", c("0001")}});
  add("firm", {{"COD", c("0001")}});
  cash("990001", {{"TIPIP", c("X")}});
  add("nomm", {{"COD", c("ZZ01")}, {"UM", c("XYZ")}});
  // Closed again before the child starts, so that it reads the added records from the files.
  ws.reset();
  const Outcome three = qbranu(path, "/coer_gl");
  EXPECT_EQ(three.level, 1);
  EXPECT_NE(three.out.find("Verif.globala terminata cu erori.Nr.erori:      3"), std::string::npos)
      << three.out;
  // A table that cannot be opened: interrupted, never a success.
  ASSERT_TRUE(Env::posix().rename(path + "/FACR.DBF", path + "/FACR.BAK").ok());
  // Level 1 is the same as for a run with errors; the text tells the two apart.
  const Outcome missing = qbranu(path, "/coer_gl");
  EXPECT_EQ(missing.level, 1);
  EXPECT_NE(missing.out.find("Verificare coerenta globala intrerupta !"), std::string::npos)
      << missing.out;
  {
    // The report keeps what was found, with the interruptions, without "Stop".
    stock::testing::Workstation w(path);
    std::string report;
    ASSERT_TRUE(readWholeFile(Env::posix(), reportPath(w.rt), &report).ok());
    // Phase 1 ended before the missing table was needed, so its finding must still be in the
    // report. Then come the two messages from the inside out, first the stock check's and then the
    // global one's.
    EXPECT_NE(report.find("Firma: 0001    este multipla !"), std::string::npos) << report;
    EXPECT_NE(report.find("           Verificare stocuri intrerupta !\r\n"
                          "           Verificare coerenta globala intrerupta !"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Stop  "), std::string::npos) << report;
  }
  // The table is put back first, so that the next run can fail only because of the journal.
  ASSERT_TRUE(Env::posix().rename(path + "/FACR.BAK", path + "/FACR.DBF").ok());
  // A journal left by a crash ends the run at once.
  leaveJournal(path);
  const Outcome journal = qbranu(path, "/coer_gl");
  EXPECT_EQ(journal.level, 1);
  EXPECT_NE(journal.out.find(kLeftoverJournal), std::string::npos) << journal.out;
}

// A database with an application password: the night run takes it from
// the file H_PASSFILE names, which only its owner may read, and never
// waits at the prompt; the password is shown nowhere.
TEST_F(ChecksTest, UnattendedOverAPasswordProtectedDatabase) {
  // The password is stored encoded, in capitals and padded with blanks, in the record whose CODE
  // is "M". The record is locked for the change and released after the flush, before any child
  // process opens the database.
  ASSERT_TRUE(h_UseAlias(ws->rt, {"apl"}));
  table::Table& apl = ws->t("apl");
  bool found = false;
  for ((void)apl.goTop(); !apl.eof() && !found; (void)apl.skip(1)) {
    if (apl.get(apl.fieldPos("CODE")).str() != "M") continue;
    found = true;
    ASSERT_TRUE(apl.lockRecord().ok());
    ASSERT_TRUE(apl.put(apl.fieldPos("PW1"), Value::chr(h_Encode("TAINA     "))).ok());
    ASSERT_TRUE(apl.flush().ok());
    ASSERT_TRUE(apl.unlockAll().ok());
  }
  ASSERT_TRUE(found);
  // Asked for now because it needs the runtime, which the next line gives up.
  const std::string report = reportPath(ws->rt);
  ws.reset();
  const std::string file = path + ".parola";
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
    int mode;
    bool named;
    int level;
    // An empty text is found in any output, so the successful case asks for nothing here and rests
    // on its level and on the report.
    const char* text;  // in the output
  };
  // Each refused case differs from the accepted one in one respect: the name, the file, its mode
  // or its content. The accepted file also ends in CR LF and is in lower case, so the line end and
  // the case of the letters must not matter.
  const Case cases[] = {
      {"no file named", "taina\n", 0600, false, 1,
       "Baza de date cere parola: fisierul ei nu este numit (H_PASSFILE) !"},
      {"a missing file", nullptr, 0600, true, 1, "Fisierul parolei (H_PASSFILE) nu exista !"},
      {"a file others may read", "taina\n", 0644, true, 1,
       "Fisierul parolei (H_PASSFILE) poate fi citit si de altii decat proprietarul !"},
      {"a wrong password", "altceva\n", 0600, true, 1, "Parola eronata !"},
      {"the right one, typed in lower case", "taina\r\n", 0600, true, 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::filesystem::remove(file);
    // The report of an earlier case must go, since its presence after the run is the proof that
    // the check ran.
    std::filesystem::remove(report);
    if (k.content) {
      ASSERT_TRUE(writeWholeFile(Env::posix(), file, k.content).ok());
      ASSERT_TRUE(Env::posix().setMode(file, k.mode).ok());
    }
    const Outcome o = qbranu(path, "/coer_gl", k.named ? file : "");
    EXPECT_EQ(o.level, k.level) << o.out;
    EXPECT_NE(o.out.find(k.text), std::string::npos) << o.out;
    // Looked for in both spellings, as typed in the file and as stored, whatever the result of the
    // run.
    EXPECT_EQ(o.out.find("taina"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("TAINA"), std::string::npos) << o.out;
    // Only the right password lets the check run.
    EXPECT_EQ(std::filesystem::exists(report), k.level == 0) << report;
  }
}

// "- coerenta globala" chosen in the menu: its introduction and question,
// the progress window through the seven phases, then the report in the
// viewer with what the check found.
TEST_F(ChecksTest, TheGlobalCheckFromTheMenu) {
  add("firm", {{"COD", c("0001")}});
  add("firm", {{"COD", c("0001")}});
  Runtime& rt = ws->rt;
  // Now the check is called as by a user, so it asks its question and shows the report at the end.
  rt.setVar("APELBAT", Value::logical(false));
  std::string shown;
  ShownScreens* vb = utilityScreen(&shown);
  // D answers the [D/N] question. That no key is left over afterwards shows that the dialogue
  // asked for exactly these.
  vb->keys({'D', key::Enter, key::Esc});
  const operations::MenuPlan plan = utilityMenu(rt, *tk);
  EXPECT_EQ(plan.title, "Utilitar qVELTO");
  EXPECT_EQ(plan.firstEntry, 1);
  const operations::MainMenu menu = operations::buildMainMenu(rt, plan.pads, plan.rows);
  ASSERT_FALSE(menu.bar.empty());
  // The run below counts pads and entries from 1, so run(1, 2) is bar[0].items[1], the entry whose
  // text is checked next.
  ASSERT_GE(menu.bar[0].items.size(), 2u);
  EXPECT_EQ(menu.bar[0].items[1].text, "- coerenta globala                   ");
  EXPECT_TRUE(menu.run(1, 2));
  EXPECT_EQ(vb->scriptLeft(), 0u);
  // The texts come from different moments: the introduction, the question, the progress window and
  // the viewer. They are looked for in all the screens collected, not in the last one; "\xDB" is a
  // filled cell of the progress bar.
  for (const char* text :
       {"VERIFICARE COERENTA GLOBALA", "Executati? [D/N] : ", "Coerenta globala",
        "Faza 1/7 -Coerenta unicitate coduri", "Faza 7/7 -Coerenta nomenclatoare", "\xDB",
        "Erori de coerenta globala", "Firma: 0001    este multipla !", "Stop  "})
    EXPECT_NE(shown.find(text), std::string::npos) << text;
  EXPECT_EQ(errNrrw(rt, false), 1);
  EXPECT_TRUE(ws->logged("Coerenta globala"));
}

// LST_COER to DISC: its list file would be COER.LST, the report itself; the
// list is refused with the reason and the report stays whole.
TEST_F(ChecksTest, TheReportPrintedToDiscStaysWhole) {
  // The report needs some content, so that losing it would show. It is made by an unattended run
  // while APELBAT is still true.
  add("firm", {{"COD", c("0001")}});
  add("firm", {{"COD", c("0001")}});
  (void)check();
  std::string before;
  ASSERT_TRUE(readWholeFile(Env::posix(), reportPath(ws->rt), &before).ok());
  Runtime& rt = ws->rt;
  rt.setVar("APELBAT", Value::logical(false));
  std::string shown;
  ShownScreens* vb = utilityScreen(&shown);
  vb->keys({key::CtrlY});
  vb->type("DISC");
  vb->keys({key::Enter, key::Esc});
  // Called as a formula, the way a menu entry would reach it; false means that the list was given
  // up.
  EXPECT_FALSE(rt.eval("LST_COER()").logical());
  EXPECT_EQ(vb->scriptLeft(), 0u);
  std::string after;
  ASSERT_TRUE(readWholeFile(Env::posix(), reportPath(rt), &after).ok());
  // The whole file is compared, so a report that was emptied, shortened or written to again would
  // be noticed.
  EXPECT_EQ(after, before);
  EXPECT_NE(after.find("Firma: 0001    este multipla !"), std::string::npos);
  EXPECT_NE(shown.find("Fisierul COER.LST este fisierul listat ! Listare abandonata"),
            std::string::npos)
      << shown;
}

// INC_VERST by formula: one document's payments against the totals given,
// its findings in the report as the check writes them; with the purge's five
// arguments it refuses and writes nothing.
TEST_F(ChecksTest, OneDocumentsPaymentsByFormula) {
  payable("990011", {{"PLA", n(100)}});
  settle("990012", "P", "990011", "0001", 80);
  Runtime& rt = ws->rt;
  std::string shown;
  (void)utilityScreen(&shown);
  std::string said;
  CoreUiHooks hooks;
  // Catches the refusal, which goes to the user as a message and not into the report. The string
  // is captured by reference and cleared before each case.
  hooks.message = [&said](std::string_view m) { said = m; };
  setCoreUiHooks(rt, hooks);
  const std::string sumLine =
      "Suma plati:               " + std::string(8, ' ') + right("80.00", 15) + " lei";
  // Against a payment of 80, a total of 100 gives two lines and a total of 80 none. Findings do
  // not make the result false; the refused call with five arguments does.
  const struct {
    const char* call;
    bool result;
    std::vector<std::string> lines;
    const char* refusal;
  } cases[] = {
      {"INC_VERST('990011F', 0, '   ', 100, 0, 0)",
       true,
       {"Total plati din receptia: 990011F " + right("100.00", 15) + " lei", sumLine},
       ""},
      {"INC_VERST('990011F', 0, '   ', 80, 0, 0)", true, {}, ""},
      {"INC_VERST('990011F', 0, '   ', 100, @X_OK)",
       false,
       {},
       "INC_VERST() -se executa numai in cadrul stergerii documentelor !"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.call);
    said.clear();
    (void)errNrrw(rt, true);
    ASSERT_TRUE(rt.eval("X_SETMES()").logical());
    // Set to true before each call and looked at again at the end: the refusal must not change the
    // variable it was given by reference.
    rt.setVar("X_OK", Value::logical(true));
    EXPECT_EQ(rt.eval(k.call).logical(), k.result);
    (void)rt.eval("X_SETMES()");
    std::string text;
    ASSERT_TRUE(readWholeFile(Env::posix(), reportPath(rt), &text).ok());
    std::vector<std::string> found;
    // Starts at the "Start" line and skips it, then takes each line up to its CR LF. The loop ends
    // when nothing follows the last one.
    for (std::size_t at = text.find("\r\nStart "); at != std::string::npos;) {
      at = text.find("\r\n", at + 2);
      if (at == std::string::npos || at + 2 >= text.size()) break;
      const std::size_t end = text.find("\r\n", at + 2);
      found.push_back(text.substr(at + 2, end - at - 2));
    }
    // The footer is no finding; it is dropped if there is one, so the comparison holds with or
    // without it.
    if (!found.empty() && found.back().rfind("Stop  ", 0) == 0) found.pop_back();
    EXPECT_EQ(found, k.lines);
    EXPECT_EQ(said, k.refusal);
    EXPECT_TRUE(rt.getVar("X_OK").logical());
  }
}

// The labels of several words show that the first word decides: "Grupa de articole" ends in "e"
// but takes the feminine form.
TEST(CheckTexts, DuplicateEndingsAndTheProgressBar) {
  EXPECT_EQ(duplicateText("Firma", "A"), "Firma: A este multipla !");
  EXPECT_EQ(duplicateText("Numar receptie", "1"), "Numar receptie: 1 este multiplu !");
  EXPECT_EQ(duplicateText("Grupa de articole", "G"), "Grupa de articole: G este multipla !");
  EXPECT_EQ(duplicateText("Lot de stoc", "L"), "Lot de stoc: L este multiplu !");
  // One part of three fills 4 of the bar's 12 cells; the other 8 show the light shade.
  EXPECT_EQ(monitorBar(3, 1), "\xDB\xDB\xDB\xDB\xB0\xB0\xB0\xB0\xB0\xB0\xB0\xB0");
}

}  // namespace
}  // namespace qv::utility
