// Tests of the Runtime around the language: memory variables and frames,
// the error route (handler, recovery points, BREAK), the registry's typed
// adapter and formula reach, work-area name resolution, the compile cache
// and the type test's promise never to call a function.
#include <gtest/gtest.h>

#include "platform/formula/runtime.h"
#include "platform/formula/test_support.h"
#include "platform/value/datefmt.h"

namespace qv {
namespace {

using testing::FakeAreas;
using testing::show;

// ---- Memory variables ---------------------------------------------------------

TEST(MemVars, PrivatesFollowFramesAndHideOuterOnes) {
  Runtime rt;
  rt.declarePublic("P");
  EXPECT_EQ(show(rt.getVar("p")), ".F.");
  // No Frame exists yet, so this private belongs to the outermost level and outlives the frames
  // below.
  rt.setVar("X", Value::num(1));  // private of the outermost frame
  {
    Runtime::Frame f(rt, "caller");
    EXPECT_EQ(rt.getVar("X").num(), 1);  // a callee sees its callers' privates
    rt.declarePrivate("X", Value::num(2));
    rt.eval("Y := 3");  // unknown: a private of this frame
    EXPECT_EQ(rt.eval("X").num(), 2);
    {
      Runtime::Frame g(rt, "callee");
      // X resolves to the caller's private 2, so the sum 12 is stored there and survives the end
      // of the callee frame.
      rt.eval("X := X + 10");  // assigns the visible one
      EXPECT_EQ(rt.getVar("X").num(), 12);
    }
    EXPECT_EQ(rt.getVar("X").num(), 12);
    EXPECT_TRUE(rt.hasVar("Y"));
  }
  // Ending the frame drops the private 12 and restores the 1 it was hiding; Y, created inside the
  // frame, goes with it.
  EXPECT_EQ(rt.getVar("X").num(), 1);  // the hidden one is back
  EXPECT_FALSE(rt.hasVar("Y"));
  EXPECT_TRUE(rt.hasVar("P"));
}

TEST(MemVars, AssignmentInAFormulaIsSeenByTheCaller) {
  Runtime rt;
  rt.eval("X := 5");
  EXPECT_EQ(rt.getVar("X").num(), 5);
  // The cell is the variable's own storage, so writing through it can change even the type: the
  // number 5 becomes the text "abc" that the formula then reads.
  Value* cell = rt.varCell("X");
  ASSERT_NE(cell, nullptr);
  *cell = Value::chr("abc");
  EXPECT_EQ(rt.eval("X").str(), "abc");
}

TEST(MemVars, ReleaseUncoversTheHiddenVariable) {
  Runtime rt;
  rt.setVar("X", Value::num(1));
  // The frame is still open when X is released, so the 1 comes back through releaseVar itself and
  // not through the end of the frame.
  Runtime::Frame f(rt, "p");
  rt.declarePrivate("X", Value::num(2));
  rt.releaseVar("X");
  EXPECT_EQ(rt.getVar("X").num(), 1);
}

TEST(Frames, ProcNameAndLineAndUnwinding) {
  Runtime rt;
  Runtime::Frame a(rt, "main", 0, 10);
  // Frame b lives inside the protected body, so the error has to unwind through its destructor
  // before protect returns.
  auto out = rt.protect([&] {
    Runtime::Frame b(rt, "h_calc", 2, 5);
    rt.declarePrivate("T", Value::num(1));
    // eval adds no call frame of its own: level 0 is the h_calc frame and level 1 is main.
    EXPECT_EQ(rt.eval("PROCNAME()").str(), "H_CALC");
    EXPECT_EQ(rt.eval("PROCNAME(1)").str(), "MAIN");
    EXPECT_EQ(rt.eval("PROCLINE(1)").num(), 10);
    EXPECT_EQ(rt.eval("PCOUNT()").num(), 2);
    // An unknown function inside a recovery point throws FormulaError, which ends the body here.
    rt.eval("NOFUNC()");
  });
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(rt.procName(), "MAIN");  // the guard popped the frame
  EXPECT_FALSE(rt.hasVar("T"));
  // Only frame a, still in scope, is left on the stack.
  EXPECT_EQ(rt.callStack().size(), 1u);
}

// ---- Errors -------------------------------------------------------------------

TEST(Errors, SyntaxErrorReportsItsPosition) {
  Runtime rt;
  CompileError ce;
  EXPECT_EQ(rt.compile("1 + * 2", Reach::Formula, &ce), nullptr);
  // Offsets count from 0, so 4 is the "*" found where an operand was expected.
  EXPECT_EQ(ce.position, 4);
  EXPECT_EQ(rt.compile("SUBSTR(\"ab\"", Reach::Formula, &ce), nullptr);
  // The text has 11 characters, so a missing closing parenthesis is reported at the end of the
  // text.
  EXPECT_EQ(ce.position, 11);
  EXPECT_EQ(rt.compile("\"open", Reach::Formula, &ce), nullptr);
  // An unclosed string is reported at its opening quote, not where the text runs out.
  EXPECT_EQ(ce.position, 0);
  // eval turns the compile error into a raised one, which carries the position and the full text
  // to the recovery point.
  auto out = rt.protect([&] { return rt.eval("1+"); });
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::Syntax);
  EXPECT_EQ(out.error->position, 2);
  EXPECT_EQ(out.error->text, "1+");
}

TEST(Errors, UnknownFunctionReachesTheInstalledHandler) {
  Runtime rt;
  std::vector<Error> seen;
  // The handler copies the error because the reference it receives is only good for the length of
  // the call.
  rt.setErrorHandler([&](Runtime&, Error& e) {
    seen.push_back(e);
    return ErrorAction::substitute(Value::num(7));
  });
  // The substitute 7 takes the place of the call's result and evaluation goes on: 7 + 1 = 8.
  EXPECT_EQ(rt.eval("NOFUNC() + 1").num(), 8);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, ErrorKind::NoFunction);
  EXPECT_EQ(seen[0].operation, "NOFUNC");
  EXPECT_NE(seen[0].message().find("BASE/1001"), std::string::npos);

