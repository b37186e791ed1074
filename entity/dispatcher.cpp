// The dispatcher of an entity (OP_<E>): the tables opened for one operation
// and given back as they were found.
//
// Layer: entity. See screens.h.
#include "core/access.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/formula/error.h"

namespace qv::entity {
namespace {

// Opens the entity's table shared and the tables it reads in the default
// mode, into the saved-state list.
bool openTables(Runtime& rt, const EntityDef& def, ArrayData* save) {
  if (!h_UseAlias(rt, {def.alias}, save, "S")) return false;
  for (const std::string& a : def.opens) {
    if (a == def.alias) continue;
    if (!h_UseAlias(rt, {a}, save)) return false;
  }
  for (const std::string& a : def.opensIfCatalogued)
    if (slotOf(rt, a) > 0 && !h_UseAlias(rt, {a}, save)) return false;
  coreState(rt).areas.select(entityArea(rt, def));
  return !def.afterOpen || def.afterOpen(rt);
}

// The saved-state entry of an alias that was open before the call.
Value* savedEntry(ArrayData& save, const std::string& alias) {
  for (Value& e : save.items)
    if (e.isArray() && e.arrayRef()->items.size() >= 4 && e.arrayRef()->items[0].str() == alias)
      return &e;
  return nullptr;
}

}  // namespace

bool opEntity(Runtime& rt, const EntityDef& def, const std::string& op, const std::string& arg) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  Value list = Value::array();
  ArrayData& save = *list.arrayRef();
  std::uint32_t added = 0;
  try {
    Runtime::RecoveryPoint guard(rt);
    if (openTables(rt, def, &save) && x_AccesTest(rt, op.size() == 1 ? op : "")) {
      if (def.operation)
        def.operation(rt, op, arg);
      else if (op == "V")
        (void)viewEntity(rt, def, currentBrowse(rt, def), arg);
      else if (op == "A")
        added = addEntity(rt, def, arg);
      else if (op == "E")
        (void)editEntity(rt, def, arg);
      else if (op == "D")
        (void)deleteEntity(rt, def);
      else
        (void)allEntity(rt, def, op);
    }
  } catch (const FormulaError&) {
    // A failed opening or a formula error abandons the operation.
  }
  // The caller's table stands on the added record.
  if (added)
    if (Value* e = savedEntry(save, def.alias)) e->arrayRef()->items[3] = Value::num(added);
  h_CloseAlias(rt, nullptr, &save);
  areas.select(caller);
  return true;
}

}  // namespace qv::entity
