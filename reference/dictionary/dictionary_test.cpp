// The code dictionary over the demo database: the look-up by rubric and
// significant characters, the refusals of reserved and foreign terms, the
// key of an add, and the inclusion of another application's rubric.
#include "reference/dictionary/dictionary.h"

#include <gtest/gtest.h>

#include "core/textutil.h"
#include "reference/lookups.h"
#include "reference/reference_testkit.h"

namespace qv::reference {
namespace {

using namespace testing;

// Plants dictionary rows in a demo database, runs the rubric and term rules on them, and compares
// both the answers and what the table then holds. The application code is M in each test, so a TIP
// containing M means the term belongs to this application. Rows go in through raw, which bypasses
// the entity's own add, and come back through rubric as one compact string. The refusal checks
// need onTerm first, because refusal reads whichever row the table stands on.
class Dictionary : public DemoDatabase {
 protected:
  void SetUp() override {
    DemoDatabase::SetUp();
    rt().declarePublic("H_APPLCODE", Value::chr("M"));
  }
  // A row written as another program would: TERM may hold more than LUNG.
  void raw(const char* rub, const char* term, int lung, const char* tip, bool reserved = false) {
    // The ASSERT macros need a void function, and a failure here leaves only this helper, not the
    // test that called it.
    table::Table* t = ws->open("dict");
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("RUB"), Value::chr(rub)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("TERM"), Value::chr(term)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("LUNG"), Value::num(lung)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("DEN"), Value::chr(std::string("Termen ") + term)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("TIP"), Value::chr(tip)).ok());
    ASSERT_TRUE(t->put(t->fieldPos("REZ"), Value::logical(reserved)).ok());
    // Starting at 0 makes the counter a witness: 1 after an operation means the row was rewritten
    // once, 0 that it was left alone.
    ASSERT_TRUE(t->put(t->fieldPos("NB_UPD"), Value::num(0)).ok());
    ASSERT_TRUE(t->flush().ok());
    (void)t->unlockAll();
  }
  // "TERM:TIP:counter " of every live row of a rubric.
  std::string rubric(const char* rub) {
    std::string out;
    // The callback answers false even on a match so that the search runs on through the table; the
    // result is gathered in out.
    ws->find(*def, [&](table::Table& t) {
      if (ws->text(t, "RUB") == rub)
        out += rtrimBlanks(ws->text(t, "TERM")) + ":" + rtrimBlanks(ws->text(t, "TIP")) + ":" +
               std::to_string(int(t.get(t.fieldPos("NB_UPD")).num())) + " ";
      return false;
    });
    return out;
  }
  bool onTerm(const char* rub, const char* term) {
    return ws->find(*def, [&](table::Table& t) {
      return ws->text(t, "RUB") == rub && rtrimBlanks(ws->text(t, "TERM")) == term;
    });
  }
  std::string refusal(char op) {
    // The entity's buffer variables are declared in a frame of their own, so one check leaves none
    // behind for the next.
    Runtime::Frame f(rt(), "OPEN");
    entity::declareBuffer(rt(), *def);
    // "?" keeps a failed read apart from "", which means that the operation may go ahead.
    if (!entity::readBuffer(rt(), *def)) return "?";
    return def->mayOpen(rt(), op);
  }
  entity::EntityRef def = dictionaryEntity();
};

