// External programs: argument vectors instead of shell strings, real exit
// statuses, and the command agent's request files answered by a stand-in
// agent running as another process.
#include "core/external.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "core/core_screen.h"
#include "core/core_test_util.h"
#include "core/files.h"
#include "core/startup.h"

// Checks command splitting and exit statuses with real programs, the terminal hand-over with
// recording callbacks, and the agent exchange from both ends. AgentTest builds a small database in
// a temporary directory and begins a run on it; the tests that need answers then call
// startAgent(), which spawns a separate process with this process's environment, taken from
// environ. RequestFilesLayout needs no agent, because its key wait reads the request files while
// runAgentRequest() is still waiting.
extern char** environ;

namespace qv {
namespace {

using namespace coretest;

// A file that cannot be opened reads as empty.
std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(External, CommandWordsAndExitStatus) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitCommand("a  b"), (V{"a", "b"}));
  EXPECT_EQ(splitCommand("sh -c 'exit 4'"), (V{"sh", "-c", "exit 4"}));
  // The escaped blank keeps "c d" together, and the empty quotes still count as a fourth word.
  EXPECT_EQ(splitCommand("x \"a b\" c\\ d \"\""), (V{"x", "a b", "c d", ""}));
  EXPECT_EQ(runProgram(Env::posix(), {"true"}), 0);
  EXPECT_EQ(runProgram(Env::posix(), {"false"}), 1);
  EXPECT_EQ(runProgram(Env::posix(), {"/no/such/program"}), -1);
  Runtime rt;
  EXPECT_EQ(h_Dos(rt, "sh -c 'exit 4'"), 4);
  // Nothing in the text reaches a shell.
  TempDir d;
  // A shell would run touch in three places here: $(), the backquotes and after the semicolon. As
  // plain arguments of echo they give status 0 and no file.
  std::string marker = d.file("made");
  EXPECT_EQ(h_Dos(rt, "echo $(touch " + marker + ") `touch " + marker + "`; touch " + marker), 0);
  EXPECT_FALSE(h_FileEx(Env::posix(), marker));
}

// With the screen cleared, the program's output stays until a key: one key
// read while the terminal is still lent out, through the core's key wait (not
// a line typed to the terminal).
TEST(External, AClearedCommandWaitsForOneKeyBeforeTheTerminalIsTakenBack) {
  for (bool clear : {false, true}) {
    Runtime rt;
    rt.declarePublic("H_MESANYKEY", Value::chr("Tastati orice pentru continuare"));
    // Records the order of the callbacks: "skr" proves that the key is read between suspend and
    // resume. A key wait with any time other than 0 would leave a "?".
    std::string calls;
    CoreScreen scr;
    scr.suspend = [&] { calls += "s"; };
    scr.resume = [&] { calls += "r"; };
    scr.keyWait = [&](double seconds) {
      calls += seconds == 0 ? "k" : "?";
      return 13;
    };
    setCoreScreen(rt, scr);
    EXPECT_EQ(h_Dos(rt, "true", clear), 0);
    EXPECT_EQ(calls, clear ? "skr" : "sr") << clear;
  }
}

TEST(External, AgentCommandText) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  };
  // The first and third rows show that "&" passes inside quotes and is refused outside them. The
  // last two are refused for an unclosed quote and a line end.
  const Case cases[] = {{"notepad \"C:\\a&b.txt\"", "notepad \"C:\\a&b.txt\""},
                        {"edit %TEMP%\\x", "edit %%TEMP%%\\x"},
                        {"a & b", nullptr},
                        {"a | b", nullptr},
                        {"a > b", nullptr},
                        {"a ^ b", nullptr},
                        {"\"open", nullptr},
                        {"a\r\nb", nullptr}};
  for (const Case& c : cases) {
    std::string out, why;
    bool ok = agentCommandText(c.in, &out, &why);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (c.out)
      EXPECT_EQ(out, c.out);
    else
      EXPECT_EQ(why, "Comanda contine caractere nepermise !");
  }
}

