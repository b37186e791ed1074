// Formulas of a definable file: field variables, calculation by condition
// value, initial values, the record's messages, keyed reads of another file
// and the library's changes of other tables, with a second workstation as a
// process of its own.
#include "definable/calc.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/field_vars.h"
#include "definable/registry.h"
#include "platform/os/textfile.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;
using testing::formula;

void c3AndX3(const std::string& dir) {
  testing::catalogueFile(dir, {"t3", "IMPORT", "Import extrase", "", {}});
  testing::catalogueFile(dir, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
  testing::catalogueFile(dir, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
}

class Formulas : public DefinableRun {
 protected:
  void fixtures() override {
    c3AndX3(d.path);
    definitions(
        {field("C3    ", "C", 1), field("C301  ", "N", 12, 2, {{"COND", Value::chr("C3    ")}}),
         field("C302  ", "N", 5, 0, {{"COND", Value::chr("C3    ")}, {"FINI", Value::chr("4")}}),
         field("C303  ", "C", 4), field("C304  ", "C", 6, 0, {{"FG", Value::chr("M")}}),
         field("C3Z1  ", "C", 30), field("C3Z2  ", "T", 30), field("X3    ", "C", 1),
         field("X303  ", "C", 4), field("X305  ", "N", 6, 1)},
        {formula("C301  ", "A", "10/3"), formula("C301  ", "~", "C302+0.5"),
         formula("C302  ", "A", "1"), formula("C303  ", "~", "12"), formula("C304  ", "~", "'X'"),
         formula("C3Z1  ", "~", "IIF(C301>3.5, '** mare', '')"),
         formula("C3Z2  ", "~", "IIF(C302>1, 'fara stele', '')")});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    x_SetFis(rt, 1);
    catchMessages();
    ASSERT_EQ(catcher.end([&] { vars = std::make_unique<FieldVars>(rt, "TEST"); }), "");
    ASSERT_TRUE(vars->ok());
  }
  void TearDown() override { vars.reset(); }
  std::unique_ptr<FieldVars> vars;
};

TEST_F(Formulas, TheConditionFieldChoosesTheFormula) {
  sal_Init(rt);
  EXPECT_EQ(eval("C302").num(), 4);  // initial value
  EXPECT_EQ(eval("C303").str(), "    ");
  sal_FldNoFrm(rt, "INIT", 10);
  eval("C3 := 'A'");
  eval("SAL_CALC1('C', '')");
  EXPECT_EQ(eval("STR(C301, 12, 2)").str(), "        3.33");
  EXPECT_EQ(eval("C302").num(), 1);
  EXPECT_EQ(eval("C304").str(), "X     ");  // padded to the width
  // A number for a code field: reported, the field keeps its value.
  EXPECT_EQ(shown, std::vector<std::string>{"C303   - tip cimp # tip valoare"});
  EXPECT_EQ(eval("C303").str(), "    ");
  EXPECT_EQ(eval("ART_EROARE()").str(), "");

  // "B": the catch-all for C301 (seeing C302's value of this record), no
  // formula for C302, which keeps its value and is marked.
  sal_FldNoFrm(rt, "INIT", 10);
  eval("C3 := 'B'");
  eval("C302 := 3");
  eval("ART_CALCUL('C3')");
  EXPECT_EQ(eval("C301").num(), 3.5);
  EXPECT_EQ(eval("C302").num(), 3);
  EXPECT_EQ(eval("ART_EROARE()").str(), "*** C302 fara frm. de calcul adecvat");
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "*** C302 fara frm. de calcul adecvat");

  // ART_RECALCUL leaves the hand-modifiable C304 alone.
  eval("C304 := 'MANUAL'");
  eval("ART_RECALCUL()");
  EXPECT_EQ(eval("C304").str(), "MANUAL");
}

TEST_F(Formulas, MessagesOfARecordComeByLevel) {
  sal_Init(rt);
  sal_FldNoFrm(rt, "INIT", 10);
  eval("C3Z1 := '** avertisment'");
  eval("C3Z2 := 'fara stele'");
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "*** fara stele;** avertisment");
  EXPECT_EQ(eval("MESAJEROARE(.F.)").str(), "*** fara stele");
  eval("C3Z2 := '* nota'");
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "** avertisment;* nota");
  struct Case {
    int level;
    const char* text;
    bool is;
  } cases[] = {{3, "*** a", true}, {2, "*** a", false}, {2, "** a", true},
               {1, "** a", false}, {1, "* a", true},    {3, "a", false}};
  for (const Case& c : cases) EXPECT_EQ(nivelErr(c.level, c.text), c.is) << c.level << c.text;
}

