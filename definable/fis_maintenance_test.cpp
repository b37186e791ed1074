// Emptying and reorganising the current file from an operation's formulas:
// no wipe of a shared file without the file lock, deletes inside the
// operation's field filter, and a pack or zap refused while another
// station has the file open.
#include "definable/fis_maintenance.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;

class FisMaintenance : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    definitions({field("C3    ", "C", 1), field("C301  ", "N", 8, 2), field("C303  ", "C", 4),
                 field("C304  ", "C", 2), field("X3    ", "C", 1), field("X303  ", "C", 4)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    x_SetFis(rt, 1);
    openDataFiles({"c3"});
    for (const char* key : {"K1", "K2", "K1", "K3"})
      ASSERT_TRUE(eval(std::string("EXT_ADAUGA('c3', 'SC303', \"'") + key + "'\")").logical());
  }
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  // The keys of the rows not deleted, in record order.
  std::string live() {
    std::string out;
    table::Table* t = c3();
    (void)t->setOrder(0);
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      if (!t->deleted()) out += trimBlanks(t->get(t->fieldPos("SC303")).str()) + " ";
    return out;
  }
};

TEST_F(FisMaintenance, DeletingEverythingNeedsTheFileLockOfASharedFile) {
  // A record operation holds one record lock only: the file stays whole.
  coreState(rt).areas.select(coreState(rt).areas.areaOf("c3"));
  ASSERT_TRUE(c3()->lockRecord(2).ok());
  EXPECT_FALSE(eval("FIS_STERGERE()").logical());
  EXPECT_EQ(live(), "K1 K2 K1 K3 ");
  // Under the operation's file lock every row goes, its counter raised.
  ASSERT_TRUE(h_FilLock(rt));
  EXPECT_TRUE(eval("FIS_STERGERE()").logical());
  EXPECT_EQ(live(), "");
  EXPECT_EQ(eval("c3->(DBGOTO(3), NB_UPD)").num(), 1);
  EXPECT_EQ(c3()->lastRec(), 4u);  // marked, not zapped: others may read it
  (void)c3()->unlockAll();
}

TEST_F(FisMaintenance, DeletesOnlyInsideTheFieldFilter) {
  // Led by an index order (a seek) and without one (a full walk).
  for (const char* field : {"C303", "C304"}) {
    SCOPED_TRACE(field);
    table::Table* t = c3();
    ASSERT_TRUE(t->goTo(4).ok() && t->lockRecord(4).ok());
    ASSERT_TRUE(t->put(t->fieldPos("SC304"), Value::chr("K1")).ok() && t->flush().ok());
    (void)t->unlockRecord(4);
    OpFilterScope scope(rt);
    buildOperationFilter(rt, field, "'K1'");
    ASSERT_TRUE(currentOperationFilter(rt).has_value());
    EXPECT_EQ(currentOperationFilter(rt)->order, std::string(field) == "C303" ? 1 : 0);
    EXPECT_TRUE(eval("FIS_STERGERE()").logical());
    EXPECT_EQ(live(), std::string(field) == "C303" ? "K2 K3 " : "K2 ");
  }
  // A field that is not a field of the file gives no filter.
  buildOperationFilter(rt, "C399", "'K1'");
  EXPECT_FALSE(currentOperationFilter(rt).has_value());
}

TEST_F(FisMaintenance, PackAndZapReopenTheFileAsItWas) {
  // Both rows of the key go (a key delete walks every match).
  ASSERT_TRUE(eval("EXT_STERGERE('c3', \"'K1'\")").logical());
  EXPECT_EQ(live(), "K2 K3 ");
  EXPECT_EQ(c3()->lastRec(), 4u);
  ASSERT_TRUE(c3()->setOrder(1).ok());
  EXPECT_TRUE(eval("FIS_REORG()").logical());
  table::Table* t = c3();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lastRec(), 2u);
  EXPECT_FALSE(t->exclusive());
  EXPECT_EQ(t->order(), 1);
  EXPECT_TRUE(eval("FIS_ZSTERGERE()").logical());
  EXPECT_EQ(c3()->lastRec(), 0u);
  EXPECT_FALSE(c3()->exclusive());
  EXPECT_TRUE(shown.empty());
}

TEST_F(FisMaintenance, AFileOpenElsewhereIsNotPackedAndTheRunGoesOn) {
  // This station keeps c3 open; the other one cannot have it exclusively.
  const int code = coretest::inOtherStation<testing::Station>(d.path, [](testing::Station& b) {
    std::vector<std::string> seen;
    CoreUiHooks h;
    h.message = [&](std::string_view m) { seen.emplace_back(m); };
    setCoreUiHooks(b.rt, h);
    if (!ensureDataFile(b.rt, "c3") || !h_UseAlias(b.rt, {"c3"})) return false;
    x_SetFis(b.rt, 1);
    const bool zapped = b.eval("FIS_ZSTERGERE()").logical();
    table::WorkAreas& areas = coreState(b.rt).areas;
    table::Table* t = areas.table(areas.areaOf("c3"));
    const bool shownText =
        !seen.empty() && seen.back() == "Fisierul Contracte test nu poate fi deschis !";
    return !zapped && shownText && t && !t->exclusive() && t->lastRec() == 4;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(live(), "K1 K2 K1 K3 ");
}

}  // namespace
}  // namespace qv::definable
