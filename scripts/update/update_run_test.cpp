// X_UPDATE over the demo database: packages from a loopback HTTP server and
// from a directory, the signature and every refusal, the version windows,
// a conversion that fails in each way leaving every file as it was, a kill
// mid-script put back by the next start, a table held by another
// workstation.
#include "scripts/update/update_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "core/company.h"
#include "core/core_state.h"
#include "core/register_core.h"
#include "core/register_dates.h"
#include "core/schema_definable.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/station.h"
#include "platform/net/testing/loopback_server.h"
#include "platform/os/textfile.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/table/table.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "scripts/bindings/register_scripts.h"
#include "scripts/testing/test_screen.h"
#include "scripts/update/container.h"
#include "scripts/update/signature.h"
#include "scripts/update/snapshot.h"

namespace qv::scripts::update {
namespace {

namespace fs = std::filesystem;
using net::testing::LoopbackServer;
using table::testing::TempDir;

// The database's files but the operations log, the temporary files and the
// snapshot: path -> bytes.
std::map<std::string, std::string> databaseFiles(const std::string& dir) {
  std::map<std::string, std::string> m;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string p = e.path().string();
    // The maps are compared with ==, so a file added, removed or changed in a single byte shows as
    // a difference. TMP is left out because the fetched packages and the run's log land there, and
    // a killed run gets no chance to clear them. The tests search the whole path, so "HLOG."
    // matches whatever extension follows it.
    if (!e.is_regular_file() || p.find("/TMP/") != std::string::npos ||
        p.find("/UPDSNAP/") != std::string::npos || p.find("HLOG.") != std::string::npos)
      continue;
    std::string s;
    (void)readWholeFile(Env::posix(), p, &s);
    m[p] = s;
  }
  return m;
}

std::string slurp(const std::string& p) {
  // The read's status is dropped, so a missing file is not reported here; the caller notices it
  // only through its comparison of the text.
  std::string s;
  (void)readWholeFile(Env::posix(), p, &s);
  return s;
}

// The version of application `code` in APL.DBF.
std::string aplVersion(const std::string& dir, const char* code = "M") {
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  // "?" means that the table could not be opened, while the empty string at the end means that no
  // record with this code was reached. A failed expectation thus tells the two apart.
  if (!table::Table::open(Env::posix(), dir + "/APL.DBF", m, nullptr, &t).ok()) return "?";
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1))
    if (trimBlanks(t->get(t->fieldPos("CODE")).str()) == code)
      return trimBlanks(t->get(t->fieldPos("V")).str());
  return "";
}

// An update text from 0.1 to 0.2 with the given script lines.
std::string updateText(const std::string& script, const std::string& blocks =
                                                      "//V 0.1\n"
                                                      "//Se converteste "
                                                      "dictionarul\n"
                                                      "//#DO\n") {
  // The blocks stand between the header and the script, where the parser looks for them. The
  // default "//V 0.1" is a prefix of "//V 0.1.0", the demo database's version, so its message is
  // shown and its "//#DO" lets the script run.
  return "//Inceput update: 0.2.0\n" + blocks + "//Inceput script\n" + script +
         "//Sfarsit script\n//Sfarsit update: 0.2.0\n";
}

// Changes three tables (dict rows, the company, a new table) first.
std::string threeChanges(const std::string& dir) {
  // The text stops without a #RETURN, because each caller appends its own ending: a normal return,
  // an error, or the tail of a loop. NOUA is created by its full path, so it lands among the files
  // that databaseFiles collects.
  return "DBSELECTAREA(\"dict\")\n"
         "DBGOTOP()\n"
         "#WHILE !EOF()\n"
         "FIELDPUT(FIELDPOS(\"DEN2\"), \"CONVERTIT\")\n"
         "DBSKIP()\n"
         "#ENDDO\n"
         "DBSELECTAREA(\"comp\")\n"
         "DBGOTOP()\n"
         "FIELDPUT(FIELDPOS(\"BANCA\"), \"BANCA NOUA\")\n"
         "DBCREATE(\"" +
         dir + "/NOUA\", {{\"A\", \"C\", 5, 0}})\n";
}

