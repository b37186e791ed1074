// The operator edition headless on a demo database, registered as the real
// program registers it: the application code of the second argument, the
// start record "QBRANO", its own menu bar, the functions it withholds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/core_state.h"
#include "core/schema_demo.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/operations_run.h"
#include "programs/operator/operator_edition.h"
#include "programs/operator/operator_menu.h"
#include "programs/operator/operator_program.h"
#include "programs/startup/program_shell.h"
#include "programs/startup/testing/headless_run.h"

namespace qv::operator_edition {
namespace {

using operations::headless::DemoDatabaseTest;
using operations::headless::Ended;
using operations::headless::ScreenLog;

// Checks the edition at two levels: its hooks called directly on an object, and a whole program
// run on a demo database with scripted keys. The run fixture builds the program, ends it by an
// exception thrown from the end hook, and keeps the screen text, application code and registry for
// the tests to examine afterwards.
TEST(OperatorEdition, ApplicationCodeIsAOneCharacterArgument) {
  const struct {
    const char* arg;
    const char* code;
  } cases[] = {{"R", "R"}, {"O", "O"}, {"RX", "M"}, {"", "M"}, {nullptr, "M"}};
  // A null argument cannot be streamed as text, so the failure message names it "(none)".
  for (const auto& c : cases)
    EXPECT_EQ(applicationCode(c.arg), c.code) << (c.arg ? c.arg : "(none)");
}

TEST(OperatorEdition, SimplifiedModeAndLotLayout) {
  OperatorEdition ed;
  EXPECT_TRUE(ed.xFsimpl(""));
  EXPECT_TRUE(ed.xQbrano());
  EXPECT_FALSE(ed.xOptLoc("$", true));
  // The "S" question answers the reverse of lotPrices: true gives false here, and false gives true
  // below.
  ed.lotPrices = true;  // LOTM_PU "DA": the full lot screens
  EXPECT_FALSE(ed.xFsimpl("S"));
  ed.lotPrices = false;
  // Only the first letter counts, whatever its case, so "stoc" is treated as "S".
  EXPECT_TRUE(ed.xFsimpl("stoc"));
  EXPECT_FALSE(ed.hotKey(key::ctrlF(4)));
  EXPECT_FALSE(ed.hotKey(key::ctrlF(5)));
  EXPECT_TRUE(ed.hotKey(key::F9));
  EXPECT_FALSE(ed.hasSlot("clie"));
  // Aliases are compared in lower case, so "N4X" matches the excluded "n4x".
  EXPECT_FALSE(ed.hasSlot("N4X"));
  EXPECT_TRUE(ed.hasSlot("fac"));
}

// Runs the operator program without a real terminal and holds what a test inspects after it ends.
class OperatorRun : public DemoDatabaseTest {
 protected:
  OperatorRun() : DemoDatabaseTest("opr") {}
  // The program as QBRANO makes it; the keys, then the end.
  Ended run(const char* codeArg, std::initializer_list<int> keys) {
    // A fresh edition also clears lotPrices, so no cached setting carries over from an earlier
    // run.
    ed = OperatorEdition(applicationCode(codeArg));
    // The raw pointer is needed to queue the keys first; openProgram then receives ownership
    // through the unique_ptr.
    auto* vb = new ScreenLog(&shown);
    vb->keys(keys);
    auto [rt, tk] = operations::openProgram(ed, std::unique_ptr<term::Backend>(vb));
    registerOperatorProgram(rt, ed);
    runtime = &rt;
    CoreState& cs = coreState(rt);
    cs.console = [](const std::string&) {};
    // Throwing leaves runMain at the point where the program would end. The application code is
    // copied before the throw, while the hook still has the runtime at hand.
    cs.endHook = [&rt, this](int level) {
      applCode = rt.getVar("H_APPLCODE").str();
      throw Ended{level};
    };
    operations::MainArgs args;
    args.dataPath = dir;
    args.menu = operatorMenu;
    args.startLineShown = true;
    try {
      operations::runMain(rt, tk, ed, args);
    } catch (const Ended& e) {
      return e;
    }
    // Level -1 marks a runMain that returned without reaching the end hook, so the tests' check
    // for level 0 fails.
    return {-1};
  }
  std::string logText() {
    std::string all;
    for (const std::string& r : operationsLog()) all += r;
    return all;
  }
  OperatorEdition ed;
  Runtime* runtime = nullptr;
  std::string shown, applCode;
};

TEST_F(OperatorRun, StartsOnItsOwnBarAndLogsQbrano) {
  Ended e = run("O", {key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0);
  EXPECT_EQ(applCode, "O");
  EXPECT_NE(shown.find("Cataloage"), std::string::npos);
  EXPECT_NE(shown.find("Iesiri"), std::string::npos);
  // The absent "Intrari" pad tells this bar from one with more pads than operatorMenu builds.
  EXPECT_EQ(shown.find("Intrari"), std::string::npos);
  EXPECT_NE(logText().find("QBRANO"), std::string::npos);
}

TEST_F(OperatorRun, LongerCodeIsIgnoredAndWithheldFunctionsAreAbsent) {
  // Two characters are not a valid code, so applicationCode falls back to "M".
  Ended e = run("OX", {key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0);
  EXPECT_EQ(applCode, "M");
  // The names cover each withholding rule: the PAC_ prefix, both import endings and the fixed
  // list. TRAN_JIMPORT needs its own ending because it does not end in "_IMPORT". X_EXPORT stays,
  // since exports are withheld by full name, not by ending.
  const struct {
    const char* name;
    bool present;
  } names[] = {{"X_UPDATE", false},    {"UP_DOWNL_UPACK", false}, {"CMD_ED", false},
               {"OP_GCMD", false},     {"X_DEZVOPT", false},      {"H_DBFBROWSE", false},
               {"NOMM_IMPORT", false}, {"TRAN_IMPORT", false},    {"FAC_EXPORT", false},
               {"PAC_EXPORT", false},  {"TRAN_JIMPORT", false},   {"INC_JIMPORT", false},
               {"H_INCMREPS", false},  {"OP_FAC", true},          {"OP_NOMM", true},
               {"X_EXPORT", true},     {"X_QBRANO", true},        {"H_GESTALLOWED", true}};
  for (const auto& n : names)
    EXPECT_EQ(runtime->registry().find(n.name) != nullptr, n.present) << n.name;
}

}  // namespace
}  // namespace qv::operator_edition
