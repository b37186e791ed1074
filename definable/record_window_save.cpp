// Saving the record of a record window (see record_window_save.h).
#include "definable/record_window_save.h"

#include <optional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "definable/field_vars.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

std::vector<std::string> codesOf(const Value& slot) {
  std::vector<std::string> out;
  if (slot.isArray()) {
    for (const Value& v : slot.arrayRef()->items)
      if (v.isText() && !trimBlanks(v.str()).empty())
        out.push_back(upperAscii(trimBlanks(v.str())));
  } else if (slot.isText()) {
    for (const std::string& c : splitAt(slot.str(), ','))
      if (!trimBlanks(c).empty()) out.push_back(upperAscii(trimBlanks(c)));
  }
  return out;
}

// The slot-6 files SAL_RELLOCK locked (work areas), innermost save last.
struct RelLocks {
  std::vector<std::vector<int>> held;
};

// Runs the action formula with X_SUBOPER set; the caller's area and record
// come back after it. False only for a logical false.
bool runAction(Runtime& rt, table::Table& t, const FormulaRef& action, const char* sub) {
  if (!action) return true;
  table::WorkAreas& areas = coreState(rt).areas;
  const int area = areas.current();
  const std::uint32_t rec = t.recNo();
  rt.setVar("X_SUBOPER", Value::chr(sub));
  const Value r = action->run(rt);
  areas.select(area);
  (void)t.goTo(rec);
  return !(r.isLogical() && !r.logical());
}

// One save: the transaction, the locks and the log, released by the
// destructor whatever happened.
class SaveRun {
 public:
  SaveRun(Runtime& rt, table::Table& t, const SaveWindow& w)
      : rt_(rt), t_(t), w_(w), log_(runLog(rt)), ctx_(logContext(rt)) {
    ctx_.text = w.title;
    if (!w.action.empty()) {
      action_ = rt.compile(w.action);
      if (!action_) (void)rt.eval(w.action);  // the compiler's error through the handler
    }
  }
  ~SaveRun() {
    if (begun_) rollBack();
    release();
  }
  SaveRun(const SaveRun&) = delete;
  SaveRun& operator=(const SaveRun&) = delete;

  // Step 1: the transaction when the window has an action formula.
  bool begin() {
    if (w_.action.empty()) return true;
    const std::optional<bool> b = journal().begin(transactionName(rt_));
    begun_ = b && *b;
    return begun_;
  }
  bool lockRecord() {
    const std::uint32_t rec = t_.recNo();
    if (t_.exclusive() || t_.fileLocked() || t_.isLocked(rec)) return true;
    if (!h_RecLock(rt_)) return false;
    lockedRec_ = rec;
    return true;
  }
  // The slot-6 files and the log.
  bool lockOthers() {
    if (!sal_RelLock(rt_)) return false;
    rel_ = true;
    if (!log_.lock(ctx_)) return false;
    logLocked_ = true;
    return true;
  }
  // Add: a new record (journalled inside the transaction, under the file
  // lock there).
  bool append() {
    if (begun_ && !t_.exclusive() && !t_.fileLocked()) {
      if (!h_FilLock(rt_)) return false;
      fileLock_ = true;
    }
    if (!h_AddRec(rt_)) return false;
    appended_ = t_.recNo();
    if (!t_.exclusive() && !fileLock_) lockedRec_ = appended_;
    return true;
  }
  // Another live record holding the appended record's key of order 1.
  // Asked after the write: of two stations adding one key at once the
  // later sees the earlier, so at most one of them keeps it.
  bool keyTaken() {
    if (t_.orderCount() < 1 || !appended_) return false;
    (void)t_.flush();
    const int order = t_.order();
    bool taken = false;
    std::string key;
    if (t_.setOrder(1).ok() && t_.orderKey(&key).ok() && !trimBlanks(key).empty()) {
      (void)t_.seek(Value::chr(key), table::SeekMode::Exact);
      for (; !taken && t_.found() && !t_.eof(); (void)t_.skip(1)) {
        std::string k;
        if (!t_.orderKey(&k).ok() || k != key) break;
        taken = t_.recNo() != appended_ && !t_.deleted();
      }
    }
    (void)t_.setOrder(order);
    (void)t_.goTo(appended_);
    return taken;
  }
  bool unchanged() {
    (void)t_.goTo(t_.recNo());
    const int upd = t_.fieldPos(col::NB_UPD);
    if (t_.eof() || t_.deleted()) return false;
    return !upd || t_.get(upd).num() == rt_.getVar("SAL_NB_UPD").num();
  }
  bool logStart() {
    const bool ok = log_.log('<', ctx_, std::nullopt, w_.title);
    log_.unlock();
    logLocked_ = false;
    opened_ = ok;
    return ok;
  }
  bool before() { return runAction(rt_, t_, action_, "<"); }
  bool after() { return runAction(rt_, t_, action_, ">"); }
  void image(char op) {
    if (begun_) journal().write(t_, ctx_.alias, t_.recNo(), op);
  }
  // The veto: everything the transaction guarded is put back.
  SaveOutcome veto() {
    if (begun_) rollBack();
    return SaveOutcome::Vetoed;
  }
  // A refusal after the append: the record goes again.
  void dropAppended() {
    if (!appended_ || begun_) return;
    (void)t_.goTo(appended_);
    (void)t_.deleteRecord();
    appended_ = 0;
  }
  void commit() {
    if (opened_ && log_.lock(ctx_, true)) {
      (void)log_.log('>', ctx_);
      log_.unlock();
    }
    opened_ = false;
    if (begun_) {
      journal().end();
      begun_ = false;
    } else {
      (void)coreState(rt_).areas.commitAll(true);
    }
    appended_ = 0;
    rt_.setVar("X_SUBOPER", Value::chr(""));
  }

