#include "core/register_records.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "core/core_state.h"
#include "core/core_test_util.h"
#include "core/fatal_catcher_test.h"
#include "core/oplog.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv {
namespace {

class RecordsBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerRecordFunctions(rt.registry());
    resetAccessState(rt);
  }
  void TearDown() override {
    setAccessHooks(rt, {});
    resetAccessState(rt);
  }
  Runtime rt;
};

TEST_F(RecordsBindingTest, EveryNameIsRegisteredAndTheScramblingIsNot) {
  for (const std::string& n : recordFunctionNames()) EXPECT_NE(rt.registry().find(n), nullptr) << n;
  EXPECT_EQ(rt.registry().find("H_ENCODE"), nullptr);
  EXPECT_EQ(rt.registry().find("H_DECODE"), nullptr);
  for (const char* n : {"VELTP", "X_VALPAROLA", "OP_XPARAM", "H_ROLLBACKTRANSACTION", "X_MAPW",
                        "X_CITESTE", "X_WRITE_XS"})
    EXPECT_FALSE(rt.registry().find(n)->inFormulas) << n;
  for (const char* n : {"H_LOG", "X_ACCESTEST", "XPARAM_V", "X_SOCDATA"})
    EXPECT_TRUE(rt.registry().find(n)->inFormulas) << n;
}

TEST_F(RecordsBindingTest, ParameterListsGoInAndComeBackThroughFormulas) {
  rt.setVar("AP", rt.eval("{{'A', 0}, {'Z', 9}}"));
  rt.eval(
      "XPARAM_SSCT('S_PARAM', 'SEC', AP, '[SEC]' + CHR(10) + 'A=100 // x' + CHR(10) + "
      "'U=\"http://a.ro/b\"' + CHR(10) + '[SEC]' + CHR(10) + 'A=7')",
      Reach::Script);
  EXPECT_EQ(rt.eval("LEN(AP)").num(), 3);
  EXPECT_TRUE(rt.eval("XPARAM_GV(AP, 'A', @V)", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("V").num(), 100);
  EXPECT_TRUE(rt.eval("XPARAM_GV(AP, 'U', @V)", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("V").str(), "http://a.ro/b");
  EXPECT_FALSE(rt.eval("XPARAM_GV(AP, 'a', @V)", Reach::Script).logical());
  EXPECT_EQ(rt.eval("XPARAM_GV(AP, 'Z', @V) .AND. V == 9", Reach::Script).logical(), true);
  EXPECT_EQ(testing::fatalText([&] { rt.eval("XPARAM_SSCT('S', 'SEC', AP, 5)", Reach::Script); }),
            "parametru in xparam_Ssct()");
}

TEST_F(RecordsBindingTest, InactiveLogAnswersTrueAndTheGateRefusesWritesOfAReadOnlyRun) {
  // No hlog in the catalogue: every log call succeeds and does nothing.
  EXPECT_TRUE(rt.eval("H_LOGLOCK()").logical());
  EXPECT_TRUE(rt.eval("H_LOG('<')").logical());
  EXPECT_TRUE(rt.eval("H_LOGUNLOCK()").logical());
  EXPECT_TRUE(rt.eval("H_LOGSTATE() .OR. .T.").logical());

  std::vector<std::vector<std::string>> refusals;
  RecordsUiHooks ui;
  ui.refuse = [&](const std::vector<std::string>& l) { refusals.push_back(l); };
  ui.ask = [](const PasswordPrompt&) { return std::optional<std::string>(); };
  setRecordsUiHooks(rt, ui);
  coreState(rt).accessMode = "R";
  for (const char* op : {"E", "A", "D", "I"}) {
    refusals.clear();
    EXPECT_FALSE(rt.eval(std::string("X_ACCESTEST('") + op + "')").logical()) << op;
  }
  EXPECT_EQ(rt.eval("H_PURGEALIAS({'nomm', 'xyz'})").arrayRef()->items.size(), 0u);
  EXPECT_EQ(rt.eval("X_FILERIGHT('abc', 10)").str(), "abc");
}

TEST_F(RecordsBindingTest, TheLogKeyComesFromTheEntrysCallbackWithoutTheCallerPassingIt) {
  coretest::TempDir d;
  coretest::makeTable(d.file("NOMM.DBF"), {coretest::fld("CODE", 'C', 5)},
                      {{{"CODE", Value::chr("AB")}}});
  CoreState& s = coreState(rt);
  s.registry.resize(2);
  s.registry[1].alias = "nomm";
  s.registry[1].title = "Nomenclator";
  s.registry[1].key = "CODE";
  s.registry[1].logKey = Value::chr("CODE");
  publishRegistry(rt);
  s.areas.select(2);
  ASSERT_TRUE(s.areas.use(d.file("NOMM"), "nomm", {false, true}).ok());
  ASSERT_TRUE(s.areas.table()->goTo(1).ok());
  rt.declarePublic("X_OPER", Value::chr("E"));
  rt.declarePublic("NRFER", Value::chr("12"));

  OpContext c = logContext(rt);
  EXPECT_EQ(c.alias, "nomm");
  EXPECT_EQ(c.title, "Nomenclator");
  ASSERT_TRUE(c.key);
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
  (void)s.areas.close(2);
}

}  // namespace
}  // namespace qv
