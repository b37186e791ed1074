// The accounts' functions for formulas. See register_accounts.h.
//
// Layer: accounts.
#include "accounts/register_accounts.h"

#include "accounts/card_browse.h"
#include "accounts/card_lists.h"
#include "accounts/card_row_lists.h"
#include "accounts/card_rows.h"
#include "entity/record/run_tables.h"

namespace qv::accounts {
namespace {

std::string textArg(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// The key values of the current row of the side's table (empty when none).
KeyValues currentKey(Runtime& rt, Side s) {
  table::Table* t = rundata::area(rt, cardAlias(s));
  if (!t || t->eof()) return {};
  using rundata::text;
  return {text(*t, "CONT"),     text(*t, "MONEDA"),   text(*t, "NRCMD"), text(*t, "TIPPART"),
          text(*t, "PARTENER"), text(*t, "DENUMIRE"), text(*t, "NR"),    text(*t, "TIPFACT")};
}

template <Side S>
Value keyFn(Runtime& rt, Args& a) {
  return Value::chr(groupKey(Levels::parse(textArg(a[0])), currentKey(rt, S)));
}
template <Side S>
Value labelFn(Runtime& rt, Args& a) {
  return Value::chr(cardLabel(Levels::parse(textArg(a[0])), currentKey(rt, S)));
}
template <Side S>
Value methodFn(Runtime& rt, Args& a) {
  return Value::chr(revaluationMethod(rt, S, a[0].isLogical() && a[0].logical()));
}

}  // namespace

void registerAccountsFunctions(Registry& reg) {
  registerCardBrowse(reg);
  registerCardLists(reg);
  registerCardRowLists(reg);
  reg.add(
      "FACF_SELECTIE",
      +[](Runtime& rt, Args&) {
        // The customers' cards, or the suppliers' when those are the ones open.
        table::Table* t = rundata::area(rt, "facf");
        if (!t || t->eof()) t = rundata::area(rt, "furf");
        if (!t || t->eof()) return Value::chr("");
        return Value::chr(selectionText(Selection::parse(rundata::text(*t, "FILTRU"))));
      },
      0, 0);
  reg.add(
      "PE_MULTIPLU",
      +[](Runtime&, Args& a) { return Value::logical(levelsValid(Levels::parse(textArg(a[0])))); },
      1, 1);
  reg.add("FLDC_CHEIE", &keyFn<Side::Customers>, 1, 1);
  reg.add("FLDF_CHEIE", &keyFn<Side::Suppliers>, 1, 1);
  reg.add("GRC_CHEIE", &labelFn<Side::Customers>, 1, 1);
  reg.add("GRF_CHEIE", &labelFn<Side::Suppliers>, 1, 1);
  reg.add("XF_REEVTIP", &methodFn<Side::Customers>, 0, 1);
  reg.add("XR_REEVTIP", &methodFn<Side::Suppliers>, 0, 1);
}

}  // namespace qv::accounts
