// The archive-date edition headless on a demo database: the start record
// "QBRANS", the archive date stored through the form with its log pair; Esc
// and a log held by another workstation leaving everything as it was; an
// empty working month starting on today; the local hooks' alerts.
#include "programs/windows/archive_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/core_state.h"
#include "core/register_core.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/startup/colour_table.h"
#include "programs/startup/run_identity.h"
#include "programs/startup/testing/headless_run.h"
#include "programs/windows/archive_form.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::windows {
namespace {

using operations::headless::DemoDatabaseTest;
using operations::headless::Ended;
using operations::headless::ScreenLog;

class ArchiveRun : public DemoDatabaseTest {
 protected:
  ArchiveRun() : DemoDatabaseTest("arh") {}
  Ended run(std::initializer_list<int> keys, std::map<std::string, std::function<void()>> on = {},
            int escapes = 0) {
    Runtime rt;
    registerCoreFunctions(rt.registry());
    registerRecordFunctions(rt.registry());
    ui::registerUiFunctions(rt.registry());
    ui::registerFormFunctions(rt.registry());
    auto* vb = new ScreenLog(&shown, std::move(on));
    ui::Toolkit& tk =
        ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk.setColourTable(&colours);
    ui::installCoreUiHooks(rt, tk);
    vb->keys(keys);
    for (int i = 0; i < escapes; ++i) vb->keys({key::Esc});
    ArchiveEdition ed;
    registerArchiveEditionHooks(rt, ed);
    CoreState& cs = coreState(rt);
    cs.console = [](const std::string&) {};
    cs.endHook = [&](int level) {
      month = rt.getVar("DATAVELTO");
      throw Ended{level};
    };
    Ended out{-1};
    try {
      runArchiveMain(rt, tk, ed, ArchiveArgs{dir, true});
    } catch (const Ended& e) {
      out = e;
    }
    return out;
  }
  // A field of the state record (an empty date written when v is given).
  Value stateField(const std::string& field, std::optional<Value> v = std::nullopt) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), dir + "/STARE.DBF", {}, nullptr, &t).ok() ||
        !t->goTop().ok())
      return Value();
    if (v && t->lockRecord().ok()) (void)t->put(t->fieldPos(field), *v);
    return t->get(t->fieldPos(field));
  }
  std::string shown;
  Value month;
  operations::DbfColourTable colours{Env::posix()};
};

TEST_F(ArchiveRun, OnlyAnAcceptedFormWithTheLogFreeStoresTheDate) {
  std::unique_ptr<table::Table> other;  // another workstation's log lock
  auto lockLog = [&] {
    ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/HLOG.DBF", {}, nullptr, &other).ok());
    ASSERT_TRUE(other->lockFile().ok());
  };
  const Date before = stateField("ARHDATA").date();
  // The state record or the log locked by another workstation: the waiting
  // rule's "Abandon" (the keys spent on its waits, then Esc on its question).
  std::unique_ptr<table::Table> stat;
  auto lockState = [&] {
    ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/STARE.DBF", {}, nullptr, &stat).ok());
    ASSERT_TRUE(stat->goTop().ok() && stat->lockRecord().ok());
  };
  const struct {
    const char* name;
    bool escape, logHeld, stateHeld, stored;
  } cases[] = {{"accepted", false, false, false, true},
               {"escaped", true, false, false, false},
               {"log held elsewhere", false, true, false, false},
               {"state record held elsewhere", false, false, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    shown.clear();
    std::map<std::string, std::function<void()>> on;
    if (c.logHeld) {
      on["Data Arhiva:"] = lockLog;
      on[kArchiveNotChanged] = [&] { other.reset(); };
    }
    if (c.stateHeld) {
      lockState();
      on[kArchiveNotChanged] = [&] { stat.reset(); };
    }
    const std::initializer_list<int> accept = {'3', '1', '1', '2',        '2',
                                               '0', '2', '5', key::Enter, key::Enter};
    Ended e = c.escape      ? run({key::Esc, key::Enter, key::Enter})
              : c.stateHeld ? run({}, on, 30)
              : c.logHeld   ? run(accept, on, 30)
                            : run(accept, on);
    EXPECT_EQ(e.level, 0);
    EXPECT_EQ(stateField("ARHDATA").date(), c.stored ? Date::fromYmd(2025, 12, 31) : before);
    EXPECT_NE(shown.find(c.stored ? kArchiveChanged : kArchiveNotChanged), std::string::npos);
    EXPECT_EQ(shown.find("Data Arhiva:") == std::string::npos, c.stateHeld);
    std::vector<std::string> log = operationsLog();
    ASSERT_EQ(log.size(), c.stored ? 3u : 2u);  // a change is one record, closed in place
    EXPECT_NE(log[0].find("QBRANS"), std::string::npos);
    if (c.stored) {
      EXPECT_NE(log[1].find(kArchiveLogText), std::string::npos);
    }
  }
}

TEST_F(ArchiveRun, EmptyWorkingMonthStartsOnToday) {
  stateField("DATA", Value::date(Date{}));
  Ended e = run({key::Esc, key::Enter, key::Enter});
  EXPECT_EQ(e.level, 0);
  EXPECT_EQ(month.date(), operations::todayDate());
}

// The archive edition's scripts may erase a folder tree (X_DELTREE).
TEST(ArchiveEdition, TheFileToolsAreRegistered) {
  Runtime rt;
  ArchiveEdition ed;
  registerArchiveEditionHooks(rt, ed);
  EXPECT_NE(rt.registry().find("X_DELTREE"), nullptr);
}

TEST(ArchiveEdition, LocalHooksKeepTheirTwoTexts) {
  EXPECT_EQ(localAlertText("HLP_CLAS", "OP_X"), "implementat local OP_X!");
  EXPECT_EQ(localAlertText("VF_NOMM", "OP_X"), "implementat localOP_X!");
  ArchiveEdition ed;
  EXPECT_FALSE(ed.xOptLoc("$", true));
  EXPECT_FALSE(ed.xOptLoc("R", true));
  EXPECT_TRUE(ed.hotKey(key::F9));
  EXPECT_TRUE(ed.hotKey(key::CtrlF1));
  EXPECT_FALSE(ed.hotKey(key::F7));
}

}  // namespace
}  // namespace qv::windows
