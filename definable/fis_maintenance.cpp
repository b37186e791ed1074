// Emptying and reorganising the current definable file (see
// fis_maintenance.h).
#include "definable/fis_maintenance.h"

#include <functional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/tables.h"
#include "definable/export_central.h"
#include "definable/fill.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"

namespace qv::definable {
namespace {

// The area number comes from the run's X_FIL variable; every step that selects, closes or looks up
// the current file's area takes it from here.
int currentFil(Runtime& rt) {
  return static_cast<int>(rt.getVar("X_FIL").num());
}

// Selects an area for a while; the caller's comes back at the end.
class AreaScope {
 public:
  // caller_ is read before the select in the body, so it holds the area to go back to. areas_ must
  // stay declared before caller_, since members are initialised in declaration order.
  AreaScope(Runtime& rt, int area) : areas_(coreState(rt).areas), caller_(areas_.current()) {
    areas_.select(area);
  }
  ~AreaScope() { areas_.select(caller_); }
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  table::WorkAreas& areas_;
  int caller_;
};

// Marks the current row deleted, its counter raised.
bool dropRow(table::Table& t) {
  // A row already marked counts as done, and its counter is not raised a second time.
  if (t.deleted()) return true;
  // The raised counter lets a station that began editing this row earlier see that its copy is
  // stale. A file without NB_UPD gives position 0 and the row is only marked.
  if (const int p = t.fieldPos(col::NB_UPD))
    (void)t.put(p, Value::num(entity::nextCounter(t.get(p).num()), 3, 0));
  return t.deleteRecord().ok();
}

bool dropAll(table::Table& t) {
  // Only an exclusive file loses its rows physically; otherwise they are marked one by one and
  // lastRec stays the same.
  if (t.exclusive()) return t.zap().ok();
  bool ok = true;
  (void)t.setOrder(0);
  // dropRow stands before ok in the expression, so one failed row does not stop the rest from
  // being deleted.
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) ok = dropRow(t) && ok;
  return t.flush().ok() && ok;
}

bool dropInside(Runtime& rt, table::Table& t) {
  // Record locks are needed only when neither exclusive use nor a file lock already covers the
  // rows.
  const bool perRecord = !t.exclusive() && !t.fileLocked();
  bool ok = true;
  // The xop_ calls walk only the rows of the operation's filter: with keys K1 K2 K1 K3 and a
  // filter on K1, K2 and K3 stay.
  for (xop_GoTop(rt, t); !xop_Eof(rt, t); xop_Skip(rt, t)) {
    if (t.deleted()) continue;
    const std::uint32_t rec = t.recNo();
    // A row the caller had locked before is not locked again here, and so it is not unlocked below
    // either.
    const bool lockHere = perRecord && !t.isLocked(rec);
    // A refused lock spares this row and makes the answer false, but the walk goes on with the
    // next one.
    if (lockHere && !h_RecLock(rt)) {
      ok = false;
      continue;
    }
    ok = dropRow(t) && ok;
    // The deletion is written out before the lock is released, so the next holder of the lock
    // reads the row as deleted.
    ok = t.flush().ok() && ok;
    if (lockHere) (void)t.unlockRecord(rec);
  }
  return ok;
}

// How the file was open, to open it so again.
struct OpenState {
  std::string alias;
  bool exclusive = false, readOnly = false, fileLocked = false;
  int order = 0;
  std::function<bool()> filter;
  std::string filterText;
};

bool reopen(Runtime& rt, int fil, const OpenState& s) {
  AreaScope here(rt, fil);
  (void)coreState(rt).areas.close(fil);
  // The mode joins sharing and access: a shared, writable file is opened again with "SW".
  if (!h_UseAlias(rt, {s.alias}, nullptr,
                  std::string(s.exclusive ? "E" : "S") + (s.readOnly ? "R" : "W")))
    return false;
  table::Table* t = coreState(rt).areas.table(fil);
  if (!t) return false;
  (void)t->setOrder(s.order);
  // The order and filter are set before goTop, so the file stands on the first row they show. The
  // old record number is not kept.
  if (s.filter) t->setFilter(s.filter, s.filterText);
  (void)t->goTop();
  // Closing gave up the file lock, so it is taken again; an exclusive file needs none.
  return !s.fileLocked || s.exclusive || h_FilLock(rt);
}

}  // namespace

bool fis_Stergere(Runtime& rt) {
  table::Table* t = currentFileTable(rt);
  if (!t || t->readOnly()) return false;
  AreaScope here(rt, currentFil(rt));
  const int order = t->order();
  const std::uint32_t rec = t->recNo();
  bool ok;
  // The field filter decides first: even on an exclusive file only the rows inside it go. Without
  // a filter, a shared file needs its file lock.
  if (currentOperationFilter(rt))
    ok = dropInside(rt, *t);
  else if (t->exclusive() || t->fileLocked())
    ok = dropAll(*t);
  else
    return false;
  (void)t->setOrder(order);
  // After a zap lastRec is 0, so the old record number no longer exists and the file goes to its
  // top instead.
  if (t->lastRec() >= rec && rec > 0)
    (void)t->goTo(rec);
  else
    (void)t->goTop();
  return ok;
}

namespace {

// Runs `work` over the current file opened exclusively for writing, then
// opens the file again as it was. The refusal's text when either opening
// fails, or `work` does and says nothing itself (`workSilent`).
bool exclusively(Runtime& rt, const std::function<bool(table::Table&)>& work, bool workSilent) {
  table::Table* t = currentFileTable(rt);
  if (!t) return false;
  const int fil = currentFil(rt);
  // Everything is copied before the close, because t must not be used after it.
  OpenState s{coreState(rt).areas.alias(fil),
              t->exclusive(),
              t->readOnly(),
              t->fileLocked(),
              t->order(),
              t->filter(),
              t->filterText()};
  const std::string refused =
      "Fisierul " + get_XFisObj(rt, currentCode(rt), kPlural).str() + " nu poate fi deschis !";
  bool ok = true;
  // A file already exclusive and writable is worked on in place, without this first reopening.
  if (!s.exclusive || s.readOnly) {
    AreaScope here(rt, fil);
    (void)coreState(rt).areas.close(fil);
    ok = h_UseAlias(rt, {s.alias}, nullptr, "EW");
  }
  const bool opened = ok;
  if (ok) {
    // The table is looked up again, since the reopening may have replaced the one t points to.
    table::Table* x = coreState(rt).areas.table(fil);
    ok = x && work(*x);
  }
  // The file is opened again as it was even when the exclusive opening or the work failed, so the
  // caller is not left without it.
  const bool back = reopen(rt, fil, s);
  if (!opened || !back || (workSilent && !ok)) showCoreMessage(rt, refused);
  return ok && back;
}

}  // namespace

bool fis_Reorg(Runtime& rt, bool zap) {
  return exclusively(
      rt, [zap](table::Table& x) { return (zap ? x.zap() : x.pack()).ok(); }, true);
}

bool fis_Centralizare(Runtime& rt, const Value& list) {
  const std::string code = currentCode(rt);
  // A numeric list loses its decimals, so 3 becomes "3"; a value neither text nor number gives an
  // empty list number.
  const std::string nr = list.isText()  ? list.str()
                         : list.isNum() ? std::to_string(static_cast<int>(list.num()))
                                        : std::string();
  // The list's refusals are shown by the centralisation itself.
  return exclusively(
      rt, [&](table::Table&) { return x_Centralizare(rt, code, nr); }, false);
}

}  // namespace qv::definable
