// The invoices' functions as formulas and scripts call them. See
// register_invoicing.h.
//
// Layer: invoicing.
#include "invoicing/register_invoicing.h"

#include "core/core_state.h"
#include "core/records.h"
#include "entity/record/buffer.h"
#include "entity/register_entity.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_line_append.h"
#include "invoicing/invoice_line_delete.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_loaders.h"
#include "invoicing/invoice_rules.h"
#include "invoicing/invoice_validation.h"
#include "platform/formula/registry.h"
#include "platform/value/numfmt.h"

namespace qv::invoicing {
namespace {

table::Table* invoices(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  const int a = areas.areaOf("fac");
  return a ? areas.table(a) : nullptr;
}

std::string field(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? t.get(p).str() : std::string();
}

double amount(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? t.get(p).num() : 0;
}

// VF_FAC / VF_FAC5 (key, @partner, @counter): the key sought in order 1
// (type + number) or 5 (journal + number), with the broken-index stop.
template <int kOrder>
Value lookUp(Runtime& rt, Args& a) {
  table::Table* t = invoices(rt);
  if (!t || !a[0].isText()) {
    a.setRef(1, Value::chr(""));
    a.setRef(2, Value::num(0, 3, 0));
    return Value::logical(false);
  }
  entity::AreaScope back(rt, coreState(rt).areas.areaOf("fac"));
  const std::string key = a[0].str();
  const char* first = kOrder == 5 ? "NRJUR" : "TIP";
  auto check = [&] {
    return (field(*t, first) + field(*t, "NRFAC")).compare(0, key.size(), key) == 0;
  };
  const bool found = h_VfCode(rt, Value::chr(key), check, kOrder);
  a.setRef(1, Value::chr(found ? field(*t, "TIPBENEF") + "-" + field(*t, "CODBENEF") : ""));
  a.setRef(2, Value::num(found ? amount(*t, "NB_UPD") : 0, 3, 0));
  return Value::logical(found);
}

double restOf(table::Table& t, double total, double paid) {
  return restToCollect(total, paid, field(t, "CODL"), field(t, "STARE"));
}

}  // namespace

void registerInvoicingFunctions(Registry& reg) {
  entity::EntityRef def = invoiceDefinition();
  entity::registerEntity(reg, def);
  reg.addCallable("FAC_WRITE",
                  [def](Runtime& rt, Args&) { return Value::logical(writeHeader(rt, *def)); });
  reg.add("VF_FAC", &lookUp<1>, 1, 3);
  reg.add("VF_FAC5", &lookUp<5>, 1, 3);
  // FAC_REST(nTotal, nPaid) over the current row of fac.
  reg.add(
      "FAC_REST",
      +[](Runtime& rt, Args& a) {
        table::Table* t = invoices(rt);
        return Value::num(t ? restOf(*t, a[0].num(), a[1].num()) : 0, 14, 2);
      },
      2, 2);
  // ZINT(): the days the current row of fac is overdue.
  reg.add(
      "ZINT",
      +[](Runtime& rt, Args&) {
        table::Table* t = invoices(rt);
        if (!t || t->eof()) return Value::num(0, 5, 0);
        const Value day = rt.getVar("DATACURENTA");
        const int due = t->fieldPos("DSCAD");
        const double rest = restOf(*t, roundDecimal(amount(*t, "VALINC") + amount(*t, "VALREV"), 2),
                                   amount(*t, "VALPLA"));
        return Value::num(static_cast<double>(daysOverdue(day.isDate() ? day.date() : Date{},
                                                          due ? t->get(due).date() : Date{}, rest)),
                          5, 0);
      },
      0, 0);
  registerInvoiceLoaders(reg);
  registerInvoiceValidation(reg);
  registerInvoiceLineDeletes(reg);
  registerInvoiceLineAppend(reg);
  registerInvoiceLinePrices(reg);
}

}  // namespace qv::invoicing
