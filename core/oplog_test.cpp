// Tests of the operations log: record fields, sequence numbers, the
// protocol's sequence checks, inactive and read-only logging.
#include "core/oplog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/fatal_catcher_test.h"
#include "core/journal.h"
#include "core/journal_test_util.h"
#include "core/schema.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Runs OpLog against real table files in a temporary directory and checks what reaches the log
// table. The fixture prepares an empty log table and a one-record data table; a test then drives
// lock, log and unlock, or loggedChange, through one or more OpLog objects that play separate
// workstations on the same file. records() reopens the log on its own handle, so assertions see
// stored fields rather than the state of an OpLog. Logging must be switched on with state(true)
// before anything is written, and items must stand on its record when a key is expected.
struct LogFixture : ::testing::Test {
  testing::TempDb db;
  std::string logPath;
  std::unique_ptr<table::Table> items;

  void SetUp() override {
    logPath = db.path + "HLOG.DBF";
    ASSERT_TRUE(table::Table::create(Env::posix(), logPath, schema::structureOf("hlog")).ok());
    testing::TableSpec spec{
        "nom", {testing::field("COD", 'C', 6), testing::field("NB_UPD", 'N', 3)}, ""};
    ASSERT_TRUE(testing::createTable(db.path, spec).ok());
    ASSERT_TRUE(testing::openTable(db.path, "nom", false, &items).ok());
    ASSERT_TRUE(items->append().ok());
    ASSERT_TRUE(items->put(1, Value::chr("X1")).ok());
    ASSERT_TRUE(items->commit(false).ok());
    // Releases the lock left from filling the row, so that a test can take its own record lock as
    // a real change would.
    ASSERT_TRUE(items->unlockAll().ok());
  }
  OpLogConfig config() {
    OpLogConfig c;
    c.path = logPath;
    c.applCode = "I";
    c.version = "0.1.0";
    c.station = "07";
    // Gives up after the first failed attempt, so a refused lock shows at once as false instead of
    // being tried again.
    c.retry = [](int) { return false; };
    return c;
  }
  OpContext ctx(char oper) {
    OpContext c;
    c.oper = oper;
    c.table = items.get();
    c.alias = "NOM";
    c.title = "Nomenclator";
    // A callback, not a value: the key is read from whatever record items stands on when the log
    // asks for it. It captures the fixture, so the context must not outlive the test.
    c.key = [this] { return items->get(1).str(); };
    c.number = "12";
    return c;
  }
  std::vector<std::map<std::string, std::string>> records() {
    std::unique_ptr<table::Table> t;
    EXPECT_TRUE(table::Table::open(Env::posix(), logPath, {}, nullptr, &t).ok());
    std::vector<std::map<std::string, std::string>> out;
    // Record numbers start at 1, and deleted records are visited too, so index r - 1 of the result
    // is physical record r.
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      (void)t->goTo(r);
      std::map<std::string, std::string> m;
      for (int p = 1; p <= t->fieldCount(); ++p) {
        Value v = t->get(p);
        // Numbers become whole-number text and texts keep their padding, which is why the tests
        // compare with substr, blank strings or rtrimBlanks. Fields are addressed from 1 by get()
        // but from 0 in fields().
        m[t->fields()[p - 1].name] =
            v.isNum() ? std::to_string(static_cast<long>(v.num())) : v.str();
      }
      out.push_back(m);
    }
    return out;
  }
};

TEST_F(LogFixture, ProtocolWritesOpeningAndClosingRecords) {
  OpLog log(config());
  log.state(true);
  OpContext c = ctx('D');
  ASSERT_TRUE(items->goTo(1).ok());
  ASSERT_TRUE(log.lock(c));
  ASSERT_TRUE(log.log('<', c, std::nullopt, "stergere"));
  log.unlock();
  // The '?' query is true between opening and closing and false afterwards; it needs no lock here.
  EXPECT_TRUE(log.log('?', c));
  ASSERT_TRUE(items->lockRecord().ok());
  // The counter moves from 0 to 1 between the two records, so the "1" expected in SC04 can only
  // come from the closing.
  ASSERT_TRUE(items->put(2, Value::num(1)).ok());
  ASSERT_TRUE(items->commit(false).ok());
  ASSERT_TRUE(log.lock(c, true));
  ASSERT_TRUE(log.log('>', c));
  log.unlock();
  EXPECT_FALSE(log.log('?', c));
  auto r = records();
  // One record, not two: the closing rewrites the opening's record, turning SD02 into '>'.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["SA00"], "0000000001");
  EXPECT_EQ(r[0]["SA01"], "I");
  EXPECT_EQ(r[0]["SB01"], "07");
  EXPECT_NE(r[0]["SB02"], std::string(20, ' '));
  EXPECT_EQ(r[0]["SC01"].substr(0, 3), "nom");
  EXPECT_EQ(r[0]["SC02"].substr(0, 6), "X1    ");
  EXPECT_EQ(r[0]["SC03"].substr(0, 2), "12");
  EXPECT_EQ(r[0]["SC04"], "1");  // the counter after the change
  EXPECT_EQ(r[0]["SD01"], "S");  // a delete is stored as "S"
  EXPECT_EQ(r[0]["SD02"], ">");
  EXPECT_EQ(r[0]["SD03"].substr(0, 8), "stergere");
}

