// The library's functions over the current file and other open tables
// (see file_library.h).
#include "definable/file_library.h"

#include <algorithm>
#include <optional>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/tables.h"
#include "definable/descriptors.h"
#include "definable/field_codes.h"
#include "definable/fill.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "platform/table/field.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// A nil or any other non-text argument reads as an empty text, which the functions below take as
// "not given".
std::string textOf(const Value& v) {
  return v.isText() ? v.str() : "";
}

// Only a logical true passes; nil, numbers and texts count as false, so a condition with a result
// of the wrong type selects nothing.
bool truthy(const Value& v) {
  return v.isLogical() && v.logical();
}

// A formula text over records of a file: its field codes become column
// names. A text that does not compile is raised through the error handler;
// null then (an empty text is null too: no condition).
FormulaRef overColumns(Runtime& rt, const std::string& text) {
  // Compiling once lets the callers run the formula for each record without parsing it again. When
  // compilation fails, the text is evaluated only to have its error raised.
  const std::string t = cmps_Expr(rt, text, [](const std::string& c) { return cmps_Fld(c); });
  if (trimBlanks(t).empty()) return nullptr;
  FormulaRef f = rt.compile(t);
  if (!f) (void)rt.eval(t);
  return f;
}

// A null formula accepts the record. The formula reads the columns of the selected area, so the
// caller must have selected the table it walks.
bool holds(Runtime& rt, const FormulaRef& cond) {
  return !cond || truthy(cond->run(rt));
}

// A table without the counter column is no error: it reports success and is left as it is.
Status bumpCounter(table::Table& t) {
  const int p = t.fieldPos(col::NB_UPD);
  if (!p) return Status::Ok();
  return t.put(p, Value::num(entity::nextCounter(t.get(p).num()), 3, 0));
}

// Selects an area for a while; the caller's comes back at the end.
class InArea {
 public:
  InArea(Runtime& rt, int area) : areas_(coreState(rt).areas), caller_(areas_.current()) {
    areas_.select(area);
  }
  ~InArea() { areas_.select(caller_); }
  InArea(const InArea&) = delete;
  InArea& operator=(const InArea&) = delete;

 private:
  // Must stay declared before caller_, whose initialiser reads the current area through it.
  table::WorkAreas& areas_;
  int caller_;
};

// The current file made ready for changes: its table, file-locked when
// others may use it; the lock is released at the end.
class LockedCurrent {
 public:
  // Callers must test table() for null: it means that the current file has no open table or that
  // the lock was refused. A file that is already exclusive or locked is used as it is, and its
  // lock is left in place afterwards.
  explicit LockedCurrent(Runtime& rt) : rt_(rt) {
    area_ = static_cast<int>(rt.getVar("X_FIL").num());
    t_ = currentFileTable(rt);
    if (!t_) return;
    if (!t_->exclusive() && !t_->fileLocked()) {
      // h_FilLock works on the selected area, so the file's own area is selected just for the
      // request.
      InArea in(rt, area_);
      if (!h_FilLock(rt)) {
        // With the pointer null, the destructor neither flushes nor unlocks a file it never got
        // hold of.
        t_ = nullptr;
        return;
      }
      locked_ = true;
    }
  }
  // The flush comes before the unlock, so the changes are written out while other users are still
  // kept off.
  ~LockedCurrent() {
    if (!t_) return;
    (void)t_->flush();
    if (locked_) (void)t_->unlockAll();
  }
  LockedCurrent(const LockedCurrent&) = delete;
  LockedCurrent& operator=(const LockedCurrent&) = delete;
  table::Table* table() const { return t_; }
  int area() const { return area_; }
  // Appends a record (the file lock covers it).
  bool append() {
    // The append goes to the selected area, which in fis_Adaugare is the source's; without the
    // switch the new record would land in the source.
    InArea in(rt_, area_);
    return coreState(rt_).areas.append().ok();
  }

 private:
  Runtime& rt_;
  table::Table* t_ = nullptr;
  int area_ = 0;
  bool locked_ = false;
};

// Columns of the current file fed from the source: same field id, same
// type, both open.
struct ColumnPair {
  int to, from;
};

