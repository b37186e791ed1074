// The operations program headless: start-up on a demo database, the start
// and end records of the operations log, the missing log, the workstation
// warning, the declaration reader and the end from the menu.
#include "programs/operations/operations_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/core_state.h"
#include "core/journal_binding.h"
#include "core/register_core.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/colour_table.h"
#include "programs/operations/declarations.h"
#include "ui/menu.h"
#include "ui/ui_runtime.h"

namespace qv::operations {
namespace {

struct Ended {
  int level;
  std::string text;
};

class OperationsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = "/tmp/qv_ops_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(schema::buildDemoDatabase(dir).ok());
    ::setenv("STATION", "A ", 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    ::unsetenv("STATION");
  }
  // Runs the program with the keys; the level and last console line.
  Ended run(std::initializer_list<int> keys) {
    Runtime rt;
    registerCoreFunctions(rt.registry());
    ui::registerUiFunctions(rt.registry());
    auto* vb = new term::VirtualBackend(25, 80);
    ui::Toolkit& tk =
        ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk.setColourTable(&colours);
    ui::installMenuPullDown(tk);
    vb->keys(keys);
    EditionHooks ed;
    CoreState& cs = coreState(rt);
    std::string last;
    cs.console = [&](const std::string& l) {
      console.push_back(l);
      if (!l.empty()) last = l;
    };
    cs.endHook = [&](int level) {
      firmaDeclared = rt.hasVar("X_FIRMA");
      throw Ended{level, last};
    };
    try {
      runMain(rt, tk, ed, MainArgs{dir, ""});
    } catch (const Ended& e) {
      return e;
    }
    return Ended{-1, "returned"};
  }
  int logRecords() {
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    if (!table::Table::open(Env::posix(), dir + "/HLOG.DBF", m, nullptr, &t).ok()) return -1;
    int n = static_cast<int>(t->lastRec());
    (void)t->close();
    return n;
  }
  std::string logText() {
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    std::string all;
    if (!table::Table::open(Env::posix(), dir + "/HLOG.DBF", m, nullptr, &t).ok()) return all;
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
      all.append(t->rawRecord().begin(), t->rawRecord().end());
    (void)t->close();
    return all;
  }
  bool firmaDeclared = false;
  std::string dir;
  std::vector<std::string> console;
  DbfColourTable colours;
};

TEST_F(OperationsRun, NormalRunLogsStartAndEndAndEndsWithZero) {
  Ended e = run({key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console[0].rfind("qVELTO 0.1.0 inceput : ", 0), 0u) << console[0];
  EXPECT_EQ(logRecords(), 2);
  EXPECT_TRUE(firmaDeclared);  // declared by the start command 1_FIRM
}

TEST_F(OperationsRun, EscThenNuKeepsTheMenu) {
  // Esc, " Nu " (Right + Enter): still in the menu; then Esc, " Da ".
  Ended e = run({key::Esc, key::Right, key::Enter, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(logRecords(), 2);
}

TEST_F(OperationsRun, MissingOperationsLogEndsWithLevelOne) {
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/FILES.DBF", {}, nullptr, &t).ok());
  int alias = t->fieldPos("ALIAS");
  for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
    if (t->get(alias).str().rfind("hlog", 0) == 0) {
      ASSERT_TRUE(t->lockRecord().ok());
      ASSERT_TRUE(t->deleteRecord().ok());
    }
  ASSERT_TRUE(t->close().ok());
  Ended e = run({key::Enter, key::Enter, key::Enter});
  EXPECT_EQ(e.level, 1);
  EXPECT_NE(e.text.find(kNoOpLog), std::string::npos) << e.text;
  EXPECT_EQ(logRecords(), 0);
}

// A workstation that died inside a journalled change of the dictionary:
// the first field of its first record changed, the journal left behind.
void leaveJournal(const std::string& dir) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Runtime rt;
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
    rt.declarePublic("H_APPLIDNT", Value::array({Value::chr("V"), Value::chr("qVELTO"),
                                                 Value::chr("0.1.0"), Value::chr("")}));
    coreState(rt).endHook = [](int level) { ::_exit(10 + level); };
    BeginRequest br;
    br.dataPath = dir;
    br.splash = false;
    h_Begin(rt, br);
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), dir + "/DICT.DBF", {}, nullptr, &t).ok() ||
        !t->lockFile().ok())
      ::_exit(3);
    Journal j(journalConfigFor(rt));
    if (j.begin("JURVELTO") != std::optional<bool>(true)) ::_exit(4);
    j.write(*t, "dict", 1, 'E');
    (void)t->goTo(1);
    (void)t->put(1, Value::chr("SCHIMBAT"));
    (void)t->commit(true);
    ::_exit(0);  // dies before the end of the transaction
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  ASSERT_EQ(WEXITSTATUS(st), 0);
}

