// Saves of record windows among real workstations: a second process over
// the same data directory changes the record meanwhile, holds the
// application's transaction, or dies inside its own journalled save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/core_state.h"
#include "core/journal.h"
#include "core/journal_binding.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/field_vars.h"
#include "definable/layout.h"
#include "definable/record_window_save.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

namespace fs = std::filesystem;
using testing::field;

// The station's file C3, current, its first record read into the field
// variables (which live as long as the object).
struct Form {
  // When c3 cannot be opened or its first record cannot be read, t stays or becomes null, so each
  // user of a Form tests t before it calls edit.
  explicit Form(Runtime& r) : rt(r) {
    x_SetFis(rt, 1);
    if (!ensureDataFile(rt, "c3") || !h_UseAlias(rt, {"c3"})) return;
    t = coreState(rt).areas.table();
    // The variables have to exist before sal_Read, which fills them. The counter it notes in
    // SAL_NB_UPD is what saveEdit later compares with the record's NB_UPD.
    vars = std::make_unique<FieldVars>(rt, "TEST");
    (void)t->goTo(1);
    if (!sal_Read(rt, *t)) t = nullptr;
  }
  // Only C301, and C305 when a memo is given, differ from what the constructor read. An empty memo
  // means "keep the one read", so this helper cannot blank the memo.
  SaveOutcome edit(double value, const std::string& action = "", const std::string& memo = "") {
    rt.setVar("C301", Value::num(value));
    if (!memo.empty()) rt.setVar("C305", Value::chr(memo));
    return saveEdit(rt, *t, {action, "Test"});
  }
  Runtime& rt;
  table::Table* t = nullptr;
  std::unique_ptr<FieldVars> vars;
};

