// The receipts' screens as formulas call them. See register_receipt_screens.h.
//
// Layer: stock.
#include "stock/register_receipt_screens.h"

#include "entity/register_entity.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "stock/receipt_browse.h"
#include "stock/receipt_operations.h"

namespace qv::stock {

void registerReceiptScreenFunctions(Registry& reg) {
  entity::EntityRef def = receiptDefinition();
  // A plain pointer back to the definition: the registry owns it.
  const entity::EntityDef* self = def.get();
  auto d = std::const_pointer_cast<entity::EntityDef>(def);
  d->addOther = [self](Runtime& rt, const std::string&) { return addReceipt(rt, *self); };
  d->editOther = [self](Runtime& rt, const std::string&) {
    return std::optional<bool>(editReceipt(rt, *self));
  };
  d->deleteOther = [self](Runtime& rt) { return removeReceipt(rt, *self); };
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
  reg.addCallable("TRAN_ALL", [def](Runtime& rt, Args& a) {
    return Value::logical(allReceipts(rt, *def, a[0].isText() ? a[0].str() : ""));
  });
}

}  // namespace qv::stock
