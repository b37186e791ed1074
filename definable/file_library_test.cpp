// The library's functions over the current file and other open tables:
// records added from another definable file by key or by condition, the
// check of each record against the previous one of equal key, placing
// records with reuse, sums and values over another table, copies into
// another table and the help-window catalogue.
#include "definable/file_library.h"

#include "core/core_state.h"
#include "core/interaction.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;

// Two definable files of parallel shape: C301 and X301 hold a number, C303 and X303 a
// four-character key, so records can pass from x3 into c3.
class FileLibrary : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    testing::catalogueFile(d.path, {"x3", "X3", "Extrase", "Extras", {"SX303+SX3"}});
    definitions({field("C3    ", "C", 1), field("C301  ", "N", 8, 2), field("C303  ", "C", 4),
                 field("C304  ", "C", 2), field("X3    ", "C", 1), field("X301  ", "N", 8, 2),
                 field("X303  ", "C", 4), field("X304  ", "N", 2)});
    // Two of these definitions must stay out of the help-window catalogue: C3 02 for its blank
    // TIPF and X3 01 for its ORD of 3.
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {tfl("C3", "2", "01", "H"), tfl("C3", "2", "02", " "),
                                  tfl("X3", "2", "03", "H"), tfl("X3", "3", "01", "H")})
                    .ok());
  }
  static schema::Row tfl(const char* fis, const char* ord, const char* nr, const char* tipf) {
    return {{"FIS", Value::chr(fis)},
            {"ORD", Value::chr(ord)},
            {"NR", Value::chr(nr)},
            {"DENUM", Value::chr("Fereastra")},
            {"TIPF", Value::chr(tipf)}};
  }
  // Entry 1 becomes the current file, which the FIS_ calls in the tests work on and expect to be
  // C3. x3 is opened before c3, and the sums test expects c3 to be the selected area.
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    x_SetFis(rt, 1);
    openDataFiles({"x3", "c3"});  // shared, as the browse has them
  }
  void addRows(const char* alias, const char* prefix,
               const std::vector<std::pair<const char*, double>>& rows) {
    // EXT_ADAUGA gets each value as formula text, so a key needs inner quotes of its own while a
    // number goes bare: K1 and 9 become "'K1'" and '9.000000'.
    for (const auto& [key, value] : rows)
      ASSERT_TRUE(eval(std::string("EXT_ADAUGA('") + alias + "', {{'S" + prefix + "03', \"'" + key +
                       "'\"}, {'S" + prefix + "01', '" + std::to_string(value) + "'}})")
                      .logical());
  }
  table::Table* c3() { return coreState(rt).areas.table(coreState(rt).areas.areaOf("c3")); }
  // "key=value" of each visible row of c3 in record order.
  std::string rowsOf() {
    std::string out;
    // Order 0 walks the records by number, so the result shows which physical row was reused. The
    // walk leaves c3 at its end and in order 0; a test that cares about either must set it again.
    table::Table* t = c3();
    (void)t->setOrder(0);
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      out += trimBlanks(t->get(t->fieldPos("SC303")).str()) + "=" +
             std::to_string(static_cast<int>(t->get(t->fieldPos("SC301")).num())) + " ";
    return out;
  }
};

TEST_F(FileLibrary, RecordsFromAnotherFileByKeyOrByCondition) {
  addRows("x3", "X3", {{"K1", 1}, {"K2", 2}, {"K3", 3}});
  addRows("c3", "C3", {{"K1", 9}});
  // "T": only missing keys are added.
  EXPECT_TRUE(eval("FIS_ADAUGARE('X3', '', 'T')").logical());
  EXPECT_EQ(rowsOf(), "K1=9 K2=2 K3=3 ");
  // "": existing keys are overwritten too, under the condition on the source.
  EXPECT_TRUE(eval("FIS_ADAUGARE('x3', 'X301 < 3', '')").logical());
  // The condition lets K1 and K2 through: K1 goes from 9 to 1 and K2 is rewritten with the same 2.
  // K3 fails it in the source and is not touched.
  EXPECT_EQ(rowsOf(), "K1=1 K2=2 K3=3 ");
  // A condition on the current file: its records overwritten in order,
  // the ones left over deleted.
  ASSERT_TRUE(eval("EXT_SCR('x3', \"'K2'\", 'SX301', '20')").logical());
  // All three records of c3 satisfy C301 > 0, but the source yields just K2 = 20 and K3 = 3. These
  // go into records 1 and 2; record 3 is left over and is deleted, which marks the row but keeps
  // LASTREC at 3.
  EXPECT_TRUE(eval("FIS_ADAUGARE('X3', \"X303 <> 'K1'\", 'C301 > 0')").logical());
  EXPECT_EQ(rowsOf(), "K2=20 K3=3 ");
  EXPECT_EQ(eval("c3->(LASTREC())").num(), 3);
  // Record 1 was written twice: K1 overwritten by the keyed call, then K2 placed over it by the
  // condition. The "T" call left it alone.
  EXPECT_EQ(eval("c3->(DBGOTO(1), NB_UPD)").num(), 2);  // each write raised it
  // Refusals.
  EXPECT_FALSE(eval("FIS_ADAUGARE('C3', '', '')").logical());
  EXPECT_FALSE(eval("FIS_ADAUGARE('ZZ', '', '')").logical());
  // A single message is expected, so refusing the current file as its own source is silent, while
  // the unknown code ZZ is reported.
  EXPECT_EQ(shown, std::vector<std::string>{"Referinta incorecta: \"ZZ\""});
}

