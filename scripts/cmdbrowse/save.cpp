// Saving a command edited in the browser (see save.h).
#include "scripts/cmdbrowse/save.h"

#include <vector>

#include "core/columns/columns.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "scripts/cmdbrowse/rules.h"
#include "ui/form/record_save.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::scripts {

namespace {

// The key is read when the log asks for it, from the record the table is on at that moment, so the
// table must be on the command concerned.
OpContext commandContext(table::Table& gcmd, char oper) {
  OpContext ctx;
  ctx.oper = oper;
  ctx.table = &gcmd;
  ctx.alias = "gcmd";
  ctx.title = "Comenzi si utilitare";
  ctx.key = [&gcmd] { return gcmd.get(gcmd.fieldPos(col::COD)).str(); };
  return ctx;
}

}  // namespace

// Takes the log's lock for one record and gives it back even when writing fails. False means
// either that the lock was refused, with nothing logged, or that the record could not be written.
bool logCommandChange(Runtime& rt, table::Table& gcmd, char oper, char what) {
  OpLog& log = runLog(rt);
  OpContext ctx = commandContext(gcmd, oper);
  if (!log.lock(ctx, what == '>')) return false;
  bool ok = log.log(what, ctx);
  log.unlock();
  return ok;
}

// The toolkit may be null, in which case the outcome shows only in the result. Once the record
// lock is held, each path runs through the unlock at the end.
CommandSave removeCommand(Runtime& rt, table::Table& t, std::uint32_t record, double counterRead) {
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!t.goTo(record).ok() || !t.lockRecord(record).ok()) {
    if (tk) tk->mesErr(ui::text::kRecordLocked);
    return CommandSave::Locked;
  }
  CommandSave result = CommandSave::Failed;
  // Checked while the lock is held, so no other workstation can change the record between this
  // test and the delete. A counter other than the one the caller read means that someone has saved
  // since.
  if (!t.goTo(record).ok() || t.deleted() || t.get(t.fieldPos(col::NB_UPD)).num() != counterRead) {
    if (tk) tk->mesErr(kDeletedElsewhere);
    result = CommandSave::ChangedElsewhere;
  } else if (loggedChange(runLog(rt), commandContext(t, 'D'),
                          [&t] { return t.deleteRecord().ok() && t.commit(true).ok(); })) {
    result = CommandSave::Saved;
  }
  (void)t.unlockRecord(record);
  return result;
}

// Goes through the record numbers from 1 to the last rather than in the table's order, and passes
// over deleted rows, unreadable ones and the command's own row, which would otherwise conflict
// with itself.
std::vector<CodeUse> otherCommandRows(table::Table& t, std::uint32_t self) {
  std::vector<CodeUse> out;
  int pCod = t.fieldPos(col::COD), pAplic = t.fieldPos(col::APLIC), pDesch = t.fieldPos(col::DESCH);
  std::uint32_t keep = t.recNo();
  for (std::uint32_t r = 1; r <= t.lastRec(); ++r) {
    if (r == self || !t.goTo(r).ok() || t.deleted()) continue;
    out.push_back({t.get(pCod).str(), t.get(pAplic).str(), t.get(pDesch).logical()});
  }
  (void)t.goTo(keep);
  return out;
}

// The duplicate rule runs first and returns before saveRecord is called, so a conflict writes
// neither fields nor log records.
CommandSave saveCommand(Runtime& rt, table::Table& gcmd, std::uint32_t record, double counterRead,
                        const CommandFields& fields) {
  ui::Toolkit* tk = ui::uiOf(rt);
  CommandFields f = fields.padded();
  CodeUse mine{f.cod, f.aplic, f.desch == "D"};
  if (!codeFreeForApplications(mine, otherCommandRows(gcmd, record))) {
    if (tk) tk->mesErr(kOpenDuplicate);
    return CommandSave::Duplicate;
  }
  ui::RecordSave save;
  save.record = record;
  save.counterRead = counterRead;
  // Holds the padded fields by reference, which is valid because saveRecord is called before this
  // function returns.
  save.write = [&f](table::Table& t) {
    auto put = [&t](const char* name, Value v) {
      return t.put(t.fieldPos(name), std::move(v)).ok();
    };
    // The chain stops at the first field that cannot be written, and ok then keeps the explanation
    // loop from starting. Index 0 goes to EXPL1.
    bool ok = put(col::COD, Value::chr(f.cod)) && put(col::NUME, Value::chr(f.nume)) &&
              put(col::APLIC, Value::chr(f.aplic)) &&
              put(col::DESCH, Value::logical(f.desch == "D")) && put(col::CMD, Value::memo(f.cmd));
    for (std::size_t i = 0; ok && i < f.expl.size(); ++i)
      ok = put(("EXPL" + std::to_string(i + 1)).c_str(), Value::chr(f.expl[i]));
    return ok;
  };
  // The operation is fixed as 'E' for an edit; saveRecord supplies the mark for before or after
  // the change.
  save.log = [&rt, &gcmd](char what) { return logCommandChange(rt, gcmd, 'E', what); };
  // There is no default case, so a compiler can warn when a new result is added. Failed leaves the
  // switch for the common return.
  switch (ui::saveRecord(tk, gcmd, save)) {
    case ui::SaveResult::Saved:
      return CommandSave::Saved;
    case ui::SaveResult::ChangedElsewhere:
      return CommandSave::ChangedElsewhere;
    case ui::SaveResult::Locked:
      return CommandSave::Locked;
    case ui::SaveResult::Failed:
      break;
  }
  return CommandSave::Failed;
}

}  // namespace qv::scripts