  // A recovery point takes the error instead of the handler.
  auto out = rt.protect([&] { return rt.eval("NOFUNC()"); });
  EXPECT_FALSE(out.ok);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::NoFunction);
  // The count is still 1, which shows that the handler was not asked.
  EXPECT_EQ(seen.size(), 1u);
}

TEST(Errors, HandlerThatUnwindsReachesTheOuterCatch) {
  Runtime rt;
  // The lambda has no return statement, so its result type must be spelled out to match
  // ErrorHandler.
  rt.setErrorHandler([](Runtime&, Error& e) -> ErrorAction { throw FormulaError(e); });
  EXPECT_THROW(rt.eval("NOFUNC()"), FormulaError);
  // No handler at all: the default one unwinds too.
  rt.setErrorHandler(nullptr);
  EXPECT_THROW(rt.eval("\"a\" * 2"), FormulaError);
}

TEST(Errors, DivisionByZeroGivesZeroThroughTheHandler) {
  Runtime rt;
  EXPECT_EQ(rt.eval("1/0").num(), 0);  // no handler installed
  int calls = 0;
  rt.setErrorHandler([&](Runtime&, Error& e) {
    ++calls;
    EXPECT_EQ(e.kind, ErrorKind::ZeroDiv);
    EXPECT_TRUE(e.canDefault);
    return ErrorAction::useDefault();
  });
  // Only the division is replaced by its default: 5 + 0 = 5.
  EXPECT_EQ(rt.eval("5 + 1/0").num(), 5);
  EXPECT_EQ(calls, 1);
  // Inside a recovery point a zero divisor still yields its default.
  auto out = rt.protect([&] { return rt.eval("2/0"); });
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.value.num(), 0);
  // The handler's answer wins over the built-in default, so 99 is the result here and not 0.
  rt.setErrorHandler([](Runtime&, Error&) { return ErrorAction::substitute(Value::num(99)); });
  EXPECT_EQ(rt.eval("1/0").num(), 99);
}

