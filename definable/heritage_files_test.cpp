// The heritage files: the delete check of a period others refer to, the key
// fields of other files bound to L_ by their id, the built-in pick layout.
#include "definable/heritage_files.h"

#include "definable/heritage_terms.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/descriptors.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "definable/sal_aliases.h"

namespace qv::definable {
namespace {

using testing::field;

TEST(HeritageTerms, TheTermUnderTheCursor) {
  struct Case {
    const char* text;
    int pos;
    const char* term;
  };
  for (const Case& c : std::vector<Case>{{"ab cd/e:f_1  x", 4, "cd/e:f_1"},
                                         {"ab cd/e:f_1  x", 12, "cd/e:f_1"},  // left to the nearest
                                         {"ab cd", 2, "ab"},
                                         {"  x", 0, ""},
                                         {"abc", 10, "abc"},
                                         {"", 0, ""}})
    EXPECT_EQ(termAt(c.text, c.pos), c.term) << c.text << " @" << c.pos;
  EXPECT_FALSE(termCh('-'));
  EXPECT_TRUE(termCh(':'));
}

class HeritageFiles : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3", "L_"}; }
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC300"}});
    testing::catalogueFile(d.path, {"l_", "PERIOADE", "Perioade", "Perioada", {"SL_00"}});
    definitions({field("C3    ", "C", 1), field("C300  ", "C", 7), field("L_    ", "C", 1),
                 field("L_00  ", "C", 7), field("L_01  ", "C", 20)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    CoreUiHooks h;
    h.message = [this](std::string_view m) { shown.emplace_back(m); };
    setCoreUiHooks(rt, h);
    ASSERT_EQ(catcher.end([&] {
      for (const char* alias : {"c3", "l_"})
        if (!ensureDataFile(rt, alias) || !h_UseAlias(rt, {alias})) throw coretest::Ended{1, alias};
    }),
              "");
    add("l_", "SL_00", "2024.01");
    add("l_", "SL_00", "2024.02");
    add("c3", "SC300", "2024.01");
  }
  void add(const char* alias, const char* column, const char* value) {
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos(column), Value::chr(value)).ok());
    ASSERT_TRUE(t->flush().ok());
  }
  std::vector<std::string> shown;
};

TEST_F(HeritageFiles, APeriodInUseOrCurrentIsNotDeleted) {
  x_SetFis(rt, 2);
  rt.setVar("PERIOADA", Value::chr("2024.02"));
  struct Case {
    int record;
    bool deletable;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{1, false, "Perioada existenta in Contracte test"},
                                         {2, false, "Perioada curenta nu se poate sterge !"}}) {
    shown.clear();
    EXPECT_EQ(eval("l_->(DBGOTO(" + std::to_string(c.record) + "), VAL_DEL())").logical(),
              c.deletable)
        << c.record;
    EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.record;
  }
  rt.setVar("PERIOADA", Value::chr("2030.01"));
  EXPECT_TRUE(eval("l_->(DBGOTO(2), VAL_DEL())").logical());
  x_SetFis(rt, 1);
  EXPECT_TRUE(eval("VAL_DEL()").logical());  // not a heritage file
}

TEST_F(HeritageFiles, KeyFieldsOfOtherFilesAndTheBuiltInLayout) {
  x_SetFis(rt, 1);
  const std::vector<Value>& all = *descriptors(rt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(heritageAlias(rt, all[1]), "l_");  // C300: a period
  EXPECT_EQ(heritageAlias(rt, all[0]), "");
  EXPECT_EQ(aliasCheck(rt, "l_", 7, Value::chr("2024.02")), "");
  EXPECT_NE(aliasCheck(rt, "l_", 7, Value::chr("2099.01")), "");
  EXPECT_TRUE(eval("VF_SAL_L_('2024.01')").logical());
  EXPECT_FALSE(eval("VF_SAL_XX('L_', '2099.01')").logical());
  // L_ itself: adding an existing period is refused.
  x_SetFis(rt, 2);
  rt.declarePrivate("X_OPER", Value::chr("A"));
  const Value key = (*descriptors(rt))[1];
  EXPECT_NE(heritageOwnKey(rt, key, Value::chr("2024.01")), "");
  EXPECT_EQ(heritageOwnKey(rt, key, Value::chr("2024.09")), "");
  const std::optional<PickLayout> l = heritageLayout(rt, "L_");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->columns.size(), 2u);  // L_00 and L_01; L_08 and L_081 are absent
  EXPECT_FALSE(heritageLayout(rt, "C3"));
}

}  // namespace
}  // namespace qv::definable
