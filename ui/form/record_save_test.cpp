/*
 * Checks the counter rule of saveRecord on a shared table, with and without a competitor. The
 * first test keeps a field copy and its counter on this side while a child saves the same record,
 * and one-character messages fix the order of the two saves. The second saves alone and looks at
 * the counter arithmetic and the log calls.
 */
#include "ui/form/record_save.h"

#include <gtest/gtest.h>

#include "platform/table/test_util.h"
#include "platform/term/keys.h"
#include "ui/form/form.h"
#include "ui/form/parts_testkit.h"
#include "ui/toolkit/testkit.h"

namespace qv::ui {
namespace {

using table::testing::Child;
using table::testing::TempDir;

std::string makeTable(TempDir& dir) {
  return makePartsTable(dir, {{"F001", "Firma veche"}});
}

// Another workstation saves the record while this one edits it in a form:
// this save is refused with the message and the other one survives.
TEST(RecordSave, AnotherWorkstationsSaveSurvives) {
  TempDir dir;
  std::string path = makeTable(dir);
  auto t = openShared(path);
  t->goTo(1);
  auto name = std::make_shared<Value>(t->get(2));
  double counter = t->get(3).num();

  // The child starts only at 'g', after this side has read the counter, and answers 'd' once its
  // own save is finished and its table closed.
  Child other([&](Child& c) {
    if (c.await() != 'g') return 2;
    auto mine = openShared(path);
    RecordSave s;
    s.record = 1;
    mine->goTo(1);
    s.counterRead = mine->get(3).num();
    s.write = [](table::Table& tt) { return tt.put(2, Value::chr("Firma noua")).ok(); };
    int rc = saveRecord(nullptr, *mine, s) == SaveResult::Saved ? 0 : 1;
    mine->close();
    c.tell('d');
    return rc;
  });

  TestKit k;
  auto g = newGet("NAME", bindValue(name), 1, 10);
  auto w = newGetWindow(k.tk, "", 5, 5, 10, 60, std::nullopt, Value(), {g});
  setGetStatus(k.tk, g.get(), kGetValid, true);
  k.vb->push(term::Event{key::CtrlY});
  k.vb->type("Firma editata");
  k.vb->push(term::Event{key::Enter});
  other.send('g');
  ASSERT_EQ(other.receive(), 'd');
  ASSERT_EQ(other.wait(), 0);
  // Runs the form on the keys queued above. The edited text is now in name, but nothing of it has
  // reached the table.
  ASSERT_TRUE(k.tk.popupWindow(w).logical());

  RecordSave s;
  s.record = 1;
  s.counterRead = counter;
  s.write = [&](table::Table& tt) { return tt.put(2, *name).ok(); };
  EXPECT_EQ(saveRecord(&k.tk, *t, s), SaveResult::ChangedElsewhere);
  EXPECT_NE(
      k.rowText(k.term.maxRow()).find("Modificari de alt utilizator. MODIFICARE ABANDONATA !"),
      std::string::npos);
  t->close();
  auto check = openShared(path);
  check->goTo(1);
  EXPECT_EQ(check->get(2).str().substr(0, 10), "Firma noua");
  // Only the child's save raised the counter; the refused one changed neither the counter nor the
  // name.
  EXPECT_EQ(check->get(3).num(), 1);
  EXPECT_FALSE(check->isLocked(1));
}

TEST(RecordSave, CounterRisesAndWraps) {
  TempDir dir;
  std::string path = makeTable(dir);
  auto t = openShared(path);
  // The counter is three digits wide, so 0 rises to 1 and 999 goes back to 0.
  for (double start : {0.0, 999.0}) {
    t->goTo(1);
    ASSERT_TRUE(t->lockRecord(1).ok());
    t->put(3, Value::num(start, 3, 0));
    t->unlockRecord(1);
    RecordSave s;
    s.record = 1;
    s.counterRead = start;
    std::string logged;
    // With no write function set, the save changes nothing but the counter, and the log is still
    // called on both sides of it.
    s.log = [&](char c) { return logged += c, true; };
    EXPECT_EQ(saveRecord(nullptr, *t, s), SaveResult::Saved);
    t->goTo(1);
    EXPECT_EQ(t->get(3).num(), start == 999 ? 0 : start + 1);
    EXPECT_EQ(logged, "<>");
  }
}

}  // namespace
}  // namespace qv::ui
