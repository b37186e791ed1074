// The command browser on a virtual terminal: a command added through the
// form and the memo editor is saved under the update counter and shown in
// the browse; Esc leaves.
#include "scripts/cmdbrowse/window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema.h"
#include "core/schema_build.h"
#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"
#include "ui/toolkit/testkit.h"

namespace qv::scripts {
namespace {

struct CommandBrowserFixture : ::testing::Test {
  void SetUp() override {
    root = dir.path + "/";
    const schema::TableSchema* gcmd = schema::findTable("gcmd");
    ASSERT_NE(gcmd, nullptr);
    ASSERT_TRUE(schema::createTable(Env::posix(), root, *gcmd).ok());
    ASSERT_TRUE(
        table::Table::open(Env::posix(), schema::tableFile(root, *gcmd), {}, nullptr, &t).ok());
    ASSERT_NO_FATAL_FAILURE(testLog.start(rt, root));
  }
  table::testing::TempDir dir;
  std::string root;
  Runtime rt;
  std::unique_ptr<table::Table> t;
  testing::TestRunLog testLog;
};

// Scripts the add of one command: Right Right to "Adaugare", Enter opens
// it, Enter picks "Creare"; the form, the memo ("X := 1"), Ctrl-W saves;
// Esc closes the pull-down, Esc leaves the bar. Returns the screen while
// the bar waits for the last Esc.
std::string addThroughBrowser(Runtime& rt, table::Table& t, const std::string& code) {
  ui::TestKit k;
  k.vb->keys({key::Right, key::Right, key::Enter, key::Enter});
  k.vb->type(code);
  k.vb->keys({key::Enter});
  k.vb->type("Numerotare facturi");
  k.vb->keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  k.vb->type("X := 1");
  k.vb->keys({key::ctrl('W'), key::Esc, key::Esc});
  std::string lastScreen;
  int waits = 0;
  k.tk.hooks().idle = [&](std::string_view s) {
    if (++waits > 5000) throw std::runtime_error("browser loop never ended");
    if (s != "<" || k.vb->scriptLeft() != 1) return;
    lastScreen.clear();
    for (int r = 0; r <= k.tk.maxRow(); ++r) lastScreen += k.rowText(r) + "\n";
  };
  runCommandBrowser(rt, k.tk, t, "");
  EXPECT_EQ(k.vb->scriptLeft(), 0u);
  EXPECT_EQ(k.tk.activeWindow(), nullptr);
  return lastScreen;
}

TEST_F(CommandBrowserFixture, AddsACommandThroughTheFormAndShowsItInTheBrowse) {
  std::string screen = addThroughBrowser(rt, *t, "ABC_1");
  ASSERT_EQ(t->lastRec(), 1u);
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_EQ(t->get(t->fieldPos("COD")).str(), "ABC_1 ");
  EXPECT_EQ(t->get(t->fieldPos("NUME")).str().substr(0, 18), "Numerotare facturi");
  EXPECT_TRUE(t->get(t->fieldPos("DESCH")).logical());
  EXPECT_EQ(t->get(t->fieldPos("CMD")).str().substr(0, 6), "X := 1");
  EXPECT_EQ(t->get(t->fieldPos("NB_UPD")).num(), 1);
  // Back on the bar the browse shows the new command: its code and name
  // side by side in a row.
  EXPECT_NE(screen.find("ABC_1  Numerotare"), std::string::npos) << screen;

  // A second open command with the code for every application is refused:
  // the record appended for it is deleted again.
  (void)addThroughBrowser(rt, *t, "ABC_1");
  ASSERT_EQ(t->lastRec(), 2u);
  ASSERT_TRUE(t->goTo(2).ok());
  EXPECT_TRUE(t->deleted());
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_FALSE(t->deleted());
  EXPECT_EQ(t->get(t->fieldPos("NB_UPD")).num(), 1);
}

}  // namespace
}  // namespace qv::scripts
