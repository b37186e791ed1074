// The reference check before a field is deleted: conditions and formulas of
// other fields, formulas of fields, and operations, windows and lists.
#include "definable/field_references.h"

#include "core/interaction.h"
#include "definable/definable_testkit.h"
#include "definable/definitions.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::definition;
using testing::field;
using testing::formula;

class CmpsReferit : public testing::DefinableRun {
 protected:
  void fixtures() override {
    definitions({field("C3    ", "C", 1), field("C301  ", "N", 8, 2), field("C303  ", "C", 4),
                 field("C304  ", "C", 2, 0, {{"COND", Value::chr("C303")}}),
                 field("C305  ", "N", 8, 0, {{"FINI", Value::chr("C3051+1")}}),
                 field("C306  ", "N", 8, 0, {{"FVAL", Value::chr(".AND. c307>0")}}),
                 field("C307  ", "N", 8), field("C308  ", "N", 8), field("C309  ", "N", 8)},
                {formula("C301  ", "~", "C308*2")});
    ASSERT_TRUE(
        schema::fillRows(Env::posix(), d.path, "tfl",
                         {definition("1", "03", "Calcul", {{"OPER6", Value::chr("C307+1")}}),
                          definition("2", "01", "Fereastra", {{"GR2", Value::chr("C309")}})})
            .ok());
  }
};

TEST_F(CmpsReferit, TheFirstReferenceIsShownOnceWithWhereItIs) {
  catchMessages();
  const std::string op = "C307 referit din " + trimBlanks(kindName("1")) + " 03";
  struct Case {
    const char* code;
    std::string why;
  } cases[] = {
      {"C303  ", "C303 referit din descrierea cimpului C304"},           // a condition
      {"C301  ", "C301 referit din formulele asociate de cimpul C301"},  // its own formula
      {"C308  ", "C308 referit din formulele asociate de cimpul C301"},  // in a formula
      {"C307  ", op},  // only in an end-of-operation formula (lower case c307 is not it)
      {"C309  ", "C309 referit din " + trimBlanks(kindName("2")) + " 01"},  // a group column
      {"C305  ", ""},  // C3051 is another identifier
  };
  for (const Case& c : cases) {
    shown.clear();
    EXPECT_EQ(cmps_Referit(rt, c.code), c.why) << c.code;
    // The searches are announced without a message that waits: only the
    // reference found is one.
    EXPECT_EQ(shown, c.why.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.why})
        << c.code;
  }
  EXPECT_TRUE(eval("CMPS_REFERIT('C303')").logical());
  EXPECT_FALSE(eval("CMPS_REFERIT('C305')").logical());
}

}  // namespace
}  // namespace qv::definable