TEST(Errors, RetryRunsTheOperationAgain) {
  Runtime rt;
  int tries = 0;
  // The handler asks for a retry while e.tries is 0 or 1 and gives up at 2.
  rt.setErrorHandler(
      [&](Runtime&, Error& e) { return e.tries < 2 ? ErrorAction::retry() : ErrorAction::fail(); });
  Error e;
  e.kind = ErrorKind::Lock;
  // canRetry lets the Retry answers through, and canDefault lets the final Fail come back as an
  // answer instead of an exception.
  e.canRetry = e.canDefault = true;
  for (;;) {
    ++tries;
    ErrorAction a = rt.handleError(e);
    if (a.kind != ErrorAction::Kind::Retry) break;
    // The caller counts the attempts; handleError leaves e.tries alone, so without this step the
    // handler would ask for a retry forever.
    ++e.tries;
  }
  // Passes with e.tries at 0, 1 and 2 make three attempts, the last one answered with Fail.
  EXPECT_EQ(tries, 3);
  // Retry for an error that cannot be retried unwinds.
  Error noRetry;
  noRetry.kind = ErrorKind::Argument;
  rt.setErrorHandler([](Runtime&, Error&) { return ErrorAction::retry(); });
  EXPECT_THROW(rt.handleError(noRetry), FormulaError);
}

TEST(Errors, BreakCarriesItsValueToTheRecoveryPoint) {
  Runtime rt;
  // BREAK abandons the addition half way, and its value reaches the outcome as breakValue while
  // error stays unset.
  auto out = rt.protect([&] { return rt.eval("1 + BREAK(\"stop\")"); });
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.broke);
  EXPECT_EQ(out.breakValue.str(), "stop");
}

// ---- Registry -----------------------------------------------------------------

int dtocCalls = 0;
// Counts its calls so that the type test can prove it was not run. The result shows both converted
// arguments, as in "aaaa:2024".
std::string h_dtoc(Date d, std::string pic) {
  ++dtocCalls;
  return pic + ":" + std::to_string(d.year());
}
// The optional parameter may be left out of a call. value_or evaluates its argument first, so K is
// read even when k is given.
double scale(Runtime& rt, double x, std::optional<double> k) {
  return x * k.value_or(rt.getVar("K").num());
}
// Stores the second argument through the first and returns whether the first was passed by
// reference.
Value setRef(Runtime&, Args& a) {
  a.setRef(0, a[1]);
  return Value::logical(a.isRef(0));
}
// Reports the argument count and one type letter per argument, so omitted arguments become
// visible.
Value nargs(Runtime&, Args& a) {
  std::string s = std::to_string(a.count()) + ":";
  for (const Value& v : a) s += v.typeLetter();
  return Value::chr(s);
}
std::string secret(std::string s) {
  return "*" + s;
}

TEST(Registry, TypedAdapterConvertsArgumentsAndResults) {
  Runtime rt;
  Registry& reg = rt.registry();
  reg.add("H_DTOC", &h_dtoc);
  reg.add("SCALE", &scale);
  // Registered names are found whatever their case, and maxArgs follows from the C++ parameter
  // list.
  EXPECT_EQ(reg.find("h_dtoc")->maxArgs, 2);
  EXPECT_EQ(reg.find("SCALE")->maxArgs, 2);  // the Runtime& parameter is no argument
  EXPECT_EQ(rt.eval("H_DTOC(STOD('20240305'),'aaaa')").str(), "aaaa:2024");
  EXPECT_EQ(rt.eval("H_DTOC()").str(), ":0");  // missing: default-constructed
  rt.setVar("K", Value::num(3));
  // k is missing, so K is used: 2 * 3 = 6. The next call gives k and ignores K: 2 * 5 = 10.
  EXPECT_EQ(rt.eval("SCALE(2)").num(), 6);
  EXPECT_EQ(rt.eval("SCALE(2, 5)").num(), 10);
  // A wrong type raises an argument error; the handler's substitute is the result.
  Error seen;
  rt.setErrorHandler([&](Runtime&, Error& e) {
    seen = e;
    return ErrorAction::substitute(Value::chr("?"));
  });
  // A number is not converted to a date: the adapter raises an error that names the function, and
  // the substitute becomes the result.
  EXPECT_EQ(rt.eval("H_DTOC(5, 'x')").str(), "?");
  EXPECT_EQ(seen.kind, ErrorKind::Argument);
  EXPECT_EQ(seen.operation, "H_DTOC");
}

