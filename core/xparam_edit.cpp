// The parameter editor (see xparam_edit.h).
#include "core/xparam_edit.h"

#include <memory>

#include "core/columns/columns.h"
#include "core/submemo_port.h"
#include "platform/os/textfile.h"
#include "platform/table/table.h"

namespace qv {
namespace {

// Reads one sub-memo of the state table's first record into a draft, lets the user view or edit
// it, and writes it back. The draft carries the update counter seen at reading, and the save
// compares it with the stored one under the record lock. Editing alternates between the memo
// window and an external editor, which pass the text through a work file. All file access goes
// through the host's Env, and a hook left unset is skipped.
Env& envOf(const ParamEditHost& h) {
  return h.env ? *h.env : Env::posix();
}

void say(const ParamEditHost& h, const std::string& m) {
  if (h.message) h.message(m);
}

// Writes the work file for its user only; false when it cannot be created.
bool writePrivate(Env& env, const std::string& path, const std::string& text) {
  (void)env.remove(path);  // a stale file of any owner goes first
  std::unique_ptr<File> f;
  OpenOptions o;
  // With failIfExists the open succeeds only on a newly created file, so the mode below applies
  // and an existing file's permissions are never inherited.
  o.write = o.create = o.failIfExists = true;
  o.createMode = 0600;
  if (!env.open(path, o, &f).ok()) return false;
  return f->writeAt(0, text.data(), text.size()).ok() && f->sync().ok();
}

std::string readAll(Env& env, const std::string& path) {
  std::string text;
  (void)readWholeFile(env, path, &text);
  return text;
}

}  // namespace

bool paramDraftRead(const ParamEditHost& host, const std::string& subMemo, ParamDraft* draft) {
  std::unique_ptr<table::Table> t;
  table::OpenMode m;
  m.readOnly = true;
  if (!table::Table::open(envOf(host), host.statPath, m, nullptr, &t).ok() || !t->goTo(1).ok())
    return false;
  draft->descr = t->get(t->fieldPos(col::DESCR)).str();
  draft->nbUpd = t->get(t->fieldPos(col::NB_UPD)).num();
  std::optional<std::string> text = subMemoPort().get(draft->descr, subMemo);
  if (!text) return false;
  draft->text = *text;
  return true;
}

bool paramDraftSave(const ParamEditHost& host, const std::string& subMemo,
                    const ParamDraft& draft) {
  std::unique_ptr<table::Table> t;
  if (!table::Table::open(envOf(host), host.statPath, {}, nullptr, &t).ok() || !t->goTo(1).ok()) {
    say(host, kParamChangedElsewhere);
    return false;
  }
  for (int attempt = 1;; ++attempt) {
    Status s = t->lockRecord(1);
    if (s.ok()) break;
    // Only a Locked status is worth waiting for. Any other error, a missing retry hook or a hook
    // that returns false ends the save before anything is written.
    if (!s.is(StatusCode::Locked) || !host.retry || !host.retry(attempt)) {
      say(host, kParamChangedElsewhere);
      return false;
    }
  }
  int updPos = t->fieldPos(col::NB_UPD), descrPos = t->fieldPos(col::DESCR);
  double upd = t->get(updPos).num();
  // Compared while the record lock is held, so no other locked save can slip in between this check
  // and the commit.
  if (upd != draft.nbUpd || t->deleted()) {
    (void)t->unlockAll();
    say(host, kParamChangedElsewhere);
    return false;
  }
  OpContext ctx;
  ctx.oper = 'E';
  ctx.table = t.get();
  ctx.alias = "stat";
  ctx.title = "Stare";
  if (host.log && !host.log->lock(ctx)) {
    (void)t->unlockAll();
    return false;
  }
  if (host.log) {
    host.log->log('<', ctx, std::nullopt, "Parametri");
    host.log->unlock();
  }
  // The memo is taken afresh from the locked record, not from draft.descr, and only this sub-memo
  // is replaced in it.
  std::string descr = t->get(descrPos).str();
  bool fits = subMemoPort().put(descr, subMemo, draft.text);
  if (!fits) say(host, "Depasire lungime sir descriptor");
  // The counter stays within 0..999: 998 becomes 999, and 999 becomes 0.
  Status s = t->put(updPos, Value::num(upd + 1 > 999 ? 0 : upd + 1));
  if (s.ok() && fits) s = t->put(descrPos, Value::memo(descr));
  if (s.ok()) s = t->commit(true);
  if (host.log && host.log->lock(ctx, true)) {
    host.log->log('>', ctx);
    host.log->unlock();
  }
  (void)t->unlockAll();
  return s.ok() && fits;
}

bool op_XParam(const ParamEditHost& host, const std::string& op, const std::string& subMemo,
               const std::string& title) {
  if (host.access && !host.access(op, subMemo)) return false;
  ParamDraft draft;
  if (!paramDraftRead(host, subMemo, &draft)) return false;
  if (op == "V") {
    if (host.memoWindow) host.memoWindow(draft.text, title, true);
    return true;
  }
  if (op != "E") return false;
  if (host.access && !host.access("E", subMemo)) return false;
  if (host.os != "linux_wp" && host.os != "windows_nt") {
    say(host, "Neimplementat sub " + host.os);
    return false;
  }
  std::string work = host.tempDir + "PARA_" + host.station + ".TXT";
  if (!writePrivate(envOf(host), work, draft.text)) {
    say(host, work + " nu poate fi creat");
    return false;
  }
  // Starts as abandoned, so without a memo window the loop is skipped and nothing is saved.
  char result = 'x';
  while (host.memoWindow) {
    // Read again on each round, because the external editor may have rewritten the file since the
    // last one.
    std::string text = readAll(envOf(host), work);
    result = host.memoWindow(text, title, false);
    if (result != 'e') {
      draft.text = text;
      break;
    }
    // On 'e' the text as changed in the window goes to the file first, so the external editor
    // continues from it. If that fails, result is still 'e' and the edit ends unsaved.
    if (!writePrivate(envOf(host), work, text)) {
      say(host, work + " nu poate fi creat");
      break;
    }
    std::string error;
    if (host.externalEditor &&
        !host.externalEditor({"CMD", "/C", "START", "/WAIT", host.editor, work},
                             "qVELTO- " + host.editor, &error))
      say(host, error);
  }
  (void)envOf(host).remove(work);
  if (result != 's') return false;
  if (host.ask && !host.ask("Salvati ? [D/N] : ")) return false;
  return paramDraftSave(host, subMemo, draft);
}

}  // namespace qv
