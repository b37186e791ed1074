// The changes the field editor makes to a definable file (see
// field_changes.h).
#include "definable/field_changes.h"

#include <algorithm>
#include <vector>

#include "core/columns/columns.h"
#include "core/interaction.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "definable/field_code_words.h"
#include "definable/field_references.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "definable/restructure.h"
#include "entity/record/buffer.h"
#include "entity/record/held_lock.h"
#include "entity/record/table_scope.h"
#include "entity/screen_parts.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

constexpr const char* kEditAbandoned = "Modificari de alt utilizator. MODIFICARE ABANDONATA !";
constexpr const char* kAddAbandoned = "Modificari de alt utilizator. ADAUGARE ABANDONATA !";
constexpr const char* kDeleteAbandoned = "Modificari de alt Utilizator. STERGERE ABANDONATA !";
constexpr const char* kIndexKey = "Cimp referit din expresiile cheilor de index !";

// Each of these columns of cmps holds one whole field code, so a rename replaces the value entire
// instead of searching inside it.
const char* const kConditions[] = {col::COND,   col::E1COND, col::E2COND, col::E3COND, col::E4COND,
                                   col::E5COND, col::E6COND, col::E7COND, col::E8COND, col::E9COND,
                                   col::EACOND, col::EBCOND, col::ECCOND, col::EDCOND, col::EECOND,
                                   col::EFCOND, col::EGCOND, col::EHCOND, col::EICOND, col::EJCOND};

std::string text(const Value& v) {
  return v.isText() ? v.str() : "";
}
// The form in which codes are sought and compared: "cl01" becomes "CL01" and two blanks. Codes
// compared in any other form would miss on case or padding.
std::string code6(const std::string& code) {
  return padRight(upperAscii(trimBlanks(code)), 6);
}
// The first two characters of a field code name its file: "CL01" belongs to "CL".
std::string fileOf(const std::string& code) {
  return upperAscii(trimBlanks(code)).substr(0, 2);
}
std::string column(table::Table& t, const char* name) {
  // A missing column reads as empty text, just like a value that is not text, so callers need not
  // know whether the table has it.
  const int p = t.fieldPos(name);
  return p ? text(t.get(p)) : "";
}
double number(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p && t.get(p).isNum() ? t.get(p).num() : 0;
}
int counterOf(table::Table& t) {
  return static_cast<int>(number(t, col::NB_UPD));
}
double rowNumber(const FieldRow& row, const char* name) {
  auto i = row.find(name);
  return i != row.end() && i->second.isNum() ? i->second.num() : 0;
}
std::string rowText(const FieldRow& row, const char* name) {
  auto i = row.find(name);
  return i == row.end() ? "" : text(i->second);
}
bool rowFlag(const FieldRow& row, const char* name) {
  auto i = row.find(name);
  return i != row.end() && i->second.isLogical() && i->second.logical();
}

void show(Runtime& rt, const std::string& message) {
  showCoreMessage(rt, message);
}

// Stands on the live row of the code (order 1).
bool seekField(table::Table& t, const std::string& code) {
  (void)t.setOrder(1);
  // Moves the table and leaves it in order 1; a row marked deleted counts as absent, so its code
  // can be taken again.
  return t.seek(Value::chr(code6(code)), table::SeekMode::Exact).ok() && t.found() && !t.eof() &&
         !t.deleted();
}

void readRow(table::Table& t, FieldRow* row) {
  row->clear();
  for (const table::FieldDesc& f : t.fields()) (*row)[f.name] = t.get(t.fieldPos(f.name));
}

// The row's values over the current record, its counter raised.
bool writeOver(table::Table& t, const FieldRow& row) {
  // NB_UPD is never taken from the row: it is raised from the value in the record, so a row read
  // earlier cannot set the counter back. Names the table lacks are passed over.
  bool ok = true;
  for (const auto& [name, value] : row)
    if (const int p = t.fieldPos(name); p && name != col::NB_UPD) ok = t.put(p, value).ok() && ok;
  if (const int u = t.fieldPos(col::NB_UPD))
    ok = t.put(u, Value::num(entity::nextCounter(t.get(u).num()), 3, 0)).ok() && ok;
  return t.flush().ok() && ok;
}
// The same, on the disk before the answer.
bool writeDurably(table::Table& t, const FieldRow& row) {
  return writeOver(t, row) && t.commit(true).ok();
}

