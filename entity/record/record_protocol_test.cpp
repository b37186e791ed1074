// The record protocol of the entity template over a test entity defined only
// by its table: a key, one related row, one delete guard. Other workstations
// are real processes on the same data directory.
#include "entity/record/record_protocol.h"

#include <gtest/gtest.h>

#include "entity/record/entity_testkit.h"
#include "entity/record/lookup.h"
#include "entity/record/texts.h"

namespace qv::entity {
namespace {

using namespace testing;

// Every test builds its tables in a fresh temporary directory, so counters and record numbers
// start from the same values in each.
class RecordProtocol : public ::testing::Test {
 protected:
  void SetUp() override { buildFixture(d.path); }
  TempDir d;
};

// Expected values come from the fixture: record A1 with counter 5, and its group with counter 7.
// The group's counter is captured together with the row, because relUpd compares against it at
// save time.
TEST_F(RecordProtocol, TheBufferHoldsEveryFieldAndTheRelatedRow) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(a.read("A1"));
  EXPECT_EQ(a.var("COD").str(), "A1    ");
  EXPECT_EQ(a.var("DENUM").str().substr(0, 4), "Alfa");
  EXPECT_EQ(a.var("NB_UPD").num(), 5);
  EXPECT_EQ(a.rt.getVar("GRP_DENUM").str().substr(0, 9), "Grupa unu");
  EXPECT_EQ(a.rt.getVar("GRP_NB_UPD").num(), 7);
  // Through the registry as scripts call it.
  EXPECT_TRUE(a.rt.eval("TST_INIT()").logical());
  // An initialised buffer holds blanks of the field's width, not empty strings, and the related
  // fields are cleared along with the entity's own.
  EXPECT_EQ(a.var("COD").str(), "      ");
  EXPECT_EQ(a.var("NB_UPD").num(), 0);
  EXPECT_EQ(a.rt.getVar("GRP_DENUM").str(), std::string(20, ' '));
  // TST_INIT touched the buffer but not the table's position, so TST_READ finds A1 again.
  EXPECT_TRUE(a.rt.eval("TST_READ()").logical());
  EXPECT_EQ(a.var("COD").str(), "A1    ");
  // VF_TST: a prefix finds, the name and counter come back by reference.
  EXPECT_TRUE(a.rt.eval("VF_TST('B', @X_N, @X_C)").logical());
  EXPECT_EQ(a.rt.getVar("X_N").str().substr(0, 4), "Beta");
  EXPECT_EQ(a.rt.getVar("X_C").num(), 999);
  // A miss still writes both references, so the caller is not left with Beta and 999 from the call
  // before.
  EXPECT_FALSE(a.rt.eval("VF_TST('Z9', @X_N, @X_C)").logical());
  EXPECT_EQ(a.rt.getVar("X_N").str(), std::string(20, ' '));
  EXPECT_EQ(a.rt.getVar("X_C").num(), 0);
  // Guards the name list against drifting from what is really registered.
  for (const std::string& name : entityRecordNames(*a.def))
    EXPECT_NE(a.rt.registry().find(name), nullptr) << name;
}

TEST_F(RecordProtocol, ASaveOverAnotherStationsSaveIsRefused) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(a.read("A1"));
  ASSERT_EQ(a.var("NB_UPD").num(), 5);
  // B reads counter 5 and saves 6 while A's buffer still says 5. The expected 0 is the other
  // station's answer for a lambda that returned true.
  ASSERT_EQ(otherStation(d.path,
                         [](Station& b) {
                           if (!b.read("A1")) return false;
                           b.set("DENUM", "Schimbat de B");
                           return saveEdit(b.rt, *b.def).ok();
                         }),
            0);
  a.set("DENUM", "Schimbat de A");
  Result r = saveEdit(a.rt, *a.def);
  EXPECT_EQ(r.outcome, Outcome::Stale);
  EXPECT_EQ(r.message, text::kEditStale);
  // B's data stays, and A holds no lock after the refusal.
  table::Table& t = a.tst();
  // Seeks afresh, since what counts is the row in the table and not A's buffer, which still holds
  // the refused text.
  ASSERT_TRUE(t.seek(Value::chr("A1"), table::SeekMode::Exact).ok());
  EXPECT_EQ(t.get(t.fieldPos("DENUM")).str().substr(0, 13), "Schimbat de B");
  EXPECT_EQ(t.get(t.fieldPos("NB_UPD")).num(), 6);
  EXPECT_TRUE(t.lockedRecords().empty());
  // Read again, A's save goes through with the next counter.
  ASSERT_TRUE(a.read("A1"));
  a.set("DENUM", "Schimbat de A");
  EXPECT_TRUE(saveEdit(a.rt, *a.def).ok());
  ASSERT_TRUE(t.seek(Value::chr("A1"), table::SeekMode::Exact).ok());
  EXPECT_EQ(t.get(t.fieldPos("NB_UPD")).num(), 7);
}

