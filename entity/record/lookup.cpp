// The key look-up of an entity.
//
// Layer: entity/record. See lookup.h.
#include "entity/record/lookup.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"

namespace qv::entity {

Found lookupAlias(Runtime& rt, const std::string& alias, const std::string& keyField, int order,
                  const std::string& nameField, const std::string& key) {
  Found r;
  // The run's state is looked up once: a look-up is called in loops (every
  // line of an import, every field check), so it stays lean.
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  int area = areas.areaOf(alias);
  Value opened;
  // Area 0 means the alias is not open. The array collects what h_UseAlias opens here, so the end
  // closes just that and leaves tables the caller had open.
  if (!area) {
    opened = Value::array();
    if (!h_UseAlias(rt, {alias}, opened.arrayRef().get())) {
      areas.select(caller);
      return r;
    }
    area = areas.areaOf(alias);
  }
  areas.select(area);
  if (table::Table* tp = areas.table(area)) {
    table::Table& t = *tp;
    int keyPos = t.fieldPos(keyField);
    int namePos = nameField.empty() ? 0 : t.fieldPos(nameField);
    if (keyPos) {
      // Compares only the length of the text given, so "AB" accepts "ABC" and an empty key accepts
      // any row.
      auto check = [&] { return t.get(keyPos).str().compare(0, key.size(), key) == 0; };
      // An order number beyond the table's open orders falls back to 0 instead of being passed on.
      int useOrder = order <= t.orderCount() ? order : 0;
      r.found = h_VfCode(rt, Value::chr(key), check, useOrder);
    }
    if (r.found) {
      // The values are copied out now, because the table may be closed before the return.
      r.record = t.recNo();
      if (namePos) r.name = t.get(namePos);
      if (int updPos = t.fieldPos(col::NB_UPD)) r.counter = t.get(updPos).num();
    } else if (namePos) {
      // Field positions count from 1 and 0 means no such field, while fields() counts from 0:
      // position 2 is fields()[1].
      const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(namePos - 1)];
      r.name = table::blankValue(f);
    }
  }
  if (opened.isArray() && !opened.arrayRef()->items.empty())
    h_CloseAlias(rt, nullptr, opened.arrayRef().get());
  areas.select(caller);
  return r;
}

Found lookupKey(Runtime& rt, const EntityDef& def, const std::string& key) {
  return lookupAlias(rt, def.alias, def.keyField, def.keyOrder, def.nameField, key);
}

std::string captureRelated(Runtime& rt, const RelatedRow& r, const std::string& key) {
  Found f;
  // A blank key, or an ifCatalogued row whose alias has no slot, skips the look-up. It is accepted
  // with f at its defaults, so blanks and 0 are captured below.
  if (!trimBlanks(key).empty() && (!r.ifCatalogued || slotOf(rt, r.alias) > 0)) {
    f = lookupAlias(rt, r.alias, r.field, r.order, r.nameField, key);
    // Refusal returns before either variable is set, so both keep their earlier values.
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