// One run over the demo database in a data directory of a temporary folder.
struct Station {
  Runtime rt;
  std::unique_ptr<testing::RecordingScreen> screen;
  // `product` runs; `served` (when given) is the product it serves.
  explicit Station(const std::string& data, bool withScreen = true, const char* product = "qVELTO",
                   const char* served = nullptr) {
    rt.declarePublic("H_APPLCODE", Value::chr("M"));
    std::vector<Value> id = {Value::chr("Velto Soft"), Value::chr(product), Value::chr("0.1.0"),
                             Value::chr("1995-2026")};
    // The fifth element exists only when the running product serves another one; with four
    // elements the product stands for itself.
    if (served) id.push_back(Value::chr(served));
    rt.declarePublic("H_APPLIDNT", Value::array(std::move(id)));
    // The end of a run throws instead of ending the process, so a test that reaches it fails with
    // the level in the message. The forked child of the kill test catches the exception itself.
    coreState(rt).endHook = [](int level) {
      throw std::runtime_error("end of run, level " + std::to_string(level));
    };
    BeginRequest br;
    br.dataPath = data;
    br.splash = false;
    h_Begin(rt, br);
    registerCoreFunctions(rt.registry());
    registerDateFunctions(rt.registry());
    table::registerTableFunctions(rt.registry());
    registerScriptFunctions(rt);
    // Without a screen the pointer stays null, and keys() and shown() must not be called, since
    // both dereference it.
    if (withScreen) screen = std::make_unique<testing::RecordingScreen>(rt);
  }
  // The keys are queued before xUpdate is called, because the dialog runs on the calling thread
  // and nobody could press them later. Their order must therefore follow the order of the
  // questions.
  void keys(std::vector<int> ks) {
    for (int k : ks) screen->vb->push(term::Event{k});
  }
  bool shown(const std::string& t) const { return screen->shown(t); }
};

// Each test gets its own directory, database and key pair, but the settings live in the
// environment of the process, which all the tests share. SetUp therefore puts the three settings
// in a known state and TearDown clears them. The server setting names a directory by default, so
// publish() is enough for a test that needs no HTTP.
struct XUpdate : ::testing::Test {
  TempDir root;
  std::string data, packages, keysFile;
  std::string priv, pub;
  void SetUp() override {
    data = root.path + "/db";
    packages = root.path + "/pachete";
    fs::create_directories(packages);
    ASSERT_TRUE(schema::buildDemoDatabase(data).ok());
    ASSERT_TRUE(newKeyPair(&priv, &pub));
    keysFile = root.path + "/chei.pem";
    // Only the public half goes into the trusted-keys file; the private one stays in the fixture
    // for publish() to sign with.
    ASSERT_TRUE(writeWholeFile(Env::posix(), keysFile, pub).ok());
    ::setenv(kKeysSetting, keysFile.c_str(), 1);
    ::setenv(kServerSetting, packages.c_str(), 1);
    ::unsetenv(kLinkSetting);
  }
  void TearDown() override {
    ::unsetenv(kKeysSetting);
    ::unsetenv(kServerSetting);
    ::unsetenv(kLinkSetting);
  }
  // The package and its signature in the packages directory.
  void publish(const std::string& text, const std::string& key = "") {
    // The signature covers the container's bytes, not the bare text, so it must be made after
    // writeContainer. An empty key stands for the fixture's own. Each call writes over the
    // previous package and signature.
    std::string bytes = writeContainer(text), sig;
    ASSERT_TRUE(signBytes(bytes, key.empty() ? priv : key, &sig));
    ASSERT_TRUE(writeWholeFile(Env::posix(), packages + "/QVELT10.UPD", bytes).ok());
    ASSERT_TRUE(writeWholeFile(Env::posix(), packages + "/QVELT10.SIG", sig).ok());
  }
  std::string tmpDir() const { return data + "/TMP/"; }
  // The "020" is the package version 0.2.0 without its dots. The name depends only on the version
  // and the station, so repeated runs of one test share it.
  std::string logFile() const { return tmpDir() + "UM_020_" + h_statId() + ".TXT"; }
  static std::string h_statId();
  // Nothing of a package is left in the temporary directory.
  void expectNoPackageLeft() {
    EXPECT_FALSE(fs::exists(tmpDir() + "QVELT10.UPD"));
    EXPECT_FALSE(fs::exists(tmpDir() + "QVELT10.SIG"));
  }
};

