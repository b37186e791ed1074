/*
 * Evaluates formulas on a Runtime whose registry was filled by registerDateFunctions, so the
 * argument handling of the bindings is exercised together with the typed functions behind them.
 * Each test gets a fresh Runtime from the fixture. Results returned by reference are checked by
 * setting a variable, passing it as "@name" and reading it back with getVar. The remaining checks
 * compare returned values, nil answers, thrown errors or the message of a fatal exit.
 */
#include "core/register_dates.h"

#include <gtest/gtest.h>

#include "core/fatal_catcher_test.h"
#include "core/holidays.h"
#include "core/params.h"
#include "core/submemo_port.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

class FormulaBindingTest : public ::testing::Test {
 protected:
  void SetUp() override { registerDateFunctions(rt.registry()); }
  std::string text(std::string_view f) { return rt.eval(f).str(); }
  double num(std::string_view f) { return rt.eval(f).num(); }
  Runtime rt;
};

TEST_F(FormulaBindingTest, EveryFunctionIsRegistered) {
  const char* names[] = {
      "H_DTOC",        "H_CTOD",          "H_CMONTH",   "H_LDOM",        "H_DOW",
      "H_CDOW",        "H_DIFDATE",       "H_DIFYEAR",  "H_DIFMONTH",    "H_DIFDAY",
      "H_ADDPERIOADA", "H_DIFPERIOADE",   "H_DATETIME", "H_GETDATESEC",  "H_TIMER",
      "X_LUNAAN",      "X_LUNA",          "X_HLUNA",    "H_ZISARB",      "X_INIZISARB",
      "X_ZISARB",      "X_CALCSCAD",      "H_NRLITERE", "H_MONLITERE",   "H_LEILITERE",
      "H_PADC",        "H_PADL",          "H_PADR",     "H_PADM",        "H_MLPOS",
      "H_TYPE",        "H_EOLCONV",       "H_UCARS",    "H_TRIMDBSPACE", "H_LEFTALPHA",
      "H_ATB",         "H_SPLITSTR",      "H_SEPLIST",  "H_SEPELEM",     "H_CVCHAR",
      "H_CVLOC",       "H_CVHTML",        "H_ISHTMXML", "H_GETATOM",     "H_KEYBOARD",
      "H_WAITBLOCK",   "H_LOOPBLOCK",     "H_IDLE",     "H_BUILD",       "H_CREATEOBJECT",
      "H_OLEEXEC",     "H_TRIMITEREMAIL",
  };
  // EXPECT lets the loop go on after a failure, so one run lists each missing name.
  for (const char* n : names) EXPECT_NE(rt.registry().find(n), nullptr) << n;
}

TEST_F(FormulaBindingTest, AcceptanceCasesThroughFormulas) {
  EXPECT_EQ(text("H_DTOC(STOD('20240305'), 'zz.ll.aaaa')"), "05.03.2024");
  EXPECT_EQ(text("H_DTOC(STOD('20240305'), 'l..l aaaa')"), "martie 2024");
  // 31 February does not exist: the answer is still a date value, but an empty one, not nil and
  // not a date rolled into March.
  Value d = rt.eval("H_CTOD('31.02.2024', 'zz.ll.aaaa')");
  EXPECT_TRUE(d.isDate() && d.date().empty());
  EXPECT_EQ(text("DTOS(H_CTOD('05/03/24', 'zz/ll/aa'))"), "20240305");
  EXPECT_EQ(text("H_NRLITERE(2001000)"), "douamilioaneunamie");
  EXPECT_EQ(text("H_NRLITERE(1234)"), "unamiedouasutetreizecisipatru");
  EXPECT_EQ(text("H_MONLITERE(1)"), "Un leu 00 bani");
  EXPECT_EQ(text("H_MONLITERE(21.5)"), "Douazecisiunu lei 50 bani");
  EXPECT_EQ(text("H_MONLITERE(-21.5)"), "Minus douazecisiunu lei 50 bani");
}

TEST_F(FormulaBindingTest, DueDateWithTheCalendarSection) {
  std::string memo;
  ASSERT_TRUE(subMemoPut(memo, kParamSubMemo, "[CALENDAR]\r\nZILE_NELUC={6,7}\r\n"));
  ParamContext ctx;
  ctx.stateMemo = [memo]() -> std::optional<std::string> { return memo; };
  setParamContext(rt, std::move(ctx));
  EXPECT_TRUE(rt.eval("X_INIZISARB()").logical());
  // 20240301 is a Friday; the expected due date is the following Monday, past the weekend.
  EXPECT_EQ(text("DTOS(X_CALCSCAD(STOD('20240301'), 0))"), "20240304");
  setParamContext(rt, {});
}

