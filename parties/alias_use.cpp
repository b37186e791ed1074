// A table by alias for one call.
//
// Layer: parties. See alias_use.h.
#include "parties/alias_use.h"

#include "core/core_state.h"
#include "core/paths.h"
#include "core/tables.h"

namespace qv::parties {

bool catalogued(Runtime& rt, const std::string& alias) {
  return slotOf(rt, alias) > 0;
}

std::string catalogueDir(Runtime& rt, const std::string& alias) {
  int slot = slotOf(rt, alias);
  // Slots count from 1 and the registry from 0, so slot 3 is reg[2]; 0 or less means not listed.
  auto& reg = coreState(rt).registry;
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  return h_AddSl(reg[static_cast<std::size_t>(slot - 1)].dir);
}

entity::Found findRow(Runtime& rt, const std::string& alias, const std::string& keyField,
                      const std::string& nameField, const std::string& key) {
  if (!catalogued(rt, alias)) return {};
  return entity::lookupAlias(rt, alias, keyField, 1, nameField, key);
}

AliasUse::AliasUse(Runtime& rt, const std::string& alias, const std::string& mode)
    : rt_(rt), opened_(Value::array()) {
  auto& areas = coreState(rt).areas;
  // Noted before h_UseAlias runs, because opening a table can change the selected area.
  caller_ = areas.current();
  area_ = areas.areaOf(alias);
  // Runs only for a listed alias that is not open yet. What it opens is recorded in opened_, and
  // the destructor closes just that; for a table the caller already had open, opened_ stays empty.
  if (!area_ && catalogued(rt, alias) && h_UseAlias(rt, {alias}, opened_.arrayRef().get(), mode))
    area_ = areas.areaOf(alias);
  table_ = area_ ? areas.table(area_) : nullptr;
  areas.select(caller_);
}

AliasUse::~AliasUse() {
  auto& areas = coreState(rt_).areas;
  if (!opened_.arrayRef()->items.empty()) h_CloseAlias(rt_, nullptr, opened_.arrayRef().get());
  areas.select(caller_);
}

}  // namespace qv::parties
