// Operations over a definable file through OP_SAL: the question and its
// default, the start and end formulas, the record pass and its stages,
// faulty records in batch and interactive runs, a definition gone between
// menu and run, one record operation, and the tables given back.
#include "definable/file_entry.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/operation_ui.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;

// Each pair in opers is a stage number and its formula text, so {2, "C301 := 7"} fills OPER2.
// OPER1 is evaluated once before the record pass, OPER2 to OPER5 call for the pass itself, and
// OPER6 is evaluated once after it. In tipf, "-" drops the question and "D" makes Yes its default.
schema::Row op(const char* ord, const char* nr, const char* name, const char* tipf,
               std::vector<std::pair<int, const char*>> opers) {
  schema::Row r = {{"FIS", Value::chr("C3")},  {"ORD", Value::chr(ord)},
                   {"NR", Value::chr(nr)},     {"DENUM", Value::chr(name)},
                   {"TIPF", Value::chr(tipf)}, {"EXPL1", Value::chr("Recalculeaza valorile")}};
  for (const auto& [n, text] : opers) r.push_back({"OPER" + std::to_string(n), Value::chr(text)});
  return r;
}

// FILV holds a formula text, not a plain value, so the inner quotes are needed to make K3 a text
// constant.
schema::Row filtered(schema::Row r) {
  r.push_back({"FILC", Value::chr("C303")});
  r.push_back({"FILV", Value::chr("'K3'")});
  return r;
}

class SalOperations : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    definitions({field("C3    ", "C", 1), field("C301  ", "N", 8, 2),
                 field("C303  ", "C", 4, 0, {{"TG", Value::chr("Cod")}}), field("C304  ", "C", 2),
                 field("C3Z1  ", "C", 20), field("X3    ", "C", 1), field("X303  ", "C", 4)});
    // The two rows with a blank ORD are the start and end formulas, counted in NS and NE. The
    // start formula must not end in .F., because that result stops the run before its operation;
    // hence the closing .T. in its list.
    ASSERT_TRUE(
        schema::fillRows(
            Env::posix(), d.path, "tfl",
            {op(" ", "01", "Inceput", "", {{1, "(NS := NS + 1, .T.)"}}),
             op(" ", "02", "Sfirsit", "", {{1, "NE := NE + 1"}}),
             op("1", "01", "Fara articole", "-",
                {{1, "(N1 := N1 + 1, X_ARTCALC := .F.)"},
                 {2, "N2 := N2 + 1"},
                 {6, "N6 := N6 + 1"}}),
             op("1", "02", "Crestere", "-",
                {{2, "IIF(C303 = 'K2', SAL_OPMODE := 'R', C301 := C301 + 1)"}}),
             op("1", "03", "Intrebare", "", {{2, "C301 := 100"}}),
             op("1", "04", "Intrebare Da", "D", {{2, "C301 := 100"}}),
             op("1", "05", "<ascunsa>", "-", {{2, "C301 := 50"}}),
             op("1", "06", "Verificare", "-", {{2, "C3Z1 := IIF(C303 = 'K2', '  ', 'gresit')"}}),
             filtered(op("1", "07", "Filtru", "-", {{2, "C301 := 7"}}))})
            .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    RecordsUiHooks records;
    records.refuse = [this](const std::vector<std::string>&) {
      shown.emplace_back("ACCES INTERZIS");
    };
    setRecordsUiHooks(rt, records);
    SalUi ui;
    // Keeps the title, the first and last line and the default of each question as one text. The
    // value of answer decides whether the operation goes on, so a test sets it before the call.
    ui.ask = [this](const std::string& title, const std::vector<std::string>& lines, bool yes) {
      asked.push_back(title + "|" + lines.front() + "|" + lines.back() + (yes ? "|Da" : "|Nu"));
      return answer;
    };
    ui.notice = [](const std::string&, const std::string&) {};
    setSalUi(rt, ui);
    for (const char* v : {"NS", "NE", "N1", "N2", "N6"}) rt.declarePublic(v, Value::num(0));
    x_SetFis(rt, 1);
    openDataFiles({"c3"});
    // The column values are formula texts too, hence the quotes within quotes around the key. Each
    // record starts with C301 = 1 and a counter of 0, so an untouched file reads "K1=1/0 K2=1/0
    // K3=1/0 " in rows().
    for (const char* key : {"K1", "K2", "K3"})
      ASSERT_TRUE(
          eval(std::string("EXT_ADAUGA('c3', {{'SC303', \"'") + key + "'\"}, {'SC301', '1'}})")
              .logical());
  }
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  // "key=value/counter" of each row in record order.
  std::string rows() {
    std::string out;
    table::Table* t = c3();
    // Goes by record number, whatever order is set, and leaves the table on its last record. A
    // test that needs a certain current record must position it after calling this.
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      (void)t->goTo(r);
      out += trimBlanks(t->get(t->fieldPos("SC303")).str()) + "=" +
             std::to_string(static_cast<int>(t->get(t->fieldPos("SC301")).num())) + "/" +
             std::to_string(static_cast<int>(t->get(t->fieldPos("NB_UPD")).num())) + " ";
    }
    return out;
  }
  double num(const char* var) { return rt.getVar(var).num(); }
  std::vector<std::string> asked;
  bool answer = true;
};

