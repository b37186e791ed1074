// The demo's definable file N6 "Contracte" as the engine sees it: its data
// file laid out from its field definitions, the value chosen by the
// calculation kind, the error field, and the counts of its window and list
// definitions.
#include "core/core_state.h"
#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/definitions.h"
#include "definable/field_vars.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"

namespace qv::definable {
namespace {

class DemoN6 : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"N6"}; }
  void SetUp() override {
    DefinableRun::SetUp();
    ASSERT_GT(x_SetFis(rt, 1), 0);
  }
};

TEST_F(DemoN6, TheDataFileIsLaidOutFromItsFieldDefinitions) {
  table::Structure built;
  ASSERT_TRUE(cmps_BldStr(rt, "N6", &built));
  ASSERT_TRUE(h_UseAlias(rt, {"n6"}));
  table::Table* t = coreState(rt).areas.table();
  ASSERT_EQ(t->fieldCount(), static_cast<int>(built.size()));
  for (int i = 0; i < t->fieldCount(); ++i) {
    const table::FieldDesc& have = t->fields()[static_cast<std::size_t>(i)];
    const table::FieldDesc& want = built[static_cast<std::size_t>(i)];
    EXPECT_EQ(have.name + have.type + std::to_string(have.width) + "." + std::to_string(have.dec),
              want.name + want.type + std::to_string(want.width) + "." + std::to_string(want.dec));
  }
  EXPECT_EQ(eval("GET_XFISOBJ('N6', 2)").str(), "Contracte");
  EXPECT_EQ(t->lastRec(), 2u);
}

TEST_F(DemoN6, TheCalculationKindChoosesTheValueAndTheErrorFieldSpeaks) {
  ASSERT_TRUE(h_UseAlias(rt, {"n6"}));
  std::unique_ptr<FieldVars> vars;
  ASSERT_EQ(catcher.end([&] { vars = std::make_unique<FieldVars>(rt, "TEST"); }), "");
  ASSERT_TRUE(vars->ok());
  ASSERT_TRUE(eval("n6->(DBGOTO(2), SAL_READ())").logical());
  eval("N606 := 0");
  eval("ART_CALCUL('N605')");
  EXPECT_EQ(eval("N606").num(), 476);  // "B": 4 * 100 with VAT
  eval("N605 := 'N'");
  eval("ART_CALCUL('N605')");
  EXPECT_EQ(eval("N606").num(), 400);
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "");
  eval("N603 := 0");
  eval("ART_CALCUL('')");
  EXPECT_EQ(eval("MESAJEROARE(.T.)").str(), "*** Cantitate nula");
}

TEST_F(DemoN6, ItsWindowAndListCountTheirFields) {
  ASSERT_TRUE(tfl_Refr(rt));
  entity::TableScope s(rt, "tfl", 1);
  table::Table* t = s.table();
  auto counts = [&](const char* key) {
    (void)t->seek(Value::chr(key), table::SeekMode::Exact);
    if (!t->found()) return std::string("?");
    return std::to_string(static_cast<int>(t->get(t->fieldPos("NCOL")).num())) + "/" +
           std::to_string(static_cast<int>(t->get(t->fieldPos("LAT")).num()));
  };
  // File window: the seven fields shown; record window: all but the error
  // field; list: six columns (the value totalled).
  EXPECT_EQ(counts("N6201").substr(0, 2), "7/");
  EXPECT_EQ(counts("N6301"), "8/0");
  EXPECT_EQ(counts("N6501").substr(0, 2), "6/");
}

}  // namespace
}  // namespace qv::definable
