// The operations program headless: start-up on a demo database, the start
// and end records of the operations log, the missing log, the workstation
// warning, the declaration reader and the end from the menu.
#include "programs/operations/operations_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/journal_binding.h"
#include "core/register_core.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/scramble.h"
#include "core/startup.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/table.h"
#include "platform/term/keys.h"
#include "platform/term/virtual_backend.h"
#include "programs/operations/declarations.h"
#include "programs/startup/colour_table.h"
#include "programs/startup/testing/headless_run.h"
#include "scripts/update/snapshot.h"
#include "scripts/update/update_run.h"
#include "ui/bindings/register_forms.h"
#include "ui/bindings/register_ui.h"
#include "ui/menu/menu.h"
#include "ui/toolkit/core_hooks.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::operations {
namespace {

using headless::DemoDatabaseTest;
using headless::Ended;
using headless::ScreenLog;

class OperationsRun : public DemoDatabaseTest {
 protected:
  OperationsRun() : DemoDatabaseTest("ops") {}
  // Runs the program with the keys; the level and last console line.
  Ended run(std::initializer_list<int> keys) {
    Runtime rt;
    registerCoreFunctions(rt.registry());
    ui::registerUiFunctions(rt.registry());
    // The program's registrations that its start-up calls by name (X_MAPW
    // maps the demo's accounting product).
    registerRecordFunctions(rt.registry());
    if (setup) setup(rt);
    auto* vb = new ScreenLog(&shown);
    ui::Toolkit& tk =
        ui::attachUi(rt, std::make_unique<term::Terminal>(std::unique_ptr<term::Backend>(vb)));
    tk.setColourTable(&colours);
    ui::installMenuPullDown(tk);
    installCoreUiHooks(rt, tk);
    for (int k : keys) vb->push(term::Event{k}, k == *keys.begin() ? keysAfterMs : 0);
    if (stopSignal) vb->requestStop(stopSignal);
    EditionHooks ed;
    CoreState& cs = coreState(rt);
    std::string last;
    cs.console = [&](const std::string& l) {
      console.push_back(l);
      if (!l.empty()) last = l;
    };
    cs.endHook = [&](int level) {
      firmaDeclared = rt.hasVar("X_FIRMA");
      if (atEnd) atEnd(rt);
      throw Ended{level, last};
    };
    Ended out{-1, "returned"};
    try {
      runMain(rt, tk, ed, MainArgs{dir, ""});
    } catch (const Ended& e) {
      out = e;
    }
    return out;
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
  // The operation letter (SD01) of each record of the operations log.
  std::string logOperations() {
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.readOnly = true;
    std::string out;
    if (!table::Table::open(Env::posix(), dir + "/HLOG.DBF", m, nullptr, &t).ok()) return out;
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1))
      out += t->get(t->fieldPos("SD01")).str();
    (void)t->close();
    return out;
  }
  std::string logText() {
    std::string all;
    for (const std::string& r : operationsLog()) all += r;
    return all;
  }
  // Sets a field of the first record of a table of the demo database.
  void setField(const std::string& file, const std::string& field, const Value& v) {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/" + file, {}, nullptr, &t).ok());
    ASSERT_TRUE(t->goTop().ok());
    ASSERT_TRUE(t->lockRecord().ok());
    ASSERT_TRUE(t->put(t->fieldPos(field), v).ok());
    ASSERT_TRUE(t->close().ok());
  }
  std::function<void(Runtime&)> setup, atEnd;
  int stopSignal = 0;    // an ending signal reported at the first key read
  long keysAfterMs = 0;  // the first key pressed that long after the start
  std::string shown;     // every screen of the last run
  bool firmaDeclared = false;
  std::vector<std::string> console;
  DbfColourTable colours{Env::posix()};
};