TEST(Registry, RawFunctionsSeeCountsAndWriteBackByReference) {
  Runtime rt;
  rt.registry().add("SETREF", &setRef, 2, 2);
  rt.registry().add("NARGS", &nargs);
  // Expressions separated by commas run from left to right and the last one gives the result, so
  // the final Y shows the value written back.
  EXPECT_EQ(rt.eval("Y := 1, SETREF(@Y, 42), Y").num(), 42);
  // Without "@" the function sees no reference and Y keeps its 42.
  EXPECT_EQ(rt.eval("SETREF(Y, 43)").logical(), false);
  EXPECT_EQ(rt.getVar("Y").num(), 42);
  // An array element can be passed by reference too; array positions start at 1, so Z[2] is the
  // second element.
  EXPECT_EQ(rt.eval("Z := {1,2}, SETREF(@Z[2], 'b'), Z[2]").str(), "b");
  // Empty places count as arguments of type U, including the one after the last comma, which makes
  // three.
  EXPECT_EQ(rt.eval("NARGS(,2,)").str(), "3:UNU");
  EXPECT_EQ(rt.eval("NARGS()").str(), "0:");
  int k = 4;
  // addCallable takes a lambda with captured state, here k = 4, so ADDK(1) gives 5.
  rt.registry().addCallable("ADDK", [k](double x) { return x + k; });
  EXPECT_EQ(rt.eval("ADDK(1)").num(), 5);
}

TEST(Registry, ScriptOnlyFunctionsAreOutOfReachOfStoredFormulas) {
  Runtime rt;
  rt.registry().add("H_DECODE", &secret).scriptsOnly();
  EXPECT_EQ(rt.eval("H_DECODE('a')", Reach::Script).str(), "*a");
  // eval uses the formula reach by default, and a function kept to scripts then gives the same
  // error kind as one that does not exist.
  auto out = rt.protect([&] { return rt.eval("H_DECODE('a')"); });
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::NoFunction);
  // A macro inside a formula keeps the formula's reach.
  rt.setVar("C", Value::chr("H_DECODE('b')"));
  // The macro text is compiled when the formula runs, and it must not gain the wider reach on the
  // way.
  EXPECT_FALSE(rt.protect([&] { return rt.eval("&C"); }).ok);
  EXPECT_FALSE(rt.registry().find("FERASE")->inFormulas);
}

TEST(Registry, FunctionsRegisteredAfterCompileAreFound) {
  Runtime rt;
  // An unknown function is no syntax error: the name is looked up when the formula runs, so the
  // same compiled formula works once LATER is registered.
  FormulaRef f = rt.compile("LATER(2)");
  ASSERT_TRUE(f);
  EXPECT_FALSE(rt.protect([&] { return f->run(rt); }).ok);
  rt.registry().addCallable("LATER", [](double x) { return x * 10; });
  EXPECT_EQ(f->run(rt).num(), 20);
}

// ---- Type test ------------------------------------------------------------------