TEST_F(LogFixture, SequenceContinuesOverDamagedAndDeletedRecords) {
  OpLog log(config());
  log.state(true);
  OpContext c = ctx('E');
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(log.lock(c));
    ASSERT_TRUE(log.log('<', c, false));
    log.unlock();
  }
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), logPath, {}, nullptr, &t).ok());
    ASSERT_TRUE(t->lockFile().ok());
    ASSERT_TRUE(t->goTo(3).ok());
    ASSERT_TRUE(t->put(1, Value::chr("   ")).ok());  // damaged
    ASSERT_TRUE(t->goTo(2).ok());
    ASSERT_TRUE(t->deleteRecord().ok());  // deleted, still counts
  }
  OpLog other(config());
  other.state(true);
  ASSERT_TRUE(other.lock(c));
  ASSERT_TRUE(other.log('<', c, false));
  other.unlock();
  // The three openings took 1, 2 and 3. Record 3 no longer holds a readable number, so the search
  // steps back to record 2, which is deleted but still counts, and answers 2 + 1 = 3. Skipping
  // deleted records would have given 2.
  EXPECT_EQ(other.lastSequence(), 3);
  auto r = records();
  EXPECT_EQ(r[3]["SA00"], "0000000003");
  EXPECT_EQ(r[3]["SC02"], std::string(60, ' '));  // lKey false: no key
  EXPECT_EQ(r[3]["SC04"], "0");
  // The first log closing its record after the other appended: still its own.
  EXPECT_EQ(testing::fatalText([&] { log.log('>', c); }), "");
  // Re-positioned elsewhere: a sequence error.
  OpLog third(config());
  third.state(true);
  // This log opened nothing itself, so it has no record to close, and '>' ends the run with the
  // sequence error instead of closing another log's record.
  EXPECT_EQ(testing::fatalText([&] { third.log('>', c); }), "secventa de apelare h_log()");
}

// Operations nest: a step whose own work writes pairs of its own (another
// workstation appending meanwhile) still closes its own opening, and every
// opening ends closed.
TEST_F(LogFixture, AnOuterOpeningIsClosedAfterThePairsInside) {
  OpLog log(config());
  log.state(true);
  OpContext c = ctx('O');
  c.table = nullptr;
  auto opening = [&](OpLog& l, const char* text) {
    EXPECT_TRUE(l.lock(c));
    EXPECT_TRUE(l.log('<', c, false, text));
    l.unlock();
  };
  auto closing = [&](OpLog& l) {
    EXPECT_TRUE(l.lock(c, true));
    EXPECT_TRUE(l.log('>', c));
    l.unlock();
  };
  auto states = [&] {
    std::map<std::string, std::string> state;
    // Keyed by the action label, so labels must differ within a test; a repeated one would hide
    // the earlier record. The blank label belongs to the loggedChange pair.
    for (auto& r : records()) state[rtrimBlanks(r["SD03"])] = r["SD02"];
    return state;
  };
  opening(log, "pas");
  OpLog other(config());
  other.state(true);
  opening(other, "alta statie");
  opening(log, "pereche");
  closing(other);
  // At this point log has "pas" and "pereche" open, and the newest, "pereche", is closed. The
  // loggedChange that follows opens and closes its own record, which leaves "pas" for the last
  // closing.
  closing(log);
  EXPECT_TRUE(loggedChange(log, ctx('E'), [] { return true; }));
  EXPECT_EQ(states(), (std::map<std::string, std::string>{
                          {"pas", "<"}, {"alta statie", ">"}, {"pereche", ">"}, {"", ">"}}));
  closing(log);
  EXPECT_EQ(states()["pas"], ">");
}

