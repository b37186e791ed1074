// Test support of the scripts layer for the tests that drive windows:
//   TestScreen   a headless screen attached to a run: a virtual terminal with
//                scripted keys, the fixture colour table, a fatal end that
//                throws, a guard against a screen that waits for a key no
//                test types, and the store's commands for the entity screens
//   RecordingScreen  a TestScreen that keeps the whole screen each time a
//                window waits for a key; openRightEdges, the rows of such a
//                screen where a full-width window lost its right border
//   OnScreen     a fixture (with a workspace `ws`) run on a RecordingScreen:
//                formulas run with what was shown on a stop, keys, shown
//   OpenAccess   access hooks of a run under which every password is empty,
//                while it lives
//   TestRunLog   the operations log of a run, and its records
//   TestDataDir  the data directory such a run works on: the run's log, the
//                command table, the catalogue and the access hooks
//
// Layer: scripts (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "platform/formula/runtime.h"
#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/term/virtual_backend.h"
#include "platform/value/text.h"
#include "scripts/bindings/register_scripts.h"
#include "ui/toolkit/testkit.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts::testing {

struct TestScreen {
  explicit TestScreen(Runtime& rt, bool mouse = false) {
    vb = new term::VirtualBackend(25, 80, mouse);
    tk = &ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk->hooks().fatal = [](int level, const std::string& text) {
      throw ui::FatalExit(level, text);
    };
    tk->hooks().idle = [this](std::string_view) {
      if (++waits > 2000) throw std::runtime_error("the screen waited for a key nobody types");
    };
    tk->setColourTable(&colours);
    // The store's commands the entity screens offer, as a program has them.
    installEntityHooks(rt);
  }
  term::VirtualBackend* vb = nullptr;  // owned by the terminal
  ui::Toolkit* tk = nullptr;
  ui::FixedColourTable colours{ui::standardColourRows()};
  int waits = 0;
};

// A TestScreen that keeps the whole screen (rows joined by "\n") each time a
// window waits for a key, so a test can ask what was shown.
struct RecordingScreen : TestScreen {
  explicit RecordingScreen(Runtime& rt, bool mouse = false) : TestScreen(rt, mouse) {
    tk->hooks().idle = [this](std::string_view s) {
      if (++waits > 3000) throw std::runtime_error("the screen waited for a key nobody types");
      if (s != "<") return;
      std::string all;
      for (int row = 0; row <= tk->maxRow(); ++row) all += tk->term().cells().rowText(row) + "\n";
      screens.push_back(all);
    };
  }
  bool shown(const std::string& text) const {
    for (const std::string& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> screens;
};

// The rows of a recorded screen where a window spanning the width (its left
// border, or a tee on it, in the first column) has no right border (or tee)
// in the last column: text that ran over the frame.
inline std::vector<int> openRightEdges(const std::string& screen) {
  std::vector<int> rows;
  std::size_t from = 0;
  for (int row = 0; from < screen.size(); ++row) {
    std::size_t end = screen.find('\n', from);
    if (end == std::string::npos) end = screen.size();
    const std::string line = screen.substr(from, end - from);
    from = end + 1;
    if (line.empty()) continue;
    const auto first = static_cast<unsigned char>(line.front());
    const auto last = static_cast<unsigned char>(line.back());
    if ((first == 0xB3 || first == 0xC3) && last != 0xB3 && last != 0xB4) rows.push_back(row);
  }
  return rows;
}

// The fixture `Base` (whose workspace `ws` has the run `rt`) on a
// RecordingScreen made after Base's SetUp and dropped before its TearDown.
// run(): a formula evaluated as a script; a stop adds a failure with the
// last screen shown. keys(): the terminal to script; shown(): was a text
// on any screen of the last run.
template <typename Base>
class OnScreen : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    screen = std::make_unique<RecordingScreen>(this->ws->rt);
  }
  void TearDown() override {
    screen.reset();
    Base::TearDown();
  }
  Value run(const std::string& formula) {
    screen->screens.clear();
    try {
      return this->ws->rt.eval(formula, Reach::Script);
    } catch (const std::exception&) {
      ADD_FAILURE() << formula << " stopped on:\n"
                    << (screen->screens.empty() ? "" : screen->screens.back());
      throw;
    }
  }
  bool shown(const std::string& text) const { return screen->shown(text); }
  term::VirtualBackend& keys() { return *screen->vb; }
  std::unique_ptr<RecordingScreen> screen;
};

