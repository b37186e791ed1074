// The template engine's formula sections: the reader's structure rules and
// their messages, the block runner (skip mode, abandon), the posting rows
// into cexp1 with their rounding, units, centres and hooks, the caches, a
// missing type and a flagged one (a real process ending with level 1).
#include <gtest/gtest.h>

#include "core/interaction.h"
#include "core/schema_build.h"
#include "core/submemo_port.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/formula_section.h"
#include "scripts/doctypes/process.h"
#include "scripts/doctypes/section_runner.h"
#include "scripts/doctypes/sections.h"

namespace qv::doctypes {
namespace {

using testing::DocTypes;

// Packs one section's text into a fresh container string, the form addType takes its sections in.
// A refused put fails the test but still returns the string.
std::string sectionDescr(const char* name, const std::string& text) {
  std::string c;
  EXPECT_TRUE(subMemoPut(c, name, text));
  return c;
}

// Runs checkSection over small texts and joins reason and position into the message a user would
// read. The cases cover too few expressions, an empty obligatory one, a #DACA without its
// parameter, and indentation that is off by one space, returns to the margin after a header, or
// starts too deep. The last two texts must pass: a posting row continued after ";", and nested
// blocks.
TEST(FormulaSections, CheckMessagesAndPositions) {
  Runtime rt;
  struct Case {
    SectionKind kind;
    std::string text;
    std::string want;  // "" = valid
  } cases[] = {
      {SectionKind::Validation, "# X:=1\r\nX:=2\r\n",
       "linie de expresii in formule de validare. Pag:  1, linia:  2"},
      {SectionKind::Posting, "'MR';'T';'1';DATE();'x';'371';'401'\r\n",
       "numar insuficient de expresii. Pag:  1, linia:  1"},
      {SectionKind::Posting, "// cap\r\n'MR';'T';'1';DATE();'x';;'401';1\r\n",
       "expresie vida. Pag:  1, linia:  2, expr:  6"},
      {SectionKind::Validation, "#RIND\r\n    #DACA \r\n",
       "#DACA  fara parametru. Pag:  1, linia:  2"},
      {SectionKind::Validation, "#RIND\r\n   # X:=1\r\n", "structura. Pag:  1, linia:  2"},
      {SectionKind::Validation, "#RIND\r\n    # X:=1\r\n# Y:=2\r\n",
       "de structura. Pag:  1, linia:  3"},
      {SectionKind::Validation, "    #RIND\r\n", "structura. Pag:  1, linia:  1"},
      {SectionKind::Init, "# X:=1; Y:=(2\r\n", "de sintaxa. Pag:  1, linia:  1, expr:  2"},
      {SectionKind::Posting,
       "'MR';'T';'1';DATE();\r\n   'x';'371';'401';1 // comment\r\n#ABANDON\r\n", ""},
      {SectionKind::Validation, "#INCEPUT\r\n    #DACA X>0\r\n        #ABANDON\r\n\r\n#RIND\r\n",
       ""},
  };
  for (const Case& c : cases) {
    std::optional<SectionError> e = checkSection(rt, c.text, c.kind);
    EXPECT_EQ(e ? e->reason + errorPosition(*e) : "", c.want) << c.text;
  }
  // A line 101 is on page 2.
  SectionError far{"structura.", 101, 0};
  EXPECT_EQ(errorPosition(far, "MR   NIR  "), " Tip doc:MR   NIR  , pag:  2, linia:  1");
}

TEST(FormulaSections, CentreRule) {
  // The first list holds the account prefixes that take the centre, the second those that do not.
  // Exclusion wins: 6091 begins with the included "6" but also with "609", so it gets none.
  Value lists = Value::array(
      {Value::array({Value::chr("6"), Value::chr("7")}), Value::array({Value::chr("609")})});
  EXPECT_EQ(centreOf("6021       ", "   ", lists, "C1", false), "C1");
  EXPECT_EQ(centreOf("6091       ", "   ", lists, "C1", false), "");   // excluded
  EXPECT_EQ(centreOf("401        ", "   ", lists, "C1", false), "");   // not included
  EXPECT_EQ(centreOf("6021       ", "BUC", lists, "C1", false), "");   // a quantity side
  EXPECT_EQ(centreOf("6021       ", "BUC", lists, "C1", true), "C1");  // CENTRU_UM
  // A list variable that is not an array gives no centre instead of stopping the run.
  EXPECT_EQ(centreOf("6021       ", "   ", Value(), "C1", false), "");
}

// Fixture for formulas run through the workstation as TDOC_ calls, with the messages they tell
// collected for comparison.
class Engine : public testing::Messages {
 protected:
  // The posting work table, open exclusively as cexp1.
  table::Table& workTable() {
    const std::string file = d.path + "/EXPMAN01.DBF";
    Status made = table::Table::create(Env::posix(), file, schema::structureOf("cexp"));
    EXPECT_TRUE(made.ok()) << made.toString();
    auto& areas = coreState(ws->rt).areas;
    // The table opens in a free area and the caller's area is selected again afterwards. The
    // pointer has to be taken before that switch, because areas.table() answers for the current
    // area.
    const int caller = areas.current();
    areas.select(areas.firstFree());
    EXPECT_TRUE(areas.use(file, "cexp1", {true, false}).ok());
    table::Table* t = areas.table();
    areas.select(caller);
    return *t;
  }
  Value eval(const std::string& f) { return ws->eval(f); }
};

TEST_F(Engine, InitialisationAndValidationBlocks) {
  addType("MR", "I1", "A", sectionDescr(kInit, "# INI1:=INI1+1\r\n"));
  addType("MR", "I2", "A", sectionDescr(kInit, "#INCEPUT\r\n    # INI2:=INI2+1\r\n"));
  // SEEN stands at the same depth as #DACA, so it is the row after the condition: it counts the
  // runs that were not abandoned.
  addType("MR", "V1", "A",
          sectionDescr(kValidation,
                       "#RIND\r\n    #DACA X>0\r\n        #ABANDON\r\n    # SEEN:=SEEN+1\r\n"));
  ws->rt.declarePublic("INI1", Value::num(0));
  ws->rt.declarePublic("INI2", Value::num(0));
  ws->rt.declarePublic("SEEN", Value::num(0));
  // The key says "MRC" while the type is stored under "MR", and it is still found.
  EXPECT_TRUE(eval("TDOC_INIPROCESS('MRC  I1   ', '#INCEPUT', {})").logical());
  EXPECT_TRUE(eval("TDOC_INIPROCESS('MR   I2   ', '#INCEPUT', {})").logical());
  EXPECT_EQ(ws->rt.getVar("INI1").num(), 1);  // no headers: one #RIND block, run
  EXPECT_EQ(ws->rt.getVar("INI2").num(), 0);  // only #INCEPUT: never run
  // -1 and 0 skip the #ABANDON and return true, raising SEEN to 2; 1 and 5 abandon and return
  // false.
  for (int x : {-1, 0, 1, 5}) {
    ws->rt.setVar("X", Value::num(x));
    EXPECT_EQ(eval("TDOC_VALPROCESS('MR   V1   ', '#RIND', {})").logical(), x <= 0) << x;
  }
  EXPECT_EQ(ws->rt.getVar("SEEN").num(), 2);  // the abandon stops the rows after it
  // A missing block of an existing type is silent.
  EXPECT_TRUE(eval("TDOC_VALPROCESS('MR   V1   ', '#SFIRSIT', {})").logical());
  // Checked before the missing types below, which add their own three messages.
  EXPECT_TRUE(messages.empty());
  // A missing type (owner decision): INI true, VAL false, CNT 0, and a message each.
  EXPECT_TRUE(eval("TDOC_INIPROCESS('MR   NU   ', '#INCEPUT', {})").logical());
  EXPECT_FALSE(eval("TDOC_VALPROCESS('MR   NU   ', '#RIND', {})").logical());
  EXPECT_EQ(eval("TDOC_CNTPROCESS('MR   NU   ', '#RIND', {})").num(), 0);
  EXPECT_EQ(messages, std::vector<std::string>(3, "Tip document inexistent:MR   NU   "));
}

TEST_F(Engine, PostingRowsAndTheirHooks) {
  // Both commands append to HOOKS, so the final string shows their order and what the row already
  // held when they ran.
  ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "gcmd",
                               {{{"COD", Value::chr("CEXP1")},
                                 {"DESCH", Value::logical(true)},
                                 {"CMD", Value::memo("HOOKS:=HOOKS+'1'+cexp1->UMDB")}},
                                {{"COD", Value::chr("CEXP1R")},
                                 {"DESCH", Value::logical(true)},
                                 {"CMD", Value::memo("HOOKS:=HOOKS+'R'+STR(cexp1->VAL,6,3)")}}})
                  .ok());
  // Four rows, of which two are posted. 0.004 without a unit is 0.00 at two decimals, and the
  // third row has neither account. The last one continues on a second line and leaves expressions
  // 10 and 11 empty, which is allowed there.
  const std::string posting =
      "#RIND\r\n"
      "    'MR';'NIR';'1';DATE();'x';'3710000000 BUC';'401';1.2345\r\n"
      "    'MR';'NIR';'1';DATE();'zero';'371';'401';0.004\r\n"
      "    'MR';'NIR';'1';DATE();'fara conturi';'';'';100\r\n"
      "    'MR';'NIR';'1';DATE();'doua';'6021';\r\n"
      "        '401';12.345;'Titlu';;;'C9'\r\n";
  addType("MR", "NIR", " ", sectionDescr(kPosting, posting));
  table::Table& t = workTable();
  Runtime& rt = ws->rt;
  rt.declarePublic("HOOKS", Value::chr(""));
  rt.declarePublic("X_SUBOP", Value::chr("MR-R"));
  rt.declarePublic("CEXP_CENTRU", Value::chr("C1"));
  rt.declarePublic("CEXP_CENTUM", Value::logical(false));
  // Debit accounts under "6" take the centre; the credit lists are empty, so a credit centre can
  // come only from the row itself.
  rt.declarePublic("CEXP_CENTDB", Value::array({Value::array({Value::chr("6")}), Value::array()}));
  rt.declarePublic("CEXP_CENTCR", Value::array({Value::array(), Value::array()}));
  EXPECT_EQ(eval("TDOC_CNTPROCESS('MRC  NIR  ', '#RIND', {})").num(), 2);
  // Reads as "1BUC", "R 1.235", "1   ", "R12.350": CEXP1 then CEXP1R for one row before the next,
  // with unit and rounded value already in place.
  EXPECT_EQ(rt.getVar("HOOKS").str(), "1BUCR 1.2351   R12.350");
  ASSERT_EQ(t.lastRec(), 2u);
  (void)t.goTop();
  // The debit text '3710000000 BUC' is split into an eleven-character account and the unit after
  // it.
  EXPECT_EQ(t.get(t.fieldPos("CONTDB")).str(), "3710000000 ");
  EXPECT_EQ(t.get(t.fieldPos("UMDB")).str(), "BUC");
  EXPECT_EQ(t.get(t.fieldPos("UMCR")).str(), "   ");
  // With a unit the value keeps three decimals: 1.2345 becomes 1.235.
  EXPECT_DOUBLE_EQ(t.get(t.fieldPos("VAL")).num(), 1.235);
  EXPECT_EQ(t.get(t.fieldPos("NRJUR")).str(), "MR   ");
  (void)t.skip(1);
  EXPECT_DOUBLE_EQ(t.get(t.fieldPos("VAL")).num(), 12.35);  // no unit: 2 decimals
  EXPECT_EQ(t.get(t.fieldPos("TITDB")).str().substr(0, 5), "Titlu");
  EXPECT_EQ(t.get(t.fieldPos("CENTDB")).str(), "C1         ");  // the rule: 6021 included
  EXPECT_EQ(t.get(t.fieldPos("CENTCR")).str(), "C9         ");  // expression 12
  // The caller's table is selected again.
  EXPECT_NE(coreState(rt).areas.alias(), "cexp1");
}