std::string XUpdate::h_statId() {
  return h_StatId();
}

TEST_F(XUpdate, AGoodPackageFromTheServerConvertsAndRecordsTheVersion) {
  LoopbackServer server;
  std::string text = updateText(threeChanges(data) + "#RETURN\n");
  std::string bytes = writeContainer(text), sig;
  ASSERT_TRUE(signBytes(bytes, priv, &sig));
  server.set("/update/QVELT10.UPD", LoopbackServer::Reply{200, bytes, 0, "", "application/x"});
  server.set("/update/QVELT10.SIG", LoopbackServer::Reply{200, sig, 0, "", "application/x"});
  // The address ends at the directory; the run adds the product's file names itself, as the two
  // paths registered above show.
  std::string address = server.url("/update");
  ::setenv(kServerSetting, address.c_str(), 1);
  Station r(data);
  // The name given here is the one expected in the "Societatea:" line of the log below.
  x_WriteXs(r.rt, "xSocObj",
            Value::array({Value::array({Value::chr("DENUMIRE"), Value::chr("Firma Demo SRL")})}));
  int redrawn = 0;
  // The hook only counts its calls; the test expects exactly one for one recorded version.
  statusLineHook(r.rt) = [&] { ++redrawn; };
  r.keys({key::Enter, key::Enter, key::Enter, key::Enter});
  EXPECT_TRUE(xUpdate(r.rt));
  EXPECT_EQ(redrawn, 1);
  EXPECT_TRUE(r.shown("Se converteste dictionarul"));
  EXPECT_TRUE(r.shown("Executati ?"));
  EXPECT_EQ(aplVersion(data, "M"), "0.2.0");
  EXPECT_EQ(aplVersion(data, "O"), "0.1.0") << "another application's record stays";
  EXPECT_TRUE(fs::exists(data + "/NOUA.DBF"));
  EXPECT_FALSE(fs::exists(data + "/JURNAL/UPDSNAP"));
  std::string log = slurp(logFile());
  // The log is compared whole, byte for byte: "db" is the last part of the data path, the lines
  // end in CR LF, and a single 0x1A closes the file.
  EXPECT_EQ(log, "Update qVELTO 0.2.0\r\nSocietatea:   Firma Demo SRL\r\nBaza de date: db\r\n" +
                     std::string(63, '~') + "\r\nFisier jurnal upgrade: " + logFile() +
                     "\r\n\r\n\x1a");
  expectNoPackageLeft();
}

// The utility serves the operations program's database: it fetches that
// product's package and titles its questions, the log and the viewer with it.
TEST_F(XUpdate, TheUtilityFetchesAndLogsUnderTheProductItServes) {
  publish(updateText(threeChanges(data) + "#RETURN\n"));
  {
    // The first name is the running product, the second the one it serves. The package is
    // published as QVELT10, so a run that looked under its own name would not find it and the
    // version would stay 0.1.0.
    Station r(data, true, "QBRANU", "qVELTO");
    r.keys({key::Enter, key::Enter, key::Enter, key::Enter});
    EXPECT_TRUE(xUpdate(r.rt));
    EXPECT_TRUE(r.shown("Update qVELTO 0.2.0"));
    EXPECT_FALSE(r.shown("QBRANU"));
  }
  EXPECT_EQ(aplVersion(data), "0.2.0");
  EXPECT_TRUE(slurp(logFile()).starts_with("Update qVELTO 0.2.0\r\n"));
  expectNoPackageLeft();
}

// The notes of the notes file J_ (NOTITE.DBF): {number, kind, title, memo}
// of each record, in the order written.
struct Note {
  std::string number, kind, title, log;
  Date on;
};
std::vector<Note> notes(const std::string& data) {
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  std::vector<Note> v;
  if (!table::Table::open(Env::posix(), data + "/NOTITE.DBF", m, nullptr, &t).ok()) return v;
  // Records are read by number, from 1 up to and including lastRec, so the vector follows the
  // physical order and back() is the record appended last.
  for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
    if (!t->goTo(r).ok()) break;
    auto col = [&](const char* name) { return t->get(t->fieldPos(name)); };
    v.push_back({col("SJ_02A").str(), col("SJ_02C").str(), trimBlanks(col("SJ_A1").str()),
                 col("SJ_O").str(), col("SJ_02B").date()});
  }
  return v;
}