TEST_F(RecordProtocol, TheCounterWrapsAndEverySaveIsBracketedInTheLog) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(a.read("B2"));
  // B2 stands at the highest three-digit value, so this save is the one that goes round to 0.
  ASSERT_EQ(a.var("NB_UPD").num(), 999);
  EXPECT_TRUE(saveEdit(a.rt, *a.def).ok());
  table::Table& t = a.tst();
  ASSERT_TRUE(t.seek(Value::chr("B2"), table::SeekMode::Exact).ok());
  EXPECT_EQ(t.get(t.fieldPos("NB_UPD")).num(), 0);
  EXPECT_EQ(nextCounter(998), 999);
  // With a width of one digit the counter already wraps after 9.
  EXPECT_EQ(nextCounter(9, 1), 0);

  std::unique_ptr<table::Table> log;
  // The log is opened a second time as a plain table, to see what was really stored and not what
  // the run believes.
  ASSERT_TRUE(table::Table::open(Env::posix(), d.file("HLOG.DBF"), {}, nullptr, &log).ok());
  ASSERT_GE(log->lastRec(), 1u);
  ASSERT_TRUE(log->goTo(log->lastRec()).ok());
  EXPECT_EQ(log->get(log->fieldPos("SD02")).str(), ">");  // closed after the change
}

TEST_F(RecordProtocol, TwoStationsAddingOneCodeLeaveOneRecord) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  initBuffer(a.rt, *a.def);
  a.set("COD", "N1");
  a.set("DENUM", "De la A");
  table::Table& t = a.tst();
  long before = liveCount(t);
  // Counts physical rows, deleted ones included, whereas liveCount leaves those out; the two
  // together show that A's record was appended and then deleted.
  std::uint32_t rows = t.lastRec();
  // B adds N1 after A has filled its buffer, so A can learn of the duplicate only from the check
  // inside saveAdd.
  ASSERT_EQ(otherStation(d.path,
                         [](Station& b) {
                           initBuffer(b.rt, *b.def);
                           b.set("COD", "N1");
                           b.set("DENUM", "De la B");
                           return saveAdd(b.rt, *b.def).ok();
                         }),
            0);
  Result r = saveAdd(a.rt, *a.def);
  EXPECT_EQ(r.outcome, Outcome::Stale);
  EXPECT_EQ(r.message, text::kAddStale);
  EXPECT_EQ(liveCount(t), before + 1);  // B's record only
  EXPECT_EQ(t.lastRec(), rows + 2);     // A's appended record is there, deleted
  // B's record is rows + 1 and A's is rows + 2, as records are appended at the end.
  ASSERT_TRUE(t.goTo(rows + 2).ok());
  EXPECT_TRUE(t.deleted());
  EXPECT_TRUE(t.lockedRecords().empty());
  ASSERT_TRUE(t.seek(Value::chr("N1"), table::SeekMode::Exact).ok());
  EXPECT_EQ(t.get(t.fieldPos("DENUM")).str().substr(0, 7), "De la B");
  // A new code of A's own is added, with counter 0.
  a.set("COD", "N2");
  // An odd counter is planted in the buffer to prove that saveAdd resets it instead of storing 44.
  a.rt.setVar(a.def->counterVar(), Value::num(44));
  EXPECT_TRUE(saveAdd(a.rt, *a.def).ok());
  ASSERT_TRUE(t.seek(Value::chr("N2"), table::SeekMode::Exact).ok());
  EXPECT_EQ(t.get(t.fieldPos("NB_UPD")).num(), 0);
  EXPECT_EQ(liveCount(t), before + 2);
}

TEST_F(RecordProtocol, ARelatedRowDeletedAfterValidationRefusesTheSave) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  ASSERT_TRUE(a.read("A1"));  // group G1 captured with its counter
  // B deletes the group itself. A1 is untouched and its counter still matches, so only relUpd's
  // lookup can refuse this save.
  ASSERT_EQ(otherStation(d.path,
                         [](Station& b) {
                           table::Table& g =
                               *coreState(b.rt).areas.table(coreState(b.rt).areas.areaOf("grp"));
                           return g.seek(Value::chr("G1"), table::SeekMode::Exact).ok() &&
                                  g.found() && g.lockRecord().ok() && g.deleteRecord().ok() &&
                                  g.commit(false).ok();
                         }),
            0);
  a.set("DENUM", "Nou");
  EXPECT_EQ(saveEdit(a.rt, *a.def).message, text::kEditStale);
  // A group changed elsewhere refuses the add in the same way; an add
  // without a group goes through.
  ASSERT_TRUE(a.read("C3"));
  // This time the group stays but its counter becomes 1, which no longer equals the number A
  // captured with C3.
  ASSERT_EQ(otherStation(d.path,
                         [](Station& b) {
                           table::Table& g =
                               *coreState(b.rt).areas.table(coreState(b.rt).areas.areaOf("grp"));
                           return g.seek(Value::chr("G2"), table::SeekMode::Exact).ok() &&
                                  g.lockRecord().ok() &&
                                  g.put(g.fieldPos("NB_UPD"), Value::num(1)).ok() &&
                                  g.commit(false).ok();
                         }),
            0);
  // C4 is not in use, so the stale answer comes from the group and not from a duplicate key,
  // although both share one message.
  a.set("COD", "C4");
  EXPECT_EQ(saveAdd(a.rt, *a.def).message, text::kAddStale);
  // A blank key makes relLock and relUpd pass the related row over, so the changed counter no
  // longer matters.
  a.set("GRUPA", "");
  EXPECT_TRUE(saveAdd(a.rt, *a.def).ok());
  // No related row stays locked.
  table::Table& g = *coreState(a.rt).areas.table(coreState(a.rt).areas.areaOf("grp"));
  EXPECT_TRUE(g.lockedRecords().empty());
}

