// The end of the run and the error handler, in child processes: exit
// levels, the console echo, the screen given back, the operations-log hook,
// batch mode, the error log of a run-time error, missing files.
#include "core/shutdown.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/core_screen.h"
#include "core/core_test_util.h"
#include "core/error_handler.h"
#include "core/errorlog.h"
#include "core/exit_hook.h"
#include "core/files.h"
#include "core/register_core.h"
#include "core/tables.h"

namespace qv {
namespace {

using namespace coretest;
using table::testing::Child;

std::string slurp(const std::string& p) {
  // A file that was never written gives "", so a test can check for silence; binary mode keeps the
  // "\r\n" of the error log visible.
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ShutdownTest : public ::testing::Test {
 protected:
  // Runs body in a child process whose console and screen hooks write to
  // files; the child's exit level.
  int run(const std::function<void(Runtime&)>& body) {
    // Output still buffered here would be carried into the child and could be written twice.
    std::fflush(nullptr);
    std::string consoleFile = d.file("console.txt"), screenFile = d.file("screen.txt");
    // The hooks append, and one test may call run several times, so each run starts without the
    // files of the last.
    std::remove(consoleFile.c_str());
    std::remove(screenFile.c_str());
    Child child([&](Child&) {
      Runtime rt;
      CoreState& s = coreState(rt);
      // The file is opened and closed for each line: the run ends inside body through std::exit,
      // which does not destroy local objects, so a stream kept open there could lose its buffered
      // text.
      s.console = [consoleFile](const std::string& l) {
        std::ofstream(consoleFile, std::ios::app) << l << "\n";
      };
      // The log record goes to the screen file, so one text shows it in order with the windows,
      // keys and the restored screen.
      s.logFatal = [screenFile](const std::string& m) {
        std::ofstream(screenFile, std::ios::app) << "log:" << m << "\n";
        return true;
      };
      CoreScreen scr;
      auto note = [screenFile](const std::string& what) {
        std::ofstream(screenFile, std::ios::app) << what << "\n";
      };
      scr.restoreStartScreen = [note] { note("restored"); };
      scr.alert = [note](const std::string& t, const std::vector<std::string>&) {
        note("alert:" + t);
        return 1;
      };
      scr.messageLine = [note](std::string_view t) { note("line:" + std::string(t)); };
      // Every question is answered at once, so no child waits for a person; the note is what shows
      // that the wait was asked for.
      scr.keyWait = [note](double) {
        note("key");
        return 13;
      };
      scr.optionWindow = [note](const OptionRequest& r) {
        note("window:" + r.title);
        return 1;
      };
      setCoreScreen(rt, scr);
      // Unlike the two files above, the error log is not removed between runs, so a second run in
      // the same test finds the first one's entry.
      errorLogName(rt) = d.file("error.log");
      body(rt);
      // 99 is none of the exit levels 0 to 3, so a body that returns fails the level check of its
      // test.
      return 99;  // body did not end the run
    });
    int level = child.wait(30000);
    // Read after the child has ended, when both files are complete; the tests look at the members
    // filled here, which the next run overwrites.
    console = slurp(consoleFile);
    screen = slurp(screenFile);
    return level;
  }
  TempDir d;
  std::string console, screen;
};

TEST_F(ShutdownTest, NormalEndAndFatalEndBeforeStart) {
  EXPECT_EQ(run([](Runtime& rt) {
              coreState(rt).started = true;
              h_End(rt);
            }),
            0);
  EXPECT_EQ(console, "");
  EXPECT_EQ(screen, "restored\n");  // no message, no log record

  EXPECT_EQ(run([](Runtime& rt) { h_End(rt, 1, "Test"); }), 1);
  // The echo is an empty line and the reason, and a level above 0 adds one more empty line. The
  // run was not started, so the reason is shown by an alert and not on the message line.
  EXPECT_EQ(console, "\nEROARE: Test\n\n");
  EXPECT_NE(screen.find("alert:;EROARE: Test...;"), std::string::npos);
  EXPECT_NE(screen.find("log:Test"), std::string::npos);
}

TEST_F(ShutdownTest, StartedEndWaitsForAKeyButBatchModeNever) {
  EXPECT_EQ(run([](Runtime& rt) {
              coreState(rt).started = true;
              h_End(rt, 1, "Oprit");
            }),
            1);
  // The two notes are searched as one text, which proves that the key is waited for straight after
  // the message is shown.
  EXPECT_NE(screen.find("line:EROARE: Oprit...\nkey"), std::string::npos);

  EXPECT_EQ(run([](Runtime& rt) {
              coreState(rt).started = true;
              // Batch mode takes away the message line and the key only: the log record and the
              // console echo must still be there, as checked below.
              rt.declarePublic("ApelBat", Value::logical(true));
              h_End(rt, 1, "Lot");
            }),
            1);
  EXPECT_EQ(screen.find("key"), std::string::npos);
  EXPECT_EQ(screen.find("line:"), std::string::npos);
  EXPECT_NE(screen.find("log:Lot"), std::string::npos);
  EXPECT_NE(console.find("EROARE: Lot"), std::string::npos);
}

TEST_F(ShutdownTest, FatalExitOfAnyLayerEndsThroughTheShutdownWithTheCallChain) {
  EXPECT_EQ(run([](Runtime& rt) {
              installFatalExit(&rt);
              Runtime::Frame outer(rt, "MAIN", 0, 10);
              // The frames are popped from the end of the call stack, so X_CALC, entered last, is
              // listed before MAIN. The chain is printed for levels above 1 only, hence level 2
              // here.
              Runtime::Frame inner(rt, "X_CALC", 0, 42);
              fatalExit(2, "Secventa eronata !");
            }),
            2);
  EXPECT_NE(console.find("EROARE: Secventa eronata !"), std::string::npos);
  EXPECT_NE(console.find("Apelat dinX_CALC(42)  \nApelat dinMAIN(10)  "), std::string::npos);
}

TEST_F(ShutdownTest, RunTimeErrorWritesTheErrorLogAndEndsWithLevel3) {
  EXPECT_EQ(run([](Runtime& rt) {
              installErrorHandler(rt);
              Runtime::Frame f(rt, "OP_NOMM", 0, 7);
              rt.setModule("nomm.prg");
              // A number plus a text has no result; with no command guard in force the installed
              // handler logs the error and ends the run with level 3.
              rt.eval("1 + 'a'");
            }),
            3);
  std::string log = slurp(d.file("error.log"));
  for (const char* part : {" Error Log ", " Error message", " Trace Through:",
                           "Detailed Work Area Items", "OP_NOMM", "SET EXACT..........: .F."})
    EXPECT_NE(log.find(part), std::string::npos) << part;
  EXPECT_NE(log.find("\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nOP_NOMM               :       7 in Module: nomm.prg\r\n"),
            std::string::npos);
  EXPECT_FALSE(h_FileEx(Env::posix(), d.file("_error.log")));
  EXPECT_NE(console.find("EROARE:  BASE/"), std::string::npos);

  // A second error appends its own entry.
  EXPECT_EQ(run([](Runtime& rt) {
              installErrorHandler(rt);
              // With this variable declared the error is reported as one of a general command,
              // under its own title. The run must also be marked as started, or h_End would not
              // open the window checked below.
              rt.declarePublic("PRG_EXEC_POBJ", Value::array());
              coreState(rt).started = true;
              rt.eval("1 + 'a'");
            }),
            3);
  std::string twice = slurp(d.file("error.log"));
  // The old log must be an unchanged prefix of the new one, and the next search starts after it,
  // so the first entry cannot satisfy the check.
  EXPECT_EQ(twice.substr(0, log.size()), log);
  EXPECT_NE(twice.find("Eroare rulare comanda generala", log.size()), std::string::npos);
  EXPECT_NE(screen.find("window:Eroare rulare comanda generala"), std::string::npos);
}

// Under a command's guard a wrong formula or script ends only the command:
// logged as at the run's end, unwound to the guard with its line; the
// database's own conditions keep their handling (a missing table still
// ends the run).
TEST_F(ShutdownTest, UnderACommandGuardAnErrorEndsOnlyTheCommand) {
  for (bool script : {false, true}) {
    // run clears only the console and screen files; without this the second round would also see
    // the entry of the first.
    std::remove(d.file("error.log").c_str());
    EXPECT_EQ(run([script](Runtime& rt) {
                installErrorHandler(rt);
                coreState(rt).started = true;
                if (script) rt.declarePublic("PRG_EXEC_POBJ", Value::array());
                try {
                  // The guard lives inside the try block, so it is already gone when the catch
                  // block asks for the logged line.
                  CommandGuard guard(rt);
                  rt.eval("NUEXISTA()");
                } catch (const FormulaError&) {
                  const std::string line = loggedCommandError(rt);
                  // Both early returns lead to exit level 99 and so fail the test: here when the
                  // line lacks the error text, below when a second request still returns it.
                  if (line.find("BASE/") == std::string::npos) return;
                  if (!loggedCommandError(rt).empty()) return;  // taken once
                  coreScreen(rt).messageLine("dupa: " + line);
                  // Reaching this normal end, level 0, shows that the run survived the error.
                  h_End(rt, 0);
                }
              }),
              0)
        << script;
    EXPECT_NE(screen.find("line:dupa:  BASE/"), std::string::npos) << script << screen;
    EXPECT_NE(
        slurp(d.file("error.log")).find(script ? "Eroare rulare comanda generala" : "NUEXISTA"),
        std::string::npos)
        << script;
  }
  std::string missing = d.file("nope");
  EXPECT_EQ(run([&](Runtime& rt) {
              installErrorHandler(rt);
              CommandGuard guard(rt);
              // The guard is in force here too, yet the run has to end with level 1.
              h_NetUse(rt, missing, "", 0.0, "Lipsa", "");
            }),
            1);
}

TEST_F(ShutdownTest, MissingTableEndsWithLevel1AndDivisionByZeroGivesZero) {
  std::string missing = d.file("nope");
  EXPECT_EQ(run([&](Runtime& rt) {
              installErrorHandler(rt);
              // The handler gives 0 as the quotient and evaluation goes on, so the end of this run
              // comes from the missing table.
              EXPECT_EQ(rt.eval("10 / 0").num(), 0);  // the run goes on
              h_NetUse(rt, missing, "", 0.0, "Lipsa", "");
            }),
            1);
  EXPECT_NE(console.find("EROARE: Fisierul " + d.path.substr(0, 0)), std::string::npos);
  // The message shows the name in upper case with the table extension added: "nope" appears as
  // "/NOPE.DBF".
  std::string upperName = "/NOPE.DBF NU exista !";
  EXPECT_NE(console.find(upperName), std::string::npos) << console;
}

TEST(ErrorHandler, DecisionsThatDoNotEndTheRun) {
  // No child process is needed: for these errors h_Error returns its decision to the caller
  // instead of ending the run.
  Runtime rt;
  CoreScreen scr;
  scr.keyWait = [](double) { return 0; };
  setCoreScreen(rt, scr);
  Error zero;
  zero.kind = ErrorKind::ZeroDiv;
  zero.canSubstitute = true;
  ErrorAction a = h_Error(rt, zero);
  EXPECT_EQ(a.kind, ErrorAction::Kind::Substitute);
  EXPECT_EQ(a.value.num(), 0);
  for (int code : {5, 32, 65}) {
    // Cleared in each round, so that the flag found set afterwards comes from this code and not
    // from the one before.
    coreState(rt).areas.setNetErr(false);
    Error open;
    open.kind = ErrorKind::Open;
    open.osCode = code;
    open.canDefault = true;
    EXPECT_EQ(h_Error(rt, open).kind, ErrorAction::Kind::Fail) << code;
    EXPECT_TRUE(coreState(rt).areas.netErr()) << code;
  }
  Error lock;
  lock.kind = ErrorKind::Lock;
  lock.canRetry = lock.canDefault = true;
  EXPECT_EQ(h_Error(rt, lock).kind, ErrorAction::Kind::Retry);
  // The same error, still marked as retryable, changes from Retry to Fail only because its count
  // of tries has reached the limit.
  lock.tries = kLockRetries;  // bounded: then the lock fails
  EXPECT_EQ(h_Error(rt, lock).kind, ErrorAction::Kind::Fail);
  Error e;
  e.subsystem = "DBFNTX";
  e.subcode = 1001;
  e.description = "Open error";
  e.operation = "USE";
  e.fileName = "/d/nomm.dbf";
  e.kind = ErrorKind::Open;
  e.osCode = 13;
  // The text starts with a blank, which is why other tests look for two blanks before "BASE/". The
  // file name is upper-cased and the system code closes the line in brackets.
  EXPECT_EQ(unexpectedErrorText(e), " DBFNTX/1001  Open error: USE: /D/NOMM.DBF  (Eroare DOS 13)");
}

// Scripts reach the handler by name with the error object of a recovery:
// the substitute value, .T. to retry, .F. to fail.
TEST(ErrorHandler, ScriptsAskTheHandlerWithTheErrorObject) {
  Runtime rt;
  // H_ERROR is found by name in the registry, so the core functions must be registered before the
  // first eval.
  registerCoreFunctions(rt.registry());
  CoreScreen scr;
  scr.keyWait = [](double) { return 0; };
  setCoreScreen(rt, scr);
  Error zero;
  zero.kind = ErrorKind::ZeroDiv;
  zero.canSubstitute = true;
  Error open;
  open.kind = ErrorKind::Open;
  open.osCode = 32;
  open.canDefault = true;
  Error lock;
  lock.kind = ErrorKind::Lock;
  lock.canRetry = true;
  // The expressions can only name variables, so each error is turned into a value and declared
  // public first.
  rt.declarePublic("OZERO", errorValue(zero));
  rt.declarePublic("OOPEN", errorValue(open));
  rt.declarePublic("OLOCK", errorValue(lock));
  EXPECT_EQ(rt.eval("H_ERROR(OZERO)", Reach::Script).num(), 0);
  EXPECT_FALSE(rt.eval("H_ERROR(OOPEN)", Reach::Script).logical());
  EXPECT_TRUE(coreState(rt).areas.netErr());
  EXPECT_TRUE(rt.eval("H_ERROR(OLOCK)", Reach::Script).logical());
  // H_ERROR is closed to plain formulas, which is why the calls above pass Reach::Script.
  EXPECT_FALSE(rt.registry().find("H_ERROR")->inFormulas);
}

TEST(ErrorHandler, PrintErrorsGoThroughThePrinterTest) {
  Runtime rt;
  rt.declarePublic("H_XDEVOUTIND", Value::logical(false));
  rt.declarePublic("ApelBat", Value::logical(false));
  std::vector<std::string> calls;
  bool ready = true;
  ErrorHandlerHooks& h = errorHandlerHooks(rt);
  // The hooks set below hold references to calls and ready, so the old ones are put back at the
  // end, while those locals still exist.
  ErrorHandlerHooks saved = h;
  h.printTest = [&] {
    calls.push_back("test");
    return ready;
  };
  h.printerReturn = [&] { calls.push_back("return"); };
  h.printerStatus = [&](int n) { calls.push_back("status" + std::to_string(n)); };
  enum Outcome { Retry, Abandon };
  // The printer test is asked first. Ready and not indirect gives a retry; ready and indirect
  // returns the head and abandons; not ready reports status 10 and abandons. Batch mode or used-up
  // tries skip the test and report status 10 at once.
  struct Case {
    bool ready, indirect, batch;
    int tries;
    Outcome outcome;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, false, false, 0, Retry, {"test"}},
      {false, false, false, 0, Abandon, {"test", "status10"}},
      {true, true, false, 0, Abandon, {"test", "return"}},
      {false, true, false, 0, Abandon, {"test", "status10"}},
      {true, false, true, 0, Abandon, {"status10"}},              // batch: nobody to ask
      {true, false, false, kLockRetries, Abandon, {"status10"}},  // bounded
  };
  for (const Case& c : cases) {
    calls.clear();
    ready = c.ready;
    rt.setVar("H_XDEVOUTIND", Value::logical(c.indirect));
    rt.setVar("ApelBat", Value::logical(c.batch));
    Error p;
    p.kind = ErrorKind::Print;
    p.canRetry = true;
    p.tries = c.tries;
    if (c.outcome == Retry)
      EXPECT_EQ(h_Error(rt, p).kind, ErrorAction::Kind::Retry);
    else
      EXPECT_THROW(h_Error(rt, p), FormulaError);
    // The whole list is compared, so a hook called too often or in the wrong order fails as well.
    EXPECT_EQ(calls, c.calls) << c.ready << c.indirect << c.batch << c.tries;
  }
  // A print error raised while the head is returned is a deeper level: it retries.
  calls.clear();
  ready = true;
  rt.setVar("ApelBat", Value::logical(false));
  rt.setVar("H_XDEVOUTIND", Value::logical(true));
  // This hook runs while the outer error is still being handled and raises another print error
  // from inside. The inner one must answer Retry although the indirect flag is set; otherwise
  // returning the head could start itself again.
  h.printerReturn = [&] {
    Error inner;
    inner.kind = ErrorKind::Print;
    inner.canRetry = true;
    EXPECT_EQ(h_Error(rt, inner).kind, ErrorAction::Kind::Retry);
    calls.push_back("return");
  };
  Error outer;
  outer.kind = ErrorKind::Print;
  outer.canRetry = true;
  EXPECT_THROW(h_Error(rt, outer), FormulaError);
  // One "test" for two errors: the inner one was decided without asking the printer again.
  EXPECT_EQ(calls, (std::vector<std::string>{"test", "return"}));
  h = saved;
}

}  // namespace
}  // namespace qv
