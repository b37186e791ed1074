// The return rows: the client's history of an item within its limits, the
// earlier row a return row takes (its quantity negated) or the reset of an
// unknown lot, the VAT type checked against its rate, a row picked from the
// invoice a return refers to through the rows window, the VAT type changed
// only through its pick list, and the row-description hook.
#include "invoicing/invoice_row_returns.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_row_choice.h"
#include "invoicing/invoice_validation_testkit.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using testing::Doc;
using testing::Row;
using testing::Validations;

class RowReturns : public Validations {
 protected:
  void SetUp() override {
    Validations::SetUp();
    for (const char* v : {"FAC_TIP", "FAC_NRFAC", "FAC_FL", "X_OPER", "DATACURENTA"})
      ws->rt.declarePrivate(v);
    ws->rt.setVar("DATACURENTA", Value::date(Date::fromYmd(2024, 3, 20)));
  }
  void TearDown() override {
    dropClientHistory(ws->rt);
    screen.reset();
    Validations::TearDown();
  }
  void header(const char* type, const char* number, const char* op, const char* flags) {
    ASSERT_TRUE(ws->at(type, number));
    ws->rt.setVar("FAC_TIP", Value::chr(type));
    ws->rt.setVar("FAC_NRFAC", Value::chr(number));
    ws->rt.setVar("FAC_FL", Value::chr(flags));
    ws->rt.setVar("X_OPER", Value::chr(op));
  }
  // The history's rows: receipt:quantity:date, in the table's order.
  std::vector<std::string> historyRows() {
    std::vector<std::string> out;
    table::Table& t = ws->t("facrR");
    (void)t.setOrder(0);
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      out.push_back(t.get(t.fieldPos("NRFAC")).str() + ":" + t.get(t.fieldPos("NRTRAN")).str() +
                    ":" + trimBlanks(formatNumber(t.get(t.fieldPos("CANT")).num(), 12, 3)));
    return out;
  }
  void buffer() {
    for (const char* v : {"FACR_CODMAT", "FACR_GEST", "FACR_NRTRAN", "FACR_TVAPOZ", "FACR_TIP",
                          "FACR_NRFAC", "FACR_DESCR", "FACR_GRUPA"})
      ws->rt.declarePrivate(v, Value::chr(""));
    for (const char* v :
         {"FACR_CANT", "FACR_PULIV", "FACR_PUVIN", "FACR_PUINI", "FACR_TVAN", "FACR_ICM"})
      ws->rt.declarePrivate(v, Value::num(0));
  }
  std::unique_ptr<scripts::testing::RecordingScreen> screen;
};

TEST_F(RowReturns, TheClientsHistoryKeepsTheLatestValidatedRowsOfTheItem) {
  // Newest first: 000104 (validated, 2 rows), 000103 (open: left out),
  // 000102 (validated), 000101 (validated, older than three months).
  addDoc({.number = "000101", .state = "V  ", .day = Date::fromYmd(2023, 11, 20)}, {Row{"240001"}});
  addDoc({.number = "000102", .state = "V  ", .day = Date::fromYmd(2024, 1, 5)},
         {Row{"240002", 2}});
  addDoc({.number = "000103", .state = "   ", .day = Date::fromYmd(2024, 3, 1)}, {Row{"240003"}});
  addDoc({.number = "000104", .state = "V  ", .day = Date::fromYmd(2024, 3, 2)},
         {Row{"240003", 3}, Row{"240001", 4}});
  addDoc({.number = "000105", .day = Date::fromYmd(2024, 3, 10)}, {});
  header("FTVA ", "000105", "E", "lS");
  Runtime::Frame frame(ws->rt, "TEST");
  buffer();
  ws->rt.setVar("FACR_CODMAT", Value::chr("CALC01"));
  ASSERT_EQ(buildClientHistory(ws->rt), "");
  EXPECT_EQ(historyRows(), (std::vector<std::string>{"000104:240003:3.000", "000104:240001:4.000",
                                                     "000102:240002:2.000"}));
  // Three rows at most.
  addDoc({.number = "000106", .state = "V  ", .day = Date::fromYmd(2024, 3, 3)},
         {Row{"240002", 5}});
  ws->rt.setVar("FACR_CODMAT", Value::chr("CALC01"));
  dropClientHistory(ws->rt);
  ASSERT_TRUE(ws->at("FTVA ", "000105"));
  ASSERT_EQ(buildClientHistory(ws->rt), "");
  EXPECT_EQ(historyRows().size(), 3u);
  EXPECT_EQ(historyRows().front(), "000106:240002:5.000");

  // A row taken from it: the quantity negated, on the same lot.
  ws->rt.setVar("FACR_GEST", Value::chr("01"));
  ws->rt.setVar("FACR_NRTRAN", Value::chr("240003"));
  EXPECT_EQ(takeClientRow(ws->rt), "");
  EXPECT_EQ(ws->rt.getVar("FACR_CANT").num(), -3);
  EXPECT_EQ(ws->rt.getVar("FACR_PULIV").num(), 100);
  EXPECT_EQ(ws->rt.getVar("FACR_NRFAC").str(), "000105");
  // A lot the client never had: the row again from nothing.
  ws->rt.setVar("FACR_NRTRAN", Value::chr("240009"));
  EXPECT_EQ(takeClientRow(ws->rt), "Lot inexistent !");
  EXPECT_EQ(ws->rt.getVar("FACR_CANT").num(), 0);
  EXPECT_EQ(trimBlanks(ws->rt.getVar("FACR_CODMAT").str()), "CALC01");
  EXPECT_EQ(trimBlanks(ws->rt.getVar("FACR_GEST").str()), "01");
}

