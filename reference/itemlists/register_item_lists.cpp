// Formula bindings of the supplier and customer item lists.
//
// Layer: reference. See register_item_lists.h.
#include "reference/itemlists/register_item_lists.h"

#include "core/columns/columns.h"
#include "entity/entity_lists.h"
#include "entity/register_entity.h"
#include "reference/entity_parts.h"
#include "reference/itemlists/item_lists.h"
#include "reference/table_scope.h"

namespace qv::reference {

// The first pass binds the names of furn, the second those of clie. The callables capture the
// shared pointer def and the flag by value, because both loop variables are gone when a formula
// calls them.
void registerItemListFunctions(Registry& reg) {
  for (bool customers : {false, true}) {
    entity::EntityRef def = itemListEntity(customers);
    entity::registerEntity(reg, def);
    reg.addCallable(def->upper() + "_PRINT", [def, customers](Runtime& rt, Args&) {
      return Value::logical(entity::printOverBrowse(
          rt, def->alias, def->upper() + "_PRINT",
          [&rt, customers](table::Table& t) { return itemListJob(rt, t, customers); }));
    });
    // VF_<E>(firm + group + item, @name, @counter): order 1 holds the three.
    reg.addCallable("VF_" + def->upper(), [def](Runtime& rt, Args& a) {
      std::string key = a[0].str();
      TableScope ts(rt, def->alias, 1);
      table::Table* t = ts.table();
      bool found = false;
      // An empty key is not sought: it answers false, with both outputs still set below.
      if (t && !key.empty()) {
        (void)t->seek(Value::chr(key), table::SeekMode::Exact);
        // A deleted row counts as absent even when the seek lands on it.
        found = t->found() && !t->eof() && !t->deleted();
      }
      if (found) ts.keep();
      a.setRef(1, Value::chr(""));
      // found implies an open table, so t is dereferenced only then; a miss gives 0. Several rows
      // may share a key, and the counter is that of the row the seek reached.
      a.setRef(2, Value::num(found ? t->get(t->fieldPos(col::NB_UPD)).num() : 0, 3, 0));
      return Value::logical(found);
    });
  }
}

}  // namespace qv::reference