TEST_F(Formulas, RecordAndVariablesMoveBothWays) {
  sal_Init(rt);
  eval("C3 := 'A'");
  eval("C301 := 12.5");
  eval("SAL_NB_UPD := 999");
  ASSERT_TRUE(h_UseAlias(rt, {"c3"}));
  ASSERT_EQ(coreState(rt).areas.areaOf("c3"), static_cast<int>(eval("X_FIL").num()));
  ASSERT_TRUE(coreState(rt).areas.append().ok());
  ASSERT_TRUE(eval("SAL_WRITE()").logical());
  EXPECT_EQ(eval("c3->NB_UPD").num(), 0);  // 999 wraps
  sal_Init(rt);
  EXPECT_EQ(eval("C301").num(), 0);
  ASSERT_TRUE(eval("SAL_READ()").logical());
  EXPECT_EQ(eval("C301").num(), 12.5);
  EXPECT_EQ(eval("C3").str(), "A");
  EXPECT_EQ(eval("SAL_NB_UPD").num(), 0);
}

TEST_F(Formulas, KeyedReadOfAnotherFile) {
  for (const char* pairs : {"{{'SX3', \"'T'\"}, {'SX303', \"'K1'\"}, {'SX305', '2.5'}}",
                            "{{'SX3', \"'T'\"}, {'SX303', \"'K2'\"}, {'SX305', '7'}}"})
    ASSERT_TRUE(eval(std::string("EXT_ADAUGA('x3', ") + pairs + ")").logical()) << pairs;
  EXPECT_EQ(eval("IMPI('x3', \"'K2  T'\", 'SX305')").num(), 7);
  EXPECT_EQ(eval("IMPI('X3', \"'K9  T'\", 'SX305')").num(), 0);  // the empty value
  EXPECT_TRUE(eval("IMPI('Q1', \"'K1'\", 'SX305')").isNil());    // not registered
  EXPECT_TRUE(eval("IMPI('X3', \"'K1  T'\", 'SNIMIC')").isNil());
  // Through the translation: C303 names this file's key field.
  eval("C303 := 'K1  '");
  EXPECT_EQ(eval("CMPS_EXPR('X305*2', 'CVIMPI')").str(), "ImpI('X3','C303+\"T\"','SX305')*2");
  EXPECT_EQ(eval("&(CMPS_EXPR('X305*2', 'CVIMPI'))").num(), 5);
  EXPECT_EQ(eval("X_INDEX").num(), 1);  // the current file comes back
}

TEST_F(Formulas, LibraryChangesOtherTables) {
  eval("EXT_ADAUGA('x3', 'SX303', \"'A1'\")");
  eval("EXT_ADAUGA('x3', {{'SX303', \"'B1'\"}, {'SX305', '1.5'}})");
  EXPECT_TRUE(eval("EXT_EXISTA('x3', \"'B1'\")").logical());
  EXPECT_FALSE(eval("EXT_EXISTA('x3', \"'C1'\")").logical());
  EXPECT_TRUE(eval("EXT_EXISTA('x3', 'SX305>1')").logical());
  rt.declarePublic("CVAL", Value::num(0));
  EXPECT_EQ(eval("EXT_CIT('x3', \"'B1'\", 'CVAL', 'SX305*2')").num(), 3);
  EXPECT_EQ(rt.getVar("CVAL").num(), 3);
  // EXT_SCR raises the row's counter: another station's stale edit fails.
  const double before = eval("x3->(DBSEEK('B1'), NB_UPD)").num();
  EXPECT_TRUE(eval("EXT_SCR('x3', \"'B1'\", {{'SX305', '9'}})").logical());
  EXPECT_EQ(eval("x3->(DBSEEK('B1'), SX305)").num(), 9);
  EXPECT_EQ(eval("x3->(DBSEEK('B1'), NB_UPD)").num(), before + 1);
  EXPECT_FALSE(eval("EXT_SCR('x3', \"'Z1'\", 'SX305', '1')").logical());
  EXPECT_TRUE(eval("EXT_STERGERE('x3', \"'A'\")").logical());
  EXPECT_FALSE(eval("EXT_EXISTA('x3', \"'A1'\")").logical());
  EXPECT_TRUE(eval("EXT_STERGERE('x3')").logical());
  EXPECT_FALSE(eval("EXT_EXISTA('x3', 'SX305>0')").logical());
}

