/*
 * Drives the record functions through formula text evaluated on a real Runtime, so a call goes
 * through name lookup, argument passing and by-reference results before its outcome is compared.
 * The fixture registers the functions first; a test then prepares the state they read: public
 * variables, catalogue entries in coreState(rt).registry and small tables in a temporary
 * directory. Catalogue entries are filled in before publishRegistry(), and the evaluations come
 * after it. Calls that pass Reach::Script run with a script's rights, the others with the default
 * reach.
 */
#include "core/register_records.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/access.h"
#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/fatal_catcher_test.h"
#include "core/oplog.h"
#include "core/scramble.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

// gtest builds a new fixture object for each test, so variables, catalogue and log context start
// afresh with rt.
class RecordsBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRecordFunctions(rt.registry());
    resetAccessState(rt);
  }
  // The gate's hooks are emptied before the state is reset, since a test may have installed
  // windows that capture its own local variables.
  void TearDown() override {
    setAccessHooks(rt, {});
    resetAccessState(rt);
  }
  Runtime rt;
};

TEST_F(RecordsBindingTest, EveryNameIsRegistered) {
  for (const std::string& n : recordFunctionNames()) EXPECT_NE(rt.registry().find(n), nullptr) << n;
  // The entry is dereferenced at once, so a name added to this list or the next must be a
  // registered one.
  for (const char* n : {"VELTP", "X_VALPAROLA", "OP_XPARAM", "H_ROLLBACKTRANSACTION", "X_MAPW",
                        "X_CITESTE", "X_WRITE_XS"})
    EXPECT_FALSE(rt.registry().find(n)->inFormulas) << n;
  for (const char* n : {"H_LOG", "X_ACCESTEST", "XPARAM_V", "X_SOCDATA"})
    EXPECT_TRUE(rt.registry().find(n)->inFormulas) << n;
}

// The password transform from a stored formula: the length kept, every byte
// mapped, the inverse exact (the whole byte range, blanks included).
TEST_F(RecordsBindingTest, ThePasswordTransformIsCallableFromFormulas) {
  EXPECT_EQ(rt.eval("H_ENCODE('Parola 1')").str(), h_Encode("Parola 1"));
  EXPECT_EQ(rt.eval("LEN(H_ENCODE('Parola 1'))").num(), 8);
  EXPECT_NE(rt.eval("H_ENCODE('A')").str(), "A");
  EXPECT_EQ(rt.eval("H_DECODE(H_ENCODE('Parola 1  '))").str(), "Parola 1  ");
  // The 256 byte values include quotes and the zero byte, so they go in through a variable and not
  // as a literal in the formula.
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  rt.setVar("ALL", Value::chr(all));
  EXPECT_TRUE(rt.eval("H_DECODE(H_ENCODE(ALL)) == ALL").logical());
  EXPECT_EQ(rt.eval("H_ENCODE('')").str(), "");
}

TEST_F(RecordsBindingTest, ParameterListsGoInAndComeBackThroughFormulas) {
  rt.setVar("AP", rt.eval("{{'A', 0}, {'Z', 9}}"));
  rt.eval(
      "XPARAM_SSCT('S_PARAM', 'SEC', AP, '[SEC]' + CHR(10) + 'A=100 // x' + CHR(10) + "
      "'U=\"http://a.ro/b\"' + CHR(10) + '[SEC]' + CHR(10) + 'A=7')",
      Reach::Script);
  // The section's entries were merged into the caller's array: A is replaced, Z stays and U is
  // added, hence 3. AP was passed without @, so the change reaches the caller through the shared
  // array.
  EXPECT_EQ(rt.eval("LEN(AP)").num(), 3);
  EXPECT_TRUE(rt.eval("XPARAM_GV(AP, 'A', @V)", Reach::Script).logical());
  // The first [SEC] wins: A is 100 and not the 7 of the repeated section, and the trailing //
  // remark is cut off.
  EXPECT_EQ(rt.getVar("V").num(), 100);
  EXPECT_TRUE(rt.eval("XPARAM_GV(AP, 'U', @V)", Reach::Script).logical());
  // Inside quotes the // belongs to the value.
  EXPECT_EQ(rt.getVar("V").str(), "http://a.ro/b");
  // Parameter names are case-sensitive.
  EXPECT_FALSE(rt.eval("XPARAM_GV(AP, 'a', @V)", Reach::Script).logical());
  EXPECT_EQ(rt.eval("XPARAM_GV(AP, 'Z', @V) .AND. V == 9", Reach::Script).logical(), true);
  // A parameter text that is not a text ends in the fatal error and not in a false result.
  EXPECT_EQ(testing::fatalText([&] { rt.eval("XPARAM_SSCT('S', 'SEC', AP, 5)", Reach::Script); }),
            "parametru in xparam_Ssct()");
}