TEST_F(FileLibrary, AFileLockedElsewhereIsLeftAsItWas) {
  addRows("x3", "X3", {{"K1", 1}});
  addRows("c3", "C3", {{"K1", 9}});
  table::Table* t = c3();
  // One record locked here is enough to keep another station from getting the file lock, so both
  // functions have to give up before writing.
  ASSERT_TRUE(t->lockRecord(1).ok());
  const int refused = coretest::inOtherStation<testing::Station>(d.path, [](testing::Station& b) {
    if (!h_UseAlias(b.rt, {"c3"})) return false;
    x_SetFis(b.rt, 1);
    return b.eval("FIS_ADAUGARE('X3', '', '')").logical() ||
           b.eval("FIS_VALSUC('C303', {{'<', 'C301', 'C301'}}, 'C304', 'E')").logical();
  });
  EXPECT_EQ(refused, 1);
  (void)t->unlockAll();
  EXPECT_EQ(rowsOf(), "K1=9 ");
  EXPECT_EQ(eval("c3->(DBGOTO(1), NB_UPD)").num(), 0);
}

TEST_F(FileLibrary, EachRecordIsCheckedAgainstThePreviousOfEqualKey) {
  addRows("c3", "C3", {{"K1", 1}, {"K2", 5}, {"K1", 3}, {"K1", 2}});
  eval("c3->(DBGOTO(2), SC304 := 'E')");  // cleared by the pass
  EXPECT_TRUE(eval("FIS_VALSUC('C303', {{'<=', 'C301', 'C301'}}, 'C304', 'E')").logical());
  std::string flags;
  for (int r = 1; r <= 4; ++r)
    flags += eval("c3->(DBGOTO(" + std::to_string(r) + "), SC304)").str() + "|";
  // SC304 is two characters wide, so an empty flag reads as two blanks. 1 <= 3 holds for record 3
  // and 3 <= 2 fails for record 4. Record 2 has no predecessor of its key, so it loses the E set
  // above.
  EXPECT_EQ(flags, "  |  |  |E |");  // K1: 1, 3, then 2 below 3
  EXPECT_EQ(eval("c3->(DBGOTO(4), NB_UPD)").num(), 1);
}

TEST_F(FileLibrary, AddingReusesDeletedRecordsThenAppends) {
  addRows("c3", "C3", {{"K1", 1}, {"K2", 2}});
  EXPECT_TRUE(eval("EXT_STERGERE('c3')").logical());
  EXPECT_TRUE(eval("c3->(DBGOTOP(), EOF())").logical());  // both deleted
  coreState(rt).areas.select(coreState(rt).areas.areaOf("c3"));
  table::Table* t = c3();
  struct Step {
    const char* call;
    bool flag;
    std::uint32_t rec, last;
  } steps[] = {{"X_FADDSKIP()", true, 1, 2},
               {"X_FADDSKIP(.T.)", true, 2, 2},
               {"X_FADDSKIP(.T.)", false, 3, 3},
               {"X_FADDSKIP(.F.)", false, 4, 4}};
  // Each step goes on from the record the previous one left: 1 and 2 are undeleted in place with
  // the count still 2, then the end is reached and record 3 is appended. The .F. call appends
  // record 4.
  for (const Step& s : steps) {
    EXPECT_EQ(eval(s.call).logical(), s.flag) << s.call;
    EXPECT_EQ(t->recNo(), s.rec) << s.call;
    EXPECT_FALSE(t->deleted()) << s.call;
    EXPECT_EQ(t->lastRec(), s.last) << s.call;
  }
  // Reuse has to see deleted rows while it runs; were the setting not put back, later walks such
  // as rowsOf would show them too.
  EXPECT_TRUE(runTableSettings(rt).hideDeleted);
}