TEST(TypeTest, NeverCallsAFunctionNorAssigns) {
  Runtime rt;
  rt.registry().add("H_DTOC", &h_dtoc);
  // The counter is shared with the registry tests, so it starts from zero here whatever ran
  // before.
  dtocCalls = 0;
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"1+", "UE"},    {"NOSUCH", "U"},     {"H_DTOC(DATE(),'aaaa')", "UI"},
      {"{|x|x}", "B"}, {"1", "N"},          {"'a'+'b'", "C"},
      {".T.", "L"},    {"{1,2}", "A"},      {"CTOD('')", "UI"},
      {"X := 5", "N"}, {"NOSUCH+1", "U"},   {"IIF(.T.,1,'a')", "N"},
      {"1/0", "N"},    {"\"a\"+1", "UE"},   {"NIL", "U"},
      {"&MC", "UE"},   {"nomm->CODE", "U"}, {"M->NOSUCH", "U"},
  };
  // The macro's text "1+" does not compile, which is why the table expects "UE" for "&MC".
  rt.setVar("MC", Value::chr("1+"));
  // The text of the case is added to a failure message, since one line checks the whole table.
  for (const auto& c : cases) EXPECT_EQ(rt.typeOf(c.text), c.want) << c.text;
  EXPECT_EQ(dtocCalls, 0);
  // Testing "X := 5" gave the type N without creating X.
  EXPECT_FALSE(rt.hasVar("X"));
  rt.setVar("D", Value::date(Date::fromYmd(2024, 1, 1)));
  rt.setVar("MM", Value::memo("text"));
  // A date plus a number is still a date.
  EXPECT_EQ(rt.typeOf("D+1"), "D");
  EXPECT_EQ(rt.typeOf("MM"), "M");
  EXPECT_EQ(rt.typeOf("HASH()"), "UI");
}

// ---- Work areas -------------------------------------------------------------------

class WorkAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both areas have a CODE field with different values, so a read from the wrong area shows up
    // in the results.
    areas.areas[1] = {"nomm", {"CODE", "NAME"}, {Value::chr("A01"), Value::chr("Surub")}};
    areas.areas[2] = {"tran", {"CODE", "QTY"}, {Value::chr("T9"), Value::num(4)}};
    areas.current = 2;
    rt.setWorkAreas(&areas);
  }
  // Declared before rt and therefore destroyed after it, since the runtime holds only a plain
  // pointer to the areas.
  FakeAreas areas;
  Runtime rt;
};

TEST_F(WorkAreas, FieldsComeFirstThenMemoryVariables) {
  rt.setVar("CODE", Value::chr("var"));
  rt.setVar("OTHER", Value::num(1));
  // The field of the current area hides the variable of the same name; the M-> and MEMVAR->
  // prefixes below reach past it.
  EXPECT_EQ(rt.eval("CODE").str(), "T9");
  EXPECT_EQ(rt.eval("M->CODE").str(), "var");
  EXPECT_EQ(rt.eval("MEMVAR->CODE").str(), "var");
  EXPECT_EQ(rt.eval("OTHER").num(), 1);
  EXPECT_EQ(rt.eval("FIELD->QTY").num(), 4);
  areas.current = 0;  // no area selected: the variable
  EXPECT_EQ(rt.eval("CODE").str(), "var");
}

TEST_F(WorkAreas, AliasAccessLeavesTheCurrentAreaAlone) {
  EXPECT_EQ(rt.eval("nomm->CODE").str(), "A01");
  EXPECT_EQ(rt.eval("NOMM->NAME").str(), "Surub");
  // An alias in parentheses is computed: it may be a text holding the name, or an area number as
  // in (1)->NAME.
  rt.setVar("cAlias", Value::chr("nomm"));
  EXPECT_EQ(rt.eval("(cAlias)->CODE").str(), "A01");
  EXPECT_EQ(rt.eval("(1)->NAME").str(), "Surub");
  EXPECT_EQ(areas.current, 2);
  // Reading a single field through an alias does not even select the other area for a moment.
  EXPECT_EQ(areas.selects, 0);
  // Here a whole expression is evaluated with nomm as its area, so both fields come from there,
  // and area 2 is current again afterwards.
  EXPECT_EQ(rt.eval("nomm->(CODE+NAME)").str(), "A01Surub");
  EXPECT_EQ(areas.current, 2);
  auto out = rt.protect([&] { return rt.eval("nosuch->CODE"); });
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::NoAlias);
  out = rt.protect([&] { return rt.eval("nomm->NOFIELD"); });
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::NoField);
  // An error inside alias->(expr) still restores the area.
  EXPECT_FALSE(rt.protect([&] { return rt.eval("nomm->(NOFUNC())"); }).ok);
  EXPECT_EQ(areas.current, 2);
}

