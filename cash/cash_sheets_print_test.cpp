// The user sheet print: the dialog's checks of the sheets, the sheets
// proposed, the walk's report.
#include <gtest/gtest.h>

#include "cash/cash_sheets_print.h"
#include "cash/cash_testkit.h"
#include "cash/register_sheets.h"
#include "core/submemo_port.h"
#include "entity/record/run_tables.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::n;

class SheetPrint : public testing::Cash {
 protected:
  void SetUp() override {
    testing::Cash::SetUp();
    row("240001", 4, "I", 10);
    row("240001", 6, "P", 5);
    row("240001", 6, "S", 5005);
    row("240002", 7, "S", 5005);  // a sheet of its balance only
    row("240003", 8, "I", 1);
  }
  void row(const char* sheet, int day, const char* kind, double lei) {
    addRow({{"NRJUR", c("MIC  ")},
            {"NRFILA", c(sheet)},
            {"DATA", d(day)},
            {"TIPIP", c(kind)},
            {"TIPDOC", c(kind[0] == 'S' ? "SOLD " : "CHIT ")},
            {"NRDOC", c("1")},
            {"SUMA", n(lei)}});
  }
};

TEST_F(SheetPrint, TheDialogRefusesAMissingSheetAndAReversedRange) {
  EXPECT_EQ(sheetRangeError(inc(), "MIC  ", "240001", "240003"), "");
  EXPECT_EQ(sheetRangeError(inc(), "MIC  ", "240003", "240001"),
            "Fila de la nu este <= Fila pana la!");
  EXPECT_EQ(sheetRangeError(inc(), "MIC  ", "240001", "240009"), "Fila inexistenta!");
  EXPECT_EQ(sheetRangeError(inc(), "MIB  ", "240001", "240001"), "Fila inexistenta!");
}

TEST_F(SheetPrint, ScriptsAskForTheSheetsThroughTheDialog) {
  addType("MIC  ", "FILA ", "", "");  // the journal's sheet form, model "A"
  scripts::testing::RecordingScreen screen(ws->rt);
  for (const char* v : {"F1", "F2"}) ws->rt.declarePrivate(v, c("240001"));
  // The model kept; the first sheet kept, the second typed: 240003.
  screen.vb->keys({key::Enter, key::Enter});
  screen.vb->type("240003");
  screen.vb->keys({key::Enter});
  EXPECT_TRUE(ws->rt.eval("GET_PFILAP(@F1, @F2)", Reach::Script).logical());
  EXPECT_TRUE(screen.shown("Listare selectiva - Fila utilizator"));
  EXPECT_EQ(ws->rt.getVar("F1").str() + "-" + ws->rt.getVar("F2").str(), "240001-240003");
  // A reversed range is refused on the second sheet; Esc leaves them.
  // (A sheet typed to the field's end goes on to the next field; on the
  // last one Enter accepts it.)
  screen.vb->keys({key::Enter, key::CtrlY});
  screen.vb->type("240003");
  screen.vb->keys({key::CtrlY});
  screen.vb->type("240001");
  screen.vb->keys({key::Enter, key::Esc});
  EXPECT_FALSE(ws->rt.eval("GET_PFILAP(@F1, @F2)", Reach::Script).logical());
  // The second sheet's first date followed it.
  EXPECT_TRUE(screen.shown("pana la: 240003  / 2024.03.08"));
  EXPECT_TRUE(screen.shown("Fila de la nu este <= Fila pana la!"));
  EXPECT_EQ(ws->rt.getVar("F2").str(), "240003");
}

TEST_F(SheetPrint, TheMonthProposesItsFirstAndLastSheet) {
  table::Table& t = inc();
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(c("MIC  240002"), table::SeekMode::Soft).ok());
  const SheetRange one = sheetRange(t, "MIC  ", false);
  EXPECT_EQ(one.from + "-" + one.to, "240002-240002");
  const SheetRange month = sheetRange(t, "MIC  ", true);
  EXPECT_EQ(month.from + "-" + month.to, "240000-240003");
  EXPECT_EQ(rundata::text(t, "NRFILA"), "240002");  // the table stays
}

TEST_F(SheetPrint, TheWalkReportsEmptySheetsAndTheFaultsThatStopASheet) {
  std::vector<std::string> printed;
  const std::vector<std::string> report =
      walkSheets(inc(), "MIC  ", "240001", "240003", true,
                 [&](const std::string& sheet, Date first, Date last) -> std::string {
                   printed.push_back(sheet + " " + std::to_string(first.dayOfMonth()) + "-" +
                                     std::to_string(last.dayOfMonth()));
                   return sheet == "240003" ? "**  MVF  /000999 -factura INEXISTENTA !" : "";
                 });
  EXPECT_EQ(printed, (std::vector<std::string>{"240001 4-6", "240003 8-8"}));
  EXPECT_EQ(report, (std::vector<std::string>{"", "Listare selectiva file utilizator:", "",
                                              "    MIC/240001", "    MIC/240002",
                                              "*   Nu are incasari/plati !", "    MIC/240003",
                                              "**  MVF  /000999 -factura INEXISTENTA !"}));
}

// The dialog of the user sheet print over the journal's own sheet form: the
// form's name after its model, and both sheets of the range inside the frame.
TEST_F(SheetPrint, TheDialogNamesTheSheetFormAndKeepsTheRangeInsideItsFrame) {
  std::string descr;
  ASSERT_TRUE(subMemoPut(descr, "MODEL", "#RIND\r\n{N}\r\n"));
  ws->append("tdoc", {{"NRJUR", c("MIC  ")},
                      {"COD", c("FILA ")},
                      {"MODEL", c("A")},
                      {"DENUM", c("Fila de casa")},
                      {"DESCH", Value::logical(true)},
                      {"DESCR", Value::memo(descr)},
                      {"NB_UPD", n(0)}});
  registerSheetFunctions(ws->rt.registry());
  scripts::testing::RecordingScreen screen(ws->rt);
  table::Table& t = inc();
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(c("MIC  240001"), table::SeekMode::Soft).ok());
  screen.vb->keys({key::Esc});
  (void)ws->rt.eval("INC_PFILA()", Reach::Script);
  ASSERT_FALSE(screen.screens.empty());
  const std::string shown = screen.screens.back();
  EXPECT_NE(shown.find("Model       : A --> Fila de casa"), std::string::npos) << shown;
  const std::size_t to = shown.find("pana la: 240001");
  ASSERT_NE(to, std::string::npos) << shown;
  // A blank row under the last sheet, then the window's bottom edge.
  const std::size_t next = shown.find('\n', shown.find('\n', to) + 1) + 1;
  const std::size_t column = to - (shown.rfind('\n', to) + 1);
  EXPECT_EQ(shown.substr(next + column, 1), "\xC4") << shown;
}

}  // namespace
}  // namespace qv::cash
