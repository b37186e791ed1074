// The batch of QBRANI as real processes without a terminal, each under a
// timeout, on a fresh demo database: the chain script "IMPEXP" choosing the
// steps, a chain stopped by SIGTERM between two steps, a leftover journal
// refusing the run before any step, and a receipt import the disk, the
// journal or another workstation's transaction refuses.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/core_state.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/scramble.h"
#include "core/tables.h"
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
  // With `db` the database of another folder; with `fileLimit` every file
  // the run writes stops growing at that size, as on a full disk.
  pid_t start(const std::string& command, const std::string& db = "", long fileLimit = 0) {
    ws.reset();
    const std::string bin = QV_QBRANI;
    const std::string err = d.path + "/err.txt";
    const std::string data = db.empty() ? d.path : db;
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(pac.c_str()) != 0) ::_exit(120);
      if (fileLimit > 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails (EFBIG) instead
        struct rlimit l {
          static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)
        };
        ::setrlimit(RLIMIT_FSIZE, &l);
      }
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open((d.path + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int er = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(er, 2);
      ::unsetenv("TERM");
      ::setenv("STATION", station.c_str(), 1);
      ::execl(bin.c_str(), bin.c_str(), data.c_str(), command.c_str(), nullptr);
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
  std::string station = "B1";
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

// A step that fails (a command the store lacks) ends the run with level 1
// through the normal end: the run's end record ">" is the log's last, with
// no fatal record "!" after it.
TEST_F(BatchProcess, AFailedStepEndsWithTheEndRecordLast) {
  const Exit e = run("ENOMM9");
  EXPECT_EQ(e.level, 1) << e.err;
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  ASSERT_TRUE(table::Table::open(Env::posix(), d.path + "/HLOG.DBF", m, nullptr, &t).ok());
  std::string opers;
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
    opers += t->get(t->fieldPos("SD01")).str().substr(0, 1);
  ASSERT_FALSE(opers.empty());
  EXPECT_EQ(opers.back(), '>') << opers;
  EXPECT_EQ(opers.find('!'), std::string::npos) << opers;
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

// The receipts of the demo database exported (ETRAN1), then taken out of it,
// so that ITRAN1 takes them in again; what the tables hold before.
struct Receipts {
  std::string tran, lotm;
};

// A receipt import refused, as a table of cases: the disk full while it
// writes (a small filesystem; only where one can be mounted), the journal's
// own write refused (every file of the run stops growing where the journal
// must grow), the transaction held by another workstation. Each ends with
// exit 1 and its reason in Romanian on the error output, no English; nothing
// is left half-written: the receipt tables as before once the journal left
// is recovered, or each receipt whole with its lots.
TEST_F(BatchProcess, AReceiptImportRefusedEndsWithItsReasonAndNothingHalfWritten) {
  ASSERT_EQ(run("ETRAN1").level, 0);
  ASSERT_FALSE(readBytes(pac + "/TRAN.TXT").empty());
  ws = std::make_unique<reference::testing::Workstation>(d.path);
  for (const char* alias : {"tran", "lotm"}) {
    ASSERT_TRUE(h_UseAlias(rt(), {alias}, nullptr, "E"));
    table::Table* t = coreState(rt()).areas.table(coreState(rt()).areas.areaOf(alias));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->zap().ok());
  }
  ws.reset();
  const Receipts before{readBytes(d.path + "/TRAN.DBF"), readBytes(d.path + "/LOTM.DBF")};
  // The journal a refused run leaves is recovered as the next start does.
  auto recover = [&](const std::string& db) {
    reference::testing::Workstation w(db);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(runJournal(w.rt).rollback(kTransactionName), std::optional<bool>(true));
  };
  // Every lot's receipt is there, every receipt has its lots, the indexes
  // agree with their tables.
  auto whole = [&](const std::string& db) {
    std::set<std::string> receipts, withLots;
    for (const char* alias : {"tran", "lotm"}) {
      std::unique_ptr<table::Table> t;
      ASSERT_TRUE(
          table::Table::open(Env::posix(), db + "/" + upperAscii(alias) + ".DBF", {}, nullptr, &t)
              .ok());
      for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
        ASSERT_TRUE(t->goTo(r).ok());
        if (t->deleted()) continue;
        const std::string nr = t->get(t->fieldPos("NRTRAN")).str();
        EXPECT_FALSE(trimBlanks(nr).empty()) << alias << " record " << r << " is blank";
        (std::string(alias) == "tran" ? receipts : withLots).insert(nr);
      }
    }
    EXPECT_EQ(receipts, withLots);
  };
  auto english = [](const std::string& err) {
    for (const char* w : {"disk full", "No space", "in use by", "File too large"})
      if (err.find(w) != std::string::npos) return true;
    return false;
  };
  struct Case {
    const char* name;
    const char* reason;  // on the error output
  };
  const Case cases[] = {
      {"the journal's own write refused", "Disc plin: "},
      {"the transaction held elsewhere", "Tranzactia JURVELTO este in lucru pe statia 27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exit e;
    if (std::string(c.name) == "the journal's own write refused") {
      // The tables can still grow a little; the journal, which grows by
      // whole runs of its end block, cannot.
      e = wait(start("ITRAN1", "", 40000));
    } else {
      // Another workstation inside the transaction: its lock table held,
      // its journal naming it.
      const std::string jdir = d.path + "/JURNAL";
      (void)::mkdir(jdir.c_str(), 0755);
      std::unique_ptr<table::Table> held;
      if (!Env::posix().exists(jdir + "/JURVELTO.DBF")) {
        ASSERT_TRUE(
            table::Table::create(Env::posix(), jdir + "/JURVELTO.DBF", schema::structureOf("jrn"))
                .ok());
      }
      ASSERT_TRUE(
          table::Table::open(Env::posix(), jdir + "/JURVELTO.DBF", {true, false}, nullptr, &held)
              .ok());
      packages::testing::writeBytes(
          jdir + "/JURVELTO.JUR",
          "27" + std::string(13, ' ') + "M17/12/2612:00:00" + std::string(15, '#'));
      e = run("ITRAN1");
      held.reset();
      ::unlink((jdir + "/JURVELTO.JUR").c_str());
    }
    EXPECT_EQ(e.level, 1) << e.err;
    EXPECT_NE(e.err.find(c.reason), std::string::npos) << e.err;
    EXPECT_FALSE(english(e.err)) << e.err;
    if (Env::posix().exists(d.path + "/JURNAL/JURVELTO.JUR")) recover(d.path);
    EXPECT_EQ(readBytes(d.path + "/TRAN.DBF"), before.tran);
    EXPECT_EQ(readBytes(d.path + "/LOTM.DBF"), before.lotm);
  }
  // The disk full while the import writes: a small filesystem filled to a
  // few pages free, more each round, until the import fits.
  const std::string m = d.path + ".mnt";
  ASSERT_EQ(::mkdir(m.c_str(), 0755), 0);
  struct Unmount {
    std::string dir;
    bool mounted = false;
    ~Unmount() {
      if (mounted) ::umount(dir.c_str());
      std::filesystem::remove_all(dir);
    }
  } unmount{m};
  if (::mount("tmpfs", m.c_str(), "tmpfs", 0, "size=4m") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: the full disk is not tried";
  }
  unmount.mounted = true;
  bool fitted = false, said = false;
  for (int pages = 0; pages < 40 && !fitted; pages += 3) {
    SCOPED_TRACE("full disk, " + std::to_string(pages) + " pages free");
    std::filesystem::remove_all(m + "/db");
    std::filesystem::remove(m + "/filler");
    std::filesystem::copy(
        d.path, m + "/db",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_symlinks);
    std::filesystem::remove_all(m + "/db/pac");
    const std::uint64_t free = Env::posix().freeDiskSpace(m);
    {
      std::ofstream filler(m + "/filler", std::ios::binary);
      std::string chunk(4096, 'f');
      for (std::uint64_t left = free - std::uint64_t(pages) * 4096; left >= 4096; left -= 4096)
        filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    const Exit e = wait(start("ITRAN1", m + "/db"));
    std::filesystem::remove(m + "/filler");
    EXPECT_TRUE(e.level == 0 || e.level == 1) << e.err;
    if (e.level == 1) {
      EXPECT_FALSE(trimBlanks(e.err).empty());
    }
    said = said || e.err.find("Disc plin: ") != std::string::npos;
    EXPECT_FALSE(english(e.err)) << e.err;
    if (Env::posix().exists(m + "/db/JURNAL/JURVELTO.JUR")) recover(m + "/db");
    whole(m + "/db");
    fitted = e.level == 0;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(fitted);
  EXPECT_TRUE(said);  // the import itself refused for lack of room, and said so
}

// Another workstation holds record 2 of the items. The unattended run waits
// for it as a person would: -3 tries six times half a second apart, 0 once,
// a file lock of -2 four times; the retry-or-abandon box cannot be asked, so
// it answers " Abandon " with its text on the error output. A workstation
// named in full ("PC12") runs as workstation "12".
TEST_F(BatchProcess, ALockHeldElsewhereIsWaitedForWithoutATerminal) {
  packages::testing::putCommand(
      rt(), "IMPEXP",
      "H_USEALIAS(\"nomm\")\r\n"
      "DBGOTO(2)\r\n"
      "nT := SECONDS()\r\n"
      "l3 := H_RECLOCK(-3)\r\n"
      "n3 := SECONDS() - nT\r\n"
      "nT := SECONDS()\r\n"
      "l0 := H_RECLOCK(0)\r\n"
      "n0 := SECONDS() - nT\r\n"
      "nT := SECONDS()\r\n"
      "lF := H_FILLOCK(-2)\r\n"
      "nF := SECONDS() - nT\r\n"
      "lW := WAIT_FOR_LAN(\"Incerc sa blochez un articol in fis. NOMM\")\r\n"
      "MEMOWRIT(\"lock.txt\", H_STATID() + \"|\" + IIF(l3, \"T\", \"F\") + STR(n3, 6, 2) + \"|\" + "
      "IIF(l0, \"T\", \"F\") + STR(n0, 6, 2) + \"|\" + IIF(lF, \"T\", \"F\") + STR(nF, 6, 2) + "
      "\"|\" + IIF(lW, \"T\", \"F\"))\r\n"
      "M_IMPEXPC(\"\")\r\n");
  ws.reset();
  std::unique_ptr<table::Table> nomm;
  ASSERT_TRUE(table::Table::open(Env::posix(), d.path + "/NOMM.DBF", {}, nullptr, &nomm).ok());
  ASSERT_TRUE(nomm->lockRecord(2).ok());
  station = "PC12";
  const Exit e = run("IMPEXP");
  const std::vector<std::string> got = splitAt(readBytes(pac + "/lock.txt"), '|');
  ASSERT_EQ(got.size(), 5u) << e.level << " " << e.err;
  EXPECT_EQ(got[0], "12");
  EXPECT_EQ(got[1][0], 'F');
  EXPECT_GE(std::stod(got[1].substr(1)), 2.4) << "six tries take five half-second waits";
  EXPECT_EQ(got[2][0], 'F');
  EXPECT_LT(std::stod(got[2].substr(1)), 0.4) << "one try, no wait";
  EXPECT_EQ(got[3][0], 'F');
  EXPECT_GE(std::stod(got[3].substr(1)), 1.4) << "four tries take three waits";
  EXPECT_EQ(got[4], "F");
  EXPECT_NE(e.err.find("Incerc sa blochez un articol in fis. NOMM"), std::string::npos) << e.err;
}

// What an import says unattended, on the error output and in the operations
// log: the documents that went in, and for a refused one the refusal's own
// text and which document of which line stopped the package (the earlier
// ones stay); an empty package says it took nothing; a command the store
// lacks says so.
TEST_F(BatchProcess, AnImportSaysWhatWentInAndWhereItStopped) {
  // Dated in the demo's working month, the current one, as an add has them.
  const std::time_t now = std::time(nullptr);
  char day[9];
  std::strftime(day, sizeof day, "%Y%m10", std::localtime(&now));
  auto line = [&day](const char* nr, const char* item) {
    return std::string("MVF|FACT|") + nr + "||A|" + day + "||F|0001|||0|0|0|0|01|" + item +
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