TEST_F(Engine, PostingCacheKeepsSixThenCutsToFive) {
  for (int i = 1; i <= 7; ++i)
    addType("MR", "C" + std::to_string(i), " ", sectionDescr(kPosting, "# X:=1\r\n"));
  workTable();
  // The local value and the public CACHE share one array, so keys() sees the entries the calls
  // add.
  Value cache = Value::array();
  ws->rt.declarePublic("CACHE", cache);
  auto keys = [&] {
    std::string s;
    for (const Value& e : cache.arrayRef()->items)
      s += rtrimBlanks(e.arrayRef()->items[0].str()) + " ";
    return s;
  };
  for (int i = 1; i <= 6; ++i)
    eval("TDOC_CNTPROCESS('MR   C" + std::to_string(i) + "   ', '#RIND', CACHE)");
  EXPECT_EQ(keys(), "MR   C1 MR   C2 MR   C3 MR   C4 MR   C5 MR   C6 ");
  // The seventh type goes in front and the list is cut to five from its end, so C5 and C6 drop out
  // while the older C1 stays.
  eval("TDOC_CNTPROCESS('MR   C7   ', '#RIND', CACHE)");
  EXPECT_EQ(keys(), "MR   C7 MR   C1 MR   C2 MR   C3 MR   C4 ");
}

TEST_F(Engine, AFlaggedTypeEndsTheRunWithLevelOne) {
  // The formula itself is valid; the "X" in the flag text alone ends the run.
  addType("MR", "BAD", "A", sectionDescr(kValidation, "# X:=1\r\n"), " X        ");
  EXPECT_EQ(ws->catcher.end([&] { eval("TDOC_VALPROCESS('MR   BAD  ', '#RIND', {})"); }),
            "1: EROARE: structura sau sintaxa incorecta. Document: MR   BAD  ");
  // A real process: the run ends with exit level 1.
  int code = testing::otherStation(d.path, [](testing::Workstation& b) {
    // Without the hook the end is no longer caught, so the process really exits and its code can
    // be read.
    coreState(b.rt).endHook = nullptr;
    (void)b.eval("TDOC_VALPROCESS('MR   BAD  ', '#RIND', {})");
    return true;
  });
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace qv::doctypes
