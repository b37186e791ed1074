// The receipts of a supplier document over a tran laid out with the fields
// read, the grid positioning and the global key put aside by X_FX.
#include "business/record_walks.h"

#include "business/business_testkit.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "platform/term/keys.h"

namespace qv::business {
namespace {

using namespace coretest;

Value txt(const char* s) {
  return Value::chr(s);
}

Row receipt(const char* nr, const char* code, const char* doc, int day, const char* state) {
  return {{"NRTRAN", txt(nr)},
          {"TIPFURN", txt("F")},
          {"FURNIZOR", txt(code)},
          {"NRDOC", txt(doc)},
          {"DATADOC", Value::date(Date::fromYmd(2024, 3, day))},
          {"STARE", txt(state)}};
}

class Walks : public testing::BusinessRun {
 protected:
  void fixtures() override {
    testing::addFixture(
        d.path,
        {"tran",
         "TRAN",
         {fld("NRTRAN", 'C', 6), fld("TIPFURN", 'C', 1), fld("FURNIZOR", 'C', 6),
          fld("NRDOC", 'C', 10), fld("DATADOC", 'D', 8), fld("STARE", 'C', 3)},
         {receipt("000001", "0010", "F100", 5, "V  "), receipt("000002", "0010", "F100", 6, "V  "),
          receipt("000003", "0010", "F100", 5, "   "), receipt("000004", "0011", "F100", 5, "V  "),
          receipt("000005", "0010", "G100", 5, "V  "),
          receipt("000006", "0010", "F1001", 5, "V  ")},
         {"NRTRAN", "DTOS(DATADOC)", "TIPFURN+\"-\"+FURNIZOR"}});
  }
  std::string list(const std::string& formula) {
    Value v = eval(formula);
    std::string out;
    for (const Value& x : v.arrayRef()->items) out += x.str() + " ";
    return out;
  }
};

TEST_F(Walks, ReceiptsOfASupplierDocument) {
  EXPECT_EQ(list("GET_TRANDOC('F', 'F100', STOD('20240305'), 'F-0010')"), "000001 000006 ");
  EXPECT_EQ(list("GET_TRANDOC('F', 'F100', '2024.03', 'F-0010')"), "000001 000002 000006 ");
  EXPECT_EQ(list("GET_TRANDOC('C', 'F100', '2024.03', 'F-0010')"), "");
  // The current receipt is left out; work area, order and record come back.
  ASSERT_TRUE(h_UseAlias(rt, {"tran"}));
  table::Table* t = coreState(rt).areas.table();
  ASSERT_TRUE(t->goTo(2).ok());
  ASSERT_TRUE(t->setOrder(1).ok());
  EXPECT_EQ(list("GET_TRANDOC('F', 'F100', '2024.03.0', 'F-0010')"), "000001 000006 ");
  EXPECT_EQ(t->recNo(), 2u);
  EXPECT_EQ(t->order(), 1);
}

TEST_F(Walks, GridPositions) {
  ASSERT_TRUE(h_UseAlias(rt, {"tran"}));
  ASSERT_TRUE(h_UseAlias(rt, {"apl"}));
  const int apl = coreState(rt).areas.current();
  eval("XGRID_SETPOS(2, 'tran', {|| tran->FURNIZOR = '0010' .AND. 'V' $ tran->STARE})");
  EXPECT_EQ(coreState(rt).areas.current(), apl);
  EXPECT_EQ(eval("tran->NRTRAN").str(), "000002");
  EXPECT_FALSE(eval("XGRID_EMPTY('tran', {|| tran->STARE = 'V'})").logical());
  EXPECT_TRUE(eval("XGRID_EMPTY('tran', {|| tran->NRDOC = 'X'})").logical());
  for (const char* bad : {"XGRID_SETPOS(9, 'tran', {|| .T.})", "XGRID_SETPOS(0, 'tran', {|| .T.})",
                          "XGRID_SETPOS('1', 'tran', {|| .T.})"})
    EXPECT_EQ(ends(bad), "1: EROARE: xgrid_setpos() -parametru eronat!") << bad;
}

TEST_F(Walks, AGlobalKeyPutAsideAndBack) {
  ui::Toolkit& tk = *screen().tk;
  tk.setGlobalKey(ui::Key{key::F6, "F6 vechi",
                          [](ui::Toolkit&, const ui::KeyCall&) { return Value::chr("vechi"); }});
  rt.declarePublic("APASAT", Value::num(0));
  EXPECT_TRUE(eval("X_FX('<', -5, 'F6 nou', 'APASAT := APASAT + 1')").logical());
  ui::Key k;
  ASSERT_TRUE(tk.isGlobalKey(key::F6, &k));
  EXPECT_EQ(k.help, "F6 nou");
  k.action(tk, {});
  EXPECT_EQ(rt.getVar("APASAT").num(), 1);
  EXPECT_TRUE(eval("X_FX('>')").logical());
  ASSERT_TRUE(tk.isGlobalKey(key::F6, &k));
  EXPECT_EQ(k.help, "F6 vechi");
  // A key that had no global action loses the one installed.
  eval("X_FX('<', -6, 'F7', '1')");
  eval("X_FX('>')");
  EXPECT_FALSE(tk.isGlobalKey(key::F7));
}

}  // namespace
}  // namespace qv::business