TEST_F(Dictionary, TermsAreFoundByRubricAndSignificantCharacters) {
  // With LUNG 3 only GBP of GBPlira is significant, so the key ending in GBP finds the row and the
  // one ending in GBPl does not.
  raw("Moneda      ", "GBPlira", 3, "M");
  struct Case {
    const char* key;
    bool found;
  } cases[] = {{"Moneda      ", true},      {"Moneda      GBP", true},  {"Moneda      EUR", true},
               {"Moneda      GBPl", false}, {"Moneda      CHF", false}, {"Nimic       ", false}};
  for (const Case& c : cases) EXPECT_EQ(vfDict(rt(), c.key).found, c.found) << c.key;
  // The same look-up through the formula binding, which also fills the name and counter variables
  // passed by reference.
  EXPECT_TRUE(rt().eval("VF_DICT('Moneda      GBP', @X_N, @X_U)").logical());
  EXPECT_EQ(rtrimBlanks(rt().getVar("X_N").str()), "Termen GBPlira");
  // An add with the significant characters of a live term is refused.
  EXPECT_EQ(ws->add(*def, {{"RUB", Value::chr("Moneda      ")},
                           {"TERM", Value::chr("GBP")},
                           {"LUNG", Value::num(3)}})
                .message,
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
  // CHF was not found in the cases above, so this add meets no live term and the look-up after it
  // must succeed.
  EXPECT_TRUE(ws->add(*def, {{"RUB", Value::chr("Moneda      ")},
                             {"TERM", Value::chr("CHF")},
                             {"LUNG", Value::num(3)},
                             {"TIP", Value::chr("M")}})
                  .ok());
  EXPECT_TRUE(vfDict(rt(), "Moneda      CHF").found);
}

TEST_F(Dictionary, ReservedAndForeignTermsAreRefusedBeforeTheirForm) {
  raw("Centre      ", "C1", 2, "C");
  raw("Centre      ", "C2", 2, "CM");
  ASSERT_TRUE(onTerm("Moneda      ", "RON"));
  EXPECT_EQ(refusal('E'), "Rezervat de programator. Modificare abandonata !");
  EXPECT_EQ(refusal('D'), "Rezervat de programator. Stergere abandonata !");
  // C1 carries only C in TIP, so it is foreign to application M; C2 carries CM and may be edited
  // although another application shares it.
  ASSERT_TRUE(onTerm("Centre      ", "C1"));
  EXPECT_EQ(refusal('E'), "Termenul nu este de tip qVELTO. MODIFICARE ABANDONATA !");
  EXPECT_EQ(refusal('D'), "Termenul nu este de tip qVELTO. STERGERE ABANDONATA !");
  ASSERT_TRUE(onTerm("Centre      ", "C2"));
  EXPECT_EQ(refusal('E'), "");
}

TEST_F(Dictionary, ARubricOfAnotherApplicationIsIncludedWhole) {
  raw("Centre      ", "C1", 2, "C");
  raw("Centre      ", "C2", 2, "CM");
  raw("Centre      ", "C3", 2, "AB");
  // The rubric form: an empty name, one of ours, one of others only.
  EXPECT_EQ(validRubric(rt(), Value::chr("")), "Rubrica vida !");
  EXPECT_EQ(validRubric(rt(), Value::chr("Moneda")), "Rubrica existenta !");
  // The name fills the 12 characters of a rubric exactly and matches no row, so it is accepted as
  // new.
  EXPECT_EQ(validRubric(rt(), Value::chr("Rubrica noua")), "");
  EXPECT_EQ(validWidth(rt(), Value::num(31)), "Latime eronata ! (1-30)");
  // The name is given without padding; includeRubric pads it to 12 characters before it compares.
  Inclusion inc = includeRubric(rt(), "Centre");
  EXPECT_TRUE(inc.ok) << inc.message;
  // C1 and C3 gain the M, while C2 already has it and is skipped, which is why its counter stays 0
  // below.
  EXPECT_EQ(inc.changed, 2);
  EXPECT_EQ(rubric("Centre      "), "C1:CM:1 C2:CM:0 C3:ABM:1 ");
}

TEST_F(Dictionary, AFullTipRefusesTheWholeInclusion) {
  raw("Sectoare    ", "S1", 2, "C");
  // Ten letters leave no room in TIP for one more.
  raw("Sectoare    ", "S2", 2, "ABCDEFGHIJ");
  Inclusion inc = includeRubric(rt(), "Sectoare    ");
  EXPECT_FALSE(inc.ok);
  EXPECT_EQ(inc.message, "Rubrica nu poate fi inclusa in qVELTO: camp Tip plin !");
  // S1 alone could have become CM, but the terms are all checked before the first write, so the
  // full S2 leaves S1 unchanged too.
  EXPECT_EQ(rubric("Sectoare    "), "S1:C:0 S2:ABCDEFGHIJ:0 ");
  // A rubric gone meanwhile.
  inc = includeRubric(rt(), "Disparuta   ");
  EXPECT_EQ(inc.message, "Modificari de alt utilizator. Rubrica nu poate fi inclusa in qVELTO");
}

}  // namespace
}  // namespace qv::reference
