// The account functions for formulas (see register_stock_accounts.h).
#include "accounting/register_stock_accounts.h"

#include "accounting/stock_accounts.h"
#include "entity/entity_lists.h"
#include "entity/register_entity.h"

namespace qv::accounting {
namespace {

// Binds the account functions to the formula registry, turning loosely typed formula arguments
// into C++ values and results back into logicals and by-reference outputs. An argument of the
// wrong type is not an error: it becomes an absent number or an empty text. One entity definition,
// built at registration, serves both the template's operations and the pick list.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}
std::string charText(const Value& v) {
  return v.isChar() ? v.str() : std::string();
}

// CNTS_GETCONT(key, group, @type, @stock, @difference, @revenue, @discharge,
// @management stock, @settlement, @management revenue, @management discharge).
Value getContFn(Runtime& rt, Args& a) {
  StockAccounts r = cntsGetCont(rt, charText(a[0]), charText(a[1]));
  a.setRef(2, Value::chr(r.type));
  // Outputs 3 to 10 take the eight accounts in array order. They are written even when no row
  // applies, so the caller then receives the question-mark defaults.
  for (std::size_t i = 0; i < r.accounts.size(); ++i)
    a.setRef(static_cast<int>(i) + 3, Value::chr(r.accounts[i]));
  return Value::logical(r.found);
}

// VF_CNTS(key, @counter).
Value vfCntsFn(Runtime& rt, Args& a) {
  double counter = 0;
  bool found = vfCnts(rt, charText(a[0]), &counter);
  a.setRef(1, Value::num(counter, 3, 0));
  return Value::logical(found);
}

}  // namespace

void registerStockAccountFunctions(Registry& reg) {
  entity::EntityRef def = stockAccountsEntity();
  entity::registerEntity(reg, def);
  reg.add("CNTS_GETCONT", &getContFn, 2, 11);
  reg.add("VF_CNTS", &vfCntsFn, 1, 2);
  // HLP_CNTS(top, left, bottom, lEnter, start key, group).
  reg.addCallable("HLP_CNTS", [def](Runtime& rt, Args& a) {
    // The lambda holds its own reference to the definition. A top that is not a number becomes 5,
    // while left and bottom stay unset.
    return Value::logical(hlpCnts(rt, *def, optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]),
                                  a[3].isLogical() && a[3].logical(), charText(a[4]),
                                  charText(a[5])));
  });
  reg.addCallable("CNTS_PRINT", [](Runtime& rt, Args&) {
    return Value::logical(entity::printOverBrowse(
        rt, "cnts", "CNTS_PRINT", [&rt](table::Table& t) { return cntsListJob(rt, t); }));
  });
}

}  // namespace qv::accounting
