// The invoices' larger formula functions: XF_CALCCMP's date rules as a
// table of cases (with its conditions, errors and the four tables' places
// given back), XF_SUMNEINC's walk back over a partner's invoices with the
// stop rule "NRFAC_INC_F2", and XF_INCASARE's outcomes by mode and
// requested state against a stand-in cash register.
#include "invoicing/invoice_print_formulas.h"

#include <gtest/gtest.h>

#include "invoicing/invoice_loaders.h"
#include "invoicing/sales_lists_testkit.h"

namespace qv::invoicing {
namespace {

using testing::addHeader;

Date may(int day) {
  return Date::fromYmd(2024, 5, day);
}

TEST(CostLimitsTest, TheDateRules) {
  const CostLimits both = costLimits(may(5), may(31));
  EXPECT_EQ(both.exits, may(5));
  EXPECT_EQ(both.lots, may(31));
  EXPECT_EQ(costLimits(may(31), may(5)).lots, may(31));
  const CostLimits second = costLimits(Date{}, may(15));
  EXPECT_TRUE(second.noExits);
  EXPECT_EQ(second.lots, may(15));
  const CostLimits first = costLimits(may(15), Date{});
  EXPECT_EQ(first.lots, may(15));
  EXPECT_EQ(first.exits, may(15));
  EXPECT_FALSE(first.noExits);
  const CostLimits none = costLimits(Date{}, Date{});
  EXPECT_TRUE(none.lots.empty() && none.exits.empty() && !none.noExits);
}

class InvoiceFormulas : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    ASSERT_TRUE(h_UseAlias(ws->rt, {"lotm"}));
    auto c = [](const char* s) { return Value::chr(s); };
    auto receipt = [&](const char* nr, int day, const char* state) {
      ws->append("tran", {{"NRTRAN", c(nr)},
                          {"NRJUR", c("MR")},
                          {"STARE", c(state)},
                          {"DATAINT", Value::date(may(day))}});
    };
    receipt("249001", 2, "V  ");
    receipt("249002", 20, "V  ");
    receipt("249003", 3, "   ");
    auto lot = [&](const char* nr, double price, double qty) {
      ws->append("lotm", {{"NRTRAN", c(nr)},
                          {"CODMAT", c("CMPX")},
                          {"GEST", c("01")},
                          {"PCONT", Value::num(price, 14, 2)},
                          {"STOCI", Value::num(qty, 14, 3)}});
    };
    lot("249001", 10, 10);
    lot("249002", 13, 10);
    lot("249003", 99, 5);
    auto exit = [&](const char* nr, int day, const char* state) {
      addHeader(*ws, "MVF  ", "FAC  ", nr, "", state, {{"DATAFAC", Value::date(may(day))}});
      ws->append("facr", {{"TIP", c("FAC  ")},
                          {"NRFAC", c(nr)},
                          {"CODMAT", c("CMPX")},
                          {"GEST", c("01")},
                          {"NRTRAN", c("249001")},
                          {"CANT", Value::num(4, 12, 3)},
                          {"PUCONT", Value::num(10, 12, 2)}});
    };
    exit("249101", 10, "V  ");
    exit("249102", 11, "   ");
  }
  double cost(const std::string& args) { return eval("XF_CALCCMP(" + args + ")").num(); }
};

TEST_F(InvoiceFormulas, TheWeightedCostByItsDateRules) {
  struct Case {
    const char* args;
    double want;
  };
  const std::vector<Case> cases = {
      // 230.00 over 20 in, 40.00 over 4 out: 190 / 16.
      {"'CMPX', '01', CTOD(''), CTOD(''), 2", 11.88},
      {"'CMPX', NIL, CTOD(''), CTOD(''), 3", 11.875},
      // Only the second date: the first lot, no exit at all.
      {"'CMPX', '01', CTOD(''), CTOD('15/05/2024'), 2", 10},
      // Only the first: lot and exit up to it: 60 / 6.
      {"'CMPX', '01', CTOD('15/05/2024'), CTOD(''), 2", 10},
      // Exits up to the 5th (none), lots up to the 31st.
      {"'CMPX', '01', CTOD('05/05/2024'), CTOD('31/05/2024'), 2", 11.5},
      // The lot condition: the second lot only, 90 / 6.
      {"'CMPX', '01', CTOD(''), CTOD(''), 2, {'PCONT > 10'}", 15},
      // The exit condition rejects the exit: 230 / 20.
      {"'CMPX', '01', CTOD(''), CTOD(''), 2, {NIL, 'CANT > 5'}", 11.5},
      // Nothing counted.
      {"'NOSUCH', '01', CTOD(''), CTOD(''), 2", 0},
  };
  table::Table &lotm = ws->t("lotm"), &facr = ws->t("facr");
  ASSERT_TRUE(lotm.setOrder(1).ok() && lotm.goTop().ok());
  ASSERT_TRUE(facr.setOrder(3).ok() && facr.goTop().ok());
  const std::uint32_t lotAt = lotm.recNo(), rowAt = facr.recNo();
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(cost(c.args), c.want) << c.args;
    EXPECT_EQ(lotm.order(), 1) << c.args;
    EXPECT_EQ(lotm.recNo(), lotAt) << c.args;
    EXPECT_EQ(facr.order(), 3) << c.args;
    EXPECT_EQ(facr.recNo(), rowAt) << c.args;
  }
  EXPECT_TRUE(ws->messages.empty());
}

