// The record protocol of the entity template.
//
// Layer: entity/record. See record_protocol.h.
#include "entity/record/record_protocol.h"

#include <map>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/record/lookup.h"
#include "entity/record/texts.h"

namespace qv::entity {
namespace {

// ---- Related rows held by this run ----------------------------------------------

struct HeldRow {
  // Work area number of the locked row's table, as areaOf() gives it; 0 is no area.
  int area = 0;
  std::uint32_t record = 0;
};
// What relLock took and relUnlock must give back. Both maps are keyed by the entity's alias, so
// releasing one entity leaves the rows and tables held for another alone.
struct RelatedLocks {
  std::map<std::string, std::vector<HeldRow>> held;  // by entity alias
  std::map<std::string, Value> opened;               // saved-state lists of tables opened here
};
// The state lives in the runtime, not in a local, because relLock fills it and a later, separate
// call of relUnlock empties it.
RelatedLocks& relatedLocks(Runtime& rt) {
  return rt.ext<RelatedLocks>();
}

std::string bufferText(Runtime& rt, const EntityDef& def, const std::string& field) {
  return rt.getVar(def.var(field)).str();
}

bool blank(const std::string& s) {
  return trimBlanks(s).empty();
}

// A related table of another subsystem that this installation lacks.
bool absent(Runtime& rt, const RelatedRow& r) {
  return r.ifCatalogued && slotOf(rt, r.alias) <= 0;
}

// The area of a related table, opened (and remembered for relUnlock) when it
// is not open yet.
int relatedArea(Runtime& rt, const EntityDef& def, const std::string& alias) {
  // The area current on entry is selected again after the open, whether or not it succeeded, since
  // callers go on working in their own table. A result of 0 means the table could not be opened.
  auto& areas = coreState(rt).areas;
  if (int a = areas.areaOf(alias)) return a;
  int caller = areas.current();
  Value& list = relatedLocks(rt).opened[def.alias];
  // The list starts as an array on first use and is then reused. relUnlock closes what stands in
  // it, so a table that was already open never gets there and stays open.
  if (!list.isArray()) list = Value::array();
  bool ok = h_UseAlias(rt, {alias}, list.arrayRef().get());
  areas.select(caller);
  return ok ? areas.areaOf(alias) : 0;
}

// ---- Locks of the record itself ----------------------------------------------

bool lockTarget(Runtime& rt, bool file) {
  // Both lock calls take only the runtime and work on the selected area, so the entity's area must
  // be current here.
  return file ? h_FilLock(rt) : h_RecLock(rt);
}

// Must be given the same `file` value as lockTarget, otherwise the wrong kind of lock is released.
void unlockTarget(table::Table& t, bool file, std::uint32_t rec) {
  if (file)
    (void)t.unlockAll();
  else
    (void)t.unlockRecord(rec);
}

void commitAll(Runtime& rt) {
  (void)coreState(rt).areas.commitAll(false);
}

// A table without an NB_UPD column has no version to compare and counts as unchanged. Otherwise
// the record on disk must carry the number the buffer was read with: 5 in the buffer against 6 on
// disk means somebody saved in between.
bool counterMatches(Runtime& rt, const EntityDef& def, table::Table& t) {
  int upd = t.fieldPos(col::NB_UPD);
  if (!upd) return true;
  return t.get(upd).num() == rt.getVar(def.counterVar()).num();
}

// Another live record with the buffer's key (the appended one `self` aside).
bool keyTaken(table::Table& t, const EntityDef& def, const std::string& key, std::uint32_t self) {
  int pos = t.fieldPos(def.keyField);
  if (!pos) return false;
  // Field values come back padded to the field's width, so the key is padded too before it is
  // compared: "N1" in a six-character field is "N1" and four blanks.
  std::string exact = padKey(t, def.keyField, key);
  int order = t.order();
  bool taken = false;
  // Deleted rows keep their key but do not block it, and the record just appended must not count
  // against itself.
  auto mine = [&] { return t.get(pos).str() == exact && !t.deleted() && t.recNo() != self; };
  if (def.keyOrder > 0 && def.keyOrder <= t.orderCount()) {
    (void)t.setOrder(def.keyOrder);
    (void)t.seek(Value::chr(exact), table::SeekMode::Exact);
    // Several rows may share the key in the index, deleted ones among them, so the walk goes on
    // past the first match until a live foreign row turns up or the key changes.
    for (; !taken && t.found() && !t.eof() && t.get(pos).str() == exact; (void)t.skip(1))
      taken = mine();
  } else {
    (void)t.setOrder(0);
    // With no usable order the whole table is read in record order. This moves the record pointer,
    // which is not put back here; saveAdd goes to its own record again after the check.
    for ((void)t.goTop(); !taken && !t.eof(); (void)t.skip(1)) taken = mine();
  }
  (void)t.setOrder(order);
  return taken;
}

// Whether a guard finds a row using the record.
// Whether the guard looks at all: its table catalogued when it must be, and
// its own condition.
bool guardApplies(Runtime& rt, const DeleteGuard& g) {
  // A guard over a table this installation does not catalogue is passed over, not treated as a
  // refusal.
  if (g.onlyIfCatalogued && slotOf(rt, g.alias) <= 0) return false;
  return !g.when || g.when(rt);
}

// True means the record is in use and the delete must be refused. The guard's table is opened if
// needed and closed again. If it was open before, its order and record are restored, because other
// code may be standing on it.
bool guardHit(Runtime& rt, const EntityDef& def, const DeleteGuard& g) {
  auto& areas = coreState(rt).areas;
  if (!guardApplies(rt, g)) return false;
  int caller = areas.current();
  Value opened = Value::array();
  bool hit = false;
  if (areas.areaOf(g.alias) || h_UseAlias(rt, {g.alias}, opened.arrayRef().get())) {
    AreaScope scope(rt, areas.areaOf(g.alias));
    table::Table& t = *areas.table();
    // The key comes from the guard's own function if it has one, else from the buffer field named
    // by keyField, else from the entity's key field.
    std::string key =
        g.key ? g.key(rt) : bufferText(rt, def, g.keyField.empty() ? def.keyField : g.keyField);
    std::uint32_t rec = t.recNo();
    int order = t.order();
    if (g.order > 0 && g.order <= t.orderCount()) {
      (void)t.setOrder(g.order);
      (void)t.seek(Value::chr(key), table::SeekMode::Exact);
      // With an index only the first row found is looked at, and verify, when given, has the last
      // word on it.
      hit = t.found() && !t.eof() && (!g.verify || g.verify(rt, t));
    } else {
      // Without an index every live row is tried, by verify or by comparing the field with the
      // key. If the field is missing and there is no verify, no row can match.
      int pos = t.fieldPos(g.keyField.empty() ? def.keyField : g.keyField);
      (void)t.setOrder(0);
      for ((void)t.goTop(); !hit && !t.eof(); (void)t.skip(1))
        hit = !t.deleted() && (g.verify ? g.verify(rt, t) : pos && t.get(pos).str() == key);
    }
    (void)t.setOrder(order);
    (void)t.goTo(rec);
  }
  // The list has entries only if this call opened the table, so a table the caller had open is
  // left open.
  if (!opened.arrayRef()->items.empty()) h_CloseAlias(rt, nullptr, opened.arrayRef().get());
  areas.select(caller);
  return hit;
}

// The change inside the operations-log bracket. `ran` tells a refused log
// (the change never ran) from a failed change.
bool logged(Runtime& rt, char op, const std::function<bool()>& change, bool* ran,
            const std::string& label = "") {
  *ran = false;
  // The context for the current table and run is completed with the operation letter ('E', 'A' or
  // 'D') and the label.
  OpContext ctx = logContext(rt);
  ctx.oper = op;
  ctx.text = label;
  return loggedChange(runLog(rt), ctx, [&] {
    *ran = true;
    return change();
  });
}

Result stale(const char* text) {
  return {Outcome::Stale, text};
}

// The definition's last word before anything is written; a refusal goes
// into *result.
bool prepared(Runtime& rt, const EntityDef& def, char op, Result* result) {
  // An empty text from the definition means go ahead; any other text becomes the message of a
  // Refused result.
  if (!def.prepare) return true;
  std::string why = def.prepare(rt, op);
  if (why.empty()) return true;
  *result = {Outcome::Refused, why};
  return false;
}

// The pre-write hooks, then the buffer into record rec, flushed.
bool writeRecord(Runtime& rt, const EntityDef& def, table::Table& t, std::uint32_t rec, char op) {
  (void)t.goTo(rec);
  // A hook may move the table's pointer, so rec is selected again after it; without that the
  // buffer could land in another record. A hook answering false stops the write before the buffer
  // is stored.
  if (def.preWrite && !def.preWrite(rt, op)) return false;
  (void)t.goTo(rec);
  return writeBuffer(rt, def) && t.flush().ok();
}

}  // namespace

// ---- Related rows --------------------------------------------------------------

bool relLock(Runtime& rt, const EntityDef& def) {
  // Rows are added to the list as they are locked, so a refusal halfway can hand back the earlier
  // ones through relUnlock.
  auto& held = relatedLocks(rt).held[def.alias];
  auto& areas = coreState(rt).areas;
  for (const RelatedRow& r : def.related) {
    std::string key = bufferText(rt, def, r.keyField);
    // The same three conditions stand in relUpd. They must stay alike, or a row would be checked
    // without having been locked.
    if (blank(key) || absent(rt, r) || (r.when && !r.when(rt))) continue;
    int area = relatedArea(rt, def, r.alias);
    if (!area) {
      relUnlock(rt, def);
      return false;
    }
    Found f = lookupAlias(rt, r.alias, r.field, r.order, "", key);
    if (!f.found) continue;  // gone: relUpd refuses the save
    AreaScope scope(rt, area);
    if (!areas.table()->goTo(f.record).ok() || !h_RecLock(rt)) {
      relUnlock(rt, def);
      return false;
    }
    held.push_back({area, f.record});
  }
  return true;
}

// Meant to run while relLock's locks are held, so that what it finds cannot change before the
// write. A row without a counterVar is checked for existence only; the definition's own relUpd is
// asked last.
bool relUpd(Runtime& rt, const EntityDef& def) {
  for (const RelatedRow& r : def.related) {
    std::string key = bufferText(rt, def, r.keyField);
    if (blank(key) || absent(rt, r) || (r.when && !r.when(rt))) continue;
    Found f = lookupAlias(rt, r.alias, r.field, r.order, "", key);
    if (!f.found) return false;
    if (!r.counterVar.empty() && f.counter != rt.getVar(r.counterVar).num()) return false;
  }
  return !def.relUpd || def.relUpd(rt);
}

void relUnlock(Runtime& rt, const EntityDef& def) {
  RelatedLocks& rl = relatedLocks(rt);
  auto& areas = coreState(rt).areas;
  for (const HeldRow& h : rl.held[def.alias])
    if (table::Table* t = areas.table(h.area)) (void)t->unlockRecord(h.record);
  // Emptying the list makes a second call harmless, which matters because relLock releases on
  // refusal and saveEdit's release calls this again.
  rl.held[def.alias].clear();
  Value& list = rl.opened[def.alias];
  if (list.isArray() && !list.arrayRef()->items.empty()) {
    int caller = areas.current();
    h_CloseAlias(rt, nullptr, list.arrayRef().get());
    areas.select(caller);
  }
}

// ---- Saves -------------------------------------------------------------------

Result saveEdit(Runtime& rt, const EntityDef& def, const std::string& actionLabel) {
  table::Table* t = entityTable(rt, def);
  if (!t || t->eof()) return {Outcome::Failed, text::kWriteFailed};
  AreaScope scope(rt, entityArea(rt, def));
  // Locks, hooks and lookups may move the pointer, so the record number is fixed now and the later
  // steps go back to it.
  const std::uint32_t rec = t->recNo();
  const bool file = def.lockFile && def.lockFile(rt, 'E');
  Result result;
  auto release = [&] {
    unlockTarget(*t, file, rec);
    relUnlock(rt, def);
    commitAll(rt);
  };
  // On refusal nothing is undone here; the release at the end of saveEdit covers a record lock
  // already taken.
  auto lock = [&]() -> bool {
    if (!lockTarget(rt, file) || !relLock(rt, def)) {
      result = {Outcome::LockRefused, ""};
      return false;
    }
    return true;
  };
  // Needs the locks of lock(). The counter is raised last, after each check has passed, so a
  // refused save leaves the buffer's number as it was read: 5 becomes 6 on success, and 999 goes
  // round to 0.
  auto check = [&]() -> bool {
    (void)t->goTo(rec);  // the lock read it again: the version on disk now
    if (t->deleted() || !counterMatches(rt, def, *t) || !relUpd(rt, def)) {
      result = stale(text::kEditStale);
      return false;
    }
    if (!prepared(rt, def, 'E', &result)) return false;
    rt.setVar(def.counterVar(), Value::num(nextCounter(rt.getVar(def.counterVar()).num()), 3, 0));
    return true;
  };
  auto write = [&] { return writeRecord(rt, def, *t, rec, 'E'); };
  bool ran = false, ok = false;
  // The three branches differ only in where the log bracket opens: before the locks, between locks
  // and checks, or just around the write.
  if (def.logLockFirst) {
    ok = logged(
        rt, 'E', [&] { return lock() && check() && write(); }, &ran, actionLabel);
  } else if (def.checkUnderLog) {
    if (lock())
      ok = logged(
          rt, 'E', [&] { return check() && write(); }, &ran, actionLabel);
  } else if (lock() && check()) {
    ok = logged(rt, 'E', write, &ran, actionLabel);
  }
  // Reached with result still ok only when no step gave its own reason. If the change ran, the
  // write failed and the user is told; if it did not, the log was refused and the text stays
  // empty.
  if (!ok && result.ok()) result = {Outcome::Failed, ran ? text::kWriteFailed : ""};
  release();
  return result;
}

Result saveAdd(Runtime& rt, const EntityDef& def) {
  table::Table* t = entityTable(rt, def);
  if (!t) return {Outcome::Failed, text::kWriteFailed};
  AreaScope scope(rt, entityArea(rt, def));
  const std::string key = bufferText(rt, def, def.keyField);
  const bool file = def.lockFile && def.lockFile(rt, 'A');
  // The file lock comes before the append: a workstation holding its
  // appended record while it waits for the file would wait for ever on
  // another that does the same.
  if (file && !h_FilLock(rt)) return {Outcome::LockRefused, ""};
  // No record was added, so there is nothing to delete; only the file lock has to be given back.
  if (!h_AddRec(rt)) {
    if (file) (void)t->unlockAll();
    return {Outcome::LockRefused, ""};
  }
  const std::uint32_t rec = t->recNo();  // the appended record, locked
  Result result;
  auto check = [&]() -> bool {
    if (!relLock(rt, def)) {
      result = {Outcome::LockRefused, ""};
      return false;
    }
    // A definition may bring its own duplicate test, which then replaces the standard one. Either
    // gets rec, so that it can leave the new record out.
    bool taken = def.keyTaken ? def.keyTaken(rt, *t, rec) : keyTaken(*t, def, key, rec);
    (void)t->goTo(rec);
    if (taken || !relUpd(rt, def)) {
      result = stale(text::kAddStale);
      return false;
    }
    if (!prepared(rt, def, 'A', &result)) return false;
    // A new record starts at 0 whatever the buffer held, for instance the number of the record it
    // was copied from.
    rt.setVar(def.counterVar(), Value::num(0, 3, 0));
    return true;
  };
  auto write = [&] { return writeRecord(rt, def, *t, rec, 'A'); };
  bool ran = false, ok = false;
  if (def.logLockFirst || def.checkUnderLog) {
    ok = logged(
        rt, 'A', [&] { return check() && write(); }, &ran);
    // A log that could not be had is reported with the add's stale text, where saveEdit answers
    // Failed with an empty one.
    if (!ok && result.ok() && !ran) result = stale(text::kAddStale);
  } else if (check()) {
    ok = logged(rt, 'A', write, &ran);
    if (!ok && !ran) result = stale(text::kAddStale);
  }
  if (!ok) {
    // A reason already set by check() is kept; only a failure without one becomes a write failure.
    if (result.ok()) result = {Outcome::Failed, text::kWriteFailed};
    // The appended record goes again: nobody may see a half-made row.
    if (t->goTo(rec).ok() && (t->isLocked(rec) || t->lockRecord(rec).ok())) {
      (void)t->deleteRecord();
      (void)t->flush();
    }
  }
  (void)t->unlockRecord(rec);
  if (file) (void)t->unlockAll();
  relUnlock(rt, def);
  commitAll(rt);
  // After a successful add the table is left standing on the new record.
  if (ok) (void)t->goTo(rec);
  return result;
}

Result deleteCurrent(Runtime& rt, const EntityDef& def, const Feedback& fb) {
  table::Table* t = entityTable(rt, def);
  if (!t || t->eof()) return {Outcome::Failed, text::kWriteFailed};
  AreaScope scope(rt, entityArea(rt, def));
  const std::uint32_t rec = t->recNo();
  const bool file = def.lockFile && def.lockFile(rt, 'D');
  if (!lockTarget(rt, file)) return {Outcome::LockRefused, ""};
  Result result;
  // The first guard that hits ends the loop, so later ones are neither run nor announced.
  // guardApplies is asked here too, so that no progress text appears for a guard that will not
  // look.
  for (const DeleteGuard& g : def.guards) {
    if (!guardApplies(rt, g)) continue;
    if (fb.progress && !g.progress.empty()) fb.progress(g.progress);
    if (guardHit(rt, def, g)) {
      result = {Outcome::Refused, g.message};
      break;
    }
  }
  (void)t->goTo(rec);
  // Needs the buffer to have been read from this record. The comparison comes after the guards,
  // under the lock, so no other save can slip in between it and the delete.
  if (result.ok() && (t->deleted() || !counterMatches(rt, def, *t)))
    result = stale(text::kDeleteStale);
  if (result.ok()) (void)prepared(rt, def, 'D', &result);
  if (result.ok()) {
    bool ran = false;
    bool ok = logged(
        rt, 'D',
        [&] {
          (void)t->goTo(rec);
          // A hook answering false leaves the record undeleted; as the change has run, this is
          // reported as a failed write.
          if (def.preWrite && !def.preWrite(rt, 'D')) return false;
          (void)t->goTo(rec);
          return t->deleteRecord().ok() && t->flush().ok();
        },
        &ran);
    if (!ok) result = {Outcome::Failed, ran ? text::kWriteFailed : ""};
  }
  unlockTarget(*t, file, rec);
  commitAll(rt);
  return result;
}

}  // namespace qv::entity