// On the demo database as it is made: its notes file and its numbering
// command J_INCR take the note, numbered after the notes already there.
TEST_F(XUpdate, TheRunIsNotedInTheNotesFile) {
  const std::size_t had = notes(data).size();
  // Notes must exist beforehand; otherwise the later count of had + 1 would not show that the old
  // ones were kept.
  ASSERT_GT(had, 0u);
  publish(updateText(threeChanges(data) + "#RETURN\n"));
  {
    Station r(data);
    r.keys({key::Enter, key::Enter, key::Enter, key::Enter});
    EXPECT_TRUE(xUpdate(r.rt));
    EXPECT_FALSE(r.shown("Notite !"));
  }
  EXPECT_EQ(aplVersion(data), "0.2.0");
  const std::vector<Note> after = notes(data);
  ASSERT_EQ(after.size(), had + 1);
  const Note& n = after.back();
  EXPECT_EQ(n.number, "000001");
  int y = 0, mo = 0, d = 0;
  Env::posix().today(&y, &mo, &d);
  EXPECT_EQ(n.on, Date::fromYmd(y, mo, d));
  EXPECT_EQ(n.kind, "UPG");
  EXPECT_EQ(n.title, "Update qVELTO 0.2.0");
  std::string log = slurp(logFile());
  // The note holds the same text as the log file except for the closing 0x1A, which is checked and
  // then removed before the comparison.
  ASSERT_EQ(log.back(), '\x1a');
  log.pop_back();
  EXPECT_EQ(n.log, log);
}

TEST_F(XUpdate, FailedConversionsLeaveEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::string ending;
    // True where the run must leave the error line in the log and a note. The script that answers
    // false leaves neither, though its changes are undone just the same.
    bool errLine;
  } cases[] = {
      {"ERR set", "UPDATE[\"ERR\"] := .T.\n#RETURN\n", true},
      {"answers false", "ABANDON()\n#RETURN\n", false},
      {"text divided by a number", "X_Z := \"abc\" / 2\n#RETURN\n", true},
  };
  // Every file but the notes, which take the failed run's note.
  auto unnoted = [&] {
    auto m = databaseFiles(data);
    // The match is on the start of the file name, so the files that accompany the notes table
    // under the same name are left out with it.
    std::erase_if(m, [](const auto& f) { return f.first.find("/NOTITE") != std::string::npos; });
    return m;
  };
  for (const Case& c : cases) {
    auto before = unnoted();
    const std::size_t had = notes(data).size();
    publish(updateText(threeChanges(data) + c.ending));
    // The log has the same name in each round, so one left by the previous case could be taken for
    // this one's. Removing a file that does not exist is no error.
    fs::remove(logFile());
    {
      Station r(data);
      r.keys({key::Enter, key::Enter, key::Enter, key::Enter});
      EXPECT_TRUE(xUpdate(r.rt)) << c.what;
    }
    // Equality also demands that NOUA.DBF is gone, since the script created it after the first map
    // was taken.
    EXPECT_EQ(unnoted(), before) << c.what;
    const std::vector<Note> after = notes(data);
    ASSERT_EQ(after.size(), had + (c.errLine ? 1 : 0)) << c.what;
    if (c.errLine) {
      EXPECT_EQ(after.back().title, "Err-Update qVELTO 0.2.0") << c.what;
    }
    EXPECT_EQ(aplVersion(data), "0.1.0") << c.what;
    EXPECT_FALSE(fs::exists(data + "/JURNAL/UPDSNAP")) << c.what;
    std::string log = slurp(logFile());
    const std::string errLine = "*** Update cu erori, nu se actualizeaza versiunea bazei de date!";
    // The error line must stand at the very end, with exactly three bytes after it. In the other
    // case it must not occur anywhere in the log.
    if (c.errLine)
      EXPECT_EQ(log.substr(log.size() - errLine.size() - 3, errLine.size()), errLine) << c.what;
    else
      EXPECT_EQ(log.find(errLine), std::string::npos) << c.what;
    expectNoPackageLeft();
  }
}