TEST_F(InvoiceFormulas, TheWeightedCostErrorsGiveZero) {
  EXPECT_EQ(cost("12, '01'"), 0);
  EXPECT_TRUE(ws->heard("Eroare argument sCodmat in functia xF_CalcCmp() !"));
  ws->append("lotm", {{"NRTRAN", Value::chr("999999")},
                      {"CODMAT", Value::chr("CMPX")},
                      {"GEST", Value::chr("01")}});
  EXPECT_EQ(cost("'CMPX', '01'"), 0);
  EXPECT_TRUE(ws->heard("Receptie:999999 absenta !"));
  ws->append("facr", {{"TIP", Value::chr("FAC  ")},
                      {"NRFAC", Value::chr("999999")},
                      {"CODMAT", Value::chr("CMPY")},
                      {"GEST", Value::chr("01")}});
  EXPECT_EQ(cost("'CMPY', '01'"), 0);
  EXPECT_TRUE(ws->heard("Doc.iesire:FAC  999999 absent !"));
}

TEST_F(InvoiceFormulas, ThePartnersUnpaidInvoices) {
  mayInvoices();
  ws->rt.setVar("DATACURENTA", Value::date(may(31)));
  for (const char* v : {"N1", "N2", "N3", "N4"}) ws->rt.declarePrivate(v, Value::num(-1));
  // From the last invoice of F-0002: 240010 (119.00), 240004 (1190.00),
  // 240002 (68.98, 21 days late); 240009 is not validated.
  EXPECT_DOUBLE_EQ(eval("XF_SUMNEINC('F0002', @N1, @N2, @N3, @N4)").num(), 1377.98);
  EXPECT_DOUBLE_EQ(ws->rt.getVar("N2").num(), 68.98);
  EXPECT_DOUBLE_EQ(ws->rt.getVar("N3").num(), 21);
  // As of the 20th: 240004 and 240002, 10 days late.
  EXPECT_DOUBLE_EQ(eval("XF_SUMNEINC('F-0002', @N1, @N2, @N3, @N4, CTOD('20/05/2024'))").num(),
                   1258.98);
  EXPECT_DOUBLE_EQ(ws->rt.getVar("N3").num(), 10);
  // The current invoice's partner as of its date.
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.setOrder(1).ok());
  ASSERT_TRUE(fac.seek(Value::chr("FACT 240004"), table::SeekMode::Exact).ok() && fac.found());
  const std::uint32_t at = fac.recNo();
  EXPECT_DOUBLE_EQ(eval("XF_SUMNEINC('', @N1, @N2, @N3, @N4)").num(), 1258.98);
  EXPECT_EQ(fac.order(), 1);
  EXPECT_EQ(fac.recNo(), at);
}

TEST_F(InvoiceFormulas, TheWalkStopsAfterEnoughPaidInvoicesInARow) {
  ws->rt.registry().addCallable("COFCT", [](Runtime&, Args& a) {
    return a[0].str() == "NRFAC_INC_F2" ? Value::num(3) : Value();
  });
  // Oldest first: U3 P P P U2 P P U1 (U unpaid, P paid).
  const char* kinds = "UPPPUPPU";
  for (int i = 0; i < 8; ++i) {
    const bool paid = kinds[i] == 'P';
    const std::string nr = "24900" + std::to_string(i);
    addHeader(*ws, "MVF  ", "FAC  ", nr.c_str(), "", "V  ",
              {{"DATAFAC", Value::date(may(i + 1))},
               {"CODBENEF", Value::chr("0009")},
               {"CODL", Value::chr("F1")},
               {"VALINC", Value::num(10 + i, 12, 2)},
               {"VALPLA", Value::num(paid ? 10 + i : 0, 12, 2)}});
  }
  ws->rt.declarePrivate("N1", Value::num(0));
  // U1 (17) and U2 (14): the third paid invoice in a row ends the walk
  // before U3; the two paid between U1 and U2 did not.
  EXPECT_DOUBLE_EQ(eval("XF_SUMNEINC('F0009', @N1)").num(), 31);
}

