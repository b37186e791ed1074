// Tests of the journal bound to a run: tables by catalogue entry, borrowed
// when the run has them open.
#include "core/journal_binding.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iterator>

#include <filesystem>

#include "core/core_state.h"
#include "core/journal_test_util.h"
#include "core/register_core.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/submemo_port.h"
#include "platform/formula/registry.h"
#include "platform/os/env_wrapper.h"
#include "platform/table/formula/formula_binding.h"
#include "platform/value/text.h"

namespace qv {
namespace {

TEST(JournalBinding, RollsBackThroughTheCatalogue) {
  testing::TempDb db;
  testing::TableSpec spec{"nom", {testing::field("COD", 'C', 6)}, "COD"};
  ASSERT_TRUE(testing::createTable(db.path, spec).ok());
  Runtime rt;
  rt.declarePublic("H_APPLCODE", Value::chr("I"));
  CoreState& s = coreState(rt);
  CatalogueEntry jrn;
  jrn.alias = "jrn";
  jrn.dir = db.path;
  jrn.file = db.path + "JURVELTO";
  CatalogueEntry nom;
  nom.alias = "nom";
  nom.dir = db.path;
  nom.file = db.path + "NOM";
  nom.title = "Nomenclator";
  nom.indexes[0] = db.path + "NOM";
  s.registry = {jrn, nom};

  ASSERT_TRUE(s.areas.select(2));
  ASSERT_TRUE(s.areas.use(db.path + "NOM.DBF", "nom", {}).ok());
  ASSERT_TRUE(s.areas.openIndex(db.path + "NOM").ok());
  table::Table* t = s.areas.table(2);
  ASSERT_TRUE(t->lockFile().ok());
  auto bytes = [&](const char* name) {
    std::ifstream in(db.path + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string dbf = bytes("NOM.DBF"), ntx = bytes("NOM.NTX");
  Journal j(journalConfigFor(rt));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  ASSERT_TRUE(j.appendRecord(*t, "nom").ok());
  ASSERT_TRUE(t->put(1, Value::chr("NOU")).ok());
  // Borrows the open table, file-locked: its files come back whole.
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));
  EXPECT_EQ(t->lastRec(), 0u);
  EXPECT_TRUE(bytes("NOM.DBF") == dbf);
  EXPECT_TRUE(bytes("NOM.NTX") == ntx);

  OpLogConfig lc = opLogConfigFor(rt);
  EXPECT_EQ(lc.path, "");  // no log in this catalogue: logging stays inactive
  EXPECT_EQ(lc.applCode, "I");
  EXPECT_FALSE(lc.changesBlocked());
}

// A run with jrn and nom catalogued, nom open in area 2 with its index, and
// the formula functions of the core, the records and the tables.
struct AppendRun {
  explicit AppendRun(const std::string& dir) {
    registerCoreFunctions(rt.registry());
    registerRecordFunctions(rt.registry());
    table::registerTableFunctions(rt.registry());
    rt.declarePublic("H_APPLCODE", Value::chr("I"));
    CoreState& s = coreState(rt);
    CatalogueEntry jrn;
    jrn.alias = "jrn";
    jrn.dir = dir;
    jrn.file = dir + "JURVELTO";
    CatalogueEntry nom;
    nom.alias = "nom";
    nom.dir = dir;
    nom.file = dir + "NOM";
    nom.indexes[0] = dir + "NOM";
    s.registry = {jrn, nom};
    EXPECT_TRUE(s.areas.select(2));
    EXPECT_TRUE(s.areas.use(dir + "NOM.DBF", "nom", {}).ok());
    EXPECT_TRUE(s.areas.openIndex(dir + "NOM").ok());
  }
  Runtime rt;
};

// H_ADDREC inside a transaction journals the append before the
// record exists, so a kill right after it (before the script's own
// H_WRITETRANSACTION) leaves no live record behind the recovery.
TEST(JournalBinding, AnAppendFromAFormulaIsJournalledBeforeTheRecordExists) {
  testing::TempDb db;
  ASSERT_TRUE(testing::createTable(db.path, {"nom", {testing::field("COD", 'C', 6)}, "COD"}).ok());
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AppendRun run(db.path);
    run.rt.eval("H_BEGTRANSACTION()", Reach::Script);
    run.rt.eval("H_ADDREC()", Reach::Script);
    ::kill(::getpid(), SIGKILL);  // killed before H_WRITETRANSACTION
    ::_exit(1);
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(st));
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(testing::openTable(db.path, "nom", false, &t).ok());
    ASSERT_EQ(t->lastRec(), 1u);  // the record was appended
  }
  Journal rec(testing::journalConfig(db.path));
  ASSERT_EQ(rec.rollback(), std::optional<bool>(true));
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(testing::openTable(db.path, "nom", false, &t).ok());
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_TRUE(t->deleted());
  ASSERT_TRUE(t->goTop().ok());
  EXPECT_TRUE(t->eof());  // nor is it in the index

