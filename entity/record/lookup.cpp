// The key look-up of an entity.
//
// Layer: entity/record. See lookup.h.
#include "entity/record/lookup.h"

#include "core/core_state.h"
#include "core/records.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"

namespace qv::entity {

Found lookupAlias(Runtime& rt, const std::string& alias, const std::string& keyField, int order,
                  const std::string& nameField, const std::string& key) {
  Found r;
  auto& areas = coreState(rt).areas;
  int caller = areas.current();
  Value opened = Value::array();
  if (!areas.areaOf(alias) && !h_UseAlias(rt, {alias}, opened.arrayRef().get())) {
    areas.select(caller);
    return r;
  }
  {
    AreaScope scope(rt, areas.areaOf(alias));
    table::Table& t = *areas.table();
    int keyPos = t.fieldPos(keyField);
    int namePos = nameField.empty() ? 0 : t.fieldPos(nameField);
    int updPos = t.fieldPos("NB_UPD");
    if (keyPos) {
      auto check = [&] { return t.get(keyPos).str().compare(0, key.size(), key) == 0; };
      int useOrder = order <= t.orderCount() ? order : 0;
      r.found = h_VfCode(rt, Value::chr(key), check, useOrder);
    }
    if (r.found) {
      r.record = t.recNo();
      if (namePos) r.name = t.get(namePos);
      if (updPos) r.counter = t.get(updPos).num();
    } else if (namePos) {
      const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(namePos - 1)];
      r.name = table::blankValue(f);
    }
  }
  if (!opened.arrayRef()->items.empty()) h_CloseAlias(rt, nullptr, opened.arrayRef().get());
  areas.select(caller);
  return r;
}

Found lookupKey(Runtime& rt, const EntityDef& def, const std::string& key) {
  return lookupAlias(rt, def.alias, def.keyField, def.keyOrder, def.nameField, key);
}

std::string captureRelated(Runtime& rt, const RelatedRow& r, const std::string& key) {
  Found f;
  if (!trimBlanks(key).empty() && (!r.ifCatalogued || slotOf(rt, r.alias) > 0)) {
    f = lookupAlias(rt, r.alias, r.field, r.order, r.nameField, key);
    if (!f.found) return r.missing;
  }
  if (!r.nameVar.empty())
    rt.setVar(r.nameVar, f.found
                             ? f.name
                             : Value::chr(std::string(static_cast<std::size_t>(r.nameWidth), ' ')));
  if (!r.counterVar.empty()) rt.setVar(r.counterVar, Value::num(f.counter, 3, 0));
  return "";
}

}  // namespace qv::entity
