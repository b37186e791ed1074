// Sheets and numbers of the register over the demo journals: the opening
// balance then sheet 0001, the sheet proposed after a closed one, closed
// sheets and the sheet after, the automatic number past a spread document,
// a cash collection's number unique with its sub-rows.
#include "cash/sheet_numbers.h"

#include <gtest/gtest.h>

#include "cash/cash_testkit.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::Cash;
using testing::d;
using testing::n;

TEST_F(Cash, TheOpeningBalanceThenTheFirstSheet) {
  // A new journal's first row is its opening balance in sheet 240000.
  ws->append("tjur", {{"NRJUR", c("MICX")}, {"DENUM", c("Casa 2")}});
  browse("MICX ", "");
  EXPECT_TRUE(ws->rt.eval("INC_INIT('S')").logical());
  EXPECT_EQ(var("NRFILA"), "240000");
  EXPECT_EQ(var("TIPIP"), "S");
  EXPECT_EQ(var("TIPDOC"), "SOLD ");
  EXPECT_EQ(var("NRDOC"), std::string(20, '-'));
  EXPECT_EQ(var("OBSPART"), std::string(40, '-'));
  EXPECT_EQ(value("DATA").date(), Date::fromYmd(2024, 3, 15));
  // An empty journal's ordinary row opens 240001 on the working day.
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'CHIT', 'A')").logical());
  EXPECT_EQ(var("NRFILA"), "240001");
  // The demo's cash journal holds its opening balance: the next row is a
  // collection (flag "I") of sheet 240001, numbered 240001.
  browse("MIC  ", "");
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'CHIT', 'A')").logical());
  EXPECT_EQ(var("NRFILA"), "240001");
  EXPECT_EQ(var("TIPIP"), "I");
  EXPECT_EQ(var("TIPFACT"), " ");
  EXPECT_EQ(var("FL"), "I+");
  EXPECT_EQ(var("NRDOC"), "240001              ");
  EXPECT_EQ(value("DATADOC").date(), Date::fromYmd(2024, 3, 15));
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'DISP', 'A')").logical());
  EXPECT_EQ(var("TIPIP"), "P");
  EXPECT_EQ(var("TIPFACT"), "F");
  // The euro bank journal takes the day's rate.
  browse("MIB  ", "EUR");
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'INCB', 'A')").logical());
  EXPECT_EQ(var("MONEDA"), "EUR");
  EXPECT_DOUBLE_EQ(value("CURS").num(), 4.98);
}

TEST_F(Cash, SheetsClosedAndTheSheetProposed) {
  browse("MIC  ", "");
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240001")},
          {"DATA", d(4)},
          {"TIPIP", c("I")},
          {"TIPDOC", c("CHIT")},
          {"NRDOC", c("240017/03")},
          {"SUMA", n(10)}});
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240001")},
          {"DATA", d(20)},
          {"TIPIP", c("S")},
          {"TIPDOC", c("SOLD")},
          {"SUMA", n(5010)}});
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240002")},
          {"DATA", d(20)},
          {"TIPIP", c("P")},
          {"TIPDOC", c("DISP")},
          {"NRDOC", c("240001")}});
  table::Table& t = inc();
  EXPECT_TRUE(sheetClosed(t, "MIC", "240000"));
  EXPECT_TRUE(sheetClosed(t, "MIC", "240001"));
  EXPECT_FALSE(sheetClosed(t, "MIC", "240002"));
  EXPECT_TRUE(nextSheetClosed(t, "MIC", "240000"));
  EXPECT_FALSE(nextSheetClosed(t, "MIC", "240001"));
  EXPECT_EQ(nextSheet(t, "MIC", "240001"), "240002");
  EXPECT_EQ(nextSheet(t, "MIC", "240002"), std::nullopt);
  EXPECT_TRUE(ws->rt.eval("INC_EXSOLD('MIC  ', '240001')").logical());
  EXPECT_FALSE(ws->rt.eval("INC_EXURMSOLD('MIC  ', '240002')").logical());
  // The last row is open: the walk back finds the balance of 240001 and
  // proposes the sheet after it on the later date (20.03).
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'CHIT', 'A')").logical());
  EXPECT_EQ(var("NRFILA"), "240002");
  EXPECT_EQ(value("DATA").date(), Date::fromYmd(2024, 3, 20));
  // Past a spread document the number counts on from its base.
  EXPECT_EQ(var("NRDOC"), "240018              ");
  // A journal ending in a balance row: the next sheet, blank when taken.
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240002")},
          {"DATA", d(21)},
          {"TIPIP", c("S")},
          {"TIPDOC", c("SOLD")}});
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'CHIT', 'A')").logical());
  EXPECT_EQ(var("NRFILA"), "240003");
  EXPECT_EQ(value("DATA").date(), Date::fromYmd(2024, 3, 21));
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240003")},
          {"DATA", d(1)},
          {"TIPIP", c("S")},
          {"TIPDOC", c("SOLD")}});
  addRow({{"NRJUR", c("MICZ")}, {"NRFILA", c("240004")}, {"DATA", d(1)}, {"TIPIP", c("I")}});
  EXPECT_TRUE(ws->rt.eval("INC_INIT('', 'CHIT', 'A')").logical());
  EXPECT_EQ(var("NRFILA"), "240004");  // another journal's sheet is no clash
}