TEST_F(WorkAreas, FieldWritesAndCachedPositions) {
  rt.eval("nomm->NAME := 'Piulita'");
  EXPECT_EQ(areas.areas[1].values[1].str(), "Piulita");
  rt.eval("FIELD->QTY := 9");
  EXPECT_EQ(areas.areas[2].values[1].num(), 9);
  FormulaRef f = rt.compile("QTY * 2");
  // The first run looks up the position of QTY, so the count taken next is the baseline for the
  // loop.
  f->run(rt);
  int calls = areas.fieldPosCalls;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f->run(rt).num(), 18);
  EXPECT_EQ(areas.fieldPosCalls, calls);  // the position is cached
  // Reopening the area (new stamp) with another layout is noticed.
  areas.areas[2].names = {"QTY", "CODE"};
  areas.areas[2].values = {Value::num(5), Value::chr("T9")};
  // The changed stamp tells the formula to look up the position again; the result is then 5 * 2 =
  // 10.
  ++areas.areas[2].stamp;
  EXPECT_EQ(f->run(rt).num(), 10);
}

// ---- Compile cache, blocks from C++ ------------------------------------------------

TEST(Compile, CachedByTextAndRunManyTimes) {
  Runtime rt;
  FormulaRef a = rt.compile("1+2");
  FormulaRef b = rt.compile("1+2");
  EXPECT_EQ(a.get(), b.get());
  // The reach is part of the cache key, so the same text compiled for scripts is a separate
  // formula.
  EXPECT_NE(rt.compile("1+2", Reach::Script).get(), a.get());
  rt.setVar("N", Value::num(0));
  FormulaRef inc = rt.compile("N := N + 1");
  // The compiled formula keeps no result between runs: each run reads N afresh and adds 1, so 100
  // runs give 100.
  for (int i = 0; i < 100; ++i) inc->run(rt);
  EXPECT_EQ(rt.getVar("N").num(), 100);
}

TEST(Compile, BlocksOutliveTheirTextAndCallFromCpp) {
  Runtime rt;
  Value block = rt.eval("{|x,y| x*y, x+y}");
  rt.clearCache();  // the block keeps its compiled form alive
  // x * y = 6 is computed and dropped; the last expression, 2 + 3 = 5, is the block's result.
  EXPECT_EQ(rt.callBlock(block, {Value::num(2), Value::num(3)}).num(), 5);
  EXPECT_EQ(block.blockRef()->text(), "{|x,y| x*y, x+y}");
  std::vector<Value> args{Value::chr("ab"), Value::num(3)};
  // callFunction finds the function by its lower-case name, without compiling any text.
  EXPECT_EQ(rt.callFunction("replicate", args).str(), "ababab");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(Limits, RunawayRecursionRaisesInsteadOfCrashing) {
  Runtime rt;
  // The macro expands to itself, so only the nesting limit ends it.
  rt.setVar("C", Value::chr("&C"));
  auto out = rt.protect([&] { return rt.eval("&C"); });
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::Overflow);
  // The block calls itself through the variable F with no end condition, so calls nest instead of
  // macros.
  out = rt.protect([&] { return rt.eval("F := {|n| EVAL(F, n+1)}, EVAL(F, 1)"); });
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->kind, ErrorKind::Overflow);
  // Unwinding must bring the counter back to 0; anything left over would lower the limit for later
  // evaluations.
  EXPECT_EQ(rt.nesting(), 0);
  EXPECT_EQ(rt.eval("EVAL({|n| n*2}, 4)").num(), 8);  // the runtime still works
  // 5000 nested parentheses are balanced and still refused, so deep nesting ends as a compile
  // error, which typeOf reports as "UE".
  std::string deep(5000, '(');
  deep += "1" + std::string(5000, ')');
  CompileError ce;
  EXPECT_EQ(rt.compile(deep, Reach::Formula, &ce), nullptr);
  EXPECT_EQ(rt.typeOf(deep), "UE");
}

