// The printed sheet of a journal: the register and the borderou of a closed
// sheet against golden texts, and the sheets they refuse.
#include <gtest/gtest.h>

#include "cash/cash_lists.h"
#include "cash/cash_testkit.h"
#include "platform/os/textfile.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::golden;
using testing::n;

// Loads journal sheets written row by row and compares the printed lines with stored texts, for a
// lei register and a currency borderou, and checks the refusals of loadSheet. The row helper
// writes a collection, a payment or a balance, depending on kind, with the document date equal to
// the row's date. The tests call the loading and line functions directly, so no print job or
// screen takes part.
class CashLists : public testing::Cash {
 protected:
  void row(const char* journal, const char* sheet, int day, const char* kind, const char* type,
           const char* number, double lei, double currency = 0, const char* settled = "",
           const char* explanation = "", const char* currencyCode = "") {
    addRow({{"NRJUR", c(journal)},
            {"NRFILA", c(sheet)},
            {"DATA", d(day)},
            {"TIPIP", c(kind)},
            {"TIPDOC", c(type)},
            {"MODEL", c("A")},
            {"NRDOC", c(number)},
            {"DATADOC", d(day)},
            {"NRFAC", c(settled)},
            {"OBS1FAC", c(explanation)},
            {"MONEDA", c(currencyCode)},
            {"SUMA", n(lei)},
            {"SUMAVAL", n(currency)},
            {"STARE", c("V  ")}});
  }
  // Ends every line with a newline, as printSheet does when it puts the body together.
  static std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
};

TEST_F(CashLists, TheRegisterOfALeiSheetAddsUpToTheCent) {
  row("MIC  ", "240001", 4, "I", "CHIT ", "240001", 1190.10, 0, "000201", "Fact.000201-04.03");
  row("MIC  ", "240001", 5, "P", "DISP ", "240002", 300.05, 0, "", "Avans salariu");
  row("MIC  ", "240001", 5, "I", "CHIT ", "240003/01", 0.35);
  // The balance row closes the sheet but is not one of its printed rows, so the period below ends
  // on the 5th although this row is dated the 6th.
  row("MIC  ", "240001", 6, "S", "SOLD ", "--------------------", 5890.40);
  SheetPrint s;
  ASSERT_EQ(loadSheet(ws->rt, "MIC", "240001", &s), "");
  EXPECT_EQ(joined(registerTitles(s)),
            "Registru - MIC\n"
            "Perioada: 04/03/2024-05/03/2024\n"
            "Nr.fila: 240001\n");
  EXPECT_EQ(joined(registerLines(s)), golden("register_lei.txt"));
}

TEST_F(CashLists, TheBorderouOfACurrencySheetShowsTheRate) {
  // Both rows give the rate 4.9750: 4975 / 1000 and 995 / 200. The currency code makes the journal
  // a foreign one.
  row("MIB  ", "240001", 4, "I", "INCB ", "1", 4975.00, 1000, "", "Incasare", "EUR");
  row("MIB  ", "240001", 4, "P", "PLB  ", "2", 995.00, 200, "", "Plata", "EUR");
  row("MIB  ", "240001", 4, "S", "SOLD ", "--------------------", 8930.00, 1800, "", "", "EUR");
  SheetPrint s;
  ASSERT_EQ(loadSheet(ws->rt, "MIB", "240001", &s), "");
  EXPECT_TRUE(s.foreign);
  // All rows have the same date, so the title has a single "Data:" in place of a period.
  EXPECT_EQ(joined(borderouTitles(s)), "Borderou - MIB\nData: 04/03/24\nNr.: 240001\n");
  EXPECT_EQ(joined(borderouLines(s)), golden("borderou_eur.txt"));
}

TEST_F(CashLists, ASheetIsPrintedOnlyClosedWithItsPreviousSheetClosed) {
  // Without an "S" row the sheet counts as open, while 240009 has no rows and is refused earlier,
  // with the other message.
  row("MIC  ", "240001", 4, "I", "CHIT ", "240001", 10);
  SheetPrint s;
  EXPECT_EQ(loadSheet(ws->rt, "MIC", "240001", &s), "Fila nu este inchisa !");
  EXPECT_EQ(loadSheet(ws->rt, "MIC", "240009", &s),
            "Nu exista incasari/plati pentru fila aleasa !");
  // A sheet after an open one.
  row("MIC  ", "240002", 7, "I", "CHIT ", "240002", 20);
  // Sheet 240002 is closed by this row, but the row before its first one is the collection of
  // 240001 and not a balance, so the previous sheet is reported.
  row("MIC  ", "240002", 7, "S", "SOLD ", "--------------------", 5030);
  EXPECT_EQ(loadSheet(ws->rt, "MIC", "240002", &s), "Fila precedenta nu este inchisa !");
}

}  // namespace
}  // namespace qv::cash
