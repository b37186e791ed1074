// The toolkit's functions called from formulas.
#include <gtest/gtest.h>

#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "ui/bindings/register_ui.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/texts.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

// Drives the toolkit from formula text, as a script would: a test queues keys on a virtual
// terminal, evaluates H_ calls, then reads back results, runtime variables and tones. The fixture
// attaches the toolkit to the runtime before it registers the functions. The fatal hook throws
// FatalExit, so a fatal end comes back to the test as an exception. The unique_ptr handed to the
// terminal owns the backend, and vb is a borrowed pointer to it.
struct FormulaUi : ::testing::Test {
  FormulaUi() {
    vb = new term::VirtualBackend(25, 80, false);
    tk = &attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) { throw FatalExit(level, text); };
    tk->setColourTable(&colours);
    registerUiFunctions(rt.registry());
    rt.clearCache();
  }
  Value eval(std::string_view text) { return rt.eval(text, Reach::Script); }
  Runtime rt;
  term::VirtualBackend* vb;
  Toolkit* tk;
  FixedColourTable colours{standardColourRows()};
};

TEST_F(FormulaUi, WindowsPalettesAndMessages) {
  eval("H_LOADCOLORS('/apl', 'CULORI')");
  EXPECT_EQ(eval("H_PALETTENUMBER('menu')").num(), 6);
  EXPECT_EQ(eval("H_SETPALETTE(0)").num(), 1);
  rt.setVar("W", eval("H_NEWWINDOW('', 2, 2, 10, 40, 'Titlu')"));
  eval("H_CREATEWINDOW(W)");
  eval("H_ACTWINDOW(W)");
  EXPECT_TRUE(eval("H_ACTWINDOW()").isObject());
  EXPECT_EQ(eval("H_MAXCOL()").num(), 36);
  vb->keys({'q'});
  EXPECT_EQ(eval("H_MESERR('Stoc insuficient', 0)").str(), "q");
  EXPECT_EQ(vb->tones(), (std::vector<term::Tone>{{349, 3}, {300, 5}}));
  // F2 arrives as code -1, the code of the key set below. Its block runs inside H_INKEY, which
  // goes on waiting and returns the next key, 'z'.
  vb->keys({key::F2, 'z'});
  int runs = 0;
  rt.setVar("N", Value::num(0));
  eval("H_SETFUNCKEY(W, H_NEWKEY(-1, 'F2         - Test', {|| N := N + 1}))");
  EXPECT_EQ(eval("H_INKEY(0)").num(), 'z');
  EXPECT_EQ(rt.getVar("N").num(), 1);
  (void)runs;
  rt.setVar("K", Value());
  EXPECT_TRUE(eval("H_ISFUNCKEY(W, -1, @K)").logical());
  EXPECT_TRUE(rt.getVar("K").isObject());
  eval("H_DEACTWINDOW(.T.)");
  eval("H_DESTROYWINDOW(W)");
}

TEST_F(FormulaUi, QueryAndBatch) {
  eval("H_LOADCOLORS('/apl', 'CULORI')");
  rt.setVar("C", Value::chr("D"));
  vb->type("n");
  vb->keys({key::Enter});
  // The result is true even for the answer N. The answer itself comes back through @C, where the
  // typed n arrives as N and replaces the initial D.
  EXPECT_TRUE(eval("H_MESQRY('Salvati ? [D/N] : ', 'DN', @C)").logical());
  EXPECT_EQ(rt.getVar("C").str(), "N");
  rt.declarePublic("ApelBat", Value::logical(false));
  eval("H_SETBAT(.T.)");
  EXPECT_TRUE(eval("H_SETBAT()").logical());
  eval("H_MESERR('Stoc insuficient')");
  EXPECT_EQ(eval("H_ERRBAT()").num(), 2);
  EXPECT_EQ(rt.getVar("X_RET").num(), 2);
  EXPECT_EQ(eval("LEN(H_MESBAT('*** grav'))").num(), 2);
  EXPECT_EQ(eval("H_ERRBAT()").num(), 1);
  try {
    // No window has been begun here, so the call ends in the fatal hook. FAIL() covers a plain
    // return.
    eval("H_ENDWINDOW(NIL, NIL)");
    FAIL();
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.level, 2);
    EXPECT_EQ(e.text, text::kBadSequence);
  }
}

// A key record reads by its slots: the code, the help text and the action
// as a block; a key removed from a table that lacks it gives an empty one.
TEST_F(FormulaUi, KeyRecordsReadByTheirSlots) {
  eval("H_LOADCOLORS('/apl', 'CULORI')");
  rt.setVar("N", Value::num(0));
  rt.setVar("K", eval("H_NEWKEY(-1, 'F2         - Test', {|r, l, f| N := N + l})"));
  EXPECT_EQ(eval("K[1]").num(), -1);
  EXPECT_EQ(eval("K[2]").str(), "F2         - Test");
  // The block adds its second argument, so N goes from 0 to 7 only if the arguments arrive in
  // order.
  eval("EVAL(K[3], 'PROBA', 7, 'CAMP')");
  EXPECT_EQ(rt.getVar("N").num(), 7);
  eval("K[2] := 'F2         - Alt text'");
  EXPECT_EQ(eval("K[2]").str(), "F2         - Alt text");
  rt.setVar("W", eval("H_NEWWINDOW('', 2, 2, 10, 40, 'Titlu')"));
  // A key without a block asks for removal. Code -5 is not in the table, so the returned record is
  // {0, '', NIL}.
  rt.setVar("E", eval("H_SETEXITKEY(W, H_NEWKEY(-5, 'x'))"));
  EXPECT_EQ(eval("E[1]").num(), 0);
  EXPECT_EQ(eval("E[2]").str(), "");
  EXPECT_TRUE(eval("E[3]").isNil());
}

}  // namespace
}  // namespace qv::ui