TEST(Settings, ExactChangesTextComparison) {
  Runtime rt;
  rt.settings().exact = true;
  // With exact on, a matching beginning is not enough for "=", though trailing blanks are still
  // ignored, as the next check shows.
  EXPECT_FALSE(rt.eval("\"ABC\"=\"AB\"").logical());
  EXPECT_TRUE(rt.eval("\"AB  \"=\"AB\"").logical());
  EXPECT_TRUE(rt.eval("\"ABC\">\"AB\"").logical());
  EXPECT_FALSE(rt.eval("\"X\"=\"\"").logical());
  EXPECT_FALSE(rt.eval("\"AB \"==\"AB\"").logical());  // "==" stays byte-exact
}

TEST(Settings, DateFormatOfTheRun) {
  Runtime rt;
  rt.settings().dateFormat = "yyyy.mm.dd";
  EXPECT_EQ(rt.eval("DTOC(STOD('20240305'))").str(), "2024.03.05");
  // CTOD reads its text by the same setting that DTOC writes with, while DTOS keeps its fixed
  // yyyymmdd form.
  EXPECT_EQ(rt.eval("DTOS(CTOD('2024.03.05'))").str(), "20240305");
}

// Each runtime owns its settings: a second one in the same process, made
// later or ended first, neither sees nor changes the first one's, whether
// the value layer is reached from a formula, a block or plain C++.
TEST(Settings, TwoRuntimesKeepTheirOwn) {
  Runtime a;
  a.settings().dateFormat = "yyyy.mm.dd";
  a.settings().decimals = 4;
  // The block is made under a's settings and is called further down while b is the newest runtime.
  Value blockA = a.eval("{|| DTOC(STOD('20240305')) + STR(1/3)}");
  {
    Runtime b;
    EXPECT_EQ(b.settings().dateFormat, "dd/mm/yyyy");
    EXPECT_EQ(b.eval("DTOC(STOD('20240305'))").str(), "05/03/2024");
    EXPECT_EQ(dtoc(Date::fromYmd(2024, 3, 5)), "05/03/2024");  // the newest runtime's
    // eval puts a's settings in use for the length of the call, although b was made later.
    EXPECT_EQ(a.eval("DTOC(STOD('20240305'))").str(), "2024.03.05");
    // Four decimals apply to the block, and b's two decimals to the same division below: 0.3333
    // against 0.33.
    EXPECT_EQ(a.callBlock(blockA, {}).str(), "2024.03.05         0.3333");
    EXPECT_EQ(b.eval("STR(1/3)").str(), "         0.33");
    EXPECT_EQ(dtoc(Date::fromYmd(2024, 3, 5)), "05/03/2024");  // scopes ended
  }
  // With b gone, a is the newest runtime alive and plain C++ calls use its format again.
  EXPECT_EQ(dtoc(Date::fromYmd(2024, 3, 5)), "2024.03.05");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Plays the part of a later layer's state; the runtime needs no knowledge of the type beyond its
// use as a key.
struct WindowStack {
  int depth = 0;
};

TEST(Extensions, OneObjectPerTypeAttachedToTheRuntime) {
  Runtime rt;
  // findExt only looks and returns null, whereas ext on the next line creates the object on first
  // use.
  EXPECT_EQ(rt.findExt<WindowStack>(), nullptr);
  rt.ext<WindowStack>().depth = 3;
  ASSERT_NE(rt.findExt<WindowStack>(), nullptr);
  EXPECT_EQ(rt.ext<WindowStack>().depth, 3);
  auto mine = std::make_shared<WindowStack>();
  mine->depth = 9;
  // Replaces the object that ext created; the lookup then returns this very object and not a copy.
  rt.setExt(mine);
  EXPECT_EQ(rt.findExt<WindowStack>(), mine.get());
}

}  // namespace
}  // namespace qv