TEST_F(FileLibrary, SumsAndValuesOverAnotherOpenTable) {
  addRows("x3", "X3", {{"K2", 2}, {"K1", 1}, {"K3", 3}});
  // The order and record set here differ from those the calls need, so the checks on RECNO and
  // INDEXORD below prove that both were put back.
  eval("x3->(DBSETORDER(0), DBGOTO(2))");
  EXPECT_EQ(eval("CIMP_TOTAL('x3', 'SX301 > 1', 'SX301 * 10')").num(), 50);
  EXPECT_EQ(eval("CIMP_CIT('x3', 'SX301 > 0', 'SX303')").str(), "K1  ");  // order 1
  EXPECT_EQ(eval("CIMP_CIT('x3', 'SX301 > 5', 'SX303')").str(), "    ");
  EXPECT_EQ(eval("x3->(RECNO())").num(), 2);
  EXPECT_EQ(eval("x3->(INDEXORD())").num(), 0);
  EXPECT_EQ(coreState(rt).areas.current(), coreState(rt).areas.areaOf("c3"));
  // Not open, or not catalogued.
  eval("x3->(DBCLOSEAREA())");
  EXPECT_EQ(eval("CIMP_TOTAL('x3', '', 'SX301')").num(), 0);
  EXPECT_TRUE(eval("CIMP_CIT('zz', '', 'SX301')").isNil());
}

TEST_F(FileLibrary, CopiesIntoAnotherTable) {
  addRows("c3", "C3", {{"K1", 1}, {"K2", 2}, {"K3", 3}});
  // OLD must be gone after the copy: the checks find K2 first, K3 next and then the end of the
  // table.
  addRows("x3", "X3", {{"OLD", 7}});
  EXPECT_TRUE(eval("EXT_COPIERE('x3', 'C301 > 1', {{'SX303', 'C303'}, {'SX301', 'C301 * 2'}}, .T.)")
                  .logical());
  EXPECT_EQ(eval("x3->(DBSETORDER(1), DBGOTOP(), SX303 + STR(SX301, 3))").str(), "K2    4");
  EXPECT_EQ(eval("x3->(DBSKIP(), SX303 + STR(SX301, 3))").str(), "K3    6");
  EXPECT_TRUE(eval("x3->(DBSKIP(), EOF())").logical());
  struct Case {
    const char* call;
    const char* end;
  } cases[] = {
      {"EXT_COPIERE('x3', 'C301 >', {{'SX303', 'C303'}})",
       "parametru conditie din ext_copiere() !"},
      {"EXT_COPIERE('x3', '', 'SX303')",
       "lista de parametri incorecta pentru functia ext_copiere() !"},
      {"EXT_COPIERE('zz', '', {{'SX303', 'C303'}})", "fisier inexistent zz"},
  };
  for (const Case& c : cases) EXPECT_EQ(ends(c.call), std::string("1: EROARE: ") + c.end) << c.call;
}

TEST_F(FileLibrary, HelpWindowCatalogueIsKeptUntilReset) {
  const std::string first = "{{c3  , 01}, {x3  , 03}}";
  auto shownList = [&](const char* mode) {
    Value v = eval(std::string("READ_HLP_DEFINITIONS('") + mode + "')");
    std::string out = "{";
    for (const Value& e : v.arrayRef()->items)
      out += std::string(out.size() > 1 ? ", " : "") + "{" + e.arrayRef()->items[0].str() + ", " +
             e.arrayRef()->items[1].str() + "}";
    return out + "}";
  };
  EXPECT_EQ(shownList(""), first);
  ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl", {tfl("C3", "2", "05", "H")}).ok());
  EXPECT_EQ(shownList(""), first);
  EXPECT_EQ(shownList("-"), "{{c3  , 01}, {c3  , 05}, {x3  , 03}}");
  // The program's status line is drawn again with the new name.
  std::string drawn;
  // Registered under the name of the drawing routine, this copies the variable at the moment of
  // the call, which proves that NUMEPERIOADA is set before the redraw.
  rt.registry().addCallable("X_INFGEN", [&drawn](Runtime& r, Args&) {
    drawn = r.getVar("NUMEPERIOADA").str();
    return Value();
  });
  EXPECT_TRUE(eval("SCH_NUMEPER('Ianuarie 2026')").logical());
  EXPECT_EQ(rt.getVar("NUMEPERIOADA").str(), "Ianuarie 2026");
  EXPECT_EQ(drawn, "Ianuarie 2026");
}

}  // namespace
}  // namespace qv::definable