// Waits up to 30 s for a file.
bool await(const std::string& path) {
  // 3000 polls of 10 ms make the 30 s.
  for (int i = 0; i < 3000 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Asked once more after the loop, so a file that appears during the last sleep still counts.
  return fs::exists(path);
}

// The test process is one workstation, with its own runtime rt. The others are forked children
// that open a runtime of their own on d.path, so the stations meet only through the files there. A
// child's exit status carries its result back.
class SalSaveProcesses : public testing::DefinableRun {
 protected:
  void fixtures() override {
    // x3 is catalogued beside c3 because the action formula of the veto test adds a record to it
    // inside the transaction.
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    definitions({field("C3    ", "C", 1), field("C301  ", "N", 8, 2, {{"FG", Value::chr("MMM")}}),
                 field("C303  ", "C", 4, 0, {{"FG", Value::chr("XXX")}}),
                 field("C305  ", "M", 10, 0, {{"FG", Value::chr("MMM")}}), field("X3    ", "C", 1),
                 field("X303  ", "C", 4)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    rt.declarePublic("APELBAT", Value::logical(true));
    // The run must end with "", that is, not end at all. A failed open is thrown as Ended, so
    // setup stops here and not at a null table later.
    ASSERT_EQ(catcher.end([&] {
      x_SetFis(rt, 1);
      if (!ensureDataFile(rt, "c3") || !h_UseAlias(rt, {"c3"})) throw coretest::Ended{1, "c3"};
    }),
              "");
    // Record 1 of every test: key K1, value 1, memo "vechi". The tests of a rollback expect
    // exactly these values back.
    ASSERT_TRUE(
        eval("EXT_ADAUGA('c3', {{'SC303', \"'K1'\"}, {'SC301', '1'}, {'SC305', \"'vechi'\"}})")
            .logical());
  }
  // Another workstation in a process of its own: body's result is its exit
  // status (20 when its run ended).
  pid_t station(const std::function<int(Runtime&)>& body) {
    // The parent returns at once and runs beside the child, so it must pass the pid to status() to
    // wait for it. The child leaves through _exit and never returns into the test runner.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Stays 2 when the station does not come up. Saved is 0, so a test that expects Saved fails on
    // it.
    int rc = 2;
    try {
      testing::Station st(d.path);
      if (st.ok) {
        // SIGKILL cannot be caught, so no destructor runs: SaveRun gets no chance to roll back,
        // and the journal stays on disk as after a crash.
        st.rt.registry().addCallable("X_DIE", [](Runtime&, Args&) {
          ::raise(SIGKILL);
          return Value::logical(true);
        });
        const std::string dir = d.path;
        // A handshake through two files: A_IN tells the parent that the formula is running, then
        // the child stays inside its save until the parent writes A_GO. After 30 s without it the
        // answer is false, which vetoes the save.
        st.rt.registry().addCallable("X_WAIT", [dir](Runtime&, Args&) {
          std::ofstream(dir + "/A_IN") << "1";
          return Value::logical(await(dir + "/A_GO"));
        });
        rc = body(st.rt);
      }
    } catch (const coretest::Ended&) {
      rc = 20;
    }
    ::_exit(rc);
  }
  // The station's edit of the first record; the outcome is its exit status.
  pid_t editElsewhere(double value, const std::string& action = "") {
    // The child reads the record through a Form of its own, so its counter is current and the save
    // is not refused as changed. Status 3 means the Form did not open.
    return station([=](Runtime& r) {
      Form f(r);
      return f.t ? static_cast<int>(f.edit(value, action)) : 3;
    });
  }
  // Blocks until the child has ended, which places its save before whatever the test does next. A
  // normal end gives the exit code, a signal 100 plus its number: a SIGKILL, signal 9, gives 109.
  static int status(pid_t pid) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 100 + WTERMSIG(st) : -1;
  }
  // Looked up by alias at each call, so it finds c3 whichever area is selected at the time.
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  Value column(const char* name) {
    (void)c3()->goTo(1);
    return c3()->get(c3()->fieldPos(name));
  }
  // The file is named after the transaction, "JUR_" and the application code M. The directory is
  // joined as it stands, without a separator.
  std::string journal() { return journalConfigFor(rt).dir + "JUR_M.JUR"; }
};

// The save compares the counters for equality, not for order. The form holds 999 and the other
// station's save turns the record's counter to 0; a test for "greater than" would let the stale
// edit through.
TEST_F(SalSaveProcesses, AnEditAgainstACounterThatWentFrom999To0IsRefused) {
  ASSERT_TRUE(c3()->goTo(1).ok());
  ASSERT_TRUE(c3()->lockRecord().ok());
  ASSERT_TRUE(c3()->put(c3()->fieldPos("NB_UPD"), Value::num(999)).ok());
  ASSERT_TRUE(c3()->commit(true).ok());
  (void)c3()->unlockAll();
  // Read before the other station saves, so SAL_NB_UPD keeps the 999.
  Form mine(rt);
  ASSERT_TRUE(mine.t);
  ASSERT_EQ(status(editElsewhere(7)), static_cast<int>(SaveOutcome::Saved));
  ASSERT_EQ(column("NB_UPD").num(), 0);
  EXPECT_EQ(mine.edit(5), SaveOutcome::Changed);
  EXPECT_EQ(saveMessage(rt, SaveOutcome::Changed, 'E'),
            "Modificari de alt utilizator. MODIFICARE ABANDONATA !");
  EXPECT_EQ(column("SC301").num(), 7);
  EXPECT_EQ(column("NB_UPD").num(), 0);
}

// The refusal comes late: the second add appends and writes its record, then keyTaken finds the
// first K2 through order 1. SaveRun's destructor deletes the appended record again.
TEST_F(SalSaveProcesses, AnAddOfAKeyAddedElsewhereMeanwhileIsRefused) {
  auto add = [](Runtime& r, double value) {
    sal_Init(r);
    r.setVar("C303", Value::chr("K2  "));
    r.setVar("C301", Value::num(value));
    return saveAdd(r, *coreState(r).areas.table(), {"", "Test"});
  };
  Form mine(rt);
  ASSERT_TRUE(mine.t);
  ASSERT_EQ(status(station([&](Runtime& r) {
              Form f(r);
              return f.t ? static_cast<int>(add(r, 2)) : 3;
            })),
            static_cast<int>(SaveOutcome::Saved));
  EXPECT_EQ(add(rt, 3), SaveOutcome::Changed);
  EXPECT_EQ(saveMessage(rt, SaveOutcome::Changed, 'A'),
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
  // The refused record may still be in the file, marked as deleted, so only live records are
  // collected. The 2 of the first station must be the only one.
  std::vector<double> k2;
  for (Status s = c3()->goTop(); s.ok() && !c3()->eof(); s = c3()->skip(1))
    if (!c3()->deleted() && c3()->get(c3()->fieldPos("SC303")).str() == "K2  ")
      k2.push_back(c3()->get(c3()->fieldPos("SC301")).num());
  EXPECT_EQ(k2, std::vector<double>{2});
  // A key of its own goes through.
  rt.setVar("C303", Value::chr("K3  "));
  EXPECT_EQ(saveAdd(rt, *c3(), {"", "Test"}), SaveOutcome::Saved);
}

// The counter check stands before the log's start record and before the deletion, so the refusal
// leaves the record live with the other station's 7.
TEST_F(SalSaveProcesses, ADeleteOfARecordChangedElsewhereIsRefused) {
  Form mine(rt);
  ASSERT_TRUE(mine.t);
  ASSERT_EQ(status(editElsewhere(7)), static_cast<int>(SaveOutcome::Saved));
  EXPECT_EQ(saveDelete(rt, *mine.t, {"", "Test"}), SaveOutcome::Changed);
  // The delete message spells "Utilizator" with a capital, unlike those of edit and add.
  EXPECT_EQ(saveMessage(rt, SaveOutcome::Changed, 'D'),
            "Modificari de alt Utilizator. STERGERE ABANDONATA !");
  (void)c3()->goTo(1);
  EXPECT_FALSE(c3()->deleted());
  EXPECT_EQ(column("SC301").num(), 7);
}

TEST_F(SalSaveProcesses, WhileOneStationIsInsideAJournalledSaveAnotherIsRefused) {
  const pid_t a = editElsewhere(9, "IIF(X_SUBOPER = '<', X_WAIT(), .T.)");
  // Once A_IN exists the child's transaction has begun, since saveEdit calls begin() before it
  // runs the formula. Without this wait the parent could get in first.
  ASSERT_TRUE(await(d.path + "/A_IN"));
  Form mine(rt);
  ASSERT_TRUE(mine.t);
  // The formula ".T." changes nothing but makes the save ask for the transaction. It is refused
  // there, before it tries any lock the other station holds.
  EXPECT_EQ(mine.edit(5, ".T."), SaveOutcome::Unfinished);
  EXPECT_EQ(saveMessage(rt, SaveOutcome::Unfinished, 'E'),
            "Tranzactia JUR_M neterminata ! MODIFICARE ABANDONATA");
  // Must come before status(a), which would otherwise wait for a child that is itself waiting for
  // this file.
  std::ofstream(d.path + "/A_GO") << "1";
  EXPECT_EQ(status(a), static_cast<int>(SaveOutcome::Saved));
  EXPECT_EQ(column("SC301").num(), 9);
  EXPECT_FALSE(fs::exists(journal()));
}

TEST_F(SalSaveProcesses, AStationKilledInsideASaveLeavesAJournalThatBlocksUntilRolledBack) {
  const double counter = column("NB_UPD").num();
  // The child dies on the second run of the formula, after sal_Write, so the record has been
  // written while the journal still holds its before-image.
  EXPECT_EQ(status(editElsewhere(9, "IIF(X_SUBOPER = '>', X_DIE(), .T.)")), 100 + SIGKILL);
  ASSERT_TRUE(fs::exists(journal()));
  EXPECT_TRUE(changesBlockedFor(Env::posix(), journalConfigFor(rt).dir, "M"));
  {
    Form mine(rt);
    ASSERT_TRUE(mine.t);
    EXPECT_EQ(mine.edit(5, ".T."), SaveOutcome::Unfinished);
  }
  // A journal object of its own does the recovery. It needs nothing from the dead process but the
  // file, and brings back the value 1 and the old counter.
  Journal j(journalConfigFor(rt));
  ASSERT_EQ(j.rollback("JUR_M"), std::optional<bool>(true));
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_FALSE(changesBlockedFor(Env::posix(), journalConfigFor(rt).dir, "M"));
  EXPECT_EQ(column("SC301").num(), 1);
  EXPECT_EQ(column("NB_UPD").num(), counter);
}

TEST_F(SalSaveProcesses, AVetoAfterTheWritePutsBackRecordMemoAndTheFormulasOwnChange) {
  Form mine(rt);
  ASSERT_TRUE(mine.t);
  // The parenthesised list yields its last value, .F., and so vetoes. On the "<" run the formula
  // answers .T., so the write has happened by the time it refuses.
  const std::string action =
      "IIF(X_SUBOPER = '>', (EXT_ADAUGA('x3', {{'SX303', \"'Y1'\"}}), X_MESERR := 'Refuzat', "
      ".F.), .T.)";
  rt.declarePublic("X_MESERR", Value::chr(""));
  EXPECT_EQ(mine.edit(5, action, "nou"), SaveOutcome::Vetoed);
  EXPECT_EQ(column("SC301").num(), 1);
  EXPECT_EQ(rtrimBlanks(column("SC305").str()), "vechi");
  // The rollback covers tables, not variables, so the message the formula left is still there for
  // the caller to show.
  EXPECT_EQ(rt.getVar("X_MESERR").str(), "Refuzat");
  EXPECT_FALSE(fs::exists(journal()));
  ASSERT_TRUE(h_UseAlias(rt, {"x3"}));
  table::Table* x3 = coreState(rt).areas.table();
  int live = 0;
  for (Status s = x3->goTop(); s.ok() && !x3->eof(); s = x3->skip(1)) live += !x3->deleted();
  EXPECT_EQ(live, 0);
}

// A veto undoes the change, so the log shows no change either: the opening
// record goes with the rollback, whichever side of the write the formula
// refuses, in every mode; a save that goes through is logged and closed.
TEST_F(SalSaveProcesses, AVetoedSaveLeavesNoChangeInTheLog) {
  runLog(rt).state(true);
  // Reads the log from disk through a table of its own, outside the work areas. An unopened log
  // also gives an empty list; the "E>" expected at the end shows that the log is really read.
  auto changes = [&] {  // live log records of changes: letter + state
    std::vector<std::string> out;
    std::unique_ptr<table::Table> log;
    if (!table::Table::open(Env::posix(), d.path + "/HLOG.DBF", {}, nullptr, &log).ok()) return out;
    for (Status s = log->goTop(); s.ok() && !log->eof(); s = log->skip(1)) {
      const std::string op = log->get(log->fieldPos("SD01")).str();
      if (!log->deleted() && (op == "E" || op == "A" || op == "S"))
        out.push_back(op + log->get(log->fieldPos("SD02")).str());
    }
    return out;
  };
  rt.declarePublic("X_OPER", Value::chr("E"));
  Form mine(rt);
  ASSERT_TRUE(mine.t);
  for (const char* side : {"<", ">"}) {
    // False exactly when X_SUBOPER equals side: "<" refuses in before(), ">" in after(), once the
    // write or deletion is done.
    const std::string veto = std::string("X_SUBOPER <> '") + side + "'";
    rt.setVar("X_OPER", Value::chr("E"));
    EXPECT_EQ(mine.edit(5, veto), SaveOutcome::Vetoed) << side;
    rt.setVar("X_OPER", Value::chr("A"));
    // No record holds K9, so with side ">" the add passes keyTaken and reaches the formula; with a
    // taken key it would end as Changed.
    rt.setVar("C303", Value::chr("K9  "));
    EXPECT_EQ(saveAdd(rt, *mine.t, {veto, "Test"}), SaveOutcome::Vetoed) << side;
    (void)mine.t->goTo(1);
    // The add worked on another record and other variables. Reading record 1 again gives the
    // delete the counter that unchanged() compares.
    ASSERT_TRUE(sal_Read(rt, *mine.t));
    rt.setVar("X_OPER", Value::chr("D"));
    EXPECT_EQ(saveDelete(rt, *mine.t, {veto, "Test"}), SaveOutcome::Vetoed) << side;
  }
  EXPECT_EQ(changes(), std::vector<std::string>{});
  EXPECT_EQ(column("SC301").num(), 1);
  rt.setVar("X_OPER", Value::chr("E"));
  (void)mine.t->goTo(1);
  ASSERT_TRUE(sal_Read(rt, *mine.t));
  EXPECT_EQ(mine.edit(5, ".T."), SaveOutcome::Saved);
  // One live record in state ">": the save was opened and closed, and the six vetoed ones left
  // nothing.
  EXPECT_EQ(changes(), std::vector<std::string>{"E>"});
}

}  // namespace
}  // namespace qv::definable
