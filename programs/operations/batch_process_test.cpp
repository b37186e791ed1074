// The batch of QBRANI as real processes without a terminal, each under a
// timeout, on a fresh demo database: the chain script "IMPEXP" choosing the
// steps, a chain stopped by SIGTERM between two steps, and a leftover
// journal refusing the run before any step.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/journal.h"
#include "platform/value/text.h"
#include "scripts/packages/packages_testkit.h"

namespace qv::operations {
namespace {

using packages::testing::readBytes;

struct Exit {
  int level = -1;  // -1: still running at the timeout (then killed)
  std::string err;
};

// The records of the operations log: the opening text and whether it was
// closed (SD02 ">").
struct LogRecord {
  std::string text;
  bool closed = false;
};

class BatchProcess : public reference::testing::DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    pac = d.path + "/pac";
    ASSERT_EQ(::mkdir(pac.c_str(), 0755), 0);
  }
  // QBRANI over the demo database in folder `pac` with `command`, stdin
  // closed, no TERM; the workstation's tables closed first.
  pid_t start(const std::string& command) {
    ws.reset();
    const std::string bin = QV_QBRANI;
    const std::string err = d.path + "/err.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(pac.c_str()) != 0) ::_exit(120);
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open((d.path + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int er = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(er, 2);
      ::unsetenv("TERM");
      ::setenv("STATION", "B1", 1);
      ::execl(bin.c_str(), bin.c_str(), d.path.c_str(), command.c_str(), nullptr);
      ::_exit(121);
    }
    return pid;
  }
  Exit wait(pid_t pid, int seconds = 120) {
    Exit e;
    int st = 0;
    for (int i = 0; i < seconds * 20; ++i) {
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        e.level = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (e.level == -1) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &st, 0);
    }
    e.err = readBytes(d.path + "/err.txt");
    return e;
  }
  Exit run(const std::string& command) { return wait(start(command)); }
  // The batch's records of the operations log (texts beginning "Import: "
  // or "Export: ").
  std::vector<LogRecord> steps() {
    std::vector<LogRecord> out;
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    if (!table::Table::open(Env::posix(), d.path + "/HLOG.DBF", m, nullptr, &t).ok()) return out;
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
      for (const table::FieldDesc& f : t->fields()) {
        const Value v = t->get(t->fieldPos(f.name));
        if (!v.isText()) continue;
        const std::string s = trimBlanks(v.str());
        if (s.rfind("Import: ", 0) == 0 || s.rfind("Export: ", 0) == 0)
          out.push_back({s, trimBlanks(t->get(t->fieldPos("SD02")).str()) == ">"});
      }
    }
    return out;
  }
  std::string pac;
};

// "IMPEXP" runs first and after every step: the items' export, the exits'
// export, then the end; each step's records closed; exit level 0.
TEST_F(BatchProcess, TheChainScriptChoosesEveryStep) {
  packages::testing::putCommand(rt(), "IMPEXP",
                                "#IF M_IMPEXPC() == \"IMPEXP\"\r\n"
                                "M_IMPEXPC(\"enomm1\")\r\n"
                                "#ELSEIF M_IMPEXPC() == \"ENOMM1\"\r\n"
                                "M_IMPEXPC(\"EFAC_1\")\r\n"
                                "#ELSE\r\n"
                                "M_IMPEXPC(\"\")\r\n"
                                "#ENDIF\r\n");
  const Exit e = run("IMPEXP");
  EXPECT_EQ(e.level, 0) << e.err;
  EXPECT_NE(readBytes(pac + "/NOMM.TXT").find("CALC01|Calculator portabil"), std::string::npos);
  EXPECT_TRUE(Env::posix().exists(pac + "/FAC.TXT"));
  // Each step's record, then the exporter's own pair (closed), in order.
  std::vector<std::string> closed;
  for (const LogRecord& r : steps())
    if (r.closed) closed.push_back(r.text);
  EXPECT_EQ(closed, (std::vector<std::string>{"Export: ENOMM1", "Export: EFAC_1"}));
}

// A chain that never ends is stopped by SIGTERM between two steps: the step
// under way ends whole (its records closed, its package as a run alone
// writes it), the reason goes to the error output, exit level 1.
TEST_F(BatchProcess, SigtermStopsTheChainBetweenSteps) {
  ASSERT_EQ(run("ENOMM1").level, 0);
  const std::string alone = readBytes(pac + "/NOMM.TXT");
  ASSERT_FALSE(alone.empty());
  ws = std::make_unique<reference::testing::Workstation>(d.path);
  packages::testing::putCommand(rt(), "IMPEXP", "M_IMPEXPC(\"ENOMM1\")\r\n");
  const pid_t pid = start("IMPEXP");
  // Two steps done, then the signal.
  for (int i = 0; i < 1200; ++i) {
    int closed = 0;
    for (const LogRecord& r : steps()) closed += r.text == "Export: ENOMM1" && r.closed;
    if (closed >= 3) break;  // the run alone and two steps of the chain
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  const Exit e = wait(pid);
  EXPECT_EQ(e.level, 1) << e.err;
  EXPECT_NE(e.err.find("Lantul de comenzi oprit la cerere inainte de ENOMM1"), std::string::npos)
      << e.err;
  // The last record is the closed pair of the step under way.
  const std::vector<LogRecord> log = steps();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.back().closed);
  EXPECT_GE(std::count_if(log.begin(), log.end(), [](const LogRecord& r) { return r.closed; }), 3);
  EXPECT_EQ(readBytes(pac + "/NOMM.TXT"), alone);
}

// A transaction left by a workstation that died: the unattended run asks
// nothing, writes nothing and ends with 1 and the reason; the journal stays
// for the recovery.
TEST_F(BatchProcess, ALeftoverJournalRefusesTheRun) {
  const std::string jdir = d.path + "/JURNAL";
  (void)::mkdir(jdir.c_str(), 0755);
  packages::testing::writeBytes(
      jdir + "/JURVELTO.JUR",
      "A1" + std::string(13, ' ') + "M16/12/2612:00:00" + std::string(15, '#'));
  const std::string nomm = readBytes(d.path + "/NOMM.DBF");
  const Exit e = run("ENOMM1");
  EXPECT_EQ(e.level, 1) << e.err;
  EXPECT_NE(e.err.find(kUnrecoveredJournalMessage), std::string::npos) << e.err;
  EXPECT_FALSE(Env::posix().exists(pac + "/NOMM.TXT"));
  EXPECT_TRUE(steps().empty());
  EXPECT_TRUE(Env::posix().exists(jdir + "/JURVELTO.JUR"));
  EXPECT_EQ(readBytes(d.path + "/NOMM.DBF"), nomm);
}

}  // namespace
}  // namespace qv::operations