TEST_F(Formulas, TextImportReusesTheRowsItReplaces) {
  ASSERT_TRUE(writeWholeFile(Env::posix(), d.path + "/IMPORT.TXT",
                             "K1;\"Alfa\";2.5\r\nK2;\"Beta\";7\r\nK3;;1\r\n")
                  .ok());
  vars.reset();
  ASSERT_TRUE(h_UseAlias(rt, {"c3"}));  // shared, as the browse has it
  const std::string import =
      "EXT_FIST_ADAUGARE('t3', \"TFLD(';', 1) <> 'K3'\", {{'C303', \"TFLD(';', 1)\"}, "
      "{'C304', \"TFLD(';', NIL, CHR(34))\"}, {'C301', \"VAL(TFLD(';'))\"}})";
  ASSERT_TRUE(eval(import).logical());
  EXPECT_EQ(eval("c3->(LASTREC())").num(), 2);
  EXPECT_EQ(eval("c3->(DBGOTO(2), SC303 + '|' + SC304 + '|' + STR(SC301, 5, 1))").str(),
            "K2  |Beta  |  7.0");
  EXPECT_EQ(eval("c3->(DBGOTO(1), SC304)").str(), "Alfa  ");
  // Again with replace: the old rows are used again, the file does not grow.
  ASSERT_TRUE(eval(import).logical());
  EXPECT_EQ(eval("c3->(LASTREC())").num(), 2);
  EXPECT_EQ(eval("c3->(DBGOTO(1), DELETED())").logical(), false);
  EXPECT_EQ(eval("c3->(DBGOTO(1), NB_UPD)").num(), 3);  // written, marked, written
  // TFLD outside an import.
  EXPECT_EQ(ends("TFLD(';', 1)"), "1: EROARE: tFLD() nu este apelat din ext_fisT_adaugare()");
}

TEST_F(Formulas, WrongArgumentsEndTheRun) {
  struct Case {
    const char* call;
    const char* end;
  } cases[] = {
      {"EXT_CIT('x3', 'SX303=', 'CVAL', '1')", "parametru cheie/conditie din ext_cit() !"},
      {"EXT_EXISTA('x3', ')')", "parametru cheie/conditie din ext_exista() !"},
      {"EXT_CIT('zz', 'SX303', 'CVAL', '1')", "fisier inexistent zz"},
      {"EXT_CIT('x3', \"'A'\", {{'CVAL'}})",
       "lista de parametri incorecta pentru functia ext_cit() !"},
      {"EXT_SCR('x3', \"'A'\", 'SNIMIC', '1')", "Cimpul SNIMIC nu exista in fisierul x3"},
      {"EXT_EXISTA('x3', '{1}')", "cheie eronata sau fisier extern fara index !"},
  };
  for (const Case& c : cases) EXPECT_EQ(ends(c.call), std::string("1: EROARE: ") + c.end) << c.call;
}

TEST_F(Formulas, ASharedTargetIsChangedOnlyUnderItsLock) {
  eval("EXT_ADAUGA('x3', {{'SX303', \"'A1'\"}, {'SX305', '1'}})");
  ASSERT_TRUE(coreState(rt).areas.close(coreState(rt).areas.areaOf("x3")).ok());
  // This station has x3 open shared, as a browse would.
  ASSERT_TRUE(h_UseAlias(rt, {"x3"}, nullptr, "S"));
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("x3"));
  ASSERT_TRUE(t && !t->exclusive());
  auto otherChanges = [&](const std::string& value) {
    return coretest::inOtherStation<testing::Station>(d.path, [&](testing::Station& b) {
      if (!h_UseAlias(b.rt, {"x3"}, nullptr, "S")) return false;
      return b.eval("EXT_SCR('x3', \"'A1'\", 'SX305', '" + value + "')").logical();
    });
  };
  // Unlocked: the other station writes, and the row's counter moves on, so
  // an edit begun here before is seen to be stale.
  const double counter = eval("x3->(DBSEEK('A1'), NB_UPD)").num();
  EXPECT_EQ(otherChanges("5"), 0);
  EXPECT_EQ(eval("x3->(DBGOTO(RECNO()), DBSEEK('A1'), SX305)").num(), 5);
  EXPECT_EQ(eval("x3->(DBSEEK('A1'), NB_UPD)").num(), counter + 1);
  // Locked here: the other station is refused after its retries; the row
  // keeps its value.
  ASSERT_TRUE(t->lockRecord().ok());
  EXPECT_EQ(otherChanges("6"), 1);
  EXPECT_EQ(eval("x3->(DBGOTO(RECNO()), SX305)").num(), 5);
  (void)t->unlockAll();
}

}  // namespace
}  // namespace qv::definable