TEST_F(OperationsRun, NormalRunLogsStartAndEndAndEndsWithZero) {
  Ended e = run({key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console[0].rfind("qVELTO 0.1.0 inceput : ", 0), 0u) << console[0];
  EXPECT_EQ(logRecords(), 2);
  EXPECT_EQ(logOperations(), "<>");  // the run's start and its end
  EXPECT_NE(shown.find("Numarul statiei   : A "), std::string::npos);  // the splash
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
void leaveJournal(const std::string& dir, const std::string& name = "JURVELTO") {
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
    if (j.begin(name) != std::optional<bool>(true)) ::_exit(4);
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

// A journal that cannot be restored (its entry names an alias the catalogue
// lacks): after the refused restore the user gives up; the journal is kept
// aside under a name of its own, said and logged, and the run only consults.
TEST_F(OperationsRun, AJournalThatCannotBeRestoredIsPutAsideWhenGivenUp) {
  const std::string jdir = dir + "/JURNAL";
  std::filesystem::create_directories(jdir);
  {
    std::ofstream(jdir + "/JURVELTO.JUR", std::ios::binary)
        << "07" << std::string(13, ' ') << "M17/12/2612:00"
        << "     0zzzz      1A" << std::string(18, '#');
  }
  bool readOnly = false;
  atEnd = [&](Runtime& rt) { readOnly = coreState(rt).accessMode == "R"; };
  // " DA " (refused), then " Renuntare ", the window that says it, the end.
  Ended e = run({key::Enter, key::Right, key::Right, key::Enter, key::Enter, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(std::filesystem::exists(jdir + "/JURVELTO.JUR"));
  int aside = 0;
  for (const auto& f : std::filesystem::directory_iterator(jdir))
    aside += f.path().filename().string().rfind("JURVELTO_", 0) == 0;
  EXPECT_EQ(aside, 1);
  EXPECT_NE(logText().find("Jurnal pus deoparte: JURVELTO_"), std::string::npos) << logText();
}

// A record window's save (the application's own transaction, JUR_M) left
// unfinished: the start offers the same recovery.
TEST_F(OperationsRun, LeftoverApplicationJournalRestoredWithDa) {
  std::string before = dictFirst(dir);
  leaveJournal(dir, "JUR_M");
  ASSERT_TRUE(std::filesystem::exists(dir + "/JURNAL/JUR_M.JUR"));
  Ended e = run({key::Enter, key::Esc, key::Enter});  // " DA ", then the end
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(dictFirst(dir), before);
  EXPECT_FALSE(std::filesystem::exists(dir + "/JURNAL/JUR_M.JUR"));
  EXPECT_NE(logText().find(kRecoveryText), std::string::npos);
}

TEST_F(OperationsRun, LeftoverApplicationJournalKeptWithNuRunsAsConsultation) {
  leaveJournal(dir, "JUR_M");
  bool readOnly = false;
  atEnd = [&](Runtime& rt) { readOnly = coreState(rt).accessMode == "R"; };
  Ended e = run({key::Right, key::Enter, key::Esc, key::Enter});  // " NU "
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(dictFirst(dir).rfind("SCHIMBAT", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir + "/JURNAL/JUR_M.JUR"));
}

// An update's conversion killed half-way: its snapshot of the data
// directory and a changed and a new table are left behind.
void leaveConversion(const std::string& dir) {
  scripts::update::SnapshotPlan plan;
  plan.snapDir = dir + "/JURNAL/UPDSNAP/";
  plan.dirs = {dir + "/"};
  plan.keep = {dir + "/HLOG.DBF"};
  std::string error;
  ASSERT_TRUE(scripts::update::takeSnapshot(Env::posix(), plan, &error).ok()) << error;
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/DICT.DBF", {}, nullptr, &t).ok());
  ASSERT_TRUE(t->goTo(1).ok());
  ASSERT_TRUE(t->lockRecord().ok());
  ASSERT_TRUE(t->put(1, Value::chr("SCHIMBAT")).ok());
  ASSERT_TRUE(t->close().ok());
  ASSERT_TRUE(
      table::Table::create(Env::posix(), dir + "/NOUA.DBF", {table::FieldDesc{"A", 'C', 5, 0, 0}})
          .ok());
}

TEST_F(OperationsRun, AKilledUpdateIsPutBackBeforeAnythingElse) {
  std::string before = dictFirst(dir);
  leaveConversion(dir);
  Ended e = run({key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(dictFirst(dir), before);
  EXPECT_FALSE(std::filesystem::exists(dir + "/NOUA.DBF"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/JURNAL/UPDSNAP"));
}

// The start ends (the catalogue's tables are held, or kUpdateBusy) and puts
// nothing back under the running update.
TEST_F(OperationsRun, AnUpdateRunningElsewhereStopsTheStart) {
  leaveConversion(dir);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t other = ::fork();
  if (other == 0) {  // the updating workstation holds every table exclusively
    std::unique_ptr<table::Table> t;
    table::OpenMode m;
    m.exclusive = true;
    char c = table::Table::open(Env::posix(), dir + "/APL.DBF", m, nullptr, &t).ok() ? 'y' : 'n';
    (void)::write(ready[1], &c, 1);
    ::sleep(30);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  Ended e = run({key::Enter, key::Enter});
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  EXPECT_EQ(e.level, 1);
  EXPECT_EQ(dictFirst(dir).rfind("SCHIMBAT", 0), 0u)
      << "the other workstation's work is left alone";
  EXPECT_TRUE(std::filesystem::exists(dir + "/JURNAL/UPDSNAP/UPDSNAP.TXT"));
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

TEST_F(OperationsRun, PasswordGate) {
  setField("APL.DBF", "PW1", Value::chr(h_Encode("TAINA     ")));
  // Three wrong entries: the run did nothing and says so with its level.
  std::vector<std::string> ended;
  atEnd = [&](Runtime& rt) { ended.push_back(rt.getVar("X_OPER").str()); };
  Ended e = run({'X', key::Enter, key::Enter, 'Y', key::Enter, key::Enter, 'Z', key::Enter,
                 key::Enter, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 1) << e.text;
  // The right one opens the menu.
  e = run({'t', 'a', 'i', 'n', 'a', key::Enter, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
}

// Every file under a directory with its bytes (what "nothing changed on
// disk" compares).
std::map<std::string, std::string> snapshot(const std::string& dir, const std::string& skip = "") {
  std::map<std::string, std::string> out;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
    if (!f.is_regular_file() || f.path().filename() == skip) continue;
    std::ifstream in(f.path(), std::ios::binary);
    out[f.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

void overwrite(const std::string& file, std::size_t at, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(at));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A second workstation that holds the file lock of the operations log
// until the returned descriptor is closed.
pid_t holdLogLock(const std::string& dir, int* release) {
  int ready[2], done[2];
  if (::pipe(ready) != 0 || ::pipe(done) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(done[1]);  // the release is the parent's end closing
    std::unique_ptr<table::Table> t;
    char c = 0;
    if (table::Table::open(Env::posix(), dir + "/HLOG.DBF", {}, nullptr, &t).ok() &&
        t->lockFile().ok())
      c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  (void)!::read(ready[0], &c, 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ::close(done[0]);
  *release = done[1];
  return c ? pid : -1;
}

// Damaged start-up inputs: each says on the screen which file, what is
// wrong and what to do, ends with its exit level and leaves the data as
// it was (the operations log gains only the run's start and fatal-end
// records where it can be written).
TEST_F(OperationsRun, DamagedStartUpInputsSayWhy) {
  // The root page of DICT1.NTX: every child pointer back to itself.
  auto loopDictIndex = [this] {
    std::ifstream in(dir + "/DICT1.NTX", std::ios::binary);
    std::string page(1024, '\0');
    in.seekg(4);
    unsigned char r[4];
    in.read(reinterpret_cast<char*>(r), 4);
    std::uint32_t root =
        r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<std::uint32_t>(r[3]) << 24);
    in.seekg(root);
    in.read(page.data(), 1024);
    in.close();
    int n = static_cast<unsigned char>(page[0]) | (static_cast<unsigned char>(page[1]) << 8);
    for (int i = 0; i <= n; ++i) {
      int slot = static_cast<unsigned char>(page[2 + 2 * i]) |
                 (static_cast<unsigned char>(page[3 + 2 * i]) << 8);
      overwrite(dir + "/DICT1.NTX", root + static_cast<std::uint32_t>(slot),
                std::string(reinterpret_cast<const char*>(r), 4));
    }
  };
  auto foreignDictIndex = [this] {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), dir + "/DICT.DBF", {.exclusive = true}, nullptr, &t).ok());
    ASSERT_TRUE(t->createIndex(dir + "/DICT1.NTX", "TERM").ok());
    ASSERT_TRUE(t->close().ok());
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    int level;
    std::vector<std::string> said;  // lines on the screen and on the console
    bool logWritten;                // the log gains the start and "!" records
  };
  // Another table's index (its key of fields DICT lacks) copied over DICT1.NTX.
  auto otherTablesIndex = [this] {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), dir + "/APL.DBF", {.exclusive = true}, nullptr, &t).ok());
    ASSERT_TRUE(t->createIndex(dir + "/OTHER.NTX", "CODE").ok());
    ASSERT_TRUE(t->close().ok());
    std::filesystem::rename(dir + "/OTHER.NTX", dir + "/DICT1.NTX");
  };
  std::string log = dir + "/HLOG.DBF";
  std::vector<Case> cases = {
      {"locked log",
       [] {},
       1,
       {"Lista evenimente nu poate fi folosita (" + log + ")", " Fisier : " + log,
        " Cauza  : fisierul este blocat de alta statie de lucru."},
       false},
      {"damaged log header",
       [&] { overwrite(log, 8, std::string("\xFF\x7F", 2)); },
       1,
       {"Lista evenimente nu poate fi folosita (" + log + ")",
        " Cauza  : fisierul este deteriorat"},
       false},
      {"foreign index",
       foreignDictIndex,
       1,
       {"Indecsii fisierului Dictionar distrusi !", " Fisier : " + dir + "/DICT1.NTX",
        " Cauza  : cheia indexului este \"TERM\", iar catalogul cere \"RUB+TERM\""},
       true},
      {"another table's index",
       otherTablesIndex,
       1,
       {"Indecsii fisierului Dictionar distrusi !", " Fisier : " + dir + "/DICT1.NTX",
        " Cauza  : cheia indexului este \"CODE\", iar catalogul cere \"RUB+TERM\""},
       true},
      {"looping index",
       loopDictIndex,
       1,
       {"Indecsii fisierului Dictionar distrusi !", " Cauza  : paginile nu pot fi parcurse"},
       true},
      {"damaged colour table",
       [&] { overwrite(dir + "/CULORI.DBF", 0, std::string(32, '\x7F')); },
       1,
       {"EROARE: Fisierul Palete de culori absent/eronat !"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(schema::buildDemoDatabase(dir).ok());
    c.damage();
    auto before = snapshot(dir, c.logWritten ? "HLOG.DBF" : "");
    int release = -1;
    pid_t holder = std::string(c.name) == "locked log" ? holdLogLock(dir, &release) : 0;
    ASSERT_GE(holder, 0);
    console.clear();
    shown.clear();
    // The held log is waited for as every lock is (10 seconds), then
    // abandoned at its box.
    keysAfterMs = holder > 0 ? 11000 : 0;
    Ended e =
        run({holder > 0 ? key::Esc : key::Enter, key::Enter, key::Enter, key::Esc, key::Enter});
    if (holder > 0) {
      EXPECT_NE(shown.find("Incerc sa blochez fisierul "), std::string::npos);
      EXPECT_NE(shown.find(" Reluare "), std::string::npos);
      ::close(release);
      ::waitpid(holder, nullptr, 0);
    }
    EXPECT_EQ(e.level, c.level) << e.text;
    for (const std::string& line : c.said) {
      EXPECT_NE(shown.find(line), std::string::npos) << "not on the screen: " << line;
      bool echoed = false;
      for (const std::string& l : console) echoed = echoed || l.find(line) != std::string::npos;
      EXPECT_TRUE(echoed) << "not on the console: " << line;
    }
    EXPECT_EQ(snapshot(dir, c.logWritten ? "HLOG.DBF" : ""), before);
    if (c.logWritten) {
      EXPECT_EQ(logRecords(), 2);  // the start and the fatal end
    }
  }
}

// Only the application password: "Tipuri / Parametri" asks the special
// password and, without it, the parameter text is never shown.
TEST_F(OperationsRun, ParametersNeedTheSpecialPassword) {
  setField("APL.DBF", "PW1", Value::chr(h_Encode("TAINA     ")));
  setField("APL.DBF", "PW2", Value::chr(h_Encode("SPECIAL   ")));
  setup = [](Runtime& rt) { registerRecordFunctions(rt.registry()); };
  // The prompt left with Esc; asked again, the entry is refused outright.
  Ended e = run({'t', 'a', 'i', 'n', 'a', key::Enter, key::Down, key::Enter, key::Esc, key::Enter,
                 key::Enter, key::Esc, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_NE(shown.find("Parola speciala :"), std::string::npos);
  EXPECT_NE(shown.find(" Fisierul: Stare "), std::string::npos);  // ACCES INTERZIS
  EXPECT_EQ(shown.find("Lin:"), std::string::npos);               // no memo editor
  EXPECT_EQ(logRecords(), 2);                                     // nothing was changed
}

// A data directory this workstation may only read (as another user when
// the tests run as root): the run only consults, says so first, and
// changes nothing, not even the operations log. An unfinished transaction
// there is said to wait for a workstation that can write.
TEST_F(OperationsRun, ReadOnlyDirectoryRunsAsConsultation) {
  const std::string waits = " O tranzactie neterminata asteapta sa fie refacuta de o statie";
  for (bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "a journal waits" : "no journal");
    std::filesystem::permissions(dir, std::filesystem::perms(0775));
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
      std::filesystem::permissions(
          f.path(), f.is_directory() ? std::filesystem::perms(0775) : std::filesystem::perms(0664));
    if (journal) {
      // The journal a killed transaction leaves: its header, no entry yet.
      std::filesystem::create_directories(dir + "/JURNAL");
      std::ofstream(dir + "/JURNAL/JURVELTO.JUR", std::ios::binary)
          << "07             I17/12/2612:00:00" << std::string(15, '#');
    }
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
      std::filesystem::permissions(
          f.path(), f.is_directory() ? std::filesystem::perms(0555) : std::filesystem::perms(0444));
    std::filesystem::permissions(dir, std::filesystem::perms(0555));
    auto before = snapshot(dir);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(9);
      Ended e = run({key::Enter, key::Esc, key::Enter});
      std::string report = std::to_string(e.level) + "\n" + shown;
      (void)!::write(out[1], report.data(), report.size());
      ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, n);
    ::close(out[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    std::filesystem::permissions(dir, std::filesystem::perms(0775));
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
    EXPECT_EQ(report.substr(0, 2), "0\n");
    EXPECT_NE(report.find(" Baza de date poate fi doar consultata: fisierul"), std::string::npos);
    EXPECT_NE(report.find(" " + dir + "/STARE.DBF"), std::string::npos);
    EXPECT_EQ(report.find(waits) != std::string::npos, journal);
    EXPECT_EQ(snapshot(dir), before);
  }
}

// A stand-in command store: the start commands' sections and the end
// commands, recorded in the order the program asks for them.
struct StandInStore {
  std::vector<std::string> calls;
  void install(Runtime& rt) {
    auto* self = this;
    Registry& reg = rt.registry();
    reg.addCallable("GCMD_LIST", [self](Runtime&, Args& a) {
      self->calls.push_back("LIST " + a[0].str());
      std::vector<Value> out;
      for (const char* c : {"1_A", "1_B", "9_A", "9_B"})
        if (std::string(c).rfind(a[0].str(), 0) == 0)
          out.push_back(
              Value::array({Value::chr(c), Value::chr(""), Value::array(), Value::chr("e")}));
      return Value::array(std::move(out));
    });
    reg.addCallable("GCMD_BEGIN", [self](Runtime&, Args& a) {
      self->calls.push_back("BEGIN " + a[0].str());
      return Value::logical(true);
    });
    reg.addCallable("GCMD_GETSECTION", [](Runtime&, Args& a) {
      return Value::chr(a[0].str() == "DECLARATII" ? "X_START := ;\n42\n" : "");
    });
    reg.addCallable("GCMD_EXSECT", [](Runtime&, Args&) { return Value::logical(true); });
    reg.addCallable("GCMD_RUN", [self](Runtime&, Args& a) {
      self->calls.push_back("RUN " + a[0].str());
      return Value::logical(true);
    });
    reg.addCallable("GCMD_END", [self](Runtime&, Args&) {
      self->calls.push_back("END");
      return Value();
    });
    reg.addCallable("GCMD_EXEC", [self](Runtime&, Args& a) {
      self->calls.push_back("EXEC " + a[0].str());
      return Value::logical(true);
    });
  }
};

TEST_F(OperationsRun, StartAndEndCommandsThroughTheCommandStore) {
  StandInStore store;
  setup = [&](Runtime& rt) { store.install(rt); };
  double declared = 0;
  atEnd = [&](Runtime& rt) { declared = rt.hasVar("X_START") ? rt.getVar("X_START").num() : -1; };
  Ended e = run({key::Esc, key::Right, key::Enter, key::Esc, key::Enter});  // " Nu ", then " Da "
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(declared, 42);
  std::vector<std::string> want = {
      "LIST 1_", "BEGIN 1_A",  "RUN INITIALIZARI", "END", "BEGIN 1_B", "RUN INITIALIZARI",
      "END",     "BEGIN INIT", "RUN INITIALIZARI", "END", "LIST 9_",   "EXEC 9_A",
      "EXEC 9_B"};
  EXPECT_EQ(store.calls, want);
}

TEST_F(OperationsRun, EndCommandsDoNotRunAfterAStop) {
  StandInStore store;
  setup = [&](Runtime& rt) { store.install(rt); };
  setField("APL.DBF", "PW1", Value::chr(h_Encode("TAINA     ")));
  Ended e = run({key::Esc});  // the password prompt left
  EXPECT_EQ(e.level, 1);
  for (const std::string& c : store.calls) EXPECT_EQ(c.rfind("EXEC", 0), std::string::npos) << c;
}

TEST_F(OperationsRun, AccountingProductThatCannotBeMappedEndsWithLevelOne) {
  std::filesystem::create_directories(dir + "/kald");
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/FILES.DBF", {}, nullptr, &t).ok());
  ASSERT_TRUE(t->lockFile().ok());
  // The demo's entry "c" is pointed at a directory without a database.
  bool found = false;
  for ((void)t->goTop(); !t->eof() && !found; (void)t->skip(1))
    found = t->get(t->fieldPos("ALIAS")).str().rfind("c ", 0) == 0;
  if (found) (void)t->skip(-1);
  if (!found) {
    ASSERT_TRUE(t->append().ok());
  }
  std::string kald = dir + "/kald/";
  for (auto [field, text] : {std::pair<const char*, std::string>{"ALIAS", "c"},
                             {"NAME", "CONT"},
                             {"PATH", kald},
                             {"USER", "Contabilitate"},
                             {"OPEN", "M"}})
    ASSERT_TRUE(t->put(t->fieldPos(field), Value::chr(text)).ok());
  ASSERT_TRUE(t->close().ok());
  setup = [](Runtime& rt) { registerRecordFunctions(rt.registry()); };
  Ended e = run({key::Enter, key::Enter, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 1);
  EXPECT_NE(e.text.find(kNoAccounting), std::string::npos) << e.text;
  // The refusal's own window, not the access gate's.
  EXPECT_NE(shown.find("Conectare nereusita !"), std::string::npos);
  EXPECT_EQ(shown.find("ACCES INTERZIS"), std::string::npos);
}

TEST_F(OperationsRun, DefinableFilesInactiveWithoutTheirDefinitionTables) {
  std::vector<std::string> codes;
  atEnd = [&](Runtime& rt) {
    for (const Value& rec : rt.getVar("X_FISIERE").arrayRef()->items)
      codes.push_back(rec.arrayRef()->items[0].str());
  };
  Ended e = run({key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  ASSERT_EQ(codes.size(), 18u);
  for (const std::string& c : codes) EXPECT_EQ(c, "");
}

TEST(EditionHooks, ByNameFromFormulas) {
  Runtime rt;
  EditionHooks ed;
  registerEditionHooks(rt, ed);
  EXPECT_FALSE(rt.eval("X_QBRANO()").logical());
  EXPECT_TRUE(rt.eval("T_PERIOD()").logical());
  EXPECT_FALSE(rt.eval("X_OPTLOC(\"$\")").logical());
  ed.mode = "$";
  EXPECT_TRUE(rt.eval("X_OPTLOC(\"$\")").logical());
  // A field asking for a locally implemented check ends the run.
  std::string last;
  coreState(rt).console = [&](const std::string& l) {
    if (!l.empty()) last = l;
  };
  coreState(rt).endHook = [&](int level) { throw Ended{level, last}; };
  try {
    rt.eval("VF_COR()");
    ADD_FAILURE() << "VF_COR returned";
  } catch (const Ended& e) {
    EXPECT_EQ(e.level, 1);
    EXPECT_NE(e.text.find("implementat local !"), std::string::npos) << e.text;
  }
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

// "Terminare", a bar entry without pull-down, ends the run.
TEST_F(OperationsRun, TerminareEndsTheRun) {
  Ended e = run({key::Right, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_EQ(logRecords(), 2);
  EXPECT_EQ(shown.find("Sfirsit program ?"), std::string::npos);
}

// The operations log carries the working month in force when each record
// is written: the end record of a run that moved the month has the new one.
TEST_F(OperationsRun, LogCarriesTheMonthInForce) {
  Ended e = run({key::Left, key::Down, key::Enter, key::CtrlY, '2', '0', '2', '6', '0', '9',
                 key::Enter, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  std::string log = logText();
  EXPECT_NE(log.find("20261201"), std::string::npos);         // the start record
  EXPECT_NE(log.find("20260901"), std::string::npos) << log;  // the records after the change
  EXPECT_NE(shown.find("- TVAI Societate:"), std::string::npos);
}

// Whether views and prints are logged is the installation's parameter
// JURNAL_OPERATII / JRN_VIEWPRINT, read once the run's records are read.
TEST_F(OperationsRun, ViewAndPrintLoggingFollowsTheParameter) {
  for (const char* setting : {"NU", "DA", "da"}) {
    SCOPED_TRACE(setting);
    {
      std::unique_ptr<table::Table> t;
      ASSERT_TRUE(table::Table::open(Env::posix(), dir + "/STARE.DBF", {}, nullptr, &t).ok());
      ASSERT_TRUE(t->goTop().ok());
      std::string memo = t->get(t->fieldPos("DESCR")).str();
      std::size_t at = memo.find("JRN_VIEWPRINT = \"");
      ASSERT_NE(at, std::string::npos);
      memo.replace(at + 17, 2, setting);
      ASSERT_TRUE(t->lockRecord().ok());
      ASSERT_TRUE(t->put(t->fieldPos("DESCR"), Value::chr(memo)).ok());
      ASSERT_TRUE(t->close().ok());
    }
    bool logged = false;
    atEnd = [&logged](Runtime& rt) { logged = rt.eval("H_LOGVPSTATE()").logical(); };
    Ended e = run({key::Esc, key::Enter});
    EXPECT_EQ(e.level, 0) << e.text;
    EXPECT_EQ(logged, std::string(setting) != "NU");
  }
}

// SIGTERM (likewise SIGHUP, SIGINT) reported by the terminal: the run ends
// in order from its key read, with its end in the operations log and a
// non-zero level, and no window waiting for a key.
TEST_F(OperationsRun, EndingSignalEndsTheRunInOrder) {
  stopSignal = SIGTERM;
  Ended e = run({key::Enter});
  EXPECT_EQ(e.level, 1) << e.text;
  EXPECT_NE(logText().find("Program oprit de semnalul SIGTERM"), std::string::npos);
  EXPECT_EQ(logRecords(), 2);
}

// "Tabele": Esc from the table list comes back to the menu with its
// pull-down on "Tabele" again (Enter reopens the list); F4 in a table's
// browse draws its count and waits for a key.
TEST_F(OperationsRun, TabeleReopensAndF4CountsTheRows) {
  setup = [](Runtime& rt) {
    registerRecordFunctions(rt.registry());
    table::registerTableFunctions(rt.registry());
    ui::registerFormFunctions(rt.registry());
  };
  // The bar opens on Tipuri here (its second entry) with its first item,
  // Parametri, highlighted: one Down (past the separator) to Tabele.
  Ended e = run({key::Down, key::Enter, key::Esc, key::Enter, key::Down, key::Down, key::Down,
                 key::Down, key::Enter, key::F4, ' ', key::Esc, key::Esc, key::Esc, key::Enter});
  EXPECT_EQ(e.level, 0) << e.text;
  EXPECT_NE(shown.find("Nr.secv."), std::string::npos);
  EXPECT_NE(shown.find("Numar articole selectate:           1"), std::string::npos);
  EXPECT_NE(shown.find("Apasati orice pentru continuare"), std::string::npos);
}

}  // namespace
}  // namespace qv::operations