TEST_F(FormulaBindingTest, ReferenceArguments) {
  rt.setVar("nY", Value::num(0));
  rt.setVar("nM", Value::num(0));
  rt.setVar("nD", Value::num(0));
  // The later date comes first. From 5 March 2024 one year leads to 5 March 2025, one month to 5
  // April and five days to 10 April.
  EXPECT_TRUE(rt.eval("H_DIFDATE(STOD('20250410'), STOD('20240305'), @nY, @nM, @nD)").logical());
  EXPECT_EQ(rt.getVar("nY").num(), 1);
  EXPECT_EQ(rt.getVar("nM").num(), 1);
  EXPECT_EQ(rt.getVar("nD").num(), 5);
  rt.setVar("cErr", Value::chr(""));
  // Both arguments are texts, so this message comes from h_DifPerioade and not from the type check
  // of the binding, which uses the same words.
  EXPECT_EQ(num("H_DIFPERIOADE('2024.01', '2024', @cErr)"), 0);
  EXPECT_EQ(rt.getVar("cErr").str(), "Tip parametrii incorecti!");
  rt.setVar("nS", Value::num(0));
  rt.setVar("nL", Value::num(0));
  // Blanks inside the match are skipped but counted: "A  B" starts at position 3 and is 4
  // characters long.
  EXPECT_EQ(num("H_ATB('AB', 'x A  B', @nS, @nL)"), 3);
  EXPECT_EQ(rt.getVar("nL").num(), 4);
  rt.setVar("cAtom", Value::chr(""));
  EXPECT_TRUE(rt.eval("H_GETATOM('a+Beta_1*2', 3, @cAtom)").logical());
  EXPECT_EQ(rt.getVar("cAtom").str(), "Beta_1");
}

TEST_F(FormulaBindingTest, ListsBlocksAndText) {
  // The second element no longer fits beside the first within 12 columns, so the 10 characters of
  // the first are padded with two blanks.
  EXPECT_EQ(text("H_PADR({'Str. Lunga', 'nr. 5'}, 12)"), "Str. Lunga  ");
  EXPECT_EQ(text("H_PADL(12, 5)"), "   12");
  Value split = rt.eval("H_SPLITSTR('a=1;b=2', ';', '=')");
  ASSERT_TRUE(split.isArray());
  ASSERT_EQ(split.arrayRef()->items.size(), 2u);
  EXPECT_EQ(split.arrayRef()->items[1].arrayRef()->items[1].str(), "2");
  // The item "b" has no "=", and one item that cannot be split turns the whole answer into nil.
  EXPECT_TRUE(rt.eval("H_SPLITSTR('a=1;b', ';', '=')").isNil());
  EXPECT_TRUE(rt.eval("H_SPLITSTR(5, ';')").isNil());
  // An empty text is valid input and gives an empty list; nil is kept for unusable arguments.
  Value none = rt.eval("H_SPLITSTR('', ';')");
  EXPECT_TRUE(none.isArray() && none.arrayRef()->items.empty());
  rt.setVar("n", Value::num(0));
  EXPECT_EQ(num("H_LOOPBLOCK({|| n := n + 1}, {|| n < 5})"), 5);
  EXPECT_EQ(num("H_WAITBLOCK(NIL, {|| 6 * 7})"), 42);
  Value loc = rt.eval("H_CVLOC('Sibiu (SB)')");
  ASSERT_TRUE(loc.isArray());
  EXPECT_EQ(loc.arrayRef()->items[1].str(), "SABAU");
  EXPECT_EQ(text("H_TYPE('1 + 2')"), "N");
  EXPECT_EQ(text("H_TYPE('1 +')"), "UE");
}

TEST_F(FormulaBindingTest, PasswordTransformIsOutOfReach) {
  EXPECT_EQ(rt.registry().find("H_ENCODE"), nullptr);
  EXPECT_EQ(rt.registry().find("H_DECODE"), nullptr);
  // These two names are added by registerRecordFunctions, which the fixture does not call, so even
  // the reach of a script finds nothing.
  EXPECT_THROW(rt.eval("H_DECODE('abc')", Reach::Script), FormulaError);
}

TEST_F(FormulaBindingTest, AmountThatIsNoNumberEndsTheRun) {
  for (const char* f : {"H_MONLITERE('12')", "H_LEILITERE(NIL)", "H_NRLITERE(.T.)"})
    EXPECT_EQ(testing::fatalText([&] { rt.eval(f); }), "parametru h_NrLitere") << f;
}

}  // namespace
}  // namespace qv