 private:
  Journal& journal() { return runJournal(rt_); }
  // The record, the appended record and what the action formula changed
  // come back; the change never happened, so its opening record in the log
  // goes too.
  void rollBack() {
    if (journal().active()) (void)journal().rollback(transactionName(rt_));
    begun_ = false;
    appended_ = 0;  // the rollback removed it
    if (opened_) (void)log_.withdraw(ctx_);
    opened_ = false;
  }
  void release() {
    rt_.setVar("X_SUBOPER", Value::chr(""));
    dropAppended();
    if (opened_ && log_.lock(ctx_, true)) {
      (void)log_.log('>', ctx_);
      logLocked_ = true;
    }
    if (logLocked_) log_.unlock();
    if (rel_) sal_RelUnlock(rt_);
    if (fileLock_) (void)t_.unlockAll();
    if (lockedRec_ && t_.isLocked(lockedRec_)) (void)t_.unlockRecord(lockedRec_);
  }

  Runtime& rt_;
  table::Table& t_;
  const SaveWindow& w_;
  OpLog& log_;
  OpContext ctx_;
  FormulaRef action_;
  bool begun_ = false, rel_ = false, logLocked_ = false, opened_ = false, fileLock_ = false;
  std::uint32_t lockedRec_ = 0, appended_ = 0;
};

}  // namespace

std::string transactionName(Runtime& rt) {
  const Value code = rt.hasVar("H_APPLCODE") ? rt.getVar("H_APPLCODE") : Value();
  return applicationTransaction(code.isText() ? code.str() : std::string());
}

SaveOutcome saveEdit(Runtime& rt, table::Table& t, const SaveWindow& w) {
  SaveRun s(rt, t, w);
  if (!s.begin()) return SaveOutcome::Unfinished;
  if (!s.lockRecord() || !s.lockOthers()) return SaveOutcome::Locked;
  if (!s.unchanged()) return SaveOutcome::Changed;
  if (!s.logStart()) return SaveOutcome::Locked;
  if (!s.before()) return s.veto();
  s.image('E');
  if (!sal_Write(rt, t)) return SaveOutcome::Locked;
  if (!s.after()) return s.veto();
  s.commit();
  return SaveOutcome::Saved;
}

SaveOutcome saveAdd(Runtime& rt, table::Table& t, const SaveWindow& w) {
  SaveRun s(rt, t, w);
  if (!s.begin()) return SaveOutcome::Unfinished;
  if (!s.lockOthers()) return SaveOutcome::Locked;
  if (!s.append()) return SaveOutcome::Locked;
  if (!s.logStart()) return SaveOutcome::Changed;
  if (!s.before()) return s.veto();
  if (!sal_Write(rt, t)) return SaveOutcome::Locked;
  if (s.keyTaken()) return SaveOutcome::Changed;
  if (!s.after()) return s.veto();
  s.commit();
  return SaveOutcome::Saved;
}

SaveOutcome saveDelete(Runtime& rt, table::Table& t, const SaveWindow& w) {
  SaveRun s(rt, t, w);
  if (!s.lockRecord()) return SaveOutcome::Locked;
  if (!s.begin()) return SaveOutcome::Unfinished;
  if (!s.lockOthers()) return SaveOutcome::Locked;
  if (!s.unchanged()) return SaveOutcome::Changed;
  if (!s.logStart()) return SaveOutcome::Locked;
  if (!s.before()) return s.veto();
  s.image('D');
  if (!t.deleteRecord().ok()) return SaveOutcome::Locked;
  if (!s.after()) return s.veto();
  s.commit();
  return SaveOutcome::Saved;
}

std::string saveMessage(Runtime& rt, SaveOutcome o, char mode) {
  const char* word = mode == 'A' ? "ADAUGARE" : mode == 'D' ? "STERGERE" : "MODIFICARE";
  switch (o) {
    case SaveOutcome::Changed:
      return std::string(mode == 'D' ? "Modificari de alt Utilizator. "
                                     : "Modificari de alt utilizator. ") +
             word + " ABANDONATA !";
    case SaveOutcome::Unfinished:
      return "Tranzactia " + transactionName(rt) + " neterminata ! " + word + " ABANDONATA";
    default:
      return "";
  }
}

bool sal_RelLock(Runtime& rt) {
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  std::vector<int> mine;
  bool ok = true;
  for (const std::string& code : codesOf(entrySlot(rt, currentIndex(rt), kWritable))) {
    const int area = areas.areaOf(lowerAscii(code));
    table::Table* other = area > 0 ? areas.table(area) : nullptr;
    if (!other || other->exclusive() || other->fileLocked()) continue;
    areas.select(area);
    if (!h_FilLock(rt)) {
      ok = false;
      break;
    }
    mine.push_back(area);
  }
  areas.select(caller);
  if (!ok) {
    for (int a : mine)
      if (table::Table* other = areas.table(a)) (void)other->unlockAll();
    return false;
  }
  rt.ext<RelLocks>().held.push_back(std::move(mine));
  return true;
}

void sal_RelUnlock(Runtime& rt) {
  RelLocks& r = rt.ext<RelLocks>();
  if (r.held.empty()) return;
  table::WorkAreas& areas = coreState(rt).areas;
  for (int a : r.held.back())
    if (table::Table* other = areas.table(a)) (void)other->unlockAll();
  r.held.pop_back();
}

}  // namespace qv::definable