TEST_F(RecordsBindingTest, InactiveLogAnswersTrueAndTheGateRefusesWritesOfAReadOnlyRun) {
  // No hlog in the catalogue: every log call succeeds and does nothing.
  EXPECT_TRUE(rt.eval("H_LOGLOCK()").logical());
  EXPECT_TRUE(rt.eval("H_LOG('<')").logical());
  EXPECT_TRUE(rt.eval("H_LOGUNLOCK()").logical());
  // The .OR. .T. accepts either log state; what is checked is that the call evaluates to something
  // usable as a logical.
  EXPECT_TRUE(rt.eval("H_LOGSTATE() .OR. .T.").logical());

  std::vector<std::vector<std::string>> refusals;
  RecordsUiHooks ui;
  ui.refuse = [&](const std::vector<std::string>& l) { refusals.push_back(l); };
  // The prompt answers as if abandoned, so no password can open the gate.
  ui.ask = [](const PasswordPrompt&) { return std::optional<std::string>(); };
  setRecordsUiHooks(rt, ui);
  coreState(rt).accessMode = "R";
  for (const char* op : {"E", "A", "D", "I"}) {
    refusals.clear();
    EXPECT_FALSE(rt.eval(std::string("X_ACCESTEST('") + op + "')").logical()) << op;
  }
  EXPECT_EQ(rt.eval("H_PURGEALIAS({'nomm', 'xyz'})").arrayRef()->items.size(), 0u);
  // A text shorter than the width comes back unpadded.
  EXPECT_EQ(rt.eval("X_FILERIGHT('abc', 10)").str(), "abc");
}

TEST_F(RecordsBindingTest, TheLogKeyComesFromTheEntrysCallbackWithoutTheCallerPassingIt) {
  coretest::TempDir d;
  coretest::makeTable(d.file("NOMM.DBF"), {coretest::fld("CODE", 'C', 5)},
                      {{{"CODE", Value::chr("AB")}}});
  CoreState& s = coreState(rt);
  // Entry 2 is registry[1]: the vector counts from 0, while work areas and H_LOGKEY count from 1.
  s.registry.resize(2);
  s.registry[1].alias = "nomm";
  s.registry[1].title = "Nomenclator";
  s.registry[1].key = "CODE";
  s.registry[1].logKey = Value::chr("CODE");
  publishRegistry(rt);
  s.areas.select(2);
  ASSERT_TRUE(s.areas.use(d.file("NOMM"), "nomm", {false, true}).ok());
  // The key is computed from the current record, so the area must stand on one.
  ASSERT_TRUE(s.areas.table()->goTo(1).ok());
  rt.declarePublic("X_OPER", Value::chr("E"));
  rt.declarePublic("NRFER", Value::chr("12"));

  OpContext c = logContext(rt);
  EXPECT_EQ(c.alias, "nomm");
  EXPECT_EQ(c.title, "Nomenclator");
  // Calling an empty key function would throw, so the test stops here if there is none.
  ASSERT_TRUE(c.key);
  // CODE is five wide, so the field's blanks are part of the key.
  EXPECT_EQ(c.key(), "AB   ");  // the entry's key expression
  // A block put into H_LOGKEY by a formula is the entry's callback from then on.
  rt.eval("H_LOGKEY[2] := {|| 'K-' + TRIM(CODE)}", Reach::Script);
  c = logContext(rt);
  ASSERT_TRUE(c.key);
  EXPECT_EQ(c.key(), "K-AB");
  // A key that is not text gives an empty key.
  rt.eval("H_LOGKEY[2] := {|| 5}", Reach::Script);
  EXPECT_EQ(logContext(rt).key(), "");
  EXPECT_EQ(logContext(rt).number, "12");
  // The number is the list's for a print, the operation's for anything else.
  rt.declarePublic("NRLIST", Value::chr("L5"));
  rt.declarePublic("X_NROPER", Value::chr("N9"));
  struct {
    const char *oper, *number;
  } numbers[] = {{"V", "12"}, {"D", "12"}, {"P", "L5"}, {"O", "N9"}, {"I", "N9"}};
  for (const auto& k : numbers) {
    rt.setVar("X_OPER", Value::chr(k.oper));
    EXPECT_EQ(logContext(rt).number, k.number) << k.oper;
  }
  rt.setVar("X_NROPER", Value::num(3));  // not a text: no number
  EXPECT_EQ(logContext(rt).number, "");
  (void)s.areas.close(2);
}

