// The item catalogue over the demo database: the price chain's cases, the
// declaration product codes, the lot guard, and its operations by name.
#include "reference/items.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/record/record_protocol.h"
#include "entity/register_entity.h"
#include "reference/register_reference.h"

namespace qv::reference {
namespace {

using namespace coretest;

class Items : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(schema::buildDemoDatabase(d.path).ok());
    ASSERT_EQ(beginRun(rt, catcher, d.path, "M"), "");
    registerReferenceFunctions(rt.registry());
  }
  TempDir d;
  Runtime rt;
  EndCatcher catcher{rt};
};

TEST(ItemPrices, TheChainRoundsLikeRound) {
  // 10.000 EUR at 4.970000 with VAT 19: 49.70 in lei, 59.14 with VAT.
  PriceChain p{10, 4.97, 0, 0, 19};
  pricesFromCurrency(p);
  EXPECT_DOUBLE_EQ(p.pvin, 49.70);
  EXPECT_DOUBLE_EQ(p.pvina, 59.14);
  // A sale price of 119.00 gives 100.00 in lei and the rate 10.000000 back.
  p.pvina = 119;
  pricesFromSale(p);
  EXPECT_DOUBLE_EQ(p.pvin, 100);
  EXPECT_DOUBLE_EQ(p.rate, 10);
  // A price in lei without a currency price leaves the rate 0.
  PriceChain lei{0, 0, 50, 0, 9};
  pricesFromLei(lei);
  EXPECT_DOUBLE_EQ(lei.rate, 0);
  EXPECT_DOUBLE_EQ(lei.pvina, 54.5);
}

TEST_F(Items, DeclarationCodesWithSubCodesCannotBeChosen) {
  EXPECT_EQ(prodDict(rt, "394-PROD-TXI", "21           "),
            "Cod produs taxare inversa cu descendenti !");
  EXPECT_EQ(prodDict(rt, "394-PROD-TXI", "21-1         "), "");
  EXPECT_EQ(prodDict(rt, "394-PROD-TXI", "30"), "");
  EXPECT_EQ(prodDict(rt, "394-PROD-TX0", "21"), "");  // no sub-codes in that rubric
  EXPECT_EQ(prodDict(rt, "394-PROD-TX0", "99"), "Cod produs neplatitor TVA  INEXISTENT !");
  EXPECT_FALSE(rt.eval("PROD_DICT('394-PROD-TXI', '21', @X_M)").logical());
  EXPECT_EQ(rt.getVar("X_M").str(), "Cod produs taxare inversa cu descendenti !");
}

TEST_F(Items, AnItemWithALotIsNotDeleted) {
  auto def = itemsEntity();
  for (const std::string& name : entity::entityNames(*def))
    EXPECT_NE(rt.registry().find(name), nullptr) << name;
  ASSERT_TRUE(h_UseAlias(rt, {"grm", "um", "icm", "nomm"}));
  table::Table& t = *coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm"));
  Runtime::Frame frame(rt, "TEST");
  rt.declarePrivate("X_OPER", Value::chr("D"));
  entity::declareBuffer(rt, *def);
  ASSERT_TRUE(t.seek(Value::chr("CALC01"), table::SeekMode::Exact).ok());
  ASSERT_TRUE(t.found());
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_DOUBLE_EQ(rt.getVar("NOMM_CURS").num(), 4.97);  // 2485 lei for 500 EUR
  EXPECT_EQ(rt.getVar("GRM_DENUM").str().substr(0, 7), "Marfuri");
  EXPECT_EQ(rt.getVar("UM_DENUM").str().substr(0, 6), "Bucata");
  entity::Result r = entity::deleteCurrent(rt, *def);
  EXPECT_EQ(r.message, "Articol existent in loturi de intrare/stoc. STERGERE ABANDONATA !");
  ASSERT_TRUE(t.seek(Value::chr("ZAH01"), table::SeekMode::Exact).ok());
  ASSERT_TRUE(entity::readBuffer(rt, *def));
  EXPECT_TRUE(entity::deleteCurrent(rt, *def).ok());
  // A new item starts on the standard VAT type with its current rate.
  entity::initBuffer(rt, *def);
  EXPECT_EQ(rt.getVar("NOMM_TVAPOZ").str(), "AS    ");
  EXPECT_EQ(rt.getVar("NOMM_TVA").num(), 19);
}

}  // namespace
}  // namespace qv::reference