TEST_F(Cash, CashCollectionNumbersAreUniqueWithTheirSubRows) {
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240001")},
          {"DATA", d(4)},
          {"TIPIP", c("I")},
          {"TIPDOC", c("CHIT")},
          {"NRDOC", c("100")},
          {"DATADOC", d(4)}});
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240001")},
          {"DATA", d(4)},
          {"TIPIP", c("I")},
          {"TIPDOC", c("CHIT")},
          {"NRDOC", c("200/01")},
          {"DATADOC", d(4)}});
  NumberCheck base{.journal = "MIC  ",
                   .sheet = "240001",
                   .kind = "I",
                   .type = "CHIT ",
                   .day = Date::fromYmd(2024, 3, 4),
                   .documentDay = Date::fromYmd(2024, 3, 4)};
  struct Case {
    const char* number;
    bool taken;
  } cases[] = {{"100", true},      // exists
               {"100/01", true},   // its plain base exists
               {"200", true},      // the base of sub-rows
               {"200/02", false},  // a sibling in the same sheet and dates
               {"200/01", true},   // exists
               {"300", false}};
  for (const Case& k : cases) {
    NumberCheck check = base;
    check.number = k.number;
    EXPECT_EQ(numberTaken(inc(), check), k.taken) << k.number;
  }
  // A sibling on another day or sheet; a payment or a bank journal never clash.
  NumberCheck other = base;
  other.number = "200/02";
  other.day = Date::fromYmd(2024, 3, 5);
  EXPECT_TRUE(numberTaken(inc(), other));
  other.add = false;
  EXPECT_FALSE(numberTaken(inc(), other));
  NumberCheck payment = base;
  payment.number = "100";
  payment.kind = "P";
  EXPECT_FALSE(numberTaken(inc(), payment));
  payment.kind = "I";
  payment.journal = "MIB  ";
  EXPECT_FALSE(numberTaken(inc(), payment));
  // The edit of the row itself leaves it out.
  table::Table& t = inc();
  (void)t.setOrder(2);
  ASSERT_TRUE(t.seek(c("CHIT 100"), table::SeekMode::Soft).ok());
  NumberCheck self = base;
  self.number = "100";
  self.add = false;
  self.self = t.recNo();
  EXPECT_FALSE(numberTaken(t, self));
  // Through the buffer: INC_UNRDOC.
  ws->rt.setVar("INC_NRJUR", c("MIC  "));
  ws->rt.setVar("INC_TIPIP", c("I"));
  ws->rt.setVar("INC_NRFILA", c("240001"));
  EXPECT_FALSE(ws->rt.eval("INC_UNRDOC(.T., 'CHIT 100')").logical());
  EXPECT_TRUE(ws->rt.eval("INC_UNRDOC(.T., 'CHIT 101')").logical());
  // The sum of a spread document's sub-rows.
  addRow({{"NRJUR", c("MIC")},
          {"NRFILA", c("240001")},
          {"DATA", d(4)},
          {"TIPIP", c("I")},
          {"TIPDOC", c("CHIT")},
          {"NRDOC", c("200/02")},
          {"DATADOC", d(4)},
          {"SUMA", n(7.5)}});
  SubRowSum s = subRowSum(inc(), "MIC", "240001", "I", "CHIT", "200", Date::fromYmd(2024, 3, 4),
                          Date::fromYmd(2024, 3, 4));
  EXPECT_EQ(s.rows, 2);
  EXPECT_DOUBLE_EQ(s.lei, 7.5);
}

}  // namespace
}  // namespace qv::cash