  // In a whole run the script's own H_WRITETRANSACTION of that append adds
  // nothing: one entry for one append.
  AppendRun run(db.path);
  EXPECT_EQ(run.rt.eval("H_BEGTRANSACTION()", Reach::Script).logical(), true);
  EXPECT_TRUE(run.rt.eval("H_ADDREC()", Reach::Script).logical());
  EXPECT_TRUE(run.rt.eval("H_WRITETRANSACTION('nom', RECNO(), 'A')", Reach::Script).logical());
  EXPECT_EQ(std::filesystem::file_size(db.path + "JURVELTO.JUR"), 47u + 18u);
  EXPECT_TRUE(run.rt.eval("H_WRITETRANSACTION('nom', RECNO(), 'A')", Reach::Script).logical());
  EXPECT_EQ(std::filesystem::file_size(db.path + "JURVELTO.JUR"), 47u + 2 * 18u);
  run.rt.eval("H_ENDTRANSACTION()", Reach::Script);
  EXPECT_EQ(run.rt.eval("RECNO()").num(), 2);
}

// Waiting for another workstation's transaction: the message line, then the
// retry-or-abandon box; " Abandon " gives nil, and the line is cleared.
TEST(JournalBinding, WaitingForTheTransactionAsksBeforeItGivesUp) {
  testing::TempDb db;
  Journal holder(testing::journalConfig(db.path));
  ASSERT_EQ(holder.begin(), std::optional<bool>(true));
  std::vector<std::string> shown, asked;
  JournalConfig c = testing::journalConfig(db.path);
  c.lockWaitSeconds = 0.05;
  c.message = [&](const std::string& text) { shown.push_back(text); };
  c.askRetry = [&](const std::string& text) {
    asked.push_back(text);
    return asked.size() < 2;  // " Reluare " once, then " Abandon "
  };
  Journal waiter(std::move(c));
  EXPECT_EQ(waiter.begin(), std::nullopt);
  std::string text = "Incerc sa deschid EXCLUSIV fisierul " + db.path + "JURVELTO.DBF";
  EXPECT_EQ(asked, std::vector<std::string>(2, text));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), text);
  EXPECT_EQ(shown.back(), "");
  holder.end();
  EXPECT_EQ(waiter.begin(), std::optional<bool>(true));
  waiter.end();
}

