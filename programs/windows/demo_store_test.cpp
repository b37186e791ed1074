// The recorder's screens on disk: every byte value kept through a save and a
// reopen, the layout check, the working copy's name never taken from
// another, and a save killed at any moment leaving a valid `demo`.
#include "programs/windows/demo_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "core/schema_fields.h"

namespace qv::windows {
namespace {

class DemoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's directory.
    dir = "/tmp/qv_demostore_" + std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "TMP");
    ASSERT_TRUE(table::Table::create(Env::posix(), dir + "DEMO.DBF", demoStructure()).ok());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::unique_ptr<DemoStore> store() {
    return std::make_unique<DemoStore>(Env::posix(), dir + "DEMO.DBF", dir + "TMP");
  }
  // Failures are negative, -1 for a table that does not open and -2 for a wrong field count, so
  // they cannot pass for a record count.
  int records() {
    std::unique_ptr<table::Table> t;
    if (!table::Table::open(Env::posix(), dir + "DEMO.DBF", {}, nullptr, &t).ok()) return -1;
    if (t->fields().size() != demoStructure().size()) return -2;
    return static_cast<int>(t->lastRec());
  }
  std::string dir;
};

// The 4000 cells run through all 256 values at least 15 times. The shift moves them: with 26, cell
// 0 holds 0x1A and the first NUL is at cell 230. Row, column and shape differ so that swapped
// fields would show.
ScreenImage everyByte(int shift) {
  ScreenImage s{3, 7, 2, std::string(kImageBytes, ' ')};
  for (std::size_t i = 0; i < kImageBytes; ++i)
    s.cells[i] = static_cast<char>((i + static_cast<std::size_t>(shift)) % 256);
  return s;
}

TEST_F(DemoStoreTest, EveryByteValueSurvivesSaveAndReopen) {
  auto s = store();
  ASSERT_EQ(s->open(1234), DemoStore::Opened::Ok);
  ASSERT_TRUE(s->insertAfter(0, everyByte(0)));
  ASSERT_TRUE(s->insertAfter(1, everyByte(26)));  // 0x1A and NUL at other places
  ASSERT_EQ(s->save(1234), DemoStore::Saved::Ok);
  s->close();
  s = store();
  ASSERT_EQ(s->open(1234), DemoStore::Opened::Ok);
  ASSERT_EQ(s->size(), 2u);
  for (int i = 0; i < 2; ++i) {
    ScreenImage back = s->screen(static_cast<std::size_t>(i + 1));
    // Shifts 0 and 26 match the order of insertion, so this checks the list order as well as the
    // bytes.
    ScreenImage want = everyByte(i * 26);
    EXPECT_EQ(back.cells, want.cells) << i;
    EXPECT_EQ(back.row, 3);
    EXPECT_EQ(back.col, 7);
    EXPECT_EQ(back.shape, 2);
  }
}

TEST_F(DemoStoreTest, WrongLayoutAndTakenNames) {
  ASSERT_TRUE(std::filesystem::remove(dir + "DEMO.DBF"));
  table::Structure five = demoStructure();
  // A fifth field makes the field counts differ, which sameLayout tests before it looks at names.
  five.push_back(schema::C("OBS", 10));
  ASSERT_TRUE(table::Table::create(Env::posix(), dir + "DEMO.DBF", five).ok());
  EXPECT_EQ(store()->open(1), DemoStore::Opened::BadLayout);
  // The working copy's first names are someone else's files: left alone.
  ASSERT_TRUE(std::filesystem::remove(dir + "DEMO.DBF"));
  ASSERT_TRUE(table::Table::create(Env::posix(), dir + "DEMO.DBF", demoStructure()).ok());
  for (const char* taken : {"d500.dbf", "d501.dbf"}) {
    std::FILE* f = std::fopen((dir + "TMP/" + taken).c_str(), "w");
    std::fputs("theirs", f);
    std::fclose(f);
  }
  auto s = store();
  ASSERT_EQ(s->open(500), DemoStore::Opened::Ok);
  EXPECT_EQ(s->workPath(), dir + "TMP/d502.dbf");
  // Six bytes is the length of "theirs": the file was neither emptied nor replaced.
  EXPECT_EQ(std::filesystem::file_size(dir + "TMP/d500.dbf"), 6u);
  s->close();
  EXPECT_FALSE(std::filesystem::exists(dir + "TMP/d502.dbf"));
}

TEST_F(DemoStoreTest, KilledSaveLeavesAValidDemo) {
  {
    // The inner block destroys this store, and with it the exclusive hold on `demo`, before
    // records() opens the table.
    auto s = store();
    ASSERT_EQ(s->open(1), DemoStore::Opened::Ok);
    ASSERT_TRUE(s->insertAfter(0, everyByte(1)));
    ASSERT_EQ(s->save(1), DemoStore::Saved::Ok);
  }
  ASSERT_EQ(records(), 1);
  // The different delays let the kill fall at different moments of the child's opening, inserting
  // and saving.
  for (int delayMs : {2, 7, 15, 30, 60}) {
    const int before = records();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto s = store();
      // _exit ends the child without running the fixture's TearDown, which would delete the
      // directory the parent still uses. A killed child leaves its working copy behind, so a later
      // one finds d100.dbf taken and moves on to the next name.
      if (s->open(100) != DemoStore::Opened::Ok) ::_exit(2);
      // The 40 screens go to the end of the list, so screen 1 stays everyByte(1) through all
      // rounds.
      for (int i = 0; i < 40; ++i) (void)s->insertAfter(s->size(), everyByte(i));
      // Repeated saves write the same list again, so the count grows by 40 once per child, for
      // example from 1 to 41, however many saves finish.
      for (long n = 0;; ++n) (void)s->save(200 + n);
    }
    ::usleep(static_cast<useconds_t>(delayMs) * 1000);
    ::kill(child, SIGKILL);
    // Waiting for the child ensures it is gone, and its locks with it, before the table is
    // counted.
    int status = 0;
    ::waitpid(child, &status, 0);
    const int n = records();
    EXPECT_TRUE(n == before || n == before + 40) << "after " << delayMs << " ms: " << n;
    // The next run starts over the old or the new screens.
    auto s = store();
    EXPECT_EQ(s->open(900 + delayMs), DemoStore::Opened::Ok);
    EXPECT_EQ(s->screen(1).cells, everyByte(1).cells);
  }
}

}  // namespace
}  // namespace qv::windows
