// The listing of the definitions against its golden file: three boxed
// columns, grouped by kind, the characteristics under the name, the formulas
// with an empty article line kept before a later one, the emptied definition
// left out.
#include "definable/definition_listing.h"

#include "definable/definable_testkit.h"
#include "definable/definitions.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "output/printer.h"
#include "platform/os/textfile.h"

namespace qv::definable {
namespace {

using testing::definition;

// Sets up one definable file, "C3", with four definitions chosen for the listing's edge cases.
class TflPrint : public testing::DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    definitions({testing::field("C301  ", "N", 10, 2, {{"FF", Value::chr("X")}})});
    // "Recalculare" leaves EXPL2 and OPER2 unset before filled ones, so blank lines must be kept.
    // "Contracte" brings a filter, a start column and a returned key; "Sumar" a density, a group
    // with a page break and a filter expression. The last row has no name and must not be printed.
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {definition("1", "01", "Recalculare",
                                             {{"EXPL1", Value::chr("Recalculeaza valorile")},
                                              {"EXPL3", Value::chr("dupa modificarea preturilor")},
                                              {"OPER1", Value::chr("SCH_NUMEPER('Ianuarie')")},
                                              {"OPER3", Value::chr("ART_RECALCUL()")},
                                              {"TIPF", Value::chr("D")}}),
                                  definition("2", "01", "Contracte",
                                             {{"TIPF", Value::chr("H")},
                                              {"NFLUT", Value::num(2)},
                                              {"OPER1", Value::chr("SC303")},
                                              {"FILC", Value::chr("C303")},
                                              {"FILV", Value::chr("'K1'")}}),
                                  definition("5", "02", "Sumar",
                                             {{"TIPL", Value::chr("C")},
                                              {"OPER2", Value::chr("8")},
                                              {"GR1", Value::chr("C303")},
                                              {"FF1", Value::logical(true)},
                                              {"FILT", Value::chr("SC301 > 0")}}),
                                  definition("5", "03", "")})
                    .ok());
  }
  // The only entry, which is why the test selects index 1.
  std::vector<const char*> registry() override { return {"C3"}; }
};

TEST_F(TflPrint, TheListingMatchesItsGoldenFile) {
  // Must come before tflListSpec, which takes the title and the file code from the current entry
  // when it is called.
  x_SetFis(rt, 1);
  ASSERT_TRUE(tfl_Refr(rt));
  // Order 1 keeps the definitions of a kind together, as the kind groups need.
  entity::TableScope s(rt, "tfl", 1);
  table::Table& t = *s.table();
  (void)t.goTop();
  output::PrintJob job = output::newPrint(tflListSpec(rt, t));
  // The spec sets no end condition, so it is added here; without it nothing ties the end of the
  // report to the end of the table.
  job.atEnd = [&t] { return t.eof(); };
  job.flags = "D";
  output::PrintContext c;
  c.listDir = d.path + "/";
  // A fixed date and time keep anything printed from the clock the same on each run.
  c.clock = [] { return output::Clock{Date::fromYmd(2024, 3, 20), 9, 30, 0}; };
  output::Printer p(c);
  ASSERT_TRUE(p.begin(job));
  ASSERT_TRUE(p.report(job, false));
  ASSERT_TRUE(p.end(job));
  std::string text, golden;
  // Read only after end(), when the job has been closed. The file is named after the job's code.
  ASSERT_TRUE(readWholeFile(Env::posix(), d.path + "/" + job.code + ".LST", &text).ok());
  (void)readWholeFile(Env::posix(), std::string(QV_SOURCE_DIR) + "/definable/testdata/tfl.lst",
                      &golden);
  // The status of reading the golden file is ignored, so a missing one shows up here as a
  // difference.
  EXPECT_EQ(text, golden);
}

}  // namespace
}  // namespace qv::definable