// The wait box names the workstation whose transaction runs; Esc gives up,
// and so does " Abandon " once the wait is over: either is said, and the
// box is gone.
TEST(JournalBinding, TheWaitBoxNamesTheHolderAndEscGivesUp) {
  testing::TempDb db;
  Journal holder(testing::journalConfig(db.path));  // workstation "07"
  ASSERT_EQ(holder.begin(), std::optional<bool>(true));
  struct Case {
    const char* name;
    bool esc;
    std::string said;
  };
  for (const Case& k : {Case{"Esc", true, "Ati renuntat la asteptarea tranzactiei."},
                        Case{"time-out", false, "Timpul de asteptare a tranzactiei a expirat."}}) {
    SCOPED_TRACE(k.name);
    std::vector<std::vector<std::string>> boxes;
    std::vector<std::string> told;
    int pauses = 0;
    JournalConfig c = testing::journalConfig(db.path);
    c.station = "12";
    c.lockWaitSeconds = k.esc ? 30 : 0.05;
    c.waitBox = [&](const std::vector<std::string>& lines) { boxes.push_back(lines); };
    c.pause = [&](int) { return k.esc && ++pauses == 3; };
    c.askRetry = [](const std::string&) { return false; };
    c.warn = [&](const std::vector<std::string>& lines) { told = lines; };
    Journal waiter(std::move(c));
    EXPECT_EQ(waiter.begin(), std::nullopt);
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.front(),
              (std::vector<std::string>{"Tranzactia JURVELTO este in lucru pe statia 07.",
                                        "Asteptati ... (Esc - renuntare)"}));
    EXPECT_TRUE(boxes.back().empty());  // the box is gone
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[1], k.said);
    EXPECT_EQ(told[2], "Tranzactia JURVELTO este in lucru pe statia 07.");
  }
  holder.end();
}

TEST(JournalBinding, ParametersComeFromTheStateEntry) {
  testing::TempDb db;
  ASSERT_TRUE(
      table::Table::create(Env::posix(), db.path + "STARE.DBF", schema::structureOf("stat")).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), db.path + "STARE.DBF", {true, false}, nullptr, &t).ok());
    std::string descr;
    ASSERT_TRUE(subMemoPut(descr, "S_PARAM", "[IESIRI]\r\nN = 2 * 21\r\n"));
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("DESCR"), Value::memo(descr)).ok());
  }
  Runtime rt;
  CatalogueEntry stat;
  stat.alias = "stat";
  stat.file = db.path + "STARE";
  coreState(rt).registry = {stat};
  installParamContext(rt);
  EXPECT_EQ(xparam_V(rt, "IESIRI", "N", Value::num(0)).num(), 42);  // a formula
  coreState(rt).registry.clear();
  EXPECT_FALSE(xparam_Gdanu(rt, "IESIRI", "X", "NU"));
  setParamContext(rt, {});
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// An Env whose files kill the process at their nth write or cut (counted
// across every file), so a test can stop a workstation at each step of an
// operation in turn. Its files have no descriptor, so nothing is mapped and
// every write passes here.
class KillingEnv final : public EnvWrapper {
 public:
  KillingEnv(Env& base, long at) : EnvWrapper(base), at_(at) {}
  long steps = 0;
  Status open(const std::string& path, const OpenOptions& o, std::unique_ptr<File>* out) override {
    std::unique_ptr<File> f;
    QV_TRY(target().open(path, o, &f));
    *out = std::make_unique<Killing>(std::move(f), *this);
    return Status::Ok();
  }

 private:
  class Killing final : public File {
   public:
    Killing(std::unique_ptr<File> f, KillingEnv& env) : f_(std::move(f)), env_(env) {}
    Status readAt(std::uint64_t o, void* b, std::size_t n, std::size_t* got) override {
      return f_->readAt(o, b, n, got);
    }
    Status writeAt(std::uint64_t o, const void* b, std::size_t n) override {
      env_.step();
      return f_->writeAt(o, b, n);
    }
    Status size(std::uint64_t* out) override { return f_->size(out); }
    Status truncate(std::uint64_t len) override {
      env_.step();
      return f_->truncate(len);
    }
    Status sync() override { return f_->sync(); }
    Status tryLock(std::uint64_t s, std::uint64_t l, LockKind k) override {
      return f_->tryLock(s, l, k);
    }
    Status unlock(std::uint64_t s, std::uint64_t l) override { return f_->unlock(s, l); }
    void unlockAll() override { f_->unlockAll(); }
    const std::vector<LockRange>& held() const override { return f_->held(); }
    FileId id() const override { return f_->id(); }
    const std::string& path() const override { return f_->path(); }
    bool writable() const override { return f_->writable(); }