// The change runs inside loggedChange(), so whatever must be covered by the log entry belongs in
// the function given here.
bool inLog(Runtime& rt, char oper, const std::string& label, const std::function<bool()>& change) {
  OpContext ctx = logContext(rt);
  ctx.oper = oper;
  ctx.text = label;
  return loggedChange(runLog(rt), ctx, change);
}

// The data file's columns after `change` of the file's field definitions.
bool targetAfter(Runtime& rt, const std::string& file,
                 const std::function<void(std::vector<schema::FieldDef>&)>& change,
                 table::Structure* out) {
  // Works on a copy of the live definitions and writes nothing; the structure it yields is what
  // rebuild() later brings the data file to. On false, `out` is untouched.
  std::vector<schema::FieldDef> defs;
  if (!liveFieldDefs(rt, file, &defs)) return false;
  change(defs);
  *out = schema::definableLayout(std::move(defs));
  return true;
}

schema::FieldDef defOf(const FieldRow& row) {
  const std::string type = rowText(row, col::TIP);
  return {code6(rowText(row, col::COMP)), type.empty() ? ' ' : type[0],
          static_cast<int>(rowNumber(row, col::LGE)), static_cast<int>(rowNumber(row, col::LGZ))};
}

// Several tables changed whole or not at all.
bool journalled(Runtime& rt, const std::function<bool(Journal&)>& change) {
  Journal& j = runJournal(rt);
  // An empty answer and a false one both mean the journal did not begin; the change is then not
  // tried.
  const std::optional<bool> begun = j.begin();
  if (!begun || !*begun) return false;
  // The rollback can only restore what was journalled, so a change must write each record to the
  // journal before altering it.
  if (change(j)) {
    j.end();
    return true;
  }
  (void)j.rollback();
  return false;
}

// Journals the current record, then writes the changed columns.
bool rewrite(Journal& j, table::Table& t, const std::string& alias,
             const std::vector<std::pair<int, Value>>& changes) {
  // A record with nothing to change is neither journalled nor counted up, so a walk over a whole
  // table leaves the other rows as they were for editors who have them open.
  if (changes.empty()) return true;
  // Must come before the first put(), while the record still holds its old values.
  j.write(t, alias, t.recNo(), 'E');
  bool ok = true;
  for (const auto& [p, v] : changes) ok = t.put(p, v).ok() && ok;
  if (const int u = t.fieldPos(col::NB_UPD))
    ok = t.put(u, Value::num(entity::nextCounter(t.get(u).num()), 3, 0)).ok() && ok;
  return t.flush().ok() && ok;
}

// The width of the condition field (30 without one).
int conditionWidth(Runtime& rt, const std::string& cond) {
  // The default also serves when the condition field cannot be found, so the caller gets a usable
  // width either way.
  if (trimBlanks(cond).empty()) return 30;
  entity::TableScope s(rt, "cmps", 1);
  s.allRows();
  table::Table* t = s.table();
  return t && seekField(*t, cond) ? static_cast<int>(number(*t, col::LGE)) : 30;
}

// The field's first calculation formula, when its condition value is a
// catch-all ("~..."), takes the catch-all of the new condition field.
bool catchAllFollows(Runtime& rt, Journal& j, const std::string& code, const std::string& cond) {
  entity::TableScope s(rt, "cmpf", 1);
  s.allRows();
  table::Table* t = s.table();
  if (!t) return false;
  // Six characters of code and two blanks: the entry of the field whose FEXP is blank.
  const std::string key = code6(code) + "  ";
  // A soft seek can stop on the next higher key, so the key is compared in full. No such entry, or
  // one that does not begin with "~", means there is nothing to move and counts as success.
  if (!t->seek(Value::chr(key), table::SeekMode::Soft).ok() || t->eof() ||
      column(*t, col::COMP) + column(*t, col::FEXP) != key ||
      column(*t, col::TIPF).compare(0, 1, "~") != 0)
    return true;
  // One "~" for each character of the condition field: a width of 4 gives "~~~~". At least one is
  // written even for a width of 0.
  const std::string tipf(static_cast<std::size_t>(std::max(1, conditionWidth(rt, cond))), '~');
  const std::uint32_t rec = t->recNo();
  // Remembers whether the lock was already there, so that only a lock taken here is given back.
  const bool had = t->fileLocked() || t->isLocked(rec);
  if (!had && !t->lockRecord(rec).ok()) return false;
  const bool ok = rewrite(j, *t, "cmpf", {{t->fieldPos(col::TIPF), Value::chr(tipf)}});
  if (!had) (void)t->unlockRecord(rec);
  return ok;
}

