// Rebuilding a definable data file: a narrowed width keeps every record
// (deleted ones and memos too) and the index, a crash at any point is
// settled so that description and data agree, a full disk changes nothing.
#include "definable/restructure.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "core/core_state.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/os/fault_env.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;

// Runs real rebuilds on a six-record C3 file and compares what is left on disk with what was put
// there. widthChange makes the request, whose describe step edits the cmps row, and check then
// tests that data, index and description agree. Work is cut short in three ways: an exception from
// a crash point, a limited write budget and a killed child process. After the first and the last,
// settleRebuild must run before check. Crash carries no data; it only tells the planned exception
// from others.
struct Crash {};

class Restructure : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    definitions({field("C3    ", "C", 1), field("C301  ", "N", 12, 2), field("C303  ", "C", 4),
                 field("C305  ", "M", 10)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    x_SetFis(rt, 1);
    ASSERT_TRUE(ensureDataFile(rt, "C3"));
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), data(), {true, false}, nullptr, &t).ok());
    for (int r = 1; r <= 6; ++r) {
      ASSERT_TRUE(t->append().ok());
      // Record 3 is stored as 123456789.50, which fills all 12 places, so any narrower width loses
      // it. The other values reach 63.00 at most and still fit in 10.
      ASSERT_TRUE(t->put(t->fieldPos("SC301"), Value::num(r == 3 ? 123456789.5 : r * 10.5)).ok());
      // Keys run from K6 down to K1, so index order is the reverse of record order and a mix-up of
      // the two would show.
      ASSERT_TRUE(t->put(t->fieldPos("SC303"), Value::chr("K" + std::to_string(7 - r))).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC305"), Value::chr("memo " + std::to_string(r))).ok());
      if (r == 2 || r == 5) {
        ASSERT_TRUE(t->deleteRecord().ok());
      }
    }
    ASSERT_TRUE(t->close().ok());
    // The index as a station would have it.
    ASSERT_TRUE(table::Table::open(Env::posix(), data(), {true, false}, nullptr, &t).ok());
    // The table is released with t when this method ends; rebuild needs to open the file
    // exclusively.
    ASSERT_TRUE(t->createIndex(d.path + "/C31.NTX", "SC303+SC3").ok());
  }
  std::string data() { return d.path + "/C3.DBF"; }
  // The width cmps gives C301.
  int described() {
    entity::TableScope s(rt, "cmps", 1);
    table::Table* t = s.table();
    if (!t || !t->seek(Value::chr("C301"), table::SeekMode::Exact).ok() || !t->found()) return -1;
    return static_cast<int>(t->get(t->fieldPos("LGE")).num());
  }
  // The first failing step ends the chain and gives false. The commit comes before the unlock, so
  // the new width is written before another user can lock the row.
  bool describe(int width) {
    entity::TableScope s(rt, "cmps", 1);
    table::Table* t = s.table();
    if (!t || !t->seek(Value::chr("C301"), table::SeekMode::Exact).ok() || !t->found())
      return false;
    return t->lockRecord().ok() && t->put(t->fieldPos("LGE"), Value::num(width)).ok() &&
           t->commit(true).ok() && t->unlockAll().ok();
  }
  // C301 at the width, described by the cmps row.
  Rebuild widthChange(int width) {
    Rebuild r;
    r.code = "C3";
    EXPECT_TRUE(cmps_BldStr(rt, "C3", &r.target));
    // Only SC301 changes shape, so the other columns keep the shape they have in the file.
    for (table::FieldDesc& f : r.target)
      if (f.name == "SC301") f.width = width;
    r.describe = [this, width] { return describe(width); };
    return r;
  }
  // "" when the data file has the described width and every record as
  // made (deleted marks, memos, keys), and its index agrees.
  std::string check() {
    std::unique_ptr<table::Table> t;
    table::TableSettings all;
    all.hideDeleted = false;
    if (!table::Table::open(Env::posix(), data(), {true, true, &all}, nullptr, &t).ok())
      return "cannot open";
    if (!t->openIndex(d.path + "/C31.NTX").ok()) return "cannot open the index";
    const int width = t->fields()[static_cast<std::size_t>(t->fieldPos("SC301") - 1)].width;
    // Agreement is tested, not a fixed width, so the same check serves a rebuild that was finished
    // and one that was undone. The values of SC301 are not compared, as narrowing may blank them.
    if (width != described())
      return "width " + std::to_string(width) + " described " + std::to_string(described());
    if (t->lastRec() != 6) return "records " + std::to_string(t->lastRec());
    for (std::uint32_t r = 1; r <= 6; ++r) {
      (void)t->goTo(r);
      if (t->deleted() != (r == 2 || r == 5)) return "deleted mark of " + std::to_string(r);
      if (t->get(t->fieldPos("SC305")).str() != "memo " + std::to_string(r))
        return "memo of " + std::to_string(r);
      if (trimBlanks(t->get(t->fieldPos("SC303")).str()) != "K" + std::to_string(7 - r))
        return "key of " + std::to_string(r);
    }
    if (!t->verifyIndexes().ok()) return "index";
    return "";
  }
  // The names of the files that differ from before ("" when none).
  std::string changed(const std::map<std::string, std::string>& before) {
    // New or altered files appear by name and vanished ones with a minus before it, so a leftover
    // temporary file also counts as a change.
    std::string out;
    const auto now = files();
    for (const auto& [name, bytes] : now)
      if (!before.count(name) || before.at(name) != bytes) out += name + " ";
    for (const auto& [name, bytes] : before)
      if (!now.count(name)) out += "-" + name + " ";
    return out;
  }
  std::map<std::string, std::string> files() {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(d.path)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream b;
      b << in.rdbuf();
      out[e.path().filename().string()] = b.str();
    }
    return out;
  }
};