TEST_F(RowReturns, AReturnRowsVatTypeIsCheckedAgainstItsRate) {
  addDoc({}, {});
  header("FTVA ", "000100", "E", "lST");
  Runtime::Frame frame(ws->rt, "TEST");
  buffer();
  struct Case {
    const char* type;
    double rate;
    const char* warning;
  } cases[] = {
      {"AS ", 19, ""},
      {"AS ", 24, "AS24% inexistent, corectati TipTVA !"},
      {"AR ", 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    ws->rt.setVar("FACR_TVAPOZ", Value::chr(c.type));
    ws->rt.setVar("FACR_TVAN", Value::num(c.rate));
    EXPECT_EQ(returnVatWarning(ws->rt), c.warning);
  }
}

TEST_F(RowReturns, TheVatTypeChangesOnlyThroughItsPickList) {
  addDoc({}, {});
  header("FTVA ", "000100", "E", "lSTt");
  Runtime::Frame frame(ws->rt, "TEST");
  buffer();
  ws->rt.setVar("FACR_TVAPOZ", Value::chr("AS "));
  ws->rt.setVar("FACR_PULIV", Value::num(100));
  forgetChoices(ws->rt);
  ws->rt.setVar("FACR_TVAPOZ", Value::chr("AR "));
  EXPECT_EQ(chooseVatType(ws->rt), "TipTVA este modificabil doar prin fereastra de ajutor !");
  EXPECT_EQ(ws->rt.getVar("FACR_TVAPOZ").str(), "AS ");
  EXPECT_EQ(chooseVatType(ws->rt), "");  // unchanged: nothing to check
}

TEST_F(RowReturns, TheRowDescriptionHookFillsTheExtraLines) {
  ws->append("gcmd", {{"COD", Value::chr("FACRD")},
                      {"NUME", Value::chr("Descriere rind")},
                      {"DESCH", Value::logical(true)},
                      {"CMD", Value::memo("FACR_DESC2 := 'LINIA DOI'\r\n")}});
  Runtime::Frame frame(ws->rt, "TEST");
  for (const char* v : {"FACR_DESC2", "FACR_DESC3", "FACR_DESC4"})
    ws->rt.declarePrivate(v, Value::chr("vechi"));
  runRowDescription(ws->rt, '<');
  EXPECT_EQ(ws->rt.getVar("FACR_DESC2").str(), "LINIA DOI");
  EXPECT_EQ(ws->rt.getVar("FACR_DESC3").str(), "");
}

TEST_F(RowReturns, AReturnRowPickedFromTheReferencedInvoiceIsNegatedOnTheSameLot) {
  addDoc({.state = "V  "}, {Row{"240003", 2, 150, 19}});
  addDoc({.journal = "MVR  ", .type = "RTVA ", .number = "000101", .nrsec = "000100"}, {});
  header("RTVA ", "000101", "E", "l");
  screen = std::make_unique<scripts::testing::RecordingScreen>(ws->rt);
  // Alt A: the invoice's rows; Enter picks the only one; Ctrl W saves; Esc
  // ends the next pick and the window.
  screen->vb->keys({key::alt('A'), key::Enter, key::ctrl('W'), key::Esc, key::Esc});
  ui::WindowRef w = ui::windowOf(ws->rt.eval("FACR_WFILE(8)"));
  ASSERT_TRUE(w);
  try {
    (void)screen->tk->multiWindow({w});
  } catch (const std::exception& e) {
    for (auto& sc : screen->screens) std::cerr << sc << "\n=====\n";
    FAIL() << e.what();
  }
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  EXPECT_TRUE(screen->shown("Factura: FTVA 000100"));
  table::Table& r = ws->t("facr");
  (void)r.setOrder(1);
  ASSERT_TRUE(r.seek(Value::chr("RTVA 000101"), table::SeekMode::Exact).ok() && r.found());
  EXPECT_EQ(r.get(r.fieldPos("CANT")).num(), -2);
  EXPECT_EQ(r.get(r.fieldPos("NRTRAN")).str(), "240003");
  EXPECT_EQ(r.get(r.fieldPos("PULIV")).num(), 150);
  // The form shows the row's value with its sign, as the rows window does.
  std::vector<std::string> values;
  for (const std::string& sc : screen->screens) {
    std::size_t at = 0;
    for (std::size_t nl; (nl = sc.find('\n', at)) != std::string::npos; at = nl + 1) {
      const std::string line = sc.substr(at, nl - at);
      if (line.find("LIVRARE:") != std::string::npos && line.find("Valoare:") != std::string::npos)
        values.push_back(trimBlanks(line.substr(line.find("Valoare:") + 8, 13)));
    }
  }
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), "-300.00") << ::testing::PrintToString(values);
}

}  // namespace
}  // namespace qv::invoicing
