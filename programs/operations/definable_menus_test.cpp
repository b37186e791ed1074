// The definable files in the main menu: rows in registry order for the
// active files only, opening each file's pull-down by name; the widths and
// the formula functions of the menus.
#include "programs/operations/definable_menus.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "platform/formula/registry.h"
#include "programs/operations/register_menus.h"

namespace qv::operations {
namespace {

Value entry(const char* code, const char* plural) {
  return Value::array(
      {Value::chr(code), Value::chr(plural), Value::chr(""), Value(), Value::num(0)});
}

class DefinableMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    AccessHooks h;
    h.passwords = [](const std::string&) {
      return std::optional<StoredPasswords>(StoredPasswords{});
    };
    setAccessHooks(rt, std::move(h));
    resetAccessState(rt);
    // Disabled entries (blank code) never show.
    rt.declarePublic("X_FISIERE",
                     Value::array({entry("", "Inactiv"), entry("", "Dezactivat"),
                                   entry("N9", "Ferestre tactile"), entry("X2", "Plaje de numere"),
                                   entry("J_", "Notite pe fisier")}));
    rt.registry().addCallable("PULLDWNOP", [this](Runtime&, Args& a) {
      opened.push_back(static_cast<int>(a[0].num()));
      return Value::logical(true);
    });
    registerMenuFunctions(rt.registry());
  }
  Runtime rt;
  std::vector<int> opened;
};

TEST_F(DefinableMenus, RowsOpenThePullDownOfEachActiveFile) {
  const std::vector<MenuRow> rows = definableRows(rt, "Cataloage", {"J_", "N9", "ZZ"});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].caption, "Ferestre tactile");  // registry order
  EXPECT_EQ(rows[1].caption, "Notite pe fisier");
  EXPECT_EQ(rows[1].alias, "j_");
  MainMenu m = buildMainMenu(rt, {{"Cataloage", calcWidth(rt, {"N9", "J_", "X2"}, 10)}}, rows);
  ASSERT_EQ(m.bar.size(), 1u);
  EXPECT_EQ(m.bar[0].items[0].text, "Ferestre tactile");
  EXPECT_TRUE(m.run(1, 2));
  EXPECT_EQ(opened, std::vector<int>{5});
  EXPECT_FALSE(anyActive(rt, {"N4", "N6"}));
  EXPECT_TRUE(anyActive(rt, {"N4", "X2"}));
}

TEST_F(DefinableMenus, FormulaFunctions) {
  EXPECT_EQ(rt.eval("CALC_WIDTH({'X2', 'N9'}, 5)", Reach::Script).num(), 16);
  EXPECT_EQ(rt.eval("CALC_WIDTH({'N5'}, 20)", Reach::Script).num(), 20);
  EXPECT_EQ(rt.eval("XLINE(3)", Reach::Script).str(), "\xC4\xC4\xC4");
  const Value items = rt.eval("PULLDWNFISGEN({}, 'X2;N5;J_')", Reach::Script);
  ASSERT_TRUE(items.isArray());
  ASSERT_EQ(items.arrayRef()->items.size(), 2u);
  EXPECT_EQ(rt.eval("PULLDWNFISGEN({}, 'J_')[1][2]", Reach::Script).str(), "PullDwnOp ( 5)");
  EXPECT_EQ(rt.eval("PULLDWNFISGEN({}, 'X2')[1][1]", Reach::Script).str(), "Plaje de numere");
  // Without a catalogued stock-card table, the cards keyed by lot.
  EXPECT_EQ(rt.eval("GET_LOTFV()", Reach::Script).num(), 0);
}

}  // namespace
}  // namespace qv::operations
