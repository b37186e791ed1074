// Record utilities (see records.h).
#include "core/records.h"

#include "core/core_state.h"
#include "core/locks.h"
#include "core/shutdown.h"
#include "platform/value/text.h"

namespace qv {
namespace {

// Finds, copies, appends and clears records in the table of the current work area. The public
// functions take that table from the core state and report failure when none is open. Cloning
// chains h_GetRec into h_PutRec, which appends through h_AddRec and leaves the table on the new
// record.
std::string titleOfCurrent(CoreState& s) {
  int area = s.areas.current();
  if (area >= 1 && area <= static_cast<int>(s.registry.size()))
    return s.registry[static_cast<std::size_t>(area - 1)].title;
  return s.areas.alias(area);
}

}  // namespace

bool h_VfCode(Runtime& rt, const Value& key, const std::function<bool()>& check, int order) {
  CoreState& s = coreState(rt);
  table::Table* t = s.areas.table();
  if (!t) return false;
  std::uint32_t rec = t->recNo();
  int savedOrder = t->order();
  bool found = false;
  if (order > 0) {
    (void)t->setOrder(order);
    (void)t->seek(key, table::SeekMode::Exact);
    found = t->found();
    // check reads whatever record the table stands on, so it runs after the seek and again after
    // the second one.
    if (found && (!check() || t->deleted())) {
      // A short key matches as a prefix; another station may be writing:
      // one more look with the full-width key before calling the index broken.
      Value full = key;
      if (key.isText()) {
        int width = t->index(order) ? t->index(order)->keySize() : 0;
        std::string k = key.str();
        // The key is padded, not cut: "AB" in an index of width 5 becomes "AB" and three blanks.
        if (static_cast<int>(k.size()) < width) k.resize(static_cast<std::size_t>(width), ' ');
        full = Value::chr(k);
      }
      (void)t->seek(full, table::SeekMode::Exact);
      found = t->found();
      if (found && (!check() || t->deleted())) {
        (void)t->setOrder(savedOrder);
        h_End(rt, 1, "Indecsii fisierului " + titleOfCurrent(s) + " distrusi !");
      }
    }
  } else {
    (void)t->setOrder(0);
    (void)t->goTop();
    while (!t->eof()) {
      if (!t->deleted() && check()) {
        found = true;
        break;
      }
      (void)t->skip(1);
    }
  }
  // A successful search stays on its record; a failed one goes back before the order is restored.
  if (!found) (void)t->goTo(rec);
  (void)t->setOrder(savedOrder);
  return found;
}

int h_GetIndOrd(Runtime& rt, const std::string& expr) {
  table::Table* t = coreState(rt).areas.table();
  if (!t) return 0;
  std::string want = upperNoBlanks(expr);
  int match = 0;
  for (int n = 1; n <= 8 && n <= t->orderCount(); ++n) {
    std::string k = upperNoBlanks(t->indexKey(n));
    // Dropping 7 characters leaves the closing bracket and format behind, which a prefix
    // comparison ignores.
    if (k.rfind("H_DTOC(", 0) == 0 && (k.find("AA.LL.ZZ") != std::string::npos)) k = k.substr(7);
    if (k.rfind("DESCEND(", 0) == 0) k = k.substr(8);
    // A later match overwrites an earlier one, so orders 2 and 5 both matching give 5.
    if (k.rfind(want, 0) == 0) match = n;
  }
  return match;
}

Value h_GetRec(Runtime& rt) {
  table::Table* t = coreState(rt).areas.table();
  // An empty table gives nil, which makes h_CloneRec return false without appending.
  if (!t || t->lastRec() == 0) return Value();
  Value h = Value::hash();
  for (int i = 1; i <= t->fieldCount(); ++i)
    h.hashRef()->put(Value::chr(t->fields()[static_cast<std::size_t>(i - 1)].name), t->get(i));
  return h;
}

bool h_PutRec(Runtime& rt, const Value& rec) {
  table::Table* t = coreState(rt).areas.table();
  // Tested before h_AddRec, so a bad argument leaves no blank record behind.
  if (!t || !rec.isHash() || rec.hashRef()->entries.empty()) return false;
  if (!h_AddRec(rt)) return false;
  for (const auto& [k, v] : rec.hashRef()->entries) {
    // Names the table lacks, and keys that are not text, are skipped, so a record can go into a
    // table with other fields.
    int pos = k.isText() ? t->fieldPos(k.str()) : 0;
    if (pos > 0) (void)t->put(pos, v);
  }
  return t->flush().ok();
}

bool h_CloneRec(Runtime& rt) {
  Value rec = h_GetRec(rt);
  return rec.isHash() && h_PutRec(rt, rec);
}

bool h_Zap(Runtime& rt) {
  table::Table* t = coreState(rt).areas.table();
  return t && t->zap().ok();
}

}  // namespace qv
