// The batch of QBRANI as real processes without a terminal, each under a
// timeout, on a fresh demo database: the chain script "IMPEXP" choosing the
// steps, a chain stopped by SIGTERM between two steps, and a leftover
// journal refusing the run before any step.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/journal.h"
#include "core/scramble.h"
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
  std::vector<LogRecord> steps() { return records(true); }
  // The operations still open in the log (SD02 "<"), whatever their text.
  std::vector<LogRecord> stillOpen() {
    std::vector<LogRecord> out;
    for (const LogRecord& r : records(false))
      if (!r.closed) out.push_back(r);
    return out;
  }
  // The records of operations (SD02 "<" or ">"); only the batch's when asked.
  std::vector<LogRecord> records(bool batchOnly) {
    std::vector<LogRecord> out;
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    if (!table::Table::open(Env::posix(), d.path + "/HLOG.DBF", m, nullptr, &t).ok()) return out;
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
      const std::string state = trimBlanks(t->get(t->fieldPos("SD02")).str());
      const std::string text = trimBlanks(t->get(t->fieldPos("SD03")).str());
      if (state.empty()) continue;  // a run's start or end
      if (batchOnly && text.rfind("Import: ", 0) != 0 && text.rfind("Export: ", 0) != 0) continue;
      out.push_back({text, state == ">"});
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
  // Each step's record, then the exporter's own pair, in order; every one
  // closed.
  std::vector<std::string> texts;
  for (const LogRecord& r : steps()) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Export: ENOMM1", "Export: ENOMM1", "Export: EFAC_1",
                                             "Export: EFAC_1"}));
  EXPECT_TRUE(stillOpen().empty()) << stillOpen().front().text;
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
    if (closed >= 6) break;  // the run alone and two steps of the chain, each with the export's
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
  EXPECT_GE(log.size(), 6u);  // the run alone and two steps of the chain, each a step and its pair
  EXPECT_TRUE(stillOpen().empty()) << stillOpen().front().text;
  EXPECT_EQ(readBytes(pac + "/NOMM.TXT"), alone);
}

// A protected database: without a file of the password the run asks
// nothing and ends with 1; a file others may read is refused; the owner's
// own file lets the export run. The password is never on the error output.
TEST_F(BatchProcess, ThePasswordOfAProtectedDatabaseComesFromItsFile) {
  {
    std::unique_ptr<table::Table> apl;
    ASSERT_TRUE(table::Table::open(Env::posix(), d.path + "/APL.DBF", {}, nullptr, &apl).ok());
    ASSERT_TRUE(apl->goTop().ok());
    ASSERT_TRUE(apl->lockRecord().ok());
    ASSERT_TRUE(apl->put(apl->fieldPos("PW1"), Value::chr(h_Encode("TAINA     "))).ok());
    ASSERT_TRUE(apl->close().ok());
  }
  const std::string file = d.path + "/parola.txt";
  packages::testing::writeBytes(file, "taina\n");
  struct Case {
    const char* name;
    bool named;  // H_PASSFILE names the file
    mode_t mode;
    int level;
    const char* said;
  };
  const Case cases[] = {
      {"no file named", false, 0600, 1, "Baza de date cere parola"},
      {"readable by others", true, 0644, 1, "poate fi citit si de altii"},
      {"the owner's file", true, 0600, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (c.named)
      ::setenv("H_PASSFILE", file.c_str(), 1);
    else
      ::unsetenv("H_PASSFILE");
    const Exit e = run("ENOMM1");
    ::unsetenv("H_PASSFILE");
    EXPECT_EQ(e.level, c.level) << e.err;
    if (*c.said) {
      EXPECT_NE(e.err.find(c.said), std::string::npos) << e.err;
    }
    EXPECT_EQ(upperAscii(e.err).find("TAINA"), std::string::npos) << e.err;
    EXPECT_EQ(Env::posix().exists(pac + "/NOMM.TXT"), c.level == 0);
  }
  EXPECT_TRUE(stillOpen().empty()) << stillOpen().front().text;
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

// What an import says unattended, on the error output and in the operations
// log: the documents that went in, and for a refused one the refusal's own
// text and which document of which line stopped the package (the earlier
// ones stay); an empty package says it took nothing; a command the store
// lacks says so.
TEST_F(BatchProcess, AnImportSaysWhatWentInAndWhereItStopped) {
  auto line = [](const char* nr, const char* item) {
    return std::string("MVF|FACT|") + nr + "||A|20240310||F|0001|||0|0|0|0|01|" + item +
           "||1|2500|0|0|\r\n";
  };
  auto logged = [this](const std::string& text) {
    for (const LogRecord& r : records(false))
      if (r.text == text) return true;
    return false;
  };
  struct Case {
    const char* name;
    const char* command;
    std::string bytes;
    int level;
    std::vector<std::string> said;  // on the error output, each in order
    std::vector<std::string> log;   // records of the operations log
  };
  const Case cases[] = {
      {"a bad third invoice",
       "IFAC_1",
       line("000321", "CALC01") + line("000322", "CALC01") + "\r\n" + line("000323", "XX999"),
       1,
       {"Articolul XX999 nu exista in nomenclator !", "Import IFAC_1: 2 documente",
        "Oprit la documentul MVF/FACT/000323, linia 4"},
       {"Import IFAC_1: 2 documente", "Oprit la documentul MVF/FACT/000323, linia 4"}},
      {"an empty package",
       "IFAC_1",
       "",
       0,
       {"Import IFAC_1: 0 documente"},
       {"Import IFAC_1: 0 documente"}},
      {"blank lines only", "IFAC_1", "\r\n  \r\n", 0, {"Import IFAC_1: 0 documente"}, {}},
      {"no such command",
       "IFAC_../../etc/passwd",
       "",
       1,
       {"IFAC_../../ETC/PASSWD - comanda generala inexistenta sau inchisa !"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    packages::testing::writeBytes(pac + "/FAC.TXT", c.bytes);
    const Exit e = run(c.command);
    EXPECT_EQ(e.level, c.level) << e.err;
    std::size_t at = 0;
    for (const std::string& s : c.said) {
      at = e.err.find(s, at);
      EXPECT_NE(at, std::string::npos) << s << "\n" << e.err;
    }
    for (const std::string& t : c.log) EXPECT_TRUE(logged(t)) << t;
    ws = std::make_unique<reference::testing::Workstation>(d.path);
  }
  // The two invoices before the bad one stayed.
  table::Table* fac = ws->open("fac");
  ASSERT_TRUE(fac);
  int found = 0;
  for ((void)fac->goTop(); !fac->eof(); (void)fac->skip(1))
    found += trimBlanks(fac->get(fac->fieldPos("NRFAC")).str()) == "000321" ||
             trimBlanks(fac->get(fac->fieldPos("NRFAC")).str()) == "000322";
  EXPECT_EQ(found, 2);
}

}  // namespace
}  // namespace qv::operations
