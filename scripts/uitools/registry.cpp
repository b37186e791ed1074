// Saving and restoring table-registry entries (see registry.h).
#include "scripts/uitools/registry.h"

#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/textutil.h"

namespace qv::scripts {

namespace {

// Turns entries of the core's table registry into script values and writes such values back.
// saveRegistry and restoreRegistry sort out the argument's shape and pass each entry to the
// single-entry functions, which reach it through entryOf. What is saved for a list of aliases is a
// list of {alias, values} pairs, the same shape restoreRegistry takes, with Nil standing for a
// table that was not registered. Changes to entries are followed by publishRegistry.
constexpr std::size_t kValues = 7;

// Accepts 1 to the registry's size. Slot 0, an unknown alias, gives null, so callers can pass
// slotOf's result straight in.
CatalogueEntry* entryOf(Runtime& rt, int slot) {
  auto& reg = coreState(rt).registry;
  if (slot < 1 || slot > static_cast<int>(reg.size())) return nullptr;
  return &reg[static_cast<std::size_t>(slot - 1)];
}

std::string aliasText(const Value& v) {
  return lowerAscii(trimBlanks(v.str()));
}

}  // namespace

Value saveRegistrySlot(Runtime& rt, int slot) {
  const CatalogueEntry* e = entryOf(rt, slot);
  if (!e || e->removed) return Value();
  std::vector<Value> idx;
  for (const auto& i : e->indexes) idx.push_back(Value::chr(i));
  // The order and number of these values are a contract with restoreRegistryEntry, which reads
  // them by position and demands kValues of them.
  return Value::array({Value::chr(e->dir), Value::chr(e->file), Value::chr(e->title),
                       Value::array(std::move(idx)), Value::chr(e->key), Value::chr(e->access),
                       e->logKey});
}

Value saveRegistry(Runtime& rt, const Value& what) {
  // A number gives the bare values of that slot; even a single alias gives a list holding one
  // pair.
  if (what.isNum()) return saveRegistrySlot(rt, static_cast<int>(what.num()));
  std::vector<Value> aliases;
  if (what.isText())
    aliases.push_back(what);
  else if (what.isArray())
    aliases = what.arrayRef()->items;
  else
    fatalExit(1, kSaveFileArgs);
  std::vector<Value> set;
  for (const Value& a : aliases) {
    if (!a.isText()) fatalExit(1, kSaveFileArgs);
    std::string alias = aliasText(a);
    int slot = slotOf(rt, alias);
    set.push_back(
        Value::array({Value::chr(alias), slot > 0 ? saveRegistrySlot(rt, slot) : Value()}));
  }
  return Value::array(std::move(set));
}

void removeRegistryEntries(Runtime& rt, const std::vector<std::string>& aliases) {
  for (const std::string& a : aliases) {
    std::string alias = lowerAscii(trimBlanks(a));
    CatalogueEntry* e = entryOf(rt, slotOf(rt, alias));
    if (!e) continue;
    // The entry is marked and stays in the vector, since erasing it would shift the slots of those
    // after it.
    e->removed = true;
    setSlot(rt, alias, 0);
  }
  publishRegistry(rt);
}

void restoreRegistryEntry(Runtime& rt, const std::string& alias, const Value& saved) {
  std::string name = lowerAscii(trimBlanks(alias));
  CatalogueEntry* e = entryOf(rt, slotOf(rt, name));
  if (!e) return;
  // Nil was saved for a table that was not registered, so restoring that state means removing the
  // entry.
  if (saved.isNil()) {
    removeRegistryEntries(rt, {name});
    return;
  }
  // Checked before the first assignment, so a malformed value leaves the entry unchanged.
  if (!saved.isArray() || saved.arrayRef()->items.size() != kValues) fatalExit(1, kRestFileArgs);
  const auto& v = saved.arrayRef()->items;
  e->dir = v[0].str();
  e->file = v[1].str();
  e->title = v[2].str();
  // Emptied first, so a shorter saved list leaves no old index behind; names beyond the fixed size
  // are dropped.
  e->indexes = {};
  if (v[3].isArray()) {
    const auto& idx = v[3].arrayRef()->items;
    for (std::size_t i = 0; i < idx.size() && i < e->indexes.size(); ++i)
      e->indexes[i] = idx[i].str();
  }
  e->key = v[4].str();
  e->access = v[5].str();
  e->logKey = v[6];
  e->removed = false;
  publishRegistry(rt);
}

// With an alias, `saved` holds its values; with a list of pairs each brings its own and `saved` is
// not used.
void restoreRegistry(Runtime& rt, const Value& what, const Value& saved) {
  if (what.isText()) {
    restoreRegistryEntry(rt, what.str(), saved);
    return;
  }
  if (!what.isArray()) fatalExit(1, kRestFileArgs);
  for (const Value& pair : what.arrayRef()->items) {
    if (!pair.isArray() || pair.arrayRef()->items.size() != 2 ||
        !pair.arrayRef()->items[0].isText())
      fatalExit(1, kRestFileArgs);
    restoreRegistryEntry(rt, pair.arrayRef()->items[0].str(), pair.arrayRef()->items[1]);
  }
}

}  // namespace qv::scripts