bool hasFormulas(Runtime& rt, const std::string& code) {
  entity::TableScope s(rt, "cmpf", 1);
  s.allRows();
  table::Table* t = s.table();
  // The soft seek finds the first entry at or after the code whatever its FEXP, and the comparison
  // of COMP rejects an entry that belongs to a later code.
  return t && t->seek(Value::chr(code6(code)), table::SeekMode::Soft).ok() && !t->eof() &&
         column(*t, col::COMP) == code6(code);
}

// Every description of every file: the old code becomes the new one.
bool renameInDescriptions(Runtime& rt, Journal& j, const std::string& oldCode,
                          const std::string& newCode) {
  const std::string o = trimBlanks(oldCode), n = trimBlanks(newCode);
  auto walk = [&](const char* alias, const std::vector<const char*>& equal,
                  const std::vector<const char*>& words) {
    // Walked without an index: COMP is rewritten on the way and is part of the keys the other
    // functions seek by, so in key order a renamed row could move ahead of the walk or behind it.
    entity::TableScope s(rt, alias, 0);
    s.allRows();
    table::Table* t = s.table();
    if (!t) return false;
    for (Status st = t->goTop(); st.ok() && !t->eof(); st = t->skip(1)) {
      // The changes of a record are gathered first, so it is journalled once and its counter
      // raised once however many columns name the code.
      std::vector<std::pair<int, Value>> changes;
      for (const char* c : equal)
        if (const int p = t->fieldPos(c); p && trimBlanks(text(t->get(p))) == o)
          changes.push_back({p, Value::chr(code6(n))});
      for (const char* c : words)
        if (const int p = t->fieldPos(c)) {
          // These columns hold longer texts in which the code may stand among other words, so the
          // replacement is made inside them and the column is written only if the text came out
          // different.
          const std::string was = text(t->get(p)), now = renameCodeInText(was, o, n);
          if (now != was) changes.push_back({p, Value::chr(now)});
        }
      // The first failure ends the walk, and the false answer makes journalled() roll back the
      // tables already done.
      if (!rewrite(j, *t, alias, changes)) return false;
    }
    return true;
  };
  std::vector<const char*> conds = {col::COMP};
  for (const char* c : kConditions) conds.push_back(c);
  // Joined by &&, so a failure in one table keeps the later ones from being touched.
  return walk("cmps", conds, {col::FINI, col::FVAL}) && walk("cmpf", {col::COMP}, {col::FCALC}) &&
         walk("tfl", {col::FILC, col::GR1, col::GR2, col::GR3},
              {col::OPER1, col::OPER2, col::OPER3, col::OPER4, col::OPER5, col::OPER6, col::FILV,
               col::FILT});
}

}  // namespace

bool readFieldRow(Runtime& rt, const std::string& code, FieldRow* row) {
  entity::TableScope s(rt, "cmps", 1);
  s.allRows();
  table::Table* t = s.table();
  if (!t || !seekField(*t, code)) return false;
  readRow(*t, row);
  return true;
}