class InvoiceCollections : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    for (const char* name : {"INC_ADDEXT", "INC_ANUEXT", "INC_CITEXT"})
      ws->rt.registry().addCallable(name, [this, name](Runtime&, Args& a) {
        calls.push_back(name);
        if (a.count() != 15) return Value::logical(false);
        a.setRef(1, Value::chr("000042"));
        a.setRef(13, Value::num(std::string(name) == "INC_ADDEXT" ? a[13].num() : 25, 14, 2));
        a.setRef(14, Value::chr(refuse ? "Fila inchisa" : ""));
        return Value::logical(!refuse);
      });
    for (const char* v : {"XF_STAREFAC", "XF_NRFAC", "XF_DATAFAC", "XF_TIPCLIENT", "XF_CODCLIENT",
                          "XF_CLIENT", "XF_CONTCLIENT", "XF_NRREGSP", "XTOTINC", "CFILA"})
      ws->rt.declarePrivate(v, Value());
    ws->rt.setVar("XF_NRFAC", Value::chr("240001"));
    ws->rt.setVar("XF_DATAFAC", Value::date(may(3)));
    ws->rt.setVar("XF_TIPCLIENT", Value::chr("Firma"));
    ws->rt.setVar("XTOTINC", Value::num(10, 14, 2));
  }
  void TearDown() override {
    setInvoiceRunMode(ws->rt, ' ');
    SalesLists::TearDown();
  }
  Value collect(char mode, const char* state) {
    setInvoiceRunMode(ws->rt, mode);
    ws->rt.setVar("XF_STAREFAC", Value::chr(state));
    return eval("XF_INCASARE('CI', @CFILA, CTOD(''), 'CHT', '', CTOD(''), 100)");
  }

  std::vector<std::string> calls;
  bool refuse = false;
};

TEST_F(InvoiceCollections, EachModeAndStateHasItsOutcome) {
  EXPECT_TRUE(collect('V', "V  ").logical());
  EXPECT_EQ(calls, std::vector<std::string>{"INC_ADDEXT"});
  EXPECT_DOUBLE_EQ(ws->rt.getVar("XTOTINC").num(), 110);
  EXPECT_EQ(ws->rt.getVar("CFILA").str(), "000042");
  // A cancellation subtracts the cancelled record's amount.
  EXPECT_TRUE(collect('V', "").logical());
  EXPECT_EQ(calls.back(), "INC_ANUEXT");
  EXPECT_DOUBLE_EQ(ws->rt.getVar("XTOTINC").num(), 85);
  // A calculation, and outside a validation or a print: nothing.
  calls.clear();
  EXPECT_FALSE(collect('V', "C  ").logical());
  EXPECT_FALSE(collect(' ', "V  ").logical());
  EXPECT_TRUE(calls.empty());
  // The print reads the record.
  EXPECT_TRUE(collect('M', "V  ").logical());
  EXPECT_EQ(calls.back(), "INC_CITEXT");
  EXPECT_TRUE(ws->messages.empty());
}

TEST_F(InvoiceCollections, ARefusalRollsTheValidationBack) {
  refuse = true;
  EXPECT_FALSE(collect('V', "V  ").logical());
  EXPECT_TRUE(ws->heard("Incasare: Fila inchisa ! Validare nereusita"));
  EXPECT_EQ(ws->rt.getVar("XF_STAREFAC").str(), "");
  EXPECT_DOUBLE_EQ(ws->rt.getVar("XTOTINC").num(), 10);
  EXPECT_FALSE(collect('V', "").logical());
  EXPECT_TRUE(ws->heard("Incasare: Fila inchisa ! Anulare nereusita"));
  EXPECT_EQ(ws->rt.getVar("XF_STAREFAC").str(), "V  ");
}

}  // namespace
}  // namespace qv::invoicing
