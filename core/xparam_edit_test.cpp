// Tests of the parameter editor's save: the update counter check against a
// concurrent save, the work file and the log records.
#include "core/xparam_edit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/journal_test_util.h"
#include "core/schema.h"
#include "core/submemo_port.h"

namespace qv {
namespace {

// Checks the parameter editor against real tables in a temporary directory. Before each test the
// fixture creates a state table with one record, holding two sub-memos and an update counter of
// 999, and collects the messages shown. One test saves two drafts read from the same state, the
// other drives a whole edit through stubbed window, editor and question hooks.
struct EditFixture : ::testing::Test {
  testing::TempDb db;
  ParamEditHost host;
  std::vector<std::string> said;

  void SetUp() override {
    host.statPath = db.path + "STARE.DBF";
    host.tempDir = db.path;
    host.station = "07";
    host.os = "linux_wp";
    host.message = [this](const std::string& m) { said.push_back(m); };
    ASSERT_TRUE(
        table::Table::create(Env::posix(), host.statPath, schema::structureOf("stat")).ok());
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), host.statPath, {true, false}, nullptr, &t).ok());
    std::string descr;
    ASSERT_TRUE(subMemoPut(descr, "S_PARAM", "[IESIRI]\r\nA=1\r\n"));
    // A neighbour of the edited sub-memo, there to show that a save leaves the rest of DESCR
    // alone.
    ASSERT_TRUE(subMemoPut(descr, "ALTUL", "pastrat"));
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("DESCR"), Value::memo(descr)).ok());
    // The highest counter value, so the first save also exercises the wrap to 0.
    ASSERT_TRUE(t->put(t->fieldPos("NB_UPD"), Value::num(999)).ok());
  }
};

TEST_F(EditFixture, SecondOfTwoConcurrentSavesIsRefused) {
  ParamDraft first, second;
  ASSERT_TRUE(paramDraftRead(host, "S_PARAM", &first));
  // Both drafts now hold counter 999. Saving the first stores 0, so the second no longer matches
  // and is refused.
  ASSERT_TRUE(paramDraftRead(host, "S_PARAM", &second));
  EXPECT_EQ(first.text, "[IESIRI]\r\nA=1\r\n");
  first.text = "[IESIRI]\r\nA=2\r\n";
  second.text = "[IESIRI]\r\nA=3\r\n";
  EXPECT_TRUE(paramDraftSave(host, "S_PARAM", first));
  EXPECT_FALSE(paramDraftSave(host, "S_PARAM", second));
  ASSERT_EQ(said, std::vector<std::string>{kParamChangedElsewhere});
  ParamDraft now;
  ASSERT_TRUE(paramDraftRead(host, "S_PARAM", &now));
  EXPECT_EQ(now.text, first.text);
  EXPECT_EQ(now.nbUpd, 0);  // 999 wraps to 0
  EXPECT_EQ(*subMemoGet(now.descr, "ALTUL"), "pastrat");
}

TEST_F(EditFixture, EditRunsTheExternalEditorOnAPrivateFileAndLogs) {
  ASSERT_TRUE(
      table::Table::create(Env::posix(), db.path + "HLOG.DBF", schema::structureOf("hlog")).ok());
  OpLogConfig lc;
  lc.path = db.path + "HLOG.DBF";
  // Never wait for a log lock; a conflict fails at once.
  lc.retry = [](int) { return false; };
  OpLog log(lc);
  log.state(true);
  host.log = &log;
  std::string work = db.path + "PARA_07.TXT";
  int runs = 0;
  host.memoWindow = [&](std::string& text, const std::string& title, bool view) {
    EXPECT_EQ(title, "Parametri");
    EXPECT_FALSE(view);
    struct stat sb {};
    EXPECT_EQ(::stat(work.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    // The first call asks for the external editor and the second saves, so the loop in op_XParam
    // makes exactly two rounds. The checks above therefore run before and after the external edit.
    if (runs++ == 0) return 'e';
    EXPECT_EQ(text, "[IESIRI]\r\nA=9\r\n");  // what the external editor wrote
    return 's';
  };
  std::vector<std::string> command;
  host.externalEditor = [&](const std::vector<std::string>& c, const std::string&, std::string*) {
    command = c;
    // Truncating rewrites the existing file and keeps its mode, so the 0600 check also holds on
    // the second round. The path is the last element of the command.
    std::ofstream(c.back(), std::ios::binary | std::ios::trunc) << "[IESIRI]\r\nA=9\r\n";
    return true;
  };
  host.ask = [](const std::string& q) { return q == "Salvati ? [D/N] : "; };
  EXPECT_TRUE(op_XParam(host, "E", "S_PARAM", "Parametri"));
  EXPECT_EQ(command.back(), work);
  EXPECT_FALSE(std::filesystem::exists(work));  // erased afterwards
  ParamDraft now;
  ASSERT_TRUE(paramDraftRead(host, "S_PARAM", &now));
  EXPECT_EQ(now.text, "[IESIRI]\r\nA=9\r\n");
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), lc.path, {}, nullptr, &t).ok());
  // The '<' and '>' calls of one save end up in a single log record, whose SD02 finally reads ">".
  ASSERT_EQ(t->lastRec(), 1u);
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(t->fieldPos("SD03")).str().substr(0, 9), "Parametri");
  EXPECT_EQ(t->get(t->fieldPos("SD02")).str(), ">");
  // An unsupported system is turned down before the work file is made or the window opened.
  host.os = "dos";
  EXPECT_FALSE(op_XParam(host, "E", "S_PARAM", "Parametri"));
  EXPECT_EQ(said.back(), "Neimplementat sub dos");
}

}  // namespace
}  // namespace qv
