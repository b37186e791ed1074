// The receipts' screens as formulas call them. See register_receipt_screens.h.
//
// Layer: stock.
#include "stock/register_receipt_screens.h"

#include "core/columns/columns.h"
#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/value/text.h"
#include "stock/receipt_browse.h"
#include "stock/receipt_data.h"
#include "stock/receipt_operations.h"
#include "stock/receipt_pickers.h"
#include "stock/receipt_picks.h"
#include "stock/receipt_unpaid.h"
#include "stock/receipt_vat.h"

namespace qv::stock {
namespace {

// Decimals are cut off, so 5.9 becomes 5. An argument that is missing or not a number gives no
// value, which lets each caller choose its own default.
std::optional<int> optInt(const Value& v) {
  return v.isNum() ? std::optional<int>(static_cast<int>(v.num())) : std::nullopt;
}

// HLP_TRANNEIN(top, left, bottom, @nTotal)
Value unpaidListFn(Runtime& rt, Args& a) {
  // Only the top row has a default here; left and bottom are passed on unset.
  std::optional<double> total =
      unpaidList(rt, optInt(a[0]).value_or(5), optInt(a[1]), optInt(a[2]));
  // The caller's total is written only when the list returns one; otherwise its variable keeps its
  // old value and the answer is false.
  if (total) a.setRef(3, Value::num(*total, 14, 2));
  return Value::logical(total.has_value());
}

// XR_SUMNEPLA(cPartner, @nOverdue, @nDays, dFrom): the partner and the day
// default to the current receipt's supplier and entry date.
Value unpaidSumFn(Runtime& rt, Args& a) {
  auto buffer = [&rt](const char* field) { return rt.getVar(std::string("TRAN_") + field); };
  std::string partner = a[0].isText() ? trimBlanks(a[0].str()) : "";
  // The fallback joins type and code in that order, the form partnerKey also receives from a
  // caller. If either is not text, the partner stays empty.
  if (partner.empty()) {
    Value type = buffer(col::TIPFURN), code = buffer(col::FURNIZOR);
    if (type.isText() && code.isText()) partner = type.str() + code.str();
  }
  Date from = a[3].isDate() ? a[3].date() : Date{};
  if (from.empty() && buffer(col::DATAINT).isDate()) from = buffer(col::DATAINT).date();
  // When DATACURENTA holds no date, overdueOf receives an empty day as today.
  const Value day = rt.getVar("DATACURENTA");
  const Date today = day.isDate() ? day.date() : Date{};
  const Overdue o = overdueOf(unpaidParts(rt, partnerKey(partner), from), today, from);
  a.setRef(1, Value::num(o.amount, 14, 2));
  a.setRef(2, Value::num(o.days, 10, 0));
  return Value::num(o.total, 14, 2);
}

// The arguments of the receipts' pick lists: (top, left, bottom, lEnter,
// cKind, cCurrency, cPartner, lAll).
PickArgs pickArgs(Args& a) {
  PickArgs p;
  p.top = optInt(a[0]).value_or(5);
  p.left = optInt(a[1]);
  p.bottom = optInt(a[2]);
  // Enter is on unless the caller passes a logical false, while all is off unless a logical true
  // is passed.
  p.enter = !a[3].isLogical() || a[3].logical();
  p.kind = a[4].isText() ? a[4].str() : "";
  p.currency = a[5].isText() ? a[5].str() : "";
  p.partner = a[6].isText() ? a[6].str() : "";
  p.all = a[7].isLogical() && a[7].logical();
  return p;
}

}  // namespace

void registerReceiptScreenFunctions(Registry& reg) {
  entity::EntityRef def = receiptDefinition();
  // A plain pointer back to the definition: the registry owns it.
  const entity::EntityDef* self = def.get();
  // The definition arrives read-only, so constness is cast away to attach the handlers. They are
  // attached before registerEntity, so the entity is complete when it is registered.
  auto d = std::const_pointer_cast<entity::EntityDef>(def);
  // The handlers are stored inside the definition, so they hold the plain pointer; a shared one
  // would make the definition own itself and never be freed.
  d->addOther = [self](Runtime& rt, const std::string&) { return addReceipt(rt, *self); };
  d->editOther = [self](Runtime& rt, const std::string&) {
    return std::optional<bool>(editReceipt(rt, *self));
  };
  d->deleteOther = [self](Runtime& rt) { return removeReceipt(rt, *self); };
  // V, A, E and D go to the general entity screens; any other code is passed to allReceipts as it
  // is. The results are dropped because this handler returns nothing.
  d->operation = [self](Runtime& rt, const std::string& op, const std::string& arg) {
    if (op == "V")
      (void)entity::viewEntity(rt, *self, entity::currentBrowse(rt, *self), arg);
    else if (op == "A")
      (void)entity::addEntity(rt, *self, arg);
    else if (op == "E")
      (void)entity::editEntity(rt, *self, arg);
    else if (op == "D")
      (void)entity::deleteEntity(rt, *self);
    else
      (void)allReceipts(rt, *self, op);
  };
  entity::registerEntity(reg, def);
  // This function lives in the registry, not in the definition, so it can hold the shared pointer
  // without a cycle and keeps the definition alive.
  reg.addCallable("TRAN_ALL", [def](Runtime& rt, Args& a) {
    return Value::logical(allReceipts(rt, *def, a[0].isText() ? a[0].str() : ""));
  });
  reg.addCallable("TRAN_RECOP",
                  [def](Runtime& rt, Args&) { return Value::logical(saveReceipt(rt, *def)); });
  reg.addCallable("TRAN_INITIALIZARE",
                  [](Runtime& rt, Args&) { return Value::logical(initialiseReceipt(rt)); });
  reg.add("HLP_TRANNEIN", &unpaidListFn, 0, 4);
  // The template's HLP_TRAN gives way to the receipts' own.
  reg.addCallable("HLP_TRAN", [def](Runtime& rt, Args& a) {
    return Value::logical(pickReceipt(rt, *def, pickArgs(a)));
  });
  reg.addCallable("HLP_TRANET", [def](Runtime& rt, Args& a) {
    return Value::logical(pickTransport(rt, *def, pickArgs(a)));
  });
  reg.addCallable("HLP_TRANTVAP", [def](Runtime& rt, Args& a) {
    return Value::logical(pickVatOnPayment(rt, *def, pickArgs(a)));
  });
  // TRAN_LOPTVA([lInVatField]): true when done; a refusal is shown.
  reg.add(
      "TRAN_LOPTVA",
      +[](Runtime& rt, Args& a) {
        std::string why = vatOnReceipt(rt, a[0].isLogical() && a[0].logical());
        // A refusal of a single blank shows no message but still makes the function return false,
        // since only an empty text counts as done.
        if (!why.empty() && why != " ") sayError(rt, why);
        return Value::logical(why.empty());
      },
      0, 1);
  reg.add("XR_SUMNEPLA", &unpaidSumFn, 0, 4);
}

}  // namespace qv::stock
