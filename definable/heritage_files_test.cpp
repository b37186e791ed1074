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
#include "definable/nomenclature_aliases.h"
#include "definable/registry.h"
#include "platform/term/keys.h"
#include "scripts/testing/test_screen.h"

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

// The demo catalogues its own "l_" (the company's VAT status by period):
// the groups G_ stand for every heritage file here.
class HeritageFiles : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3", "G_"}; }
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC312"}});
    testing::catalogueFile(d.path, {"g_", "GRUPET", "Grupe", "Grupa", {"SG_12"}});
    definitions({field("C3    ", "C", 1), field("C312  ", "C", 4), field("G_    ", "C", 1),
                 field("G_02  ", "C", 4), field("G_12  ", "C", 4), field("G_121 ", "C", 20)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    openDataFiles({"c3", "g_"});
    add("g_", "SG_12", "G1");
    add("g_", "SG_12", "G2");
    add("c3", "SC312", "G1");
  }
  void add(const char* alias, const char* column, const char* value) {
    table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf(alias));
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos(column), Value::chr(value)).ok());
    ASSERT_TRUE(t->flush().ok());
  }
};

TEST_F(HeritageFiles, AGroupInUseIsNotDeleted) {
  x_SetFis(rt, 2);
  EXPECT_FALSE(eval("g_->(DBGOTO(1), VAL_DEL())").logical());
  EXPECT_EQ(shown, std::vector<std::string>{"Grupa existenta in Contracte test"});
  shown.clear();
  EXPECT_TRUE(eval("g_->(DBGOTO(2), VAL_DEL())").logical());
  EXPECT_TRUE(shown.empty());
  x_SetFis(rt, 1);
  EXPECT_TRUE(eval("c3->(DBGOTO(1), VAL_DEL())").logical());  // not a heritage file
}

// F1 on a group field: the built-in layout lists every group, its name
// column searched as contained text (nothing typed there at the start).
TEST_F(HeritageFiles, TheBuiltInPickListShowsEveryGroup) {
  auto screen = std::make_unique<scripts::testing::RecordingScreen>(rt);
  scripts::testing::OpenAccess access(rt);
  x_SetFis(rt, 1);
  screen->vb->keys({key::Esc});
  EXPECT_FALSE(eval("HLP_SAL_G_()").logical());
  EXPECT_EQ(screen->vb->scriptLeft(), 0u);
  ASSERT_FALSE(screen->screens.empty());
  const std::string& list = screen->screens.front();
  EXPECT_NE(list.find("G1"), std::string::npos) << list;
  EXPECT_NE(list.find("G2"), std::string::npos) << list;
  EXPECT_EQ(list.find("$"), std::string::npos) << list;
}

TEST_F(HeritageFiles, KeyFieldsOfOtherFilesAndTheBuiltInLayout) {
  x_SetFis(rt, 1);
  const std::vector<Value>& all = *descriptors(rt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(heritageAlias(rt, all[1]), "g_");  // C312: a group
  EXPECT_EQ(heritageAlias(rt, all[0]), "");
  EXPECT_EQ(heritageMenuFile(rt, all[1]), "G_");  // F2: the groups' help windows
  EXPECT_EQ(heritageMenuFile(rt, all[0]), "");
  EXPECT_FALSE(heritageFixedKey(rt, all[1]));  // only the period of L_ stays
  EXPECT_EQ(aliasCheck(rt, "g_", 4, Value::chr("G2")), "");
  EXPECT_NE(aliasCheck(rt, "g_", 4, Value::chr("G9")), "");
  EXPECT_TRUE(eval("VF_SAL_G_('G1')").logical());
  EXPECT_FALSE(eval("VF_SAL_XX('G_', 'G9')").logical());
  // G_ itself: adding an existing group is refused.
  x_SetFis(rt, 2);
  rt.declarePrivate("X_OPER", Value::chr("A"));
  const Value key = (*descriptors(rt))[2];
  EXPECT_NE(heritageOwnKey(rt, key, Value::chr("G1")), "");
  EXPECT_EQ(heritageOwnKey(rt, key, Value::chr("G7")), "");
  const std::optional<PickLayout> l = heritageLayout(rt, "G_");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->columns.size(), 3u);
  EXPECT_FALSE(heritageLayout(rt, "N_"));  // none of its columns exists here
  EXPECT_FALSE(heritageLayout(rt, "C3"));
}

}  // namespace
}  // namespace qv::definable
