// Saving an edited command: the open-duplicate rule, the update counter and
// the operations-log record of the change.
#include "scripts/cmdbrowse/save.h"

#include <gtest/gtest.h>

#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "platform/table/test_util.h"
#include "scripts/testing/test_screen.h"

namespace qv::scripts {
namespace {

// Exercises saveCommand and removeCommand against a real table in a temporary directory. Each test
// starts from two open records with code ABC, record 1 for application U and record 2 for I, both
// at update counter 0. The tests pass the counter a form would have read, check the returned
// CommandSave value, then go to the record again to see what was stored. The log started under the
// same root shows which changes were recorded.
struct CommandSaveFixture : ::testing::Test {
  void SetUp() override {
    root = dir.path + "/";
    ASSERT_TRUE(
        table::Table::create(Env::posix(), root + "GCMD.DBF", schema::structureOf("gcmd")).ok());
    ASSERT_TRUE(table::Table::open(Env::posix(), root + "GCMD.DBF", {}, nullptr, &t).ok());
    for (const char* apps : {"U", "I"}) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(t->fieldPos("COD"), Value::chr("ABC")).ok());
      ASSERT_TRUE(t->put(t->fieldPos("APLIC"), Value::chr(apps)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("DESCH"), Value::logical(true)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("NB_UPD"), Value::num(0)).ok());
      ASSERT_TRUE(t->commit(false).ok());
    }
    ASSERT_TRUE(t->unlockAll().ok());
    ASSERT_NO_FATAL_FAILURE(testLog.start(rt, root));
  }
  // Leaves desch at its default, which counts as open: the duplicate test depends on that before
  // it sets "N".
  CommandFields second() {
    CommandFields f;
    f.cod = "ABC";
    f.aplic = "I";
    f.nume = "Numerotare";
    f.cmd = "X := 1\r\n";
    return f;
  }
  table::testing::TempDir dir;
  std::string root;
  Runtime rt;
  std::unique_ptr<table::Table> t;
  testing::TestRunLog testLog;
};

TEST_F(CommandSaveFixture, SavesUnderTheCounterAndLogsTheChange) {
  EXPECT_EQ(saveCommand(rt, *t, 2, 0, second()), CommandSave::Saved);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(t->get(t->fieldPos("CMD")).str(), "X := 1\r\n");
  EXPECT_EQ(t->get(t->fieldPos("NB_UPD")).num(), 1);
  auto logged = testLog.logRecords();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].what, ">");
  // The form read counter 0, but the record is at 1 now: refused, unchanged.
  CommandFields stale = second();
  stale.cmd = "lost";
  EXPECT_EQ(saveCommand(rt, *t, 2, 0, stale), CommandSave::ChangedElsewhere);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(t->get(t->fieldPos("CMD")).str(), "X := 1\r\n");
}

TEST_F(CommandSaveFixture, RemovalIsLoggedLikeEveryDelete) {
  EXPECT_EQ(removeCommand(rt, *t, 1, 3), CommandSave::ChangedElsewhere);  // counter read 3, is 0
  EXPECT_TRUE(testLog.logRecords().empty());
  EXPECT_EQ(removeCommand(rt, *t, 1, 0), CommandSave::Saved);
  ASSERT_TRUE(t->goTo(1).ok());
  // Removal marks the record deleted, so goTo still reaches it by number.
  EXPECT_TRUE(t->deleted());
  auto logged = testLog.logRecords();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].oper + logged[0].what, "S>");
}

TEST_F(CommandSaveFixture, OpenDuplicateForOneApplicationIsRefused) {
  CommandFields both = second();
  both.aplic = "IU";
  EXPECT_EQ(saveCommand(rt, *t, 2, 0, both), CommandSave::Duplicate);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_EQ(t->get(t->fieldPos("APLIC")).str(), "I         ");
  both.desch = "N";  // closed: no conflict
  // The counter passed is still 0, so this also shows that the refused save did not advance it.
  EXPECT_EQ(saveCommand(rt, *t, 2, 0, both), CommandSave::Saved);
}

}  // namespace
}  // namespace qv::scripts