bool saveEditedField(Runtime& rt, const FieldRow& rowIn, int counter, const Ask& ask) {
  FieldRow row = rowIn;
  const std::string code = code6(rowText(row, col::COMP));
  // A date is always stored with width 10, whatever the editor passed in.
  if (rowText(row, col::TIP) == "D") row[col::LGE] = Value::num(10, 3, 0);
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  if (!t) return false;
  // Held until the function returns, so it covers the question, the rebuild and the writing of the
  // description.
  entity::HeldLock held(rt, "cmps");
  if (!held.ok()) return false;
  // `counter` is the NB_UPD the editor saw when it read the row; another value means that someone
  // has saved the field since, and the edit is dropped instead of overwriting theirs.
  if (!seekField(*t, code) || counterOf(*t) != counter) {
    show(rt, kEditAbandoned);
    return false;
  }
  // Kept because the steps below may move the table; describe() returns to this record by number.
  const std::uint32_t rec = t->recNo();
  const std::string wasCond = column(*t, col::COND);
  // A date column has one width in the data file, whatever the description.
  const bool reshape = column(*t, col::TIP) != "M" &&
                       !(column(*t, col::TIP) == "D" && rowText(row, col::TIP) == "D") &&
                       (number(*t, col::LGE) != rowNumber(row, col::LGE) ||
                        number(*t, col::LGZ) != rowNumber(row, col::LGZ));
  const bool condChanged = trimBlanks(wasCond) != trimBlanks(rowText(row, col::COND));
  // Tells a change made by another user from other failures, so the message is shown only for the
  // first, and only after the log entry is closed.
  bool refused = false;
  // The description: the row (and the catch-all formula its condition moves).
  auto describe = [&]() -> bool {
    (void)t->goTo(rec);
    // The row is checked again because time has passed since the first test, with a question
    // possibly waiting in between. The lock comes last in the chain, so it is taken only on the
    // right, unchanged record.
    if (t->eof() || t->deleted() || counterOf(*t) != counter || !t->lockRecord(rec).ok()) {
      refused = true;
      return false;
    }
    // One row in one table needs no journal, only a commit. A changed condition may also alter
    // cmpf, and then both tables must change or neither.
    if (!condChanged) return writeDurably(*t, row);
    return journalled(rt, [&](Journal& j) {
      (void)t->goTo(rec);
      j.write(*t, "cmps", rec, 'E');
      return writeOver(*t, row) && catchAllFollows(rt, j, code, rowText(row, col::COND));
    });
  };
  Rebuild r;
  r.code = fileOf(code);
  if (reshape) {
    if (!targetAfter(
            rt, r.code,
            [&](std::vector<schema::FieldDef>& defs) {
              // Only the edited field's definition is replaced; the others keep the widths they
              // have.
              for (schema::FieldDef& d : defs)
                if (d.code == code) d = defOf(row);
            },
            &r.target))
      return false;
    // Counted and asked before anything is written, so a refusal leaves both the description and
    // the data as they were.
    const int losses = narrowingLosses(rt, r);
    if (losses > 0 && !ask("Valori care nu incap in noua latime: " + std::to_string(losses) +
                               ". Continuati ? [D/N] : ",
                           "N"))
      return false;
    // On a reshape the description is handed to rebuild() to be written as part of it; without
    // one, describe() is called directly below.
    r.describe = describe;
  }
  const bool ok =
      inLog(rt, 'E', "", [&] { return reshape ? rebuild(rt, r) == RebuildEnd::Done : describe(); });
  (void)t->unlockRecord(rec);
  // Done after success and failure alike, so the next reader builds the file's descriptors from
  // what the table now holds.
  resetDescriptors(rt, r.code);
  if (refused) show(rt, kEditAbandoned);
  return ok;
}

bool fieldRowUnchanged(Runtime& rt, const FieldRow& row) {
  FieldRow live;
  if (!readFieldRow(rt, rowText(row, col::COMP), &live)) return false;
  // Saving sets a date's width to 10, so a description with another width would look changed
  // although nobody touched it.
  const bool date = rowText(live, col::TIP) == "D" && rowText(row, col::TIP) == "D";
  // The given row decides what is compared, its NB_UPD included if it has one; a column the live
  // row lacks is passed over.
  for (const auto& [name, v] : row) {
    if (date && name == col::LGE) continue;
    auto i = live.find(name);
    if (i == live.end()) continue;
    const Value& was = i->second;
    if (v.isText() || was.isText()) {
      // Trailing blanks do not count: "NUME" equals the same text padded to the column's width. A
      // text against another type is a change.
      if (!v.isText() || !was.isText() || rtrimBlanks(v.str()) != rtrimBlanks(was.str()))
        return false;
    } else if (v.isNum() || was.isNum()) {
      if (rowNumber(row, name.c_str()) != rowNumber(live, name.c_str())) return false;
    } else if (v.isLogical() || was.isLogical()) {
      if (v.isLogical() != was.isLogical() || v.logical() != was.logical()) return false;
    } else if (v.isDate() || was.isDate()) {
      if (v.date() != was.date()) return false;
    }
  }
  return true;
}