// The closing record's key follows the opening's rule: a record operation
// (or lKey .T.) gets the key after the change, lKey .F. none, and any other
// operation keeps what its opening wrote.
TEST_F(LogFixture, TheClosingKeyFollowsTheOpeningsRule) {
  struct Case {
    char oper;
    std::optional<bool> openKey, closeKey;
    const char* key;  // SC02 of the closed record
  } cases[] = {
      {'E', std::nullopt, std::nullopt, "X1"}, {'O', std::nullopt, std::nullopt, ""},
      {'O', true, std::nullopt, "X1"},         {'E', false, false, ""},
      {'O', std::nullopt, true, "X1"},
  };
  OpLog log(config());
  log.state(true);
  ASSERT_TRUE(items->goTo(1).ok());
  std::size_t n = 0;
  for (const Case& k : cases) {
    OpContext c = ctx(k.oper);
    ASSERT_TRUE(log.lock(c));
    ASSERT_TRUE(log.log('<', c, k.openKey, "op"));
    // The file lock taken for the opening is still held, so the closing needs no record lock of
    // its own.
    ASSERT_TRUE(log.log('>', c, k.closeKey));
    log.unlock();
    auto r = records();
    ASSERT_EQ(r.size(), ++n);
    EXPECT_EQ(rtrimBlanks(r.back()["SC02"]), k.key) << k.oper << " case " << n;
  }
}

TEST_F(LogFixture, LoggedChangeRunsBetweenTheRecordsOrNotAtAll) {
  OpLogConfig cfg = config();
  bool blocked = false;
  cfg.changesBlocked = [&] { return blocked; };
  OpLog log(cfg);
  log.state(true);
  ASSERT_TRUE(items->goTo(1).ok());
  int runs = 0;
  auto change = [&](bool answer) {
    // answer is copied because it is a parameter of the outer lambda, which has returned by the
    // time loggedChange runs the inner one; a reference would dangle. runs and log belong to the
    // test and may be referenced.
    return [&, answer] {
      ++runs;
      EXPECT_TRUE(log.log('?', ctx('D')));  // the opening record is written first
      return answer;
    };
  };
  EXPECT_TRUE(loggedChange(log, ctx('D'), change(true)));
  EXPECT_FALSE(loggedChange(log, ctx('D'), change(false)));  // closed all the same
  EXPECT_FALSE(log.log('?', ctx('D')));
  // The log asks changesBlocked again at each lock, so flipping the flag affects an OpLog already
  // built. The counts below show that the refused change neither ran nor left a record.
  blocked = true;
  EXPECT_FALSE(loggedChange(log, ctx('D'), change(true)));
  EXPECT_EQ(runs, 2);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  for (auto& rec : r) EXPECT_EQ(rec["SD01"] + rec["SD02"], "S>");
}

TEST_F(LogFixture, InactiveReadOnlyAndBlockedRuns) {
  OpLogConfig cfg = config();
  OpLog off(cfg);  // not switched on
  EXPECT_TRUE(off.lock(ctx('E')));
  EXPECT_TRUE(off.log('<', ctx('E')));
  EXPECT_TRUE(records().empty());

  bool readOnly = true;
  cfg.readOnlyRun = [&] { return readOnly; };
  OpLog ro(cfg);
  ro.state(true);
  // The operation in the context, not the '<' passed to log(), decides whether a read-only run
  // writes. 'E' and 'A' succeed without a record, so four rounds leave two.
  for (char op : {'<', 'E', 'A', '>'}) {
    OpContext c = ctx(op);
    ASSERT_TRUE(ro.lock(c));
    ASSERT_TRUE(ro.log('<', c));
    ro.unlock();
  }
  auto r = records();
  ASSERT_EQ(r.size(), 2u);  // the run's start and end only
  EXPECT_EQ(r[0]["SD01"], "<");
  EXPECT_EQ(r[0]["SD02"], " ");
  EXPECT_EQ(r[0]["SC01"], std::string(10, ' '));  // no table for a run record

  bool blocked = true;
  cfg.readOnlyRun = {};
  cfg.changesBlocked = [&] { return blocked; };
  std::string said;
  cfg.message = [&](const std::string& m) { said = m; };
  OpLog guarded(cfg);
  guarded.state(true);
  EXPECT_FALSE(guarded.lock(ctx('E')));
  EXPECT_EQ(said, kUnrecoveredJournalMessage);
  EXPECT_TRUE(guarded.lock(ctx('V')));  // viewing goes on
  guarded.unlock();
}

TEST(LogIdentity, RealNamesWhenTheEnvironmentIsSilent) {
  const char* u = std::getenv("USERNAME");
  // The name is copied because changing the environment may invalidate the pointer from getenv.
  // Afterwards u serves only to tell a variable that was unset from one that was empty.
  std::string saved = u ? u : "";
  ::unsetenv("USERNAME");
  EXPECT_FALSE(logUserName(Env::posix()).empty());
  EXPECT_FALSE(logHostName(Env::posix()).empty() && std::getenv("COMPUTERNAME") == nullptr);
  ::setenv("USERNAME", "ana", 1);
  EXPECT_EQ(logUserName(Env::posix()), "ana");
  if (u)
    ::setenv("USERNAME", saved.c_str(), 1);
  else
    ::unsetenv("USERNAME");
}

}  // namespace
}  // namespace qv