std::vector<ColumnPair> pairColumns(const std::vector<Value>& target,
                                    const std::vector<Value>& source) {
  std::vector<ColumnPair> out;
  for (const Value& d : target) {
    if (!dslot(d, dOpen).logical() || dnum(d, dColumn) <= 0) continue;
    // The id is what follows the two-character file code, so C303 and X303 both give "03" and are
    // paired if their types agree. Codes shorter than two characters would make substr throw.
    const std::string id = dtext(d, dCode).substr(2);
    for (const Value& s : source)
      if (dtext(s, dCode).substr(2) == id && dtext(s, dType) == dtext(d, dType) &&
          dslot(s, dOpen).logical() && dnum(s, dColumn) > 0)
        out.push_back({dnum(d, dColumn), dnum(s, dColumn)});
  }
  return out;
}

}  // namespace

// Takes the source file's code, a condition over its records and a mode. A blank mode overwrites
// records with the same key and appends the rest; "T" appends only the missing keys; any other
// text is a condition choosing the records of the current file to be replaced.
Value fis_Adaugare(Runtime& rt, Args& a) {
  const std::string src = upperAscii(trimBlanks(textOf(a[0])));
  const std::string cur = currentCode(rt);
  if (cur.empty() || src == cur) return Value::logical(false);
  const int n = sal_FIndex(rt, src);
  if (n <= 0) {
    showCoreMessage(rt, "Referinta incorecta: \"" + src + "\"");
    return Value::logical(false);
  }
  const std::vector<Value>* mine = descriptors(rt);
  if (!mine) return Value::logical(false);
  // Copied, because descriptors() is called again below with the source as the current file.
  const std::vector<Value> target = *mine;
  std::vector<Value> source;
  {
    // The block ends this switch before LockedCurrent is built; that class takes whatever file is
    // current, and it must be the target again.
    CurrentFile other(rt, n);
    const std::vector<Value>* theirs = other.fil() ? descriptors(rt) : nullptr;
    if (!theirs) return Value::logical(false);
    source = *theirs;
  }
  const std::vector<ColumnPair> columns = pairColumns(target, source);
  CoreState& s = coreState(rt);
  const std::string alias = lowerAscii(src);
  (void)ensureDataFile(rt, alias);
  int from = s.areas.areaOf(alias);
  if (!from) {
    // Opening a table may change the selected area, so the present one is selected again
    // afterwards.
    InArea keep(rt, s.areas.current());
    if (h_UseAlias(rt, {alias})) from = s.areas.areaOf(alias);
  }
  table::Table* in = from ? s.areas.table(from) : nullptr;
  if (!in) return Value::logical(false);
  const FormulaRef cond = overColumns(rt, textOf(a[1]));
  const std::string mode = textOf(a[2]);
  const bool byKey = trimBlanks(mode).empty() || upperAscii(trimBlanks(mode)) == "T";

  LockedCurrent out(rt);
  table::Table* t = out.table();
  if (!t) return Value::logical(false);
  FormulaRef key, targetCond;
  if (byKey) {
    if (t->orderCount() < 1 || trimBlanks(t->indexKey(1)).empty()) return Value::logical(false);
    // The target's first index key is restated from the codes of the current file to those of the
    // source, so that it can be run on source records and its result sought in the target.
    key = rt.compile(cmps_ExprC(trimBlanks(t->indexKey(1)), cur, src));
    if (!key) return Value::logical(false);
  } else {
    targetCond = overColumns(rt, mode);
  }
  // Records of the current file to overwrite in order (condition mode).
  std::vector<std::uint32_t> slots;
  // The records are listed before anything is written, so the copying cannot change which ones
  // meet the condition. In key mode the list stays empty, and the deleting loop at the end does
  // nothing.
  if (!byKey) {
    InArea here(rt, out.area());
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      if (!t->deleted() && holds(rt, targetCond)) slots.push_back(t->recNo());
  }
  std::size_t next = 0;
  bool ok = true;
  // From here on the source's area is selected, which the condition and the key need to read its
  // columns; the target is reached through its pointer.
  InArea there(rt, from);
  const std::uint32_t srcRec = in->recNo();
  for ((void)in->goTop(); !in->eof(); (void)in->skip(1)) {
    if (in->deleted() || !holds(rt, cond)) continue;
    bool place = true;
    if (byKey) {
      const Value k = key->run(rt);
      (void)t->setOrder(1);
      (void)t->seek(k, table::SeekMode::Exact);
      // A deleted record with the same key counts as absent, so a new record is appended beside
      // it.
      const bool exists = t->found() && !t->eof() && !t->deleted();
      if (exists && upperAscii(trimBlanks(mode)) == "T") place = false;
      // The call stands before "&& ok" so that it is still made after an earlier failure; the
      // other way round, one error would silently stop all later writes.
      if (place && !exists) ok = out.append() && ok;
    } else if (next < slots.size()) {
      (void)t->goTo(slots[next++]);
    } else {
      ok = out.append() && ok;
    }
    // If an append was refused, the target can stand past its end, where there is no record to
    // fill.
    if (!place || t->eof()) continue;
    for (const ColumnPair& c : columns) ok = t->put(c.to, in->get(c.from)).ok() && ok;
    ok = bumpCounter(*t).ok() && ok;
  }
  // Chosen records left over are deleted. With 5 chosen and 3 source records, the first three are
  // overwritten and two deleted; with 3 chosen and 5 source records, two are appended and this
  // loop has nothing to do.
  for (; next < slots.size(); ++next) {
    (void)t->goTo(slots[next]);
    ok = bumpCounter(*t).ok() && ok;
    ok = t->deleteRecord().ok() && ok;
  }
  (void)in->goTo(srcRec);
  return Value::logical(ok);
}

