// The definable files of a run (see definable_files.h).
#include "programs/startup/definable_files.h"

#include "core/by_name.h"
#include "core/core_state.h"
#include "core/tables.h"

namespace qv::operations {
namespace {

// Settles which entries of X_FISIERE a run offers and what access their definition tables get. An
// entry is switched off by blanking its code inside the shared array, so later readers see the
// result without a separate list. Catalogue slots are checked first, then names are fetched for
// what is left, and access is worked out last.
const char* const kDefinitionTables[] = {"tfl", "cmps", "cmpf", "cf", "funi"};

std::vector<Value>* entries(Runtime& rt) {
  if (!rt.hasVar("X_FISIERE")) return nullptr;
  Value v = rt.getVar("X_FISIERE");
  if (!v.isArray()) return nullptr;
  return &v.arrayRef()->items;  // the array is shared with the variable
}

std::string codeOf(const Value& rec) {
  if (!rec.isArray() || rec.arrayRef()->items.empty()) return "";
  const Value& c = rec.arrayRef()->items[0];
  return c.isText() ? c.str() : "";
}

void deactivate(Value& rec) {
  rec.arrayRef()->items[0] = Value::chr("");
}

CatalogueEntry* entryOf(Runtime& rt, const char* alias) {
  int n = slotOf(rt, alias);
  if (n <= 0) return nullptr;
  return &coreState(rt).registry[static_cast<std::size_t>(n - 1)];
}

}  // namespace

bool activateDefinableFiles(Runtime& rt, bool dollarMode) {
  std::vector<Value>* files = entries(rt);
  if (!files) return true;
  bool definitions = true;
  for (const char* t : kDefinitionTables)
    if (slotOf(rt, t) <= 0) definitions = false;
  for (Value& rec : *files) {
    std::string code = codeOf(rec);
    if (code.empty()) continue;
    if (!definitions || slotOf(rt, code) <= 0) {
      // X3 also loses its catalogue slot, even when it was catalogued and only the definition
      // tables were missing.
      if (code == "X3") setSlot(rt, "X3", 0);
      deactivate(rec);
    }
  }
  if (!activeDefinableFiles(rt).empty()) {
    auto named = callByName(rt, "SAL_GETNAMEXFIS");
    if (!named) {
      for (Value& rec : *files)
        if (!codeOf(rec).empty()) deactivate(rec);
    } else if (named->isLogical() && !named->logical()) {
      return false;
    }
  }
  // Past this point the five definition tables have slots, so the entryOf pointers below are not
  // null.
  if (!definitions || coreState(rt).accessMode == "R") return true;
  std::vector<int> probe;
  for (const std::string& code : activeDefinableFiles(rt)) probe.push_back(slotOf(rt, code));
  for (const char* t : {"apl", "tfl", "cmps", "cmpf", "cf", "funi"}) probe.push_back(slotOf(rt, t));
  h_GetAccesMode(rt, probe);
  CatalogueEntry *tfl = entryOf(rt, "tfl"), *cmps = entryOf(rt, "cmps"),
                 *cmpf = entryOf(rt, "cmpf"), *cf = entryOf(rt, "cf"), *funi = entryOf(rt, "funi");
  // The three tables share one access: in "$" mode, cmps alone at "R" still makes tfl and cmpf
  // "R".
  if (!dollarMode || tfl->access == "R" || cmps->access == "R" || cmpf->access == "R")
    tfl->access = cmps->access = cmpf->access = "R";
  if (cf->access == "R" || funi->access == "R") cf->access = funi->access = "R";
  publishRegistry(rt);
  return true;
}

std::vector<std::string> activeDefinableFiles(Runtime& rt) {
  std::vector<std::string> out;
  if (std::vector<Value>* files = entries(rt))
    for (const Value& rec : *files)
      if (!codeOf(rec).empty()) out.push_back(codeOf(rec));
  return out;
}

int getLotfv(Runtime& rt) {
  CatalogueEntry* e = entryOf(rt, "lotf");
  if (!e) return 0;
  std::string key = e->key;
  std::size_t b = key.find_first_not_of(' ');
  // A key "  CHEIE1" has b = 2 and gives 1; a blank key stops at npos, before compare could throw.
  return b != std::string::npos && key.compare(b, 5, "CHEIE") == 0 ? 1 : 0;
}

}  // namespace qv::operations