bool saveNewField(Runtime& rt, const FieldRow& rowIn) {
  FieldRow row = rowIn;
  const std::string code = code6(rowText(row, col::COMP));
  // The normalised code goes back into the row, so the stored value is the one seekField() looks
  // for.
  row[col::COMP] = Value::chr(code);
  if (rowText(row, col::TIP) == "D") row[col::LGE] = Value::num(10, 3, 0);
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  if (!t) return false;
  entity::HeldLock held(rt, "cmps");
  if (!held.ok()) return false;
  bool refused = false;
  Rebuild r;
  r.code = fileOf(code);
  if (!targetAfter(
          rt, r.code, [&](std::vector<schema::FieldDef>& defs) { defs.push_back(defOf(row)); },
          &r.target))
    return false;
  r.describe = [&]() -> bool {
    // The code is sought again at the moment of writing, since it may have been added after the
    // first look; a second row with the same code is thus refused.
    if (seekField(*t, code)) {
      refused = true;
      return false;
    }
    if (!t->append().ok()) return false;
    // A new row starts at 0 whatever counter the given row carried, and the loop below stores it
    // with the other columns.
    row[col::NB_UPD] = Value::num(0, 3, 0);
    bool ok = true;
    for (const auto& [name, value] : row)
      if (const int p = t->fieldPos(name)) ok = t->put(p, value).ok() && ok;
    return t->commit(true).ok() && ok;
  };
  // The early look spares a rebuild, and a log entry, when the code is already taken.
  if (seekField(*t, code)) refused = true;
  const bool ok =
      !refused && inLog(rt, 'A', "", [&] { return rebuild(rt, r) == RebuildEnd::Done; });
  resetDescriptors(rt, r.code);
  if (refused) show(rt, kAddAbandoned);
  return ok;
}

bool toggleField(Runtime& rt, const std::string& codeIn, const Ask& ask) {
  const std::string code = code6(codeIn);
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  if (!t || !seekField(*t, code)) return false;
  entity::HeldLock held(rt, "cmps");
  // Sought again under the lock, because the first look was made without it and the row may have
  // gone in between.
  if (!held.ok() || !seekField(*t, code)) return false;
  const std::uint32_t rec = t->recNo();
  FieldRow row;
  readRow(*t, &row);
  // Only closing asks, since opening destroys no values.
  const bool open = rowFlag(row, col::DESCH);
  if (open && !ask("Cimpul se goleste in toate articolele. Inchideti ? [D/N] : ", "N"))
    return false;
  auto flag = [&](bool on) {
    (void)t->goTo(rec);
    // The whole row read under the lock is written back with the new flag, so writeOver() raises
    // the counter here as well.
    row[col::DESCH] = Value::logical(on);
    return t->lockRecord(rec).ok() && writeDurably(*t, row);
  };
  const bool ok = inLog(rt, 'E', "", [&] {
    if (!flag(!open)) return false;
    // Opening is finished with the flag; only closing goes on to rebuild the data file.
    if (!open) return true;
    // The flag first: a crash before the column is emptied leaves a closed
    // field whose values are still there, never an open one emptied.
    Rebuild r;
    r.code = fileOf(code);
    // If the structure cannot be built or the rebuild does not finish, the flag is set open again
    // below, so the description does not stay closed after a failed operation.
    if (cmps_BldStr(rt, r.code, &r.target)) {
      // The data column is called S and the trimmed code, so "CL01" is column "SCL01"; an empty
      // source leaves it without values in the rebuilt file.
      r.from["S" + trimBlanks(code)] = "";
      if (rebuild(rt, r) == RebuildEnd::Done) return true;
    }
    (void)flag(true);
    return false;
  });
  (void)t->unlockRecord(rec);
  resetDescriptors(rt, fileOf(code));
  return ok;
}

bool deleteField(Runtime& rt, const std::string& codeIn, int counter, const Ask& ask) {
  const std::string code = code6(codeIn);
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  if (!t) return false;
  entity::HeldLock held(rt, "cmps");
  if (!held.ok()) return false;
  if (!seekField(*t, code) || counterOf(*t) != counter) {
    show(rt, kDeleteAbandoned);
    return false;
  }
  const std::uint32_t rec = t->recNo();
  const int rez = t->fieldPos(col::REZ);
  // Only the first reason that applies is shown: reserved, then formulas, then use in an index
  // key. These are settled before the question, so the user is not asked about a deletion that
  // would be refused.
  std::string refusal;
  if (rez && t->get(rez).isLogical() && t->get(rez).logical())
    refusal = "Cimp rezervat. STERGERE ABANDONATA !";
  else if (hasFormulas(rt, code))
    refusal = "Cimp cu formule de calcul si/sau export. STERGERE ABANDONATA !";
  else if (cmps_IsIKey(rt, "S" + trimBlanks(code)))
    refusal = kIndexKey;
  if (!refusal.empty()) {
    show(rt, refusal);
    return false;
  }
  if (!ask("Stergeti ? [D,N] : ", "D")) return false;
  if (!cmps_Referit(rt, code).empty()) return false;  // the reference was shown
  bool refused = false;
  Rebuild r;
  r.code = fileOf(code);
  if (!targetAfter(
          rt, r.code,
          [&](std::vector<schema::FieldDef>& defs) {
            // With its definition gone the field has no place in the target structure, so the
            // rebuild drops its column.
            std::erase_if(defs, [&](const schema::FieldDef& d) { return d.code == code; });
          },
          &r.target))
    return false;
  r.describe = [&]() -> bool {
    (void)t->goTo(rec);
    // The counter is compared again because the question may have waited for long; a row changed
    // meanwhile is not deleted.
    if (t->eof() || t->deleted() || counterOf(*t) != counter || !t->lockRecord(rec).ok()) {
      refused = true;
      return false;
    }
    return t->deleteRecord().ok() && t->commit(true).ok();
  };
  const bool ok = inLog(rt, 'D', "", [&] { return rebuild(rt, r) == RebuildEnd::Done; });
  (void)t->unlockRecord(rec);
  resetDescriptors(rt, r.code);
  if (refused) show(rt, kDeleteAbandoned);
  return ok;
}