// Members are destroyed in reverse order after the destructor has stopped the agent, so the
// directory, declared first, outlives the process working in it, and rt outlives the catcher built
// on it.
class AgentTest : public ::testing::Test {
 protected:
  AgentTest() : env{{"T", nullptr}, {"STATION", "PC07"}, {"H_STOS", nullptr}} {
    env.set("T", d.path.c_str());
    auto rows = baseCatalogue();
    rows.push_back(cat("scat", "", "scat", "Cereri"));
    buildDatabase(d.path, rows);
    ::mkdir(d.file("scat").c_str(), 0775);
    rt.declarePublic("H_APPLCODE", Value::chr("I"));
    BeginRequest r;
    r.dataPath = d.path;
    EXPECT_EQ(catcher.end([&] { h_Begin(rt, r); }), "");
  }
  ~AgentTest() override { stopAgent(); }
  void startAgent() {
    std::string exe = QV_FAKE_QSONRI;
    std::string dir = d.file("scat"), secs = "30";
    // posix_spawn() takes non-const char pointers, hence the local strings; they need to live only
    // until the call returns.
    char* argv[] = {exe.data(), dir.data(), secs.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&agent, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  void stopAgent() {
    // Zero means no agent, which lets the destructor run after an explicit stop. The check
    // matters, as kill() with pid 0 would signal our whole process group.
    if (agent > 0) {
      ::kill(agent, SIGTERM);
      ::waitpid(agent, nullptr, 0);
      agent = 0;
    }
  }
  TempDir d;
  EnvVars env;
  Runtime rt;
  EndCatcher catcher{rt};
  pid_t agent = 0;
};

TEST_F(AgentTest, RequestFilesLayout) {
  AgentPlace place{d.path + "/tmp/", d.path + "/scat/", "07"};
  AgentRequest req{"EDIT", "notepad \"x.txt\" /WAIT", "Editare", 1.0};
  std::string bat, cmd, result;
  // Called once both files are published. The first call keeps their contents, because they are
  // erased before runAgentRequest() returns; returning 0 at once keeps the loop turning until the
  // limit of 1 second.
  auto look = [&](double) {
    if (bat.empty()) {
      bat = slurp(place.tempDir + "EDIT07.BAT");
      cmd = slurp(place.requestDir + "EDIT07.CMD");
    }
    return 0;
  };
  EXPECT_FALSE(runAgentRequest(Env::posix(), place, req, &result, look));
  EXPECT_EQ(result, "Timpul disponibil pentru asteptare a epuizat !");
  EXPECT_EQ(cmd, "[RUN]\r\nMODE=/MIN\r\nDIRECTORY=\r\nEXE=T:\\tmp\\EDIT07.BAT\r\nPARAMETERS=\r\n");
  // rfind() from position 0 tests for a prefix. It stops before the time in the stamp, which
  // changes from run to run; the next check covers the text after it.
  EXPECT_EQ(bat.rfind("@echo off\r\necho Ruleaza: Editare\r\necho.\r\n"
                      "echo Asteptati ... nu inchideti fereastra de comanda !\r\necho.\r\n"
                      "notepad \"x.txt\" /WAIT\r\n\r\necho EDIT07-",
                      0),
            0u);
  EXPECT_NE(bat.find(":%ERRORLEVEL% >T:\\tmp\\EDIT07.REZ\r\n"), std::string::npos);
  // Nothing is left behind for the agent to find later.
  for (const char* f :
       {"/tmp/EDIT07.BAT", "/tmp/EDIT07.REZ", "/scat/EDIT07.CMD", "/scat/EDIT07.~~~"})
    EXPECT_FALSE(h_FileEx(Env::posix(), d.path + f)) << f;
}

TEST_F(AgentTest, EndToEndWithTheAgent) {
  startAgent();
  std::string result;
  // True means that an answer arrived, whatever the exit code.
  EXPECT_TRUE(h_RunQsonri(rt, {"RUN", "exit 5", "Test", 10.0}, &result, false));
  EXPECT_EQ(result, "5");
  // Reuses the request name, so a result left over from the first request would show up as "5".
  EXPECT_TRUE(h_RunQsonri(rt, {"RUN", "exit 0", "Test", 10.0}, &result, false));
  EXPECT_EQ(result, "0");
  std::string error;
  { std::ofstream(d.file("tmp/there.txt")) << "x"; }
  EXPECT_TRUE(h_StFileEx(rt, "T:\\tmp\\there.txt", &error, false)) << error;
  // This error text requires a listing without the name; with no listing at all it would be
  // "Verificare nereusita".
  EXPECT_FALSE(h_StFileEx(rt, "T:\\tmp\\absent.txt", &error, false));
  EXPECT_EQ(error, "absent.txt nu se gaseste in calea indicata !");
  // Refused before a batch or request is written, so the agent takes no part.
  EXPECT_FALSE(h_RunQsonri(rt, {"RUN", "del a & del b", "Test", 10.0}, &result, false));
  EXPECT_EQ(result, "Comanda contine caractere nepermise !");

  // The agent stops answering: the wait ends after its time.
  stopAgent();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(h_RunQsonri(rt, {"RUN", "exit 1", "Test", 2.0}, &result, false));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(result, "Timpul disponibil pentru asteptare a epuizat !");
  // The limit is 2 seconds; the upper bound leaves room for a last key wait and a slow machine.
  EXPECT_GE(took, 1.9);
  EXPECT_LT(took, 6.0);
}

TEST_F(AgentTest, NoRequestDirectoryInTheCatalogue) {
  // With the variable emptied, scat has no slot and agentPlace() fails before any file is written,
  // so no agent is started.
  rt.setVar("FIL_SCAT", Value());
  std::string result;
  EXPECT_FALSE(h_RunQsonri(rt, {"RUN", "exit 0", "Test", 1.0}, &result, false));
  EXPECT_EQ(result, "scat -nedefinit in Catalogul fisierelor !");
}

}  // namespace
}  // namespace qv