TEST_F(Restructure, NarrowingKeepsEveryRecordAndCountsWhatDoesNotFit) {
  Rebuild r = widthChange(10);
  EXPECT_EQ(narrowingLosses(rt, r), 1);  // 123456789.50 has no room in 10
  ASSERT_EQ(rebuild(rt, r), RebuildEnd::Done);
  EXPECT_EQ(check(), "");
  EXPECT_EQ(described(), 10);
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), data(), {true, true}, nullptr, &t).ok());
  (void)t->goTo(3);
  // Byte 0 is the deletion mark and byte 1 the one-character SC3, so SC301 takes bytes 2 to 11 at
  // its new width of 10.
  EXPECT_TRUE(isBlank(std::string(t->rawRecord().data() + 2, 10)));
  (void)t->goTo(4);
  EXPECT_EQ(t->get(t->fieldPos("SC301")).num(), 42);
  // An open table here would stand in the way of the exclusive open in the next rebuild.
  t.reset();
  EXPECT_FALSE(std::filesystem::exists(d.path + "/C3.RST"));
  // Only the description's refusal: nothing changes.
  Rebuild refused = widthChange(14);
  // With a data file present, rebuild ignores this result and reads the description again: cmps
  // still gives 10 where the note asks for 14, hence Described.
  refused.describe = [] { return false; };
  const auto before = files();
  EXPECT_EQ(rebuild(rt, refused), RebuildEnd::Described);
  EXPECT_EQ(changed(before), "");
}

TEST_F(Restructure, ACrashAtAnyPointIsSettledToAgreement) {
  for (const char* at : {"copied", "indexed", "noted", "described", "switched"}) {
    SCOPED_TRACE(at);
    // The target always differs from the present width. The first three rounds aim at 14 and fall
    // back to 12, "described" goes on to 14, and "switched" starts from 14 and ends at 12.
    Rebuild r = widthChange(described() == 12 ? 14 : 12);
    r.crashPoint = [at](const char* p) {
      // Unwinding closes both tables, which frees the data file for settleRebuild, but skips
      // removeNew, so the temporary files stay as after a real crash.
      if (std::string(p) == at) throw Crash{};
    };
    EXPECT_THROW((void)rebuild(rt, r), Crash);
    EXPECT_TRUE(settleRebuild(rt, "C3"));
    EXPECT_EQ(check(), "");
    EXPECT_FALSE(std::filesystem::exists(d.path + "/C3.RST"));
  }
  EXPECT_EQ(described(), 12);  // forward from "described" on, back before
}

TEST_F(Restructure, AFullDiskLeavesEveryFileAsItWas) {
  // One snapshot serves all three budgets, because each failed rebuild must leave the directory
  // exactly as it was.
  const auto before = files();
  for (std::uint64_t budget : {100u, 1500u, 3000u}) {
    FaultEnv full(Env::posix());
    full.plan.writeBudget = budget;
    EXPECT_EQ(rebuild(rt, widthChange(14), &full), RebuildEnd::Failed) << budget;
    EXPECT_EQ(changed(before), "") << budget;
  }
}

TEST_F(Restructure, HeavyKilledRebuildsAlwaysLeaveDescriptionAndDataAgreeing) {
  // The fixed seed repeats the pauses, though where the kill lands still depends on scheduling.
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> pause(1000, std::getenv("QV_CI") ? 60000 : 150000);
  const int rounds = std::getenv("QV_CI") ? 12 : 60;
  for (int n = 0; n < rounds; ++n) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this loop, so it cannot run on into the rest of the test. Its
      // memory is its own; only the files carry its work over to the parent.
      for (int w = 11;; w = w == 11 ? 14 : 11) (void)rebuild(rt, widthChange(w));
    }
    ::usleep(static_cast<useconds_t>(pause(rng)));
    ::kill(pid, SIGKILL);
    int st = 0;
    // Waiting until the child is gone ensures its lock on the data file is released; otherwise
    // settleRebuild could take the rebuild for one still going on and return false.
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(settleRebuild(rt, "C3")) << "round " << n;
    ASSERT_EQ(check(), "") << "round " << n;
  }
}

}  // namespace
}  // namespace qv::definable