TEST_F(XUpdate, RefusalsShowTheirTextAndRunNothing) {
  LoopbackServer server;
  std::string text =
      updateText("DBCREATE(\"" + data + "/NOUA\", {{\"A\", \"C\", 5, 0}})\n#RETURN\n");
  std::string bytes = writeContainer(text), sig, otherPriv, otherPub, otherSig;
  ASSERT_TRUE(signBytes(bytes, priv, &sig));
  ASSERT_TRUE(newKeyPair(&otherPriv, &otherPub));
  ASSERT_TRUE(signBytes(bytes, otherPriv, &otherSig));
  std::string flipped = bytes, badSig = sig;
  // One bit is flipped in the package or in the signature while the other half stays genuine, so a
  // change on either side alone must be enough for a refusal.
  flipped[20] ^= 1;
  badSig[3] ^= 1;
  LoopbackServer::Reply cut;
  // The reply promises 5000 bytes but closes after the five of "HUPD:". This must count as a
  // failed download, with its own message, and not reach the signature check as a short package.
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\nHUPD:";
  auto serve = [&](const std::string& dir, const std::string& pkg, const std::string& s) {
    server.set("/" + dir + "/QVELT10.UPD", LoopbackServer::Reply{200, pkg, 0, "", "a/b"});
    // An empty signature registers no path at all, so the request for the .SIG meets a file the
    // server does not have.
    if (!s.empty())
      server.set("/" + dir + "/QVELT10.SIG", LoopbackServer::Reply{200, s, 0, "", "a/b"});
  };
  serve("flippedpkg", flipped, sig);
  serve("flippedsig", bytes, badSig);
  serve("otherkey", bytes, otherSig);
  serve("nosig", bytes, "");
  server.set("/cut/QVELT10.UPD", cut);
  int closedPort;
  {
    // The server lives only inside this block. Its port is closed again at the brace, so a
    // connection to it later is refused rather than answered.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  const std::string notSigned = "Pachetul de update nu este semnat corect !";
  struct Case {
    std::string source, message;
  } cases[] = {
      {server.url("/flippedpkg"), notSigned},
      {server.url("/flippedsig"), notSigned},
      {server.url("/otherkey"), notSigned},
      {server.url("/nosig"), notSigned},
      {server.url("/missing"), "Nu se poate descarca pachetul update !"},
      {server.url("/cut"), "Nu se poate descarca pachetul update !"},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/update",
       "Nu exista conexiune la pagina de update !"},
      {packages + "/nothing", "Fisier inexistent: "},
  };
  // Taken once for all the cases: a refusal that changed something would also make the following
  // ones fail.
  auto before = databaseFiles(data);
  for (const Case& c : cases) {
    ::setenv(kServerSetting, c.source.c_str(), 1);
    Station r(data);
    r.keys({key::Enter, key::Enter});
    EXPECT_TRUE(xUpdate(r.rt)) << c.source;
    EXPECT_TRUE(r.shown(c.message)) << c.source;
    EXPECT_EQ(databaseFiles(data), before) << c.source;
    expectNoPackageLeft();
  }
  // H_UPD_LINK naming a directory: the same refusals from files.
  fs::create_directories(root.path + "/alt");
  ASSERT_TRUE(writeWholeFile(Env::posix(), root.path + "/alt/QVELT10.UPD", flipped).ok());
  ASSERT_TRUE(writeWholeFile(Env::posix(), root.path + "/alt/QVELT10.SIG", sig).ok());
  std::string alt = root.path + "/alt";
  ::setenv(kLinkSetting, alt.c_str(), 1);
  {
    Station r(data);
    // Right moves from the server to the alternative source before Enter accepts it. The server
    // setting still names the missing directory of the last case, so the package can only have
    // come from H_UPD_LINK.
    r.keys({key::Right, key::Enter, key::Enter, key::Enter});
    EXPECT_TRUE(xUpdate(r.rt));
    EXPECT_TRUE(r.shown("Alegeti sursa de unde se descarca update-ul:"));
    EXPECT_TRUE(r.shown(notSigned));
  }
  // Only the package is replaced. The signature already lying there was made over these very
  // bytes, so the pair now verifies and the update runs.
  ASSERT_TRUE(writeWholeFile(Env::posix(), root.path + "/alt/QVELT10.UPD", bytes).ok());
  {
    Station r(data);
    r.keys({key::Right, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
    EXPECT_TRUE(xUpdate(r.rt));
  }
  EXPECT_EQ(aplVersion(data), "0.2.0");
  EXPECT_TRUE(fs::exists(data + "/NOUA.DBF"));
}

TEST_F(XUpdate, VersionWindowsAndTheReadOnlyRun) {
  // Against 0.1.0 the block "//V 0.0" does not match, so no block is found; "//V 0.1" matches but
  // has no "//#DO", so only its message is shown. In the last two cases "//V 0." matches both
  // 0.3.0 and 0.2.0, so the refusal must come from comparing the database version with the
  // package's 0.2.0, not from the blocks.
  struct Case {
    std::string blocks, shown;
    std::string dbVersion;
  } cases[] = {
      {"//V 0.0\n//#DO\n", "Nu se poate executa pe baza de date:0.1.0", "0.1.0"},
      {"//V 0.1\n//Numai pentru 0.1.x noi\n", "Numai pentru 0.1.x noi", "0.1.0"},
      {"//V 0.\n//#DO\n", "Baza de date este la o versiune mai mare (0.3.0)", "0.3.0"},
      {"//V 0.\n//#DO\n", "Baza de date este deja la versiunea: 0.2.0", "0.2.0"},
  };
  for (const Case& c : cases) {
    publish(
        updateText("DBCREATE(\"" + data + "/NOUA\", {{\"A\", \"C\", 5, 0}})\n#RETURN\n", c.blocks));
    {
      std::unique_ptr<table::Table> t;
      ASSERT_TRUE(table::Table::open(Env::posix(), data + "/APL.DBF", {}, nullptr, &t).ok());
      // The version is written into every application's record, not only that of "M". The table is
      // closed before the Station starts.
      for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
        ASSERT_TRUE(t->lockRecord().ok());
        ASSERT_TRUE(t->put(t->fieldPos("V"), Value::chr(c.dbVersion)).ok());
      }
      ASSERT_TRUE(t->close().ok());
    }
    Station r(data);
    r.keys({key::Enter, key::Enter});
    EXPECT_TRUE(xUpdate(r.rt));
    EXPECT_TRUE(r.shown(c.shown)) << c.shown;
    EXPECT_FALSE(fs::exists(data + "/NOUA.DBF")) << c.shown;
    expectNoPackageLeft();
  }
  publish(updateText("#RETURN\n"));
  Station r(data);
  // The last case left the database at 0.2.0, yet the expected text is the read-only one, because
  // that check comes before the version checks.
  coreState(r.rt).accessMode = "R";
  r.keys({key::Enter});
  EXPECT_TRUE(xUpdate(r.rt));
  EXPECT_TRUE(r.shown("Baza de date este cu regim de Consultare!"));
}

// The refusal names the tables held elsewhere: the item table alone, or the
// item screen's tables (its own and the dictionary it looks names up in).
TEST_F(XUpdate, ATableOpenAtAnotherWorkstationRefusesBeforeAnyChange) {
  publish(updateText(threeChanges(data) + "#RETURN\n"));
  auto before = databaseFiles(data);
  struct Case {
    std::vector<const char*> files;
    // In the third case the files are opened as NOMM, then DICT, but the text lists the dictionary
    // first, so the order of the names does not follow the order of opening.
    const char* shown;
  } cases[] = {
      {{"NOMM.DBF"}, "Fisierul Nomenclator articole este folosit la alta statie"},
      {{"DICT.DBF"}, "Fisierul Dictionar este folosit la alta statie"},
      {{"NOMM.DBF", "DICT.DBF"},
       "Fisierele Dictionar, Nomenclator articole sunt folosite la alta statie"},
  };
  for (const Case& k : cases) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t other = ::fork();
    // The child plays the other workstation and holds its tables open until it is killed. The
    // sleep bounds its life should the parent stop early, and _exit keeps it from running on into
    // the test framework's code.
    if (other == 0) {
      std::vector<std::unique_ptr<table::Table>> open(k.files.size());
      bool ok = true;
      for (std::size_t i = 0; i < k.files.size(); ++i)
        ok = ok &&
             table::Table::open(Env::posix(), data + "/" + k.files[i], {}, nullptr, &open[i]).ok();
      char c = ok ? 'y' : 'n';
      (void)::write(ready[1], &c, 1);
      ::sleep(30);
      ::_exit(0);
    }
    char c = 0;
    // The read waits for the child's byte, so the update does not start before the tables are open
    // there; 'n' would mean that one of them failed to open.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(c, 'y');
    {
      Station r(data);
      r.keys({key::Enter, key::Enter, key::Enter});
      EXPECT_TRUE(xUpdate(r.rt));
      EXPECT_TRUE(r.shown(k.shown)) << k.shown;
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    EXPECT_EQ(databaseFiles(data), before);
    EXPECT_EQ(aplVersion(data), "0.1.0");
    EXPECT_FALSE(fs::exists(data + "/JURNAL/UPDSNAP"));
  }
}

TEST_F(XUpdate, HeavyAKillMidScriptIsPutBackByTheNextStart) {
  // The million passes keep the script busy far longer than the wait before the kill. Each pass
  // commits the dictionary, so changes really reach the files, and erases NOUA.DBF so that the
  // next pass can create it again.
  std::string loop =
      "X_I := 0\n"
      "#WHILE X_I < 1000000\n" +
      threeChanges(data) +
      "DBSELECTAREA(\"dict\")\n"
      "DBCOMMIT()\n"
      "FERASE(\"" +
      data +
      "/NOUA.DBF\")\n"
      "X_I := X_I + 1\n"
      "#ENDDO\n"
      "#RETURN\n";
  publish(updateText(loop));
  auto before = databaseFiles(data);
  // QV_CI set to exactly "1" gives 4 rounds; unset or with another value it gives 15.
  const char* ci = ::getenv("QV_CI");
  int rounds = ci && std::string(ci) == "1" ? 4 : 15;
  // The fixed seed gives the same series of delays in each run of the test, though the point a
  // child reaches within a delay still depends on the machine.
  std::mt19937 rng(41);
  int killedMidway = 0, restoredRounds = 0;
  for (int i = 0; i < rounds; ++i) {
    pid_t child = ::fork();
    // The child runs the update and leaves through _exit on each path, even after an exception, so
    // it does not come back into the loop as a second test process.
    if (child == 0) {
      try {
        Station r(data);
        r.keys({key::Enter, key::Enter, key::Enter, key::Enter});
        (void)xUpdate(r.rt);
      } catch (...) {
      }
      ::_exit(0);
    }
    // The remainder is 0 to 1499, so the delay is 50 to 1549 ms and the kills fall at different
    // stages of the run. The extra wait of the last round is at most 600 times 50 ms, that is 30
    // seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + rng() % 1500));
    // On a loaded machine the child may not have reached the conversion by
    // the last round: that round waits for the whole snapshot before killing.
    if (i == rounds - 1 && restoredRounds == 0)
      for (int w = 0;
           w < 600 && !fs::exists(data + "/JURNAL/UPDSNAP/" + std::string(kSnapshotMarker)); ++w)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child, SIGKILL);
    int st = 0;
    ::waitpid(child, &st, 0);
    // True only when the signal ended the child; one that had finished or failed by itself would
    // have exited normally and is not counted.
    if (WIFSIGNALED(st)) ++killedMidway;
    {
      // This is the next start, with no screen since nothing is asked. The child has been reaped
      // by now, so no lock of its process remains and Busy would be wrong.
      Station next(data, false);
      Settled s = settleInterruptedUpdate(next.rt);
      // Nothing is also a valid answer here: the kill may have come before the snapshot's marker
      // was written, when no table had been changed yet.
      if (s == Settled::Restored) ++restoredRounds;
      EXPECT_NE(s, Settled::Busy);
      EXPECT_NE(s, Settled::Failed);
    }
    EXPECT_EQ(databaseFiles(data), before) << "round " << i;
    EXPECT_FALSE(fs::exists(data + "/JURNAL/UPDSNAP")) << "round " << i;
  }
  EXPECT_EQ(killedMidway, rounds);  // the script never ends by itself
  EXPECT_GT(restoredRounds, 0);     // some kills fell inside the conversion
}

}  // namespace
}  // namespace qv::scripts::update