// Compares each record with the one before it under the same key. Takes the key formula, a list of
// tests {operator, formula on the previous record, formula on the current one}, the code of the
// field to mark and the value it gets when a test fails.
Value fis_ValSuc(Runtime& rt, Args& a) {
  const FormulaRef key = overColumns(rt, textOf(a[0]));
  if (!key || !a[1].isArray()) return Value::logical(false);
  struct Test {
    FormulaRef check, previous, current;
  };
  Runtime::Frame frame(rt, "FIS_VALSUC");
  rt.declarePrivate("VALSUC_P");
  rt.declarePrivate("VALSUC_C");
  std::vector<Test> tests;
  for (const Value& v : a[1].arrayRef()->items) {
    const std::vector<Value>* t = v.isArray() ? &v.arrayRef()->items : nullptr;
    if (!t || t->size() < 3) return Value::logical(false);
    const std::string op = trimBlanks(textOf((*t)[0]));
    // For the operator "<" this compiles "VALSUC_P < VALSUC_C"; the loop below fills both
    // variables before each check. One malformed test refuses the whole call before the file is
    // locked.
    Test test{rt.compile("VALSUC_P " + op + " VALSUC_C"), overColumns(rt, textOf((*t)[1])),
              overColumns(rt, textOf((*t)[2]))};
    if (!test.check || !test.previous || !test.current) return Value::logical(false);
    tests.push_back(test);
  }
  LockedCurrent out(rt);
  table::Table* t = out.table();
  if (!t) return Value::logical(false);
  const int flag = t->fieldPos(cmps_Fld(upperAscii(trimBlanks(textOf(a[2])))));
  if (!flag) return Value::logical(false);
  InArea here(rt, out.area());
  const int order = t->order();
  const std::uint32_t rec = t->recNo();
  (void)t->setOrder(0);
  // The records in key order (equal keys in record order).
  std::vector<std::pair<Value, std::uint32_t>> rows;
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
    if (!t->deleted()) rows.emplace_back(key->run(rt), t->recNo());
  // Numbers and dates are compared as such; otherwise both sides are taken as text, and a value
  // that is not text counts as empty.
  auto less = [](const Value& x, const Value& y) {
    if (x.isNum() && y.isNum()) return x.num() < y.num();
    if (x.isDate() && y.isDate()) return x.date() < y.date();
    return (x.isText() ? x.str() : "") < (y.isText() ? y.str() : "");
  };
  // Derived from less, so that the grouping agrees with the sort.
  auto same = [&](const Value& x, const Value& y) { return !less(x, y) && !less(y, x); };
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& x, const auto& y) { return less(x.first, y.first); });
  const Value raised = a[3];
  (void)t->goTo(rows.empty() ? 1 : rows.front().second);
  // Field positions count from 1 and the field list from 0, hence the - 1.
  const Value cleared = rows.empty() ? Value() : table::blankValue(t->fields()[flag - 1]);
  bool ok = true;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    bool fails = false;
    // The first record of a key has no predecessor and passes. With the test "<" on one column and
    // the values 5 then 3 under the same key, 5 < 3 fails and the second record is marked.
    if (i > 0 && same(rows[i - 1].first, rows[i].first)) {
      for (const Test& test : tests) {
        (void)t->goTo(rows[i - 1].second);
        // Each formula reads the record the table stands on, so the table moves to the previous
        // record for one and back to the current record for the other.
        rt.setVar("VALSUC_P", test.previous->run(rt));
        (void)t->goTo(rows[i].second);
        rt.setVar("VALSUC_C", test.current->run(rt));
        if (!truthy(test.check->run(rt))) fails = true;
      }
    }
    (void)t->goTo(rows[i].second);
    // Records that pass are written as well, which removes a mark left by an earlier run.
    ok = t->put(flag, fails ? raised : cleared).ok() && ok;
    ok = bumpCounter(*t).ok() && ok;
  }
  (void)t->setOrder(order);
  (void)t->goTo(rec);
  return Value::logical(ok);
}