TEST_F(SalOperations, AFirstFormulaCanSkipTheRecordPass) {
  // OPER1 sets X_ARTCALC to .F., which is read after that formula and before the pass. OPER2 is
  // therefore not run although it is filled in, while OPER6 still is: N1 = 1, N2 = 0, N6 = 1.
  EXPECT_TRUE(eval("OP_SAL('O', '01')").logical());
  EXPECT_EQ(num("N1"), 1);
  EXPECT_EQ(num("N2"), 0);
  EXPECT_EQ(num("N6"), 1);
  // The start and end formulas ran around it; no question ("-").
  EXPECT_EQ(num("NS"), 1);
  EXPECT_EQ(num("NE"), 1);
  EXPECT_TRUE(asked.empty());
}

TEST_F(SalOperations, AFormulaKeepsOneRecordWhileTheOthersAreRewritten) {
  // On K2 the formula sets SAL_OPMODE to 'R' and leaves C301 alone, so the record keeps 1/0. K3
  // comes later and is still rewritten to 2/1, so the setting must not carry over to the next
  // record.
  EXPECT_TRUE(eval("OP_SAL('O', '02')").logical());
  EXPECT_EQ(rows(), "K1=2/1 K2=1/0 K3=2/1 ");
  // The file is given back open, unlocked, as it was; tfl closed again.
  ASSERT_NE(c3(), nullptr);
  // The call took the file lock itself, so it must release it. The table was open beforehand and
  // stays open, while tfl was opened by the call and goes.
  EXPECT_FALSE(c3()->fileLocked());
  EXPECT_EQ(coreState(rt).areas.areaOf("tfl"), 0);
}