std::string dictFirst(const std::string& dir) {
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  if (!table::Table::open(Env::posix(), dir + "/DICT.DBF", m, nullptr, &t).ok()) return "?";
  (void)t->goTo(1);
  std::string v = t->get(1).str();
  (void)t->close();
  return v;
}

TEST_F(OperationsRun, LeftoverJournalRestoredWithDa) {
  std::string before = dictFirst(dir);
  leaveJournal(dir);
  ASSERT_EQ(dictFirst(dir).rfind("SCHIMBAT", 0), 0u);
  ASSERT_TRUE(std::filesystem::exists(dir + "/JURNAL/JURVELTO.JUR"));
  Ended e = run({key::Enter, key::Esc, key::Enter});  // " DA ", then the end
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(dictFirst(dir), before);
  EXPECT_FALSE(std::filesystem::exists(dir + "/JURNAL/JURVELTO.JUR"));
  EXPECT_EQ(logRecords(), 3);  // start, the recovery (closed in place), end
  EXPECT_NE(logText().find(kRecoveryText), std::string::npos);
}

TEST_F(OperationsRun, LeftoverJournalKeptWithNu) {
  leaveJournal(dir);
  Ended e = run({key::Right, key::Enter, key::Esc, key::Enter});  // " NU "
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(dictFirst(dir).rfind("SCHIMBAT", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir + "/JURNAL/JURVELTO.JUR"));
}

TEST_F(OperationsRun, NoWorkingMonthAfterTheDialogEndsWithLevelOne) {
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/STARE.DBF", {}, nullptr, &t).ok());
  ASSERT_TRUE(t->goTop().ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(t->fieldPos("DATA"), Value::date(Date{})).ok());
  ASSERT_TRUE(t->close().ok());
  Ended e = run({key::Esc, key::Enter, key::Enter, key::Enter});  // the dialog left
  EXPECT_EQ(e.level, 1);
  EXPECT_NE(e.text.find(kNoMonth), std::string::npos) << e.text;
  EXPECT_EQ(logRecords(), 3);  // start, the permanent-month bracket, the fatal end
}

TEST(StationWarning, EmptyDifferentAndMatching) {
  auto w = stationWarning("", nullptr);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0], "Identificatorul statiei de lucru nu este definit !");
  w = stationWarning("01", "PC01");
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0], "Identificatorul statiei de lucru nu este definit corespunzator !");
  EXPECT_TRUE(stationWarning("A ", "A ").empty());
}

TEST(Declarations, StatementsJoinSkipAndEvaluate) {
  auto s = declarationStatements("// comentariu\r\nXX := ;\r\n5\r\n\r\nYY := 1\r\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], "XX := 5");
  EXPECT_EQ(s[1], "YY := 1");
  Runtime rt;
  EXPECT_EQ(runDeclarations(rt, "XX := ;\n5\nZZ := (((\n"), 1);
  EXPECT_EQ(rt.getVar("XX").num(), 5);
  EXPECT_EQ(commandSection("// c\r\n#DECLARATII\r\nA := 1\r\n#SFIRSIT_DECLARATII\r\nB := 2\r\n",
                           "DECLARATII"),
            "A := 1\n");
  EXPECT_EQ(commandSection("X := 1", "DECLARATII"), "");
}

}  // namespace
}  // namespace qv::operations
