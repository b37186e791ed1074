// The change handlers of the row form. See invoice_line_prices.h.
//
// Layer: invoicing.
#include "invoicing/invoice_line_prices.h"

#include <map>

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// What each handler saw of its field when it last looked.
struct SeenValues {
  // Keyed by the full variable name, so handlers that watch the same field share one remembered
  // value: SCHTRIDIC1, SCHTRIDIC2 and SCHPUDOL1 all read and write the entry for FACR_PUINI.
  std::map<std::string, Value> seen;
};

struct Slot {
  const char* var;
  double RowPrices::*member;
  int dec;
};
// The one mapping between the buffer and RowPrices, used in both directions. The last number is
// the count of decimals given to the variable on writing back: 3 for the quantity, 4 for the
// currency price.
const Slot kSlots[] = {
    {"FACR_CANT", &RowPrices::quantity, 3},       {"FACR_ICM", &RowPrices::rate, 0},
    {"FACR_PUINI", &RowPrices::purchase, 2},      {"FACR_PULIV", &RowPrices::delivery, 2},
    {"FACR_PUVIN", &RowPrices::sale, 2},          {"FACR_PUDOL", &RowPrices::currency, 4},
    {"FACR_ADLIV", &RowPrices::markupPct, 2},     {"FACR_PUADLIV", &RowPrices::markupUnit, 2},
    {"FACR_ADVIN", &RowPrices::saleMarkup, 2},    {"FACR_PUICM", &RowPrices::taxUnit, 2},
    {"FACR_VLIV", &RowPrices::deliveryValue, 2},  {"FACR_VVIN", &RowPrices::saleValue, 2},
    {"FACR_VDOL", &RowPrices::currencyValue, 2},  {"FACR_RABAT", &RowPrices::discountPct, 2},
    {"FACR_VRABAT", &RowPrices::discountValue, 2}};

using rundata::varText;

RowPrices fromBuffer(Runtime& rt) {
  RowPrices r;
  r.flags = flagsWithoutR(varText(rt, "FAC_FL"));
  const Value rate = rt.getVar("FAC_CURS");
  r.docRate = rate.isNum() ? rate.num() : 0;
  (void)rundata::lookUp(
      rt, "lotm",
      varText(rt, "FACR_NRTRAN") + varText(rt, "FACR_CODMAT") + varText(rt, "FACR_GEST"),
      [&](table::Table& l) { r.lotKind = trimBlanks(rundata::text(l, col::TIP)); });
  // A variable that holds no number enters the chain as 0, so a partly declared buffer can still
  // be computed.
  for (const Slot& s : kSlots) {
    const Value v = rt.getVar(s.var);
    r.*(s.member) = v.isNum() ? v.num() : 0;
  }
  return r;
}

void toBuffer(Runtime& rt, const RowPrices& r) {
  // Variables the form did not declare are skipped, not created; a buffer without FACR_PUDOL
  // simply loses that result.
  for (const Slot& s : kSlots)
    if (rt.hasVar(s.var)) rt.setVar(s.var, Value::num(r.*(s.member), 14, s.dec));
}

// Numbers are compared exactly, without tolerance. Values of different types, or of a type that is
// neither number nor text, count as changed and so lead to a recompute.
bool same(const Value& a, const Value& b) {
  if (a.isNum() && b.isNum()) return a.num() == b.num();
  return a.isText() && b.isText() && a.str() == b.str();
}

}  // namespace

void rememberField(Runtime& rt, const std::string& field) {
  const std::string var = "FACR_" + field;
  rt.ext<SeenValues>().seen[var] = rt.getVar(var);
}

bool runChangeHandler(Runtime& rt, RowEdit what, const std::string& field) {
  const std::string var = "FACR_" + field;
  const Value now = rt.getVar(var);
  auto& seen = rt.ext<SeenValues>().seen;
  auto it = seen.find(var);
  // A field with no remembered value counts as changed, so leaving it without having entered it
  // recomputes.
  if (it != seen.end() && same(it->second, now)) return false;
  RowPrices r = fromBuffer(rt);
  applyRowEdit(r, what);
  toBuffer(rt, r);
  // Read back after toBuffer, because the chain may have rewritten the field itself; leaving it
  // again untouched then does nothing. Entries of other fields the chain changed stay old until
  // those fields are entered.
  seen[var] = rt.getVar(var);
  return true;
}

void facrCalcul(Runtime& rt) {
  RowPrices r = fromBuffer(rt);
  recalcRow(r);
  toBuffer(rt, r);
  // Every remembered value may be out of date after a full recompute, so the next handler that
  // runs without an entry call recomputes.
  rt.ext<SeenValues>().seen.clear();
}

void registerInvoiceLinePrices(Registry& reg) {
  static const struct {
    const char* name;
    RowEdit what;
    const char* field;
  } kHandlers[] = {{"SCHTADAOS", RowEdit::MarkupPct, "ADLIV"},
                   {"SCHTRIDIC1", RowEdit::PurchaseVat, "PUINI"},
                   {"SCHTRIDIC2", RowEdit::PurchaseDiscount, "PUINI"},
                   {"SCHTLIV", RowEdit::DeliveryVat, "PULIV"},
                   {"SCHTVIN", RowEdit::SaleVat, "PUVIN"},
                   {"SCHPUDOL", RowEdit::CurrencyPrice, "PUDOL"},
                   {"SCHPUDOL1", RowEdit::PurchaseExport, "PUINI"},
                   {"SCHPULIV", RowEdit::DeliveryDiscount, "PULIV"},
                   {"SCHRABAT", RowEdit::DiscountPct, "RABAT"},
                   {"SCHPUVIN", RowEdit::SaleDiscount, "PUVIN"},
                   {"SCHCANT", RowEdit::Quantity, "CANT"}};
  for (const auto& h : kHandlers) {
    const RowEdit what = h.what;
    const std::string field = h.field;
    // (.T.) on entering the field remembers its value; () on leaving
    // recomputes when it changed.
    reg.addCallable(h.name, [what, field](Runtime& rt, Args& a) {
      // Only a logical .T. means entering; no argument, .F. or another type is taken as leaving.
      // Both paths answer .T., whether or not anything was recomputed.
      if (a[0].isLogical() && a[0].logical())
        rememberField(rt, field);
      else
        (void)runChangeHandler(rt, what, field);
      return Value::logical(true);
    });
  }
  reg.addCallable("FACR_CALCUL", [](Runtime& rt, Args&) {
    facrCalcul(rt);
    return Value::logical(true);
  });
}

}  // namespace qv::invoicing
