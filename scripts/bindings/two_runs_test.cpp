// Two runs in one process share no state: each runtime owns its settings,
// its tables' settings and file-name case, its error log's name, its access
// gate, parameter context and company values, and the hooks the upper
// layers fill when they register and install themselves for it; each
// toolkit its forms' read state and settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/access.h"
#include "core/company.h"
#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/error_handler.h"
#include "core/errorlog.h"
#include "core/files.h"
#include "core/interaction.h"
#include "core/params.h"
#include "core/scramble.h"
#include "core/submemo_port.h"
#include "output/commands.h"
#include "output/listdriver.h"
#include "platform/term/keys.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/bindings/register_scripttools.h"
#include "scripts/testing/test_screen.h"
#include "ui/bindings/register_forms.h"
#include "ui/browse/browse_menu_hook.h"
#include "ui/desk/calculator.h"
#include "ui/form/form.h"
#include "ui/memo/memoedit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {
namespace {

TEST(TwoRuns, ShareNoState) {
  Runtime a, b;
  testing::TestScreen sa(a), sb(b);
  // The second run registers and installs its layers; the first does not.
  registerScriptFunctions(b);
  registerScriptToolFunctions(b);
  output::installPrintHooks(b);

  // Settings, the tables' settings, the file-name case, the error log.
  a.settings().dateFormat = "yyyy.mm.dd";
  EXPECT_EQ(a.eval("DTOC(STOD('20240305'))").str(), "2024.03.05");
  EXPECT_EQ(b.eval("DTOC(STOD('20240305'))").str(), "05/03/2024");
  EXPECT_EQ(h_SetFileCase(a, 0), 2);
  EXPECT_FALSE(runTableSettings(a).upperCaseNames);
  EXPECT_TRUE(runTableSettings(b).upperCaseNames);
  errorLogName(a) = "a.log";
  EXPECT_EQ(errorLogName(b), "error.log");

  // The hooks of the layers above: filled for b only.
  EXPECT_TRUE(static_cast<bool>(errorHandlerHooks(b).scriptPosition));
  EXPECT_FALSE(static_cast<bool>(errorHandlerHooks(a).scriptPosition));
  EXPECT_TRUE(static_cast<bool>(ui::browseMenuHook(b)));
  EXPECT_FALSE(static_cast<bool>(ui::browseMenuHook(a)));
  EXPECT_TRUE(static_cast<bool>(ui::memoPrintHook(*sb.tk)));
  EXPECT_FALSE(static_cast<bool>(ui::memoPrintHook(*sa.tk)));
  EXPECT_FALSE(output::runCommand(a, "RUND"));  // no runner: skipped
  output::setCommandRunner(a, [](Runtime&, const std::string&) {
    return output::CommandRun{true, true, "R"};
  });
  EXPECT_TRUE(output::runCommand(a, "RUND"));

  // The core's screen hooks: each run's toolkit shows its own messages.
  std::vector<std::string> shownA, shownB;
  setCoreUiHooks(a, {.message = [&](std::string_view t) { shownA.emplace_back(t); }});
  setCoreUiHooks(b, {.message = [&](std::string_view t) { shownB.emplace_back(t); }});
  showCoreMessage(a, "pentru a");
  EXPECT_EQ(shownA, std::vector<std::string>{"pentru a"});
  EXPECT_TRUE(shownB.empty());
  int keysA = 0;
  CoreScreen scr;
  scr.keyWait = [&](double) { return ++keysA; };
  setCoreScreen(a, scr);
  EXPECT_EQ(coreScreen(a).keyWait(0), 1);
  EXPECT_EQ(coreScreen(b).keyWait(0), 0);  // b's screen keeps the defaults
  EXPECT_EQ(keysA, 1);

  // The access gate: a run's passwords, prompts and refusals are its own.
  int asked = 0;
  AccessHooks gate;
  gate.passwords = [](const std::string&) { return std::optional<StoredPasswords>(); };
  setAccessHooks(a, gate);  // a cannot read its passwords: refused
  gate.passwords = [](const std::string&) {
    return std::optional<StoredPasswords>(StoredPasswords{h_Encode("UNU       "), ""});
  };
  gate.ask = [&asked](const PasswordPrompt&) {
    ++asked;
    return std::optional<std::string>("unu");
  };
  setAccessHooks(b, gate);
  EXPECT_FALSE(x_AccesTest(a, "V"));
  EXPECT_TRUE(x_AccesTest(b, "V"));
  EXPECT_TRUE(x_AccesTest(b, "E"));
  EXPECT_EQ(asked, 1);  // once in b's run
  resetAccessState(a);
  EXPECT_TRUE(x_AccesTest(b, "P"));
  EXPECT_EQ(asked, 1);  // a new run of a leaves b's entry alone

  // The parameter context: each run reads its own state record.
  std::string memoA, memoB;
  ASSERT_TRUE(subMemoPut(memoA, kParamSubMemo, "[IESIRI]\r\nN = 1\r\n"));
  ASSERT_TRUE(subMemoPut(memoB, kParamSubMemo, "[IESIRI]\r\nN = 2\r\n"));
  setParamContext(a, {[memoA] { return std::optional<std::string>(memoA); }, {}});
  setParamContext(b, {[memoB] { return std::optional<std::string>(memoB); }, {}});
  EXPECT_EQ(xparam_V(a, "IESIRI", "N", Value::num(0)).num(), 1);
  EXPECT_EQ(xparam_V(b, "IESIRI", "N", Value::num(0)).num(), 2);

  // The company values of each run.
  x_WriteXs(a, "xSocProg", Value::chr("Proprietar A"));
  x_WriteXs(b, "xSocObj", Value::array({Value::array({Value::chr("SH_NAME"), Value::chr("B")})}));
  EXPECT_EQ(x_SocProg(a), "Proprietar A");
  EXPECT_EQ(x_SocProg(b), "");
  EXPECT_EQ(x_SocData(a), "");
  EXPECT_EQ(x_SocData(b), "B");

  // The toolkits' stores: each run's calculator keeps its own engine, and
  // each toolkit knows its own runtime.
  EXPECT_EQ(ui::runtimeOf(*sa.tk), &a);
  EXPECT_EQ(ui::runtimeOf(*sb.tk), &b);
  ui::calculatorEngine(*sa.tk).setAccumulator(7);
  EXPECT_EQ(ui::calculatorEngine(*sa.tk).accumulator().value_or(0), 7);
  EXPECT_FALSE(ui::calculatorEngine(*sb.tk).accumulator().has_value());

  // The window states: each run's form finds its own fields, and a window
  // of another kind none.
  auto formA =
      ui::newGetWindow(*sa.tk, "", 5, 5, 10, 40, std::nullopt, Value(), {ui::sayItem(1, 1, "unu")});
  auto formB = ui::newGetWindow(*sb.tk, "", 5, 5, 10, 40, std::nullopt, Value(),
                                {ui::sayItem(1, 1, "unu"), ui::sayItem(2, 1, "doi")});
  auto plainB = sb.tk->newWindow("", 12, 5, 14, 40);
  ASSERT_TRUE(ui::formItems(*formA) && ui::formItems(*formB));
  EXPECT_EQ(ui::formItems(*formA)->size(), 1u);
  EXPECT_EQ(ui::formItems(*formB)->size(), 2u);
  EXPECT_EQ(ui::formItems(*plainB), nullptr);
}

// The forms' read state and settings are each toolkit's: a form reads in
// each run (b's inside a's), and the active field, the error a check sets,
// CONFIRM, insert, the calculator of F1 and UPDATED of one run are not the
// other's, whether asked of the toolkit or, as field callbacks ask, of the
// toolkit in use.
TEST(TwoRuns, FormsReadStateIsEachRunsOwn) {
  Runtime a, b;
  testing::TestScreen sa(a), sb(b);
  ui::Toolkit& ta = *sa.tk;
  ui::Toolkit& tb = *sb.tk;
  ui::registerFormFunctions(a.registry());
  ui::registerFormFunctions(b.registry());
  EXPECT_FALSE(ui::readConfirm(ta, true));
  EXPECT_TRUE(ui::readConfirm(ta));
  EXPECT_FALSE(ui::readConfirm(tb));
  EXPECT_FALSE(ui::readExit(ta, true));
  EXPECT_FALSE(ui::readExit(tb));

  auto qty = std::make_shared<Value>(Value::num(0, 3, 0));
  auto name = std::make_shared<Value>(Value::chr("   "));
  ui::GetRef ga = ui::newGet("QTY", ui::bindValue(qty), 1, 12, "999");
  ui::GetRef gb = ui::newGet("NAME", ui::bindValue(name), 1, 12);
  auto formA = ui::newGetWindow(ta, "", 5, 5, 10, 40, std::nullopt, Value(), {ga});
  auto formB = ui::newGetWindow(tb, "", 12, 5, 16, 40, std::nullopt, Value(), {gb});

  // b's field: the first check fails, the second passes.
  struct Seen {
    ui::Get* active = nullptr;
    bool confirm = true, insert = true;
  } inB;
  int checksB = 0;
  std::string errorB, errorA;  // as the refused check left them
  gb->postValidate = [&](ui::Get&, bool) {
    inB = {ui::getActive(), ui::readConfirm(), ui::readInsert()};
    bool ok = ui::hValid(++checksB > 1, "Numai in b");
    if (!ok) {
      errorB = gb->cargo.error.value_or("");
      errorA = ga->cargo.error.value_or("");
    }
    return ok;
  };
  // F1 on a's numeric field: a's calculator, which reads b's form.
  int calcA = 0, calcB = 0;
  ui::setFormCalculator(tb, [&](ui::Toolkit&, ui::Get&) { ++calcB; });
  Seen inA, afterB;
  ui::Get* activeOfB = &*gb;
  ui::setFormCalculator(ta, [&](ui::Toolkit&, ui::Get&) {
    ++calcA;
    inA = {ui::getActive(), ui::readConfirm(), ui::readInsert()};
    activeOfB = ui::getActive(tb);
    sb.vb->push(term::Event{'x'});
    sb.vb->push(term::Event{key::Enter});  // refused: "Numai in b"
    sb.vb->push(term::Event{key::Enter});
    EXPECT_TRUE(tb.popupWindow(formB).logical());
    afterB = {ui::getActive(), ui::readConfirm(), ui::readInsert()};
  });
  sa.vb->push(term::Event{key::Ins});
  sa.vb->push(term::Event{key::F1});
  sa.vb->push(term::Event{key::Enter});
  EXPECT_TRUE(ta.popupWindow(formA).logical());

  EXPECT_EQ(calcA, 1);
  EXPECT_EQ(calcB, 0);
  // In a's read: a's field, a's CONFIRM, the insert a's Ins turned on; b
  // reads nothing.
  EXPECT_EQ(inA.active, &*ga);
  EXPECT_TRUE(inA.confirm);
  EXPECT_TRUE(inA.insert);
  EXPECT_EQ(activeOfB, nullptr);
  // In b's read, inside a's: b's own.
  EXPECT_EQ(checksB, 2);
  EXPECT_EQ(inB.active, &*gb);
  EXPECT_FALSE(inB.confirm);
  EXPECT_FALSE(inB.insert);
  EXPECT_EQ(errorB, "Numai in b");
  EXPECT_EQ(errorA, "");
  EXPECT_EQ(name->str(), "x  ");
  // Back in a's read once b's ended.
  EXPECT_EQ(afterB.active, &*ga);
  EXPECT_TRUE(afterB.confirm);
  EXPECT_TRUE(afterB.insert);
  // After both: b's read changed its field, a's did not; the formula
  // functions answer for their own run's toolkit.
  EXPECT_TRUE(ui::updated(tb));
  EXPECT_FALSE(ui::updated(ta));
  EXPECT_EQ(ui::getActive(ta), nullptr);
  EXPECT_TRUE(a.eval("READINSERT()").logical());
  EXPECT_FALSE(b.eval("READINSERT()").logical());
  EXPECT_TRUE(b.eval("UPDATED()").logical());
  EXPECT_FALSE(a.eval("UPDATED()").logical());
}

}  // namespace
}  // namespace qv::scripts