   private:
    std::unique_ptr<File> f_;
    KillingEnv& env_;
  };
  void step() {
    if (++steps == at_) ::kill(::getpid(), SIGKILL);
  }
  long at_;
};

// H_ADDREC inside a transaction, on a table other workstations share: its
// "A" entry, the index's intent, the record with its end mark, the count,
// the index pages. A workstation killed at each of those writes in turn
// leaves, once the next start recovered the journal, a table of exactly
// header + count x record + end mark, no live blank record and an index in
// step with it.
TEST(JournalBinding, AKillAtEveryStepOfAnAppendLeavesTheTableExactlyItsCount) {
  testing::TempDb seed;
  ASSERT_TRUE(
      testing::createTable(seed.path, {"nom", {testing::field("COD", 'C', 6)}, "COD"}).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(testing::openTable(seed.path, "nom", true, &t).ok());
    for (int i = 1; i <= 40; ++i) {  // the index splits a page on the next append
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr("C" + std::to_string(100 + i))).ok());
    }
    ASSERT_TRUE(t->commit(true).ok());
  }
  {  // the lock table made, as by any earlier transaction
    Journal j(testing::journalConfig(seed.path));
    ASSERT_EQ(j.begin(), std::optional<bool>(true));
    ASSERT_TRUE(j.end());
  }
  // The workstation: a transaction, one append, its field set, the end.
  auto work = [](Env& env, const std::string& dir) {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(env, testing::tablePath(dir, "nom"), {}, nullptr, &t).ok() ||
        !t->openIndex(testing::indexPath(dir, "nom")).ok())
      ::_exit(3);
    JournalConfig c = testing::journalConfig(dir);
    c.env = &env;
    Journal j(c);
    if (j.begin() != std::optional<bool>(true)) ::_exit(4);
    if (!j.appendRecord(*t, "nom").ok()) ::_exit(5);
    (void)t->put(1, Value::chr("NEW"));
    (void)t->commit(true);
    (void)j.end();
  };
  auto copy = [&](const std::string& to) {
    for (const auto& e : std::filesystem::directory_iterator(seed.path))
      std::filesystem::copy_file(e.path(), to + e.path().filename().string());
  };
  long steps = 0;
  {
    testing::TempDb d;
    copy(d.path);
    KillingEnv count(Env::posix(), 0);
    work(count, d.path);
    steps = count.steps;
  }
  ASSERT_GT(steps, 5);
  for (long at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(steps));
    testing::TempDb d;
    copy(d.path);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KillingEnv env(Env::posix(), at);
      work(env, d.path);
      ::_exit(0);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st));
    Journal rec(testing::journalConfig(d.path));
    ASSERT_EQ(rec.rollback(), std::optional<bool>(true));
    const std::string dbf = [&] {
      std::ifstream in(testing::tablePath(d.path, "nom"), std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto u16 = [&](std::size_t o) {
      return static_cast<unsigned>(static_cast<unsigned char>(dbf[o]) |
                                   static_cast<unsigned char>(dbf[o + 1]) << 8);
    };
    const std::uint64_t count = u16(4) | std::uint64_t{u16(6)} << 16;
    ASSERT_EQ(dbf.size(), u16(8) + count * u16(10) + 1);
    EXPECT_EQ(dbf.back(), '\x1A');
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(testing::openTable(d.path, "nom", false, &t).ok());
    EXPECT_TRUE(t->verifyIndexes().ok());
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      ASSERT_TRUE(t->goTo(r).ok());
      EXPECT_TRUE(t->deleted() || !trimBlanks(t->get(1).str()).empty()) << "record " << r;
    }
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace qv
