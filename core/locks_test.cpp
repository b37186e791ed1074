// The waiting rule of locks, appends, erases and opens: attempts, quiet
// failures, the retry-or-abandon box, and real workstations (processes)
// holding locks on the same table.
#include "core/locks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/files.h"

#include "core/core_screen.h"
#include "core/core_test_util.h"
#include "core/journal_binding.h"
#include "core/oplog.h"
#include "core/schema.h"
#include "core/startup.h"
#include "core/tables.h"
#include "core/testing/other_station.h"

namespace qv {
namespace {

using namespace coretest;
using table::testing::Child;

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Screen hooks that record what the rule shows and answer the box from a script.
struct ScreenProbe {
  ScreenProbe(Runtime& rt, bool sleep) {
    CoreScreen s;
    s.messageLine = [this](std::string_view m) {
      if (!m.empty()) shown.emplace_back(m);
    };
    s.keyWait = [sleep](double sec) {
      if (sleep) std::this_thread::sleep_for(std::chrono::duration<double>(sec));
      return 0;
    };
    s.optionWindow = [this](const OptionRequest& r) {
      boxes.push_back(r);
      return answers.empty() ? 2 : (answers.erase(answers.begin()), 1);
    };
    s.alert = [this](const std::string& t, const std::vector<std::string>&) {
      alerts.push_back(t);
      return 2;
    };
    setCoreScreen(rt, s);
  }
  std::vector<std::string> shown, alerts;
  std::vector<OptionRequest> boxes;
  std::vector<int> answers;  // 1 = " Reluare " for the next boxes
};

TEST(RetryRule, AttemptsQuietFailuresAndTheBox) {
  struct Case {
    std::optional<double> wait;
    int reluare;  // boxes answered " Reluare " before " Abandon "
    int attempts, boxes;
  };
  const Case cases[] = {
      {0.0, 0, 1, 0},            // zero: one try, no box
      {-3.0, 0, 6, 0},           // negative: six half-second tries, no box
      {1.0, 0, 2, 1},            // positive: the box at the end
      {1.0, 1, 4, 2},            // " Reluare " starts a new period
      {std::nullopt, 0, 20, 1},  // the default 10 seconds
  };
  for (const Case& c : cases) {
    Runtime rt;
    coreState(rt).started = true;
    ScreenProbe probe(rt, false);
    probe.answers.assign(static_cast<std::size_t>(c.reluare), 1);
    int attempts = 0;
    EXPECT_FALSE(retryRule(
        rt, [&] { return ++attempts, false; }, c.wait, 0.5, "Incerc"));
    EXPECT_EQ(attempts, c.attempts) << (c.wait ? *c.wait : 99);
    ASSERT_EQ(static_cast<int>(probe.boxes.size()), c.boxes);
    if (!probe.boxes.empty()) {
      EXPECT_EQ(probe.boxes[0].lines, (std::vector<std::string>{"", "Incerc"}));
      EXPECT_EQ(probe.boxes[0].buttons, (std::vector<std::string>{" Reluare ", " Abandon "}));
      EXPECT_EQ(probe.boxes[0].palette, "ERROR");
    }
  }
}

TEST(RetryRule, BatchModeNeverAsksAndAlertBeforeStart) {
  Runtime rt;
  ScreenProbe probe(rt, false);
  EXPECT_FALSE(waitForLan(rt, "Incerc"));  // not started: the plain alert
  ASSERT_EQ(probe.alerts.size(), 1u);
  EXPECT_EQ(probe.alerts[0], ";Incerc;");
  rt.declarePublic("ApelBat", Value::logical(true));
  coreState(rt).started = true;
  EXPECT_FALSE(retryRule(
      rt, [] { return false; }, 1.0, 0.5, "Incerc"));
  EXPECT_TRUE(probe.boxes.empty());
  EXPECT_EQ(probe.alerts.size(), 1u);
}

class LockProcesses : public ::testing::Test {
 protected:
  LockProcesses() {
    auto rows = baseCatalogue();
    rows.push_back(cat("nomm", "NOMM", "", "Nomenclator"));
    buildDatabase(d.path, rows);
    makeTable(d.file("NOMM.DBF"), {fld("CODE", 'C', 5)},
              {{{"CODE", Value::chr("A")}}, {{"CODE", Value::chr("B")}}});
    rt.declarePublic("H_APPLCODE", Value::chr("I"));
    BeginRequest r;
    r.dataPath = d.path;
    EXPECT_EQ(catcher.end([&] { h_Begin(rt, r); }), "");
  }
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
};

// The operations log held by another workstation (a process of its own) is
// waited for as every lock is: "Incerc sa blochez fisierul ..." between
// half-second tries, then " Reluare " / " Abandon "; an abandoned wait
// refuses the change before anything is written, and a log freed meanwhile
// is locked.
TEST(OpLogWait, TheLogHeldElsewhereIsWaitedForThenAsked) {
  TempDir d;
  auto rows = baseCatalogue();
  rows.push_back(cat("hlog", "HLOG", "", "Lista evenimente"));
  buildDatabase(d.path, rows);
  ASSERT_TRUE(
      table::Table::create(Env::posix(), d.file("HLOG.DBF"), schema::structureOf("hlog")).ok());
  Runtime rt;
  rt.declarePublic("H_APPLCODE", Value::chr("I"));
  EndCatcher catcher{rt};
  BeginRequest r;
  r.dataPath = d.path;
  ASSERT_EQ(catcher.end([&] { h_Begin(rt, r); }), "");
  ScreenProbe probe(rt, false);
  OpLog log(opLogConfigFor(rt));
  log.state(true);
  OpContext ctx;
  ctx.oper = 'E';
  bool changed = false;
  {
    FileLockHolder other(d.file("HLOG.DBF"));
    ASSERT_TRUE(other.ready);
    probe.answers = {1};  // " Reluare " once, then " Abandon "
    EXPECT_FALSE(loggedChange(log, ctx, [&] { return changed = true; }));
  }
  EXPECT_FALSE(changed);
  ASSERT_EQ(probe.boxes.size(), 2u);
  ASSERT_EQ(probe.boxes[0].lines.size(), 2u);
  const std::string& text = probe.boxes[0].lines[1];
  EXPECT_EQ(text.rfind("Incerc sa blochez fisierul ", 0), 0u) << text;
  EXPECT_NE(text.find("HLOG"), std::string::npos) << text;
  EXPECT_EQ(probe.boxes[0].buttons, (std::vector<std::string>{" Reluare ", " Abandon "}));
  EXPECT_EQ(probe.shown.size(), 2u * 19u);  // 20 tries a period, the message between them
  EXPECT_EQ(probe.shown[0], text);
  probe.answers.clear();
  EXPECT_TRUE(loggedChange(log, ctx, [&] { return changed = true; }));
  EXPECT_TRUE(changed);
  EXPECT_EQ(probe.boxes.size(), 2u);
}

TEST_F(LockProcesses, RecordLockHeldByAnotherWorkstation) {
  std::string file = d.file("NOMM.DBF");
  Child holder([&](Child& c) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), file, {}, nullptr, &t).ok()) return 1;
    if (!t->lockRecord(1).ok()) return 2;
    c.tell('L');
    if (c.await() != 'R') return 3;
    (void)t->unlockAll();
    c.tell('U');
    return c.await() == 'Q' ? 0 : 4;
  });
  ASSERT_EQ(holder.receive(), 'L');
  ScreenProbe probe(rt, true);
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(h_RecLock(rt, -3.0));
  double took = seconds(start);
  EXPECT_GE(took, 2.3);
  EXPECT_LE(took, 5.0);
  EXPECT_TRUE(probe.boxes.empty());
  ASSERT_EQ(probe.shown.size(), 5u);  // between the six attempts
  EXPECT_EQ(probe.shown[0], "Incerc sa blochez un articol in fis. " + d.path + "/NOMM");

  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(h_RecLock(rt, 0.0));
  EXPECT_LT(seconds(start), 0.4);
  EXPECT_EQ(probe.shown.size(), 5u);

  // Another record is free; after the release the first is taken too.
  ASSERT_TRUE(coreState(rt).areas.table()->goTo(2).ok());
  EXPECT_TRUE(h_RecLock(rt, 0.0));
  ASSERT_TRUE(coreState(rt).areas.table()->goTo(1).ok());
  holder.send('R');
  ASSERT_EQ(holder.receive(), 'U');
  EXPECT_TRUE(h_RecLock(rt, 0.0));
  holder.send('Q');
  EXPECT_EQ(holder.wait(), 0);
}