// Access hooks under which every password is empty, for the life of the
// object; the access state is reset on the way in and out.
struct OpenAccess {
  explicit OpenAccess(Runtime& r) : rt(r) {
    resetAccessState(rt);
    AccessHooks ah;
    ah.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, ah);
  }
  ~OpenAccess() {
    setAccessHooks(rt, {});
    resetAccessState(rt);
  }
  Runtime& rt;
  OpenAccess(const OpenAccess&) = delete;
  OpenAccess& operator=(const OpenAccess&) = delete;
};

// A table of the test's catalogue: its alias, file name (without the
// directory) and title.
struct TestTable {
  std::string alias, file, title;
};

// One record of the operations log: operation, what ('<' '>') and text
// (trailing blanks trimmed).
struct TestLogRecord {
  std::string oper, what, text;
};

// The operations log HLOG created empty in `root` (ending in "/") and
// used, switched on, as the run's log (application "I", workstation "07", a
// held lock refused at once).
struct TestRunLog {
  void start(Runtime& rt, const std::string& dataRoot) {
    root = dataRoot;
    ASSERT_TRUE(
        table::Table::create(Env::posix(), root + "HLOG.DBF", schema::structureOf("hlog")).ok());
    OpLogConfig cfg;
    cfg.path = root + "HLOG.DBF";
    cfg.applCode = "I";
    cfg.station = "07";
    cfg.retry = [](int) { return false; };
    log = std::make_unique<OpLog>(cfg);
    log->state(true);
    useRunLog(rt, *log);
  }
  std::vector<TestLogRecord> logRecords() const {
    std::unique_ptr<table::Table> h;
    EXPECT_TRUE(table::Table::open(Env::posix(), root + "HLOG.DBF", {}, nullptr, &h).ok());
    std::vector<TestLogRecord> out;
    for (std::uint32_t r = 1; h && r <= h->lastRec(); ++r) {
      (void)h->goTo(r);
      auto f = [&h](const char* n) { return h->get(h->fieldPos(n)).str(); };
      std::string text = f("SD03");
      text = rtrimBlanks(text);
      out.push_back({f("SD01"), f("SD02"), text});
    }
    return out;
  }

  std::string root;
  std::unique_ptr<OpLog> log;
};

// The data directory `root` of a run: the run's log as above, the command
// table GCMD created empty, `tables` published as the catalogue in that
// order, and access hooks under which every password is empty. setUp from
// the fixture's SetUp, tearDown from its TearDown.
struct TestDataDir : TestRunLog {
  void setUp(Runtime& rt, const std::string& dataRoot, const std::vector<TestTable>& tables) {
    ASSERT_NO_FATAL_FAILURE(start(rt, dataRoot));
    ASSERT_TRUE(
        table::Table::create(Env::posix(), root + "GCMD.DBF", schema::structureOf("gcmd")).ok());
    CoreState& s = coreState(rt);
    s.dataDir = root;
    for (const TestTable& t : tables) {
      CatalogueEntry e;
      e.alias = t.alias;
      e.dir = root;
      e.file = root + t.file;
      e.title = t.title;
      s.registry.push_back(e);
      setSlot(rt, t.alias, static_cast<int>(s.registry.size()));
    }
    publishRegistry(rt);
    access.emplace(rt);
  }
  void tearDown() { access.reset(); }
  std::optional<OpenAccess> access;
};

}  // namespace qv::scripts::testing
