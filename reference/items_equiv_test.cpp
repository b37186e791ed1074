// Equivalence groups of the item catalogue through the record protocol: a
// group is founded one above the highest number, a group never keeps one
// member, other items written get their counter raised, and an exhausted
// number refuses the save before anything is written.
#include "reference/items_equiv.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/record/texts.h"
#include "reference/items.h"
#include "reference/register_reference.h"

namespace qv::reference {
namespace {

using namespace coretest;

class ItemEquivalences : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerReferenceFunctions(rt.registry());
    ASSERT_TRUE(h_UseAlias(rt, {"grm", "um", "icm", "nomm"}));
    runLog(rt).state(true);
    rt.declarePrivate("X_OPER", Value::chr("E"));
    entity::declareBuffer(rt, *def);
    // Items E1..E5 without a group, counters 0 (E5 at 999).
    for (const char* code : {"E1", "E2", "E3", "E4", "E5"}) put(code, "     ", 0, true);
    put("E5", "     ", 999);
  }
  table::Table& t() { return *coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm")); }
  bool at(const std::string& code) {
    std::string k = code;
    k.resize(15, ' ');
    return t().seek(Value::chr(k), table::SeekMode::Exact).ok() && t().found();
  }
  // Writes a row directly (a fixture, not a save).
  void put(const char* code, const char* group, double upd, bool append = false) {
    if (append) {
      ASSERT_TRUE(h_AddRec(rt));
    } else {
      ASSERT_TRUE(at(code));
      ASSERT_TRUE(t().lockRecord().ok());
    }
    ASSERT_TRUE(t().put(t().fieldPos("COD"), Value::chr(code)).ok());
    ASSERT_TRUE(t().put(t().fieldPos("COD_ECH"), Value::chr(group)).ok());
    ASSERT_TRUE(t().put(t().fieldPos("NB_UPD"), Value::num(upd)).ok());
    ASSERT_TRUE(t().flush().ok());
    ASSERT_TRUE(t().unlockAll().ok());
  }
  std::string group(const char* code) {
    EXPECT_TRUE(at(code)) << code;
    return t().get(t().fieldPos("COD_ECH")).str();
  }
  double counter(const char* code) {
    EXPECT_TRUE(at(code)) << code;
    return t().get(t().fieldPos("NB_UPD")).num();
  }
  // Reads `code`, names `partner` as its equivalent (as the form's field
  // does) and saves.
  entity::Result join(const char* code, const char* partner) {
    EXPECT_TRUE(at(code));
    EXPECT_TRUE(entity::readBuffer(rt, *def));
    std::string why = valArtEch(rt, partner);
    EXPECT_EQ(why, "");
    rt.setVar("NOMM_ART_ECH", Value::chr(partner));
    EXPECT_TRUE(at(code));
    return entity::saveEdit(rt, *def);
  }
  entity::Result remove(const char* code) {
    EXPECT_TRUE(at(code));
    EXPECT_TRUE(entity::readBuffer(rt, *def));
    return entity::deleteCurrent(rt, *def);
  }

  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
  entity::EntityRef def = itemsEntity();
  Runtime::Frame frame{rt, "TEST"};
};

TEST_F(ItemEquivalences, AGroupIsFoundedJoinedAndNeverKeptWithOneMember) {
  put("E4", "   41", 0);  // the highest number in use
  ASSERT_TRUE(join("E1", "E2").ok());
  EXPECT_EQ(group("E1"), "   42");
  EXPECT_EQ(group("E2"), "   42");
  EXPECT_EQ(counter("E1"), 1);
  EXPECT_EQ(counter("E2"), 1);  // written by E1's save: its counter moved
  // Reading E1 finds its partner; a third item joins through E1.
  ASSERT_TRUE(at("E1"));
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_EQ(rt.getVar("NOMM_ART_ECH").str(), "E2             ");
  ASSERT_TRUE(join("E3", "E1").ok());
  EXPECT_EQ(group("E3"), "   42");
  EXPECT_EQ(equivalentItems(rt, "   42").size(), 3u);
  // One of three deleted: the other two stay grouped.
  ASSERT_TRUE(remove("E3").ok());
  EXPECT_EQ(group("E1"), "   42");
  EXPECT_EQ(group("E2"), "   42");
  // One of two deleted: the other leaves the group, its counter raised.
  double before = counter("E2");
  ASSERT_TRUE(remove("E1").ok());
  EXPECT_EQ(group("E2"), "     ");
  EXPECT_EQ(counter("E2"), before + 1);
  // The code itself, or one the catalogue lacks, is refused.
  ASSERT_TRUE(at("E2"));
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_EQ(valArtEch(rt, "E2"), text::kSelfEquivalent);
  EXPECT_EQ(valArtEch(rt, "NUEXISTA"), text::kNoEquivalent);
  EXPECT_EQ(valArtEch(rt, "E"), text::kNoEquivalent);  // an exact code, no prefix
}

TEST_F(ItemEquivalences, LeavingAGroupOfTwoDissolvesItAndTheCounterWraps) {
  put("E4", "    7", 0);
  put("E5", "    7", 999);
  // E4 moves to a new group with E1: E5 would be alone and leaves too.
  ASSERT_TRUE(join("E4", "E1").ok());
  EXPECT_EQ(group("E4"), "    8");
  EXPECT_EQ(group("E1"), "    8");
  EXPECT_EQ(group("E5"), "     ");
  EXPECT_EQ(counter("E5"), 0);  // 999 wraps to 0
}

TEST_F(ItemEquivalences, ExhaustedNumbersRefuseTheSaveBeforeAnyWrite) {
  put("E3", "99999", 4);
  put("E4", "    7", 0);
  put("E5", "    7", 0);
  ASSERT_TRUE(at("E4"));
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  ASSERT_EQ(valArtEch(rt, "E1"), "");
  rt.setVar("NOMM_ART_ECH", Value::chr("E1"));
  rt.setVar("NOMM_DENUM", Value::chr("Nu se salveaza"));
  ASSERT_TRUE(at("E4"));
  entity::Result r = entity::saveEdit(rt, *def);
  EXPECT_EQ(r.outcome, entity::Outcome::Refused);
  EXPECT_EQ(r.message, text::kRenumber);
  EXPECT_EQ(catcher.lines.size(), 0u);  // no end of the run
  // Nothing half done: the old group whole, no new group, no counter moved.
  EXPECT_EQ(group("E4"), "    7");
  EXPECT_EQ(group("E5"), "    7");
  EXPECT_EQ(group("E1"), "     ");
  EXPECT_EQ(counter("E4"), 0);
  EXPECT_EQ(counter("E5"), 0);
  EXPECT_EQ(t().get(t().fieldPos("DENUM")).str().substr(0, 2), "  ");
  EXPECT_TRUE(t().lockedRecords().empty());
  EXPECT_FALSE(t().fileLocked());
  EXPECT_EQ(nextGroupNumber(t()), "");
}

TEST_F(ItemEquivalences, AnEquivalentChangedAfterItsValidationRefusesTheSave) {
  ASSERT_TRUE(at("E1"));
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  ASSERT_EQ(valArtEch(rt, "E2"), "");
  rt.setVar("NOMM_ART_ECH", Value::chr("E2"));
  put("E2", "     ", 3);  // another station saved E2 meanwhile
  ASSERT_TRUE(at("E1"));
  entity::Result r = entity::saveEdit(rt, *def);
  EXPECT_EQ(r.message, entity::text::kEditStale);
  EXPECT_EQ(group("E1"), "     ");
  EXPECT_EQ(group("E2"), "     ");
}

}  // namespace
}  // namespace qv::reference