TEST_F(LockProcesses, TableHeldExclusivelyElsewhere) {
  std::string file = d.file("NOMM.DBF");
  Child holder([&](Child& c) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), file, {true, false}, nullptr, &t).ok()) return 1;
    c.tell('E');
    return c.await() == 'Q' ? 0 : 2;
  });
  ASSERT_EQ(holder.receive(), 'E');
  ScreenProbe probe(rt, true);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(h_UseAlias(rt, {"nomm"}, nullptr, "", -2.0));  // no end of the run
  EXPECT_GE(seconds(start), 0.9);
  EXPECT_TRUE(probe.boxes.empty());
  ASSERT_FALSE(probe.shown.empty());
  EXPECT_EQ(probe.shown[0], "Incerc sa deschid PARTAJAT fisierul Nomenclator");
  EXPECT_TRUE(coreState(rt).areas.netErr());
  holder.send('Q');
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_TRUE(h_UseAlias(rt, {"nomm"}, nullptr, "", 0.0));
}

TEST_F(LockProcesses, SafeEraseAndAppend) {
  ScreenProbe probe(rt, false);
  std::string f = d.file("gone.txt");
  EXPECT_TRUE(h_SafeErase(rt, f));  // absent: true at once
  { std::ofstream(f) << "x"; }
  EXPECT_TRUE(h_SafeErase(rt, f, 0.0));
  EXPECT_FALSE(h_FileEx(Env::posix(), f));
  ASSERT_TRUE(h_UseAlias(rt, {"nomm"}));
  EXPECT_TRUE(h_AddRec(rt, 0.0));
  EXPECT_EQ(coreState(rt).areas.table()->recNo(), 3u);
  EXPECT_TRUE(h_FilLock(rt, 0.0));
}

}  // namespace
}  // namespace qv