std::string newCodeError(Runtime& rt, const std::string& code) {
  // Two characters are only the file's part, so a code needs at least a third to name a field. An
  // empty answer means the code can be used.
  if (trimBlanks(code).size() <= 2) return "Cimp vid!";
  FieldRow row;
  return readFieldRow(rt, code, &row) ? "Cod componenta existent !" : "";
}

bool renameField(Runtime& rt, const std::string& oldIn, const std::string& newIn, const Ask& ask) {
  const std::string oldCode = code6(oldIn), newCode = code6(newIn);
  FieldRow row;
  if (!readFieldRow(rt, oldCode, &row)) return false;
  std::string refusal =
      rowFlag(row, col::REZ) ? "Cimp rezervat. Codul nu poate fi modificat !" : "";
  if (refusal.empty() && cmps_IsIKey(rt, "S" + trimBlanks(oldCode))) refusal = kIndexKey;
  if (refusal.empty()) refusal = newCodeError(rt, newCode);
  // A rename stays within its file: a new code with other first two characters would move the
  // column to another data file, which this rebuild does not do.
  if (refusal.empty() && fileOf(newCode) != fileOf(oldCode)) refusal = "Cimp vid!";
  if (!refusal.empty()) {
    show(rt, refusal);
    return false;
  }
  if (!ask("Modificati ? [D/N] : ", "D")) return false;
  entity::TableScope cmps(rt, "cmps"), cmpf(rt, "cmpf"), tfl(rt, "tfl");
  if (!cmps.table() || !cmpf.table() || !tfl.table()) return false;
  entity::HeldLocks locks(rt);
  // The whole files are locked because the rename may touch rows anywhere in the three tables, and
  // rewrite() takes no record locks of its own. One refusal gives up before anything has changed.
  if (!locks.lockFile("cmps") || !locks.lockFile("cmpf") || !locks.lockFile("tfl")) return false;
  if (ui::Toolkit* tk = entity::toolkitOf(rt)) tk->mesHlp("Asteptati !");
  resetDescriptors(rt);
  Rebuild r;
  r.code = fileOf(oldCode);
  if (!targetAfter(
          rt, r.code,
          [&](std::vector<schema::FieldDef>& defs) {
            for (schema::FieldDef& d : defs)
              if (d.code == oldCode) d.code = newCode;
          },
          &r.target))
    return false;
  // Read as new column, old column: for CL01 renamed to CL02, "SCL02" takes its values from
  // "SCL01".
  r.from["S" + trimBlanks(newCode)] = "S" + trimBlanks(oldCode);
  // The three description tables change under one journal, so a failure halfway does not leave
  // some texts with the old code and some with the new.
  r.describe = [&] {
    return journalled(rt,
                      [&](Journal& j) { return renameInDescriptions(rt, j, oldCode, newCode); });
  };
  const std::string label =
      "Modificare cod cimp (" + trimBlanks(oldCode) + " --> " + trimBlanks(newCode) + ")";
  const bool ok = inLog(rt, 'E', label, [&] { return rebuild(rt, r) == RebuildEnd::Done; });
  // Reset for all files and not just this one, because descriptions of other files may name the
  // renamed field too.
  resetDescriptors(rt);
  return ok;
}

}  // namespace qv::definable