TEST_F(SalOperations, TheQuestionAndItsDefault) {
  answer = false;
  // A refused question returns false before the log record and the pass, so neither values nor
  // counters change.
  EXPECT_FALSE(eval("OP_SAL('O', '03')").logical());
  EXPECT_EQ(rows(), "K1=1/0 K2=1/0 K3=1/0 ");  // " Nu ": nothing ran
  answer = true;
  EXPECT_TRUE(eval("OP_SAL('O', '04')").logical());
  EXPECT_EQ(rows(), "K1=100/1 K2=100/1 K3=100/1 ");
  EXPECT_EQ(asked, (std::vector<std::string>{"Contracte test|Intrebare|Executati ?|Nu",
                                             "Contracte test|Intrebare Da|Executati ?|Da"}));
  // The no-question flag asks nothing either.
  EXPECT_TRUE(eval("OP_SAL('O', '03', .T.)").logical());
  // Operation 03 has no "-" option, so only the flag can have kept the list at the two earlier
  // questions.
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(SalOperations, AHiddenOperationStillRunsByItsNumber) {
  // The definition is looked up by ORD and NR; the name in angle brackets has no part in it.
  EXPECT_TRUE(eval("OP_SAL('O', '05')").logical());
  EXPECT_EQ(rows(), "K1=50/1 K2=50/1 K3=50/1 ");
}

TEST_F(SalOperations, FaultyRecordsAreCountedOrCollectedInBatch) {
  // The formula leaves a text in C3Z1 for K1 and K3 and blanks for K2, which gives the count of 2.
  // Faulty records do not make the operation itself fail: the result is still true.
  EXPECT_TRUE(eval("OP_SAL('O', '06')").logical());
  EXPECT_EQ(shown,
            std::vector<std::string>{"Nr. articole cu erori/avertismente in Contracte test:   2"});
  shown.clear();
  // With APELBAT on, nothing is shown; the run adds one entry of file code, file title and number
  // of faulty records to APELBATERR.
  rt.declarePublic("APELBAT", Value::logical(true));
  rt.declarePublic("APELBATERR", Value::array(std::vector<Value>{}));
  EXPECT_TRUE(eval("OP_SAL('O', '06')").logical());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(eval("LEN(APELBATERR)").num(), 1);
  EXPECT_EQ(
      eval("APELBATERR[1][1] + '|' + APELBATERR[1][2] + '|' + STR(APELBATERR[1][3], 1)").str(),
      "C3|Contracte test|2");
}

TEST_F(SalOperations, ADefinitionGoneBetweenMenuAndRun) {
  // The missing definition is noticed only after the data file has been opened and locked, so the
  // unlocked state checked at the end shows that this path cleans up too.
  EXPECT_FALSE(eval("OP_SAL('O', '77')").logical());
  EXPECT_EQ(shown, std::vector<std::string>{"Modificari de alt utilizator. Operatie abandonata !"});
  // An unknown mode is refused earlier, before any table is opened.
  EXPECT_FALSE(eval("OP_SAL('X', '01')").logical());
  EXPECT_EQ(shown.back(), "Apel op_sal ERONAT !");
  EXPECT_EQ(rows(), "K1=1/0 K2=1/0 K3=1/0 ");
  EXPECT_FALSE(c3()->fileLocked());
}

TEST_F(SalOperations, AFieldFilterLimitsThePass) {
  // Operation 07 is limited to C303 = 'K3' by its field filter.
  EXPECT_TRUE(eval("OP_SAL('O', '07')").logical());
  // The counters matter as much as the values: K1 and K2 stay at 0, so they were not rewritten
  // even with unchanged contents.
  EXPECT_EQ(rows(), "K1=1/0 K2=1/0 K3=7/1 ");
}

TEST_F(SalOperations, OneRecordOperationOnTheCurrentRecord) {
  // Record 2 is K2, the only one that may change below.
  eval("c3->(DBGOTO(2))");
  eval("X_SETFIS(1)");
  EXPECT_TRUE(eval("SAL_CALCA('04')").logical());
  // Here the operation's name is the title and the explanation is the last line, unlike the
  // question of OP_SAL, which has the file's title and ends in "Executati ?".
  EXPECT_EQ(asked, std::vector<std::string>{"Intrebare Da||Recalculeaza valorile|Da"});
  EXPECT_EQ(rows(), "K1=1/0 K2=100/1 K3=1/0 ");
  EXPECT_TRUE(c3()->lockedRecords().empty());
  // A missing definition is reported, yet SAL_CALCA still returns true, so the message is what
  // tells the two cases apart.
  EXPECT_TRUE(eval("SAL_CALCA('88')").logical());
  EXPECT_EQ(shown.back(), "Modificari de alt utilizator. OPERATIE ABANDONATA !");
}

}  // namespace
}  // namespace qv::definable
