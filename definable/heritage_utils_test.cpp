// The small formula functions and the correction run of team sheets.
#include "definable/heritage_utils.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::field;

// Drives the functions through the formula evaluator over two small catalogued files, contracts in
// c3 and team sheets in t_. SetUp opens both tables, tests then append rows with add or member,
// and the record numbers used with DBGOTO follow from the order of those calls. Messages collect
// in shown, which a test clears before it checks a second run.
class HeritageUtils : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3", "T_"}; }
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303"}});
    testing::catalogueFile(d.path, {"t_", "TEAM", "Formatii", "Formatie", {"ST_01", "ST_G60"}});
    definitions({field("C3    ", "C", 1), field("C303  ", "C", 4), field("T_    ", "C", 1),
                 field("T_01  ", "C", 4), field("T_G33 ", "N", 10, 2), field("T_G34 ", "N", 2),
                 field("T_G35 ", "N", 10, 2), field("T_G36 ", "N", 10, 2),
                 field("T_G60 ", "C", 4)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    openDataFiles({"c3", "t_"});
  }
  // Writes one record by column name and flushes it. A failed ASSERT leaves just this helper, so
  // the calling test goes on.
  void add(const char* alias, const schema::Row& row) {
    table::Table* t = area(alias);
    ASSERT_TRUE(t->append().ok());
    for (const auto& [k, v] : row) ASSERT_TRUE(t->put(t->fieldPos(k), v).ok()) << k;
    ASSERT_TRUE(t->flush().ok());
  }
  // A team-sheet row: key, row type, formation, ordinal, total, share.
  void member(const char* key, const char* type, const char* group, int ordinal, double share) {
    // ST_G36 starts at -1, a value the correction does not produce here, so a row it rewrote can
    // be told from one it left alone.
    add("t_", {{"ST_01", Value::chr(key)},
               {"ST_", Value::chr(type)},
               {"ST_G60", Value::chr(group)},
               {"ST_G34", Value::num(ordinal)},
               {"ST_G33", Value::num(100)},
               {"ST_G35", Value::num(share)},
               {"ST_G36", Value::num(-1)}});
  }
};

TEST_F(HeritageUtils, SmallFunctions) {
  EXPECT_TRUE(eval("_()").logical());
  setenv("SECTIA", "S7", 1);
  EXPECT_EQ(eval("UT()").str(), "S7");
  rt.setVar("nL", Value::num(0));
  rt.setVar("cP", Value::chr(""));
  // The two @ arguments are passed by reference: the length and the prefix come back in nL and cP.
  EXPECT_TRUE(eval("FALIAS('->SC301', @nL, @cP)").logical());
  EXPECT_EQ(rt.getVar("nL").num(), 3);
  EXPECT_EQ(rt.getVar("cP").str(), "->S");
  EXPECT_FALSE(eval("FALIAS('->C301', @nL, @cP)").logical());
  EXPECT_EQ(eval("VER_SALLIB()").str(), "3.1");
}

TEST_F(HeritageUtils, KeysOfTheCurrentAreaAndDuplicates) {
  add("c3", {{"SC303", Value::chr("K1")}});
  add("c3", {{"SC303", Value::chr("K2")}});
  add("c3", {{"SC303", Value::chr("K2")}});
  // The key comes back at the field's width of 4, hence the two blanks.
  EXPECT_EQ(eval("c3->(DBGOTO(1), INDVAL(1))").str(), "K1  ");
  // c3 is catalogued with one index, so order 5 does not exist.
  EXPECT_TRUE(eval("c3->(INDVAL(5))").isNil());
  // Editing record 1: K1 is its own key, K2 belongs to others.
  EXPECT_FALSE(eval("c3->(DBGOTO(1), SAL_CHDUBLA('K1', 1, '', 'M'))").logical());
  // When adding, the current record counts too, so its own K1 is a duplicate.
  EXPECT_TRUE(eval("c3->(DBGOTO(1), SAL_CHDUBLA('K1', 1, '', 'A'))").logical());
  EXPECT_TRUE(eval("c3->(DBGOTO(1), SAL_CHDUBLA('K2', 1, '', 'M'))").logical());
  // Record 2 holds K2, record 3 is the other one after it.
  EXPECT_TRUE(eval("c3->(DBGOTO(2), SAL_CHDUBLA('K2', 1, 'c3', 'M'))").logical());
  EXPECT_FALSE(eval("c3->(DBGOTO(2), SAL_CHDUBLA('K9', 1, 'c3', 'A'))").logical());
  EXPECT_EQ(eval("c3->(RECNO())").num(), 2);  // the record came back
  // SAL_VFCODE with a check formula.
  EXPECT_TRUE(eval("c3->(SAL_VFCODE('K2', \"SC303 = 'K2'\"))").logical());
  EXPECT_FALSE(eval("c3->(SAL_VFCODE('K9', ''))").logical());
  // K2 is found, but the check formula cannot be parsed, which ends the run at level 1.
  EXPECT_EQ(ends("c3->(SAL_VFCODE('K2', '1 +'))"),
            "1: EROARE: sintaxa eronata in parametrul 'Verificare articol gasit' din sal_vfcode()");
}

TEST_F(HeritageUtils, CorrectionOfTeamSheets) {
  // File 1 is c3, whose code begins with C, so the run refuses it.
  x_SetFis(rt, 1);
  add("c3", {{"SC303", Value::chr("K1")}});
  EXPECT_FALSE(eval("FIS_CORECTIE()").logical());
  EXPECT_EQ(shown, std::vector<std::string>{"Tip fisier eronat"});
  EXPECT_EQ(eval("c3->(LASTREC())").num(), 1);

  shown.clear();
  x_SetFis(rt, 2);
  member("a1", " ", "A", 3, 10);  // before the closing member: 0
  member("a2", " ", "A", 3, 20);
  member("at", "T", "A", 0, 0);  // an earlier total row goes
  member("a3", " ", "A", 3, 5);  // closes A: 100 - (30 + 5)
  member("b1", " ", "B", 2, 1);  // B never closes
  EXPECT_TRUE(eval("FIS_CORECTIE()").logical());
  EXPECT_EQ(shown, std::vector<std::string>{"*** Eroare formatie: B"});
  std::string out;
  table::Table* t = area("t_");
  // Going by record number shows the deleted total row as well; the star marks it, and its ST_G36
  // still has the -1 it was added with.
  for (std::uint32_t r = 1; r <= t->lastRec(); ++r)
    if (t->goTo(r).ok())
      out += trimBlanks(t->get(t->fieldPos("ST_01")).str()) + (t->deleted() ? "*" : "") + "=" +
             std::to_string(static_cast<int>(t->get(t->fieldPos("ST_G36")).num())) + " ";
  EXPECT_EQ(out, "a1=0 a2=0 at*=-1 a3=65 b1=0 ");
}

}  // namespace
}  // namespace qv::definable