// What a lookup and the transaction query hand back through their by-reference
// arguments, found or not: the application's program file and counter (blank
// and 0 when the code is not there), and the journal's header as {station,
// code, date, time} with a real date (the blank values when no journal exists).
TEST_F(RecordsBindingTest, ByReferenceResultsAreSetWhetherFoundOrNot) {
  coretest::TempDir d;
  coretest::makeTable(
      d.file("APL.DBF"),
      {coretest::fld("CODE", 'C', 1), coretest::fld("EXE_FILE", 'C', 12),
       coretest::fld("NB_UPD", 'N', 3)},
      {{{"CODE", Value::chr("M")}, {"EXE_FILE", Value::chr("QBRANI")}, {"NB_UPD", Value::num(7)}}});
  CoreState& s = coreState(rt);
  s.registry.resize(2);
  s.registry[0].alias = "apl";
  s.registry[0].dir = d.path + "/";
  s.registry[0].file = d.file("APL");
  s.registry[1].alias = "jrn";
  s.registry[1].dir = d.path + "/";
  s.registry[1].file = d.file("JURVELTO");
  publishRegistry(rt);
  rt.declarePublic("H_APPLCODE", Value::chr("M"));
  rt.declarePublic("X", Value::chr(""));
  // The starting -1 differs from both expected results, 7 and 0, so a call that left N alone would
  // show.
  rt.declarePublic("N", Value::num(-1));
  EXPECT_TRUE(rt.eval("VF_APL('M', @X, @N)", Reach::Script).logical());
  // The program file keeps the field's width: QBRANI and six blanks make 12.
  EXPECT_EQ(rt.getVar("X").str(), "QBRANI      ");
  EXPECT_EQ(rt.getVar("N").num(), 7);
  EXPECT_FALSE(rt.eval("VF_APL('Z', @X, @N)", Reach::Script).logical());
  // The failed lookup overwrites the values left by the successful one.
  EXPECT_EQ(rt.getVar("X").str(), std::string(12, ' '));
  EXPECT_EQ(rt.getVar("N").num(), 0);

  rt.declarePublic("AI", rt.eval("{}"));
  EXPECT_FALSE(rt.eval("H_EXISTTRANSACTION('JURVELTO', @AI)", Reach::Script).logical());
  // The empty array passed in comes back with four elements even though no journal exists.
  EXPECT_EQ(rt.eval("LEN(AI)").num(), 4);
  EXPECT_EQ(rt.eval("AI[1]").str(), std::string(15, ' '));
  EXPECT_EQ(rt.eval("AI[2]").str(), " ");
  EXPECT_TRUE(rt.eval("VALTYPE(AI[3]) == 'D' .AND. EMPTY(AI[3])").logical());
  EXPECT_EQ(rt.eval("AI[4]").str(), "  :  ");
  {
    // Fixed columns without separators: station 15, code 1, date 8 as dd/mm/yy, time 8. The block
    // closes the stream, so the bytes are on disk before the query.
    std::ofstream j(d.file("JURVELTO.JUR"), std::ios::binary);
    j << "27             M18/12/2602:50:13###############";
  }
  EXPECT_TRUE(rt.eval("H_EXISTTRANSACTION('JURVELTO', @AI)", Reach::Script).logical());
  EXPECT_EQ(rt.eval("AI[1]").str(), "27" + std::string(13, ' '));
  EXPECT_EQ(rt.eval("AI[2]").str(), "M");
  // The two-digit year 26 is read as 2026.
  EXPECT_EQ(rt.eval("DTOS(AI[3])").str(), "20261218");
  // The seconds are dropped: 02:50:13 gives 02:50.
  EXPECT_EQ(rt.eval("AI[4]").str(), "02:50");
}

}  // namespace
}  // namespace qv
