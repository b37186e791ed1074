// The field listings against their golden files: the complete description
// (boxed, a dashed line between fields, long formulas on further lines, a
// closed field, a rubric and a nomenclature file) and the formulas of a
// column export (only the fields that have them, each formula's operand
// rows under the titles the export fields give).
#include "definable/field_listings.h"

#include "definable/definable_testkit.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "output/list_testkit.h"
#include "platform/os/textfile.h"

namespace qv::definable {
namespace {

using testing::field;
using testing::formula;

class CmpsPrint : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3", "E1"}; }
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC301"}});
    testing::catalogueFile(d.path, {"e1", "E1", "Exportate", "Exportat", {}});
    const std::string init = "IIF(C303='K1', C301*2, " + std::string(40, '9') + ")";
    definitions(
        {field("C3    ", "C", 1, 0, {{"DENUM", Value::chr("Tip articol")}}),
         field("C301  ", "N", 12, 2,
               {{"DENUM", Value::chr("Valoare")},
                {"FF", Value::chr("X")},
                {"TF", Value::chr("Valoare")},
                {"FG", Value::chr(" M")},
                {"TG", Value::chr("Valoare contract")},
                {"LL", Value::chr("X T")},
                {"TL1", Value::chr("Valoare")},
                {"TL2", Value::chr("contract")},
                {"COND", Value::chr("C303")},
                {"FINI", Value::chr(init)},
                {"FVAL", Value::chr(".AND. C301 > 0")},
                {"E1COND", Value::chr("C303")}}),
         field("C303  ", "C", 4, 0,
               {{"DENUM", Value::chr("Tip contract")}, {"RUBR", Value::chr("TIP-CONTR")}}),
         field("C304  ", "M", 78, 10, {{"DENUM", Value::chr("Note")}}),
         field("C305  ", "D", 10, 0,
               {{"DENUM", Value::chr("Data")}, {"DESCH", Value::logical(false)}}),
         field("C306  ", "T", 80, 0,
               {{"DENUM", Value::chr("Gestiune")}, {"FISN", Value::chr("gest")}}),
         field("E1    ", "C", 1), field("E101  ", "N", 10, 2, {{"TG", Value::chr("Cantitate")}}),
         field("E102  ", "C", 8, 0, {{"TG", Value::chr("Pret")}})},
        {formula("C301  ", "K1", "C301 * 1.19"), formula("C301  ", "~", "0"),
         formula("C301  ", "K1", "{C301*2}{'x'};{C301*3}", "E1"),
         formula("C301  ", "~", ("{}{" + std::string(40, 'a') + "}").c_str(), "E1"),
         formula("C306  ", "~", ";{'g'}", "E1"), formula("E101  ", "~", "CIMP(1)"),
         formula("E102  ", "C3", "CIMP(2)")});
  }

  // The listing of `make` over cmps from its top, as written to its file.
  std::string listed(const std::function<output::JobSpec(table::Table&)>& make) {
    x_SetFis(rt, 1);
    entity::TableScope s(rt, "cmps", 1);
    table::Table& t = *s.table();
    (void)t.goTop();
    return output::testing::printToFile(d.path, make(t), Date::fromYmd(2024, 3, 20),
                                        [&t] { return t.eof(); });
  }
  static std::string golden(const char* name) {
    std::string text;
    (void)readWholeFile(Env::posix(), std::string(QV_SOURCE_DIR) + "/definable/testdata/" + name,
                        &text);
    return text;
  }
};

TEST_F(CmpsPrint, TheCompleteDescriptionMatchesItsGoldenFile) {
  EXPECT_EQ(listed([this](table::Table& t) { return cmpsDescriptionListSpec(rt, t); }),
            golden("cmps_c.lst"));
}

TEST_F(CmpsPrint, TheExportFormulasMatchTheirGoldenFile) {
  EXPECT_EQ(listed([this](table::Table& t) { return cmpsExportListSpec(rt, t, "E1"); }),
            golden("cmps_e.lst"));
}

}  // namespace
}  // namespace qv::definable
