// The receipts' functions as formulas and scripts call them. See
// register_stock.h.
//
// Layer: stock.
#include "stock/register_stock.h"

#include "core/core_state.h"
#include "core/records.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "stock/lot_prices.h"
#include "stock/receipt_data.h"
#include "stock/receipt_rules.h"
#include "stock/receipt_validation.h"
#include "stock/receipt_vars.h"
#include "stock/supplier_payment.h"

namespace qv::stock {
namespace {

// VF_TRAN / VF_TRAN5: the key look-up with the broken-index stop; the
// supplier (type-code) and the counter by reference.
Value lookUp(Runtime& rt, Args& a, int order) {
  table::Table* t = area(rt, "tran");
  if (!t) {
    a.setRef(2, Value::num(0));
    return Value::logical(false);
  }
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  areas.select(areas.areaOf("tran"));
  const std::string key = a[0].str();
  auto check = [&] {
    const std::string k = order == 5 ? text(*t, "NRJUR") + text(*t, "NRTRAN") : text(*t, "NRTRAN");
    return k.compare(0, key.size(), key) == 0;
  };
  const bool found = h_VfCode(rt, Value::chr(key), check, order);
  a.setRef(1, Value::chr(found ? text(*t, "TIPFURN") + "-" + text(*t, "FURNIZOR") : ""));
  a.setRef(2, Value::num(found ? num(*t, "NB_UPD") : 0));
  areas.select(caller);
  return Value::logical(found);
}

Value unitText(Runtime& rt, Args&) {
  table::Table* lot = area(rt, "lotm");
  if (!lot) return Value::chr("");
  return Value::chr(packagingUnitText(text(*lot, "UMAMB"), num(*lot, "FCTCV"),
                                      rt.getVar("XR_UM").isText() ? rt.getVar("XR_UM").str() : ""));
}

Value quantityText(Runtime& rt, Args&) {
  table::Table* lot = area(rt, "lotm");
  if (!lot) return Value::chr("");
  return Value::chr(
      packagingQuantityText(num(*lot, "STOCI"), num(*lot, "FCTCV"), text(*lot, "UMAMB")));
}

// XR_PLATAFURN(cJournal, @cSheet, @dDate, cDocType, @cDocNumber, @dDocDate, nAmount)
Value supplierPaymentFn(Runtime& rt, Args& a) {
  PaymentRequest p{a[0], a[1], a[2], a[3], a[4], a[5], a[6]};
  const bool done = supplierPayment(rt, p);
  a.setRef(1, p.sheet);
  a.setRef(2, p.date);
  a.setRef(4, p.number);
  a.setRef(5, p.docDate);
  return Value::logical(done);
}

}  // namespace

void registerStockFunctions(Registry& reg) {
  reg.add(
      "TRAN_VALID",
      +[](Runtime& rt, Args& a) { return Value::logical(tranValid(rt, padRight(a[0].str(), 3))); },
      1, 1);
  reg.add(
      "TRAN_INCEPUT",
      +[](Runtime& rt, Args&) {
        if (table::Table* t = area(rt, "tran")) loadHeader(rt, *t, validationRunning(rt));
        return Value();
      },
      0, 0);
  reg.add(
      "TRAN_RIND",
      +[](Runtime& rt, Args& a) {
        table::Table* lot = area(rt, "lotm");
        if (lot)
          loadLine(rt, *lot, a[0].isLogical() && a[0].logical() ? area(rt, "nomm") : nullptr);
        return Value();
      },
      0, 1);
  reg.add(
      "TRAN_SFIRSIT",
      +[](Runtime& rt, Args&) {
        if (table::Table* t = area(rt, "tran")) endHeader(rt, *t);
        return Value();
      },
      0, 0);
  reg.add(
      "XR_VARIABILE", +[](Runtime& rt, Args&) { return Value::logical(loadForReport(rt)); }, 0, 0);
  reg.add(
      "VF_TRAN", +[](Runtime& rt, Args& a) { return lookUp(rt, a, 1); }, 1, 3);
  reg.add(
      "VF_TRAN5", +[](Runtime& rt, Args& a) { return lookUp(rt, a, 5); }, 1, 3);
  reg.add(
      "TRAN_REST",
      +[](Runtime& rt, Args& a) {
        table::Table* t = area(rt, "tran");
        return Value::num(t ? restToPay(*t, a[0].num(), a[1].num(), a[2].str()) : 0, 14, 2);
      },
      2, 3);
  reg.add(
      "TRAN_PROV", +[](Runtime&, Args& a) { return Value::chr(kindLabel(trimBlanks(a[0].str()))); },
      1, 2);
  // TRAN_INIT(cJournal, cType, cModel): the buffer of a new receipt.
  reg.add(
      "TRAN_INIT",
      +[](Runtime& rt, Args& a) {
        table::Table* t = area(rt, "tran");
        if (!t) return Value::logical(false);
        for (const table::FieldDesc& f : t->fields()) {
          Value v = f.type == 'N'   ? Value::num(0, f.width, f.dec)
                    : f.type == 'D' ? Value::date(Date{})
                    : f.type == 'L' ? Value::logical(false)
                    : f.type == 'M'
                        ? Value::chr("")
                        : Value::chr(std::string(static_cast<std::size_t>(f.width), ' '));
          rt.setVar("TRAN_" + f.name, v);
        }
        const Value day = rt.getVar("DATACURENTA");
        const Date today = day.isDate() ? day.date() : Date{};
        rt.setVar("TRAN_NRJUR", Value::chr(padRight(a[0].str(), 5)));
        rt.setVar("TRAN_TIPDCM", Value::chr(padRight(a[1].str(), 5)));
        rt.setVar("TRAN_MODEL", Value::chr(padRight(a[2].str(), 1)));
        rt.setVar("TRAN_DATAINT", Value::date(today));
        rt.setVar("TRAN_TIPFURN", Value::chr("F"));
        rt.setVar("TRAN_NRTRAN", Value::chr(nextReceiptNumber(*t, a[0].str(), today)));
        return Value::logical(true);
      },
      1, 3);
  reg.add("XR_PLATAFURN", &supplierPaymentFn, 0, 7);
  reg.add("XR_UMAMB", &unitText, 0, 0);
  reg.add("XR_CANTAMB", &quantityText, 0, 0);
}

}  // namespace qv::stock
