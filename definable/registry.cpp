// The registry of definable files (see registry.h).
#include "definable/registry.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// Works straight on the list in X_FISIERE: each call fetches the variable again, so no second copy
// can go stale. Entry and slot numbers count from 1, and a missing list, a number out of range or
// a value of the wrong kind ends as 0, nil or an empty text instead of an error. x_SetFis chooses
// the current entry, currentIndex and currentCode read that choice, and CurrentFile brackets it.
// sal_GetNameXFis fills the names from the catalogue table.
std::vector<Value>* entries(Runtime& rt) {
  Value* v = rt.varCell("X_FISIERE");
  if (!v || !v->isArray()) return nullptr;
  return &v->arrayRef()->items;
}

Value* entry(Runtime& rt, int n) {
  std::vector<Value>* all = entries(rt);
  if (!all || n < 1 || n > static_cast<int>(all->size())) return nullptr;
  Value& e = (*all)[static_cast<std::size_t>(n - 1)];
  return e.isArray() ? &e : nullptr;
}

std::string text(const Value& v) {
  return v.isText() ? v.str() : "";
}

}  // namespace

int entryCount(Runtime& rt) {
  std::vector<Value>* all = entries(rt);
  return all ? static_cast<int>(all->size()) : 0;
}

Value entrySlot(Runtime& rt, int n, int slot) {
  Value* e = entry(rt, n);
  if (!e || slot < 1) return Value();
  const auto& items = e->arrayRef()->items;
  return slot <= static_cast<int>(items.size()) ? items[static_cast<std::size_t>(slot - 1)]
                                                : Value();
}

void setEntrySlot(Runtime& rt, int n, int slot, Value v) {
  Value* e = entry(rt, n);
  if (!e || slot < 1) return;
  auto& items = e->arrayRef()->items;
  // Slots passed over become nil: setting slot 6 of a 3-item record also adds 4 and 5.
  if (static_cast<int>(items.size()) < slot) items.resize(static_cast<std::size_t>(slot));
  items[static_cast<std::size_t>(slot - 1)] = std::move(v);
}

std::string entryCode(Runtime& rt, int n) {
  return trimBlanks(text(entrySlot(rt, n, kCode)));
}

int currentIndex(Runtime& rt) {
  Value v = rt.getVar("X_INDEX");
  return v.isNum() ? static_cast<int>(v.num()) : 0;
}

std::string currentCode(Runtime& rt) {
  return entryCode(rt, currentIndex(rt));
}

int x_SetFis(Runtime& rt, int n) {
  // X_INDEX takes n even when no such entry exists; the code is then empty and X_FIL becomes 0.
  rt.setVar("X_INDEX", Value::num(n));
  std::string code = entryCode(rt, n);
  int fil = code.empty() ? 0 : std::max(0, slotOf(rt, lowerAscii(code)));
  rt.setVar("X_FIL", Value::num(fil));
  return fil;
}

// Compares the stored text as it is, without the trimming of entryCode, so blanks and case count.
int sal_FIndex(Runtime& rt, const std::string& code) {
  for (int n = 1; n <= entryCount(rt); ++n)
    if (text(entrySlot(rt, n, kCode)) == code) return n;
  return 0;
}

Value get_XFisObj(Runtime& rt, const std::string& code, int slot) {
  for (int n = 1; n <= entryCount(rt); ++n) {
    std::string c = text(entrySlot(rt, n, kCode));
    // The stored code must begin with the argument: C finds C3, but C3 does not find C.
    if (!c.empty() && c.compare(0, code.size(), code) == 0) return entrySlot(rt, n, slot);
  }
  return Value::chr("");
}

bool sal_GetNameXFis(Runtime& rt, const std::function<bool(const Value& entry)>& accept) {
  // The period the per-period filter compares with: the host sets it.
  if (!rt.hasVar("PERIOADA")) rt.declarePublic("PERIOADA", Value::chr(""));
  entity::TableScope s(rt, "file", 0);
  table::Table* t = s.table();
  if (!t) return false;
  const std::string appl = upperAscii(trimBlanks(text(rt.getVar("H_APPLCODE"))));
  const int alias = t->fieldPos(col::ALIAS), user = t->fieldPos(col::USER),
            userSg = t->fieldPos(col::USER_SG), open = t->fieldPos(col::OPEN);
  if (!alias) return false;
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
    if (t->deleted()) continue;
    std::string a = lowerAscii(trimBlanks(t->get(alias).str()));
    std::string apps = open ? upperAscii(trimBlanks(t->get(open).str())) : "";
    // A row that lists applications counts only when H_APPLCODE occurs in its list. An empty list
    // admits every application, and an empty H_APPLCODE passes only such rows.
    if (a.size() != 2 || (!apps.empty() && (appl.empty() || apps.find(appl) == std::string::npos)))
      continue;
    for (int n = 1; n <= entryCount(rt); ++n) {
      std::string code = lowerAscii(entryCode(rt, n));
      // Here the entry's code must begin the alias, so a one-letter code C takes the row c3.
      if (code.empty() || a.compare(0, code.size(), code) != 0) continue;
      if (!accept || accept(*entry(rt, n))) {
        setEntrySlot(rt, n, kPlural, Value::chr(user ? trimBlanks(t->get(user).str()) : ""));
        setEntrySlot(rt, n, kSingular, Value::chr(userSg ? trimBlanks(t->get(userSg).str()) : ""));
      }
      // A row stops at its first matching entry, even when accept turned it down. A later row
      // matching the same entry overwrites its names.
      break;
    }
  }
  return true;
}

int sal_ReadNivC(Runtime& rt) {
  int level = 1;
  for (int n = 1; n <= entryCount(rt); ++n) {
    Value v = entrySlot(rt, n, kLevel);
    if (v.isNum()) level = std::max(level, static_cast<int>(v.num()));
  }
  return level;
}

void resetDescriptors(Runtime& rt, const std::string& code) {
  for (int n = 1; n <= entryCount(rt); ++n)
    if (code.empty() || entryCode(rt, n) == upperAscii(trimBlanks(code)))
      setEntrySlot(rt, n, kDescriptors, Value());
}

bool registeredCode(Runtime& rt, std::string_view two) {
  if (two.size() != 2) return false;
  std::string c = upperAscii(two);
  for (int n = 1; n <= entryCount(rt); ++n)
    if (entryCode(rt, n) == c) return true;
  return false;
}

CurrentFile::CurrentFile(Runtime& rt, int n)
    : rt_(rt), index_(rt.getVar("X_INDEX")), fil0_(rt.getVar("X_FIL")) {
  fil_ = x_SetFis(rt, n);
}

CurrentFile::~CurrentFile() {
  // X_FIL comes back from the value saved before x_SetFis ran, not from a new catalogue lookup.
  rt_.setVar("X_INDEX", index_);
  rt_.setVar("X_FIL", fil0_);
}

}  // namespace qv::definable