// Gives the next record to fill, reusing existing ones: .F. appends, .T. moves on by one, anything
// else starts at the top. True means an existing record was reused. With two records in the table,
// a start and one step reuse them, and the next step appends a third and returns false.
Value x_FAddSkip(Runtime& rt, Args& a) {
  CoreState& s = coreState(rt);
  table::Table* t = s.areas.table();
  if (!t) return Value::logical(false);
  const bool shared = !t->exclusive();
  auto append = [&] {
    (void)(shared ? h_AddRec(rt) : s.areas.append().ok());
    return Value::logical(false);
  };
  if (a[0].isLogical() && !a[0].logical()) return append();
  // The lock is not released here, so later calls of the same series can find the file still
  // locked and go straight on.
  if (shared && !t->fileLocked() && !h_FilLock(rt)) return Value::logical(false);
  table::TableSettings& settings = runTableSettings(rt);
  const bool hide = settings.hideDeleted;
  // Deleted records must be visible for the move, since they are to be recalled and reused. The
  // setting is shared by the whole run, so it is put back straight after the move.
  settings.hideDeleted = false;
  if (truthy(a[0]))
    (void)t->skip(1);
  else
    (void)t->goTop();
  settings.hideDeleted = hide;
  if (t->eof()) return append();
  (void)t->recall();
  return Value::logical(true);
}

namespace {

// The other open table of a CIMP_ function, selected for the call; null
// when the alias is not catalogued or the table not open.
struct OpenOther {
  // When the table cannot be used, t stays null and no area is selected; the callers test it
  // first.
  OpenOther(Runtime& rt, const Value& alias) : areas(coreState(rt).areas), caller(areas.current()) {
    const std::string name = lowerAscii(trimBlanks(textOf(alias)));
    const int area = slotOf(rt, name) > 0 ? areas.areaOf(name) : 0;
    if (!area) return;
    areas.select(area);
    t = areas.table();
    order = t->order();
    rec = t->recNo();
  }
  // Restores the order and record the table had, then the caller's area, so a call from within a
  // formula leaves no trace in either position.
  ~OpenOther() {
    if (t) {
      (void)t->setOrder(order);
      (void)t->goTo(rec);
    }
    areas.select(caller);
  }
  OpenOther(const OpenOther&) = delete;
  OpenOther& operator=(const OpenOther&) = delete;
  table::WorkAreas& areas;
  int caller;
  table::Table* t = nullptr;
  int order = 0;
  std::uint32_t rec = 0;
};

Value runText(Runtime& rt, const Value& formula) {
  if (formula.isBlock()) return rt.callBlock(formula, {});
  return rt.eval(textOf(formula));
}

// A missing or blank condition accepts every record and is caught here, before an empty text could
// reach the evaluator.
bool condHolds(Runtime& rt, const Value& cond) {
  if (cond.isNil() || (cond.isText() && trimBlanks(cond.str()).empty())) return true;
  return truthy(runText(rt, cond));
}

}  // namespace

Value cimp_Total(Runtime& rt, Args& a) {
  OpenOther o(rt, a[0]);
  if (!o.t) return Value::num(0);
  double sum = 0;
  // The condition and the value are run with this table selected, so they read its columns record
  // by record. Results that are not numbers are left out of the sum.
  for ((void)o.t->goTop(); !o.t->eof(); (void)o.t->skip(1))
    if (condHolds(rt, a[1])) {
      const Value v = runText(rt, a[2]);
      if (v.isNum()) sum += v.num();
    }
  return Value::num(sum);
}

Value cimp_Cit(Runtime& rt, Args& a) {
  OpenOther o(rt, a[0]);
  if (!o.t) return Value();
  // The first index, if there is one, decides which matching record comes first; otherwise the
  // order already set does.
  if (o.t->orderCount() >= 1) (void)o.t->setOrder(1);
  // The result is worked out before the destructor of o moves the table back, so it still reads
  // the record found.
  for ((void)o.t->goTop(); !o.t->eof(); (void)o.t->skip(1))
    if (condHolds(rt, a[1])) return runText(rt, a[2]);
  return runText(rt, a[2]);  // at the end: the empty values of the columns
}

}  // namespace qv::definable