TEST_F(RecordProtocol, DeleteRunsItsGuardsAndTheCounterCheck) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  std::vector<std::string> progress;
  Feedback fb{[&](const std::string& p) { progress.push_back(p); }};
  table::Table& t = a.tst();
  long before = liveCount(t);
  // Nobody has changed C3, so the refusal can come only from the guard on the moves table.
  ASSERT_TRUE(a.read("C3"));  // a move uses it
  Result r = deleteCurrent(a.rt, *a.def, fb);
  EXPECT_EQ(r.outcome, Outcome::Refused);
  EXPECT_EQ(r.message, "Cod existent in miscari. STERGERE ABANDONATA !");
  EXPECT_EQ(progress, std::vector<std::string>{"Se verifica daca exista in Miscari"});
  EXPECT_EQ(liveCount(t), before);

  ASSERT_TRUE(a.read("B2"));
  // B saves B2 without changing any text; the counter going from 999 to 0 is enough to make A's
  // buffer stale.
  ASSERT_EQ(
      otherStation(d.path, [](Station& b) { return b.read("B2") && saveEdit(b.rt, *b.def).ok(); }),
      0);
  // deleteCurrent works on the record the table stands on, so B2 is selected again without
  // refreshing the buffer, which must keep the old counter.
  ASSERT_TRUE(t.seek(Value::chr("B2"), table::SeekMode::Exact).ok());
  EXPECT_EQ(deleteCurrent(a.rt, *a.def).message, text::kDeleteStale);
  // Reading again brings counter 0 into the buffer, and as no move uses B2 the delete now goes
  // through.
  ASSERT_TRUE(a.read("B2"));
  EXPECT_TRUE(deleteCurrent(a.rt, *a.def).ok());
  EXPECT_EQ(liveCount(t), before - 1);
  EXPECT_TRUE(t.lockedRecords().empty());
  EXPECT_FALSE(lookupKey(a.rt, *a.def, "B2").found);
}

TEST_F(RecordProtocol, AGuardSeeksAComputedKeyAndSkipsATableNotCatalogued) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  // A copy of the definition is changed, so the station's own stays as the fixture made it.
  auto def = std::make_shared<EntityDef>(*a.def);
  // A2 has no move of its own; the guard asks for the move of C3 instead.
  def->guards[0].key = [](Runtime&) { return std::string("C3"); };
  DeleteGuard elsewhere;
  elsewhere.alias = "absent";  // another application's table
  elsewhere.onlyIfCatalogued = true;
  elsewhere.message = "Nu";
  // Put in front on purpose: it must be skipped without ending the loop, so that the moves guard,
  // now at index 1, still runs.
  def->guards.insert(def->guards.begin(), elsewhere);
  ASSERT_TRUE(a.read("A1"));
  EXPECT_EQ(deleteCurrent(a.rt, *def).message, "Cod existent in miscari. STERGERE ABANDONATA !");
  // No move carries Z9, so the computed key finds nothing and the same delete succeeds.
  def->guards[1].key = [](Runtime&) { return std::string("Z9"); };
  EXPECT_TRUE(deleteCurrent(a.rt, *def).ok());
}

TEST_F(RecordProtocol, APrepareRefusalWritesNothing) {
  Station a(d.path);
  ASSERT_TRUE(a.ok);
  auto def = std::make_shared<EntityDef>(*a.def);
  // Refuses whatever the operation letter, so one definition serves both the edit and the add
  // below.
  def->prepare = [](Runtime&, char) { return std::string("Refuzat"); };
  ASSERT_TRUE(a.read("A1"));
  a.set("DENUM", "Nu se scrie");
  Result r = saveEdit(a.rt, *def);
  EXPECT_EQ(r.outcome, Outcome::Refused);
  EXPECT_EQ(r.message, "Refuzat");
  table::Table& t = a.tst();
  ASSERT_TRUE(t.seek(Value::chr("A1"), table::SeekMode::Exact).ok());
  EXPECT_EQ(t.get(t.fieldPos("DENUM")).str().substr(0, 4), "Alfa");
  // The counter is still 5: prepare is asked before the buffer's number is raised and before the
  // write.
  EXPECT_EQ(t.get(t.fieldPos("NB_UPD")).num(), 5);
  long before = liveCount(t);
  // P1 is a free code, so the add gets as far as prepare; by then a blank record has been
  // appended, and the unchanged live count shows it was deleted again.
  a.set("COD", "P1");
  EXPECT_EQ(saveAdd(a.rt, *def).outcome, Outcome::Refused);
  EXPECT_EQ(liveCount(t), before);
}

}  // namespace
}  // namespace qv::entity
