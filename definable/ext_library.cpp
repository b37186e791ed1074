// The formula library's functions over other tables (see ext_library.h).
#include "definable/ext_library.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/exit_hook.h"
#include "core/locks.h"
#include "core/tables.h"
#include "definable/field_vars.h"
#include "definable/fill.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

[[noreturn]] void fatal(const std::string& text) {
  fatalExit(1, text);
}

// The alias is trimmed and lowered, so "CLI " and "cli" name the same table; an argument that is
// not text becomes an empty alias.
std::string aliasArg(const Value& v) {
  return lowerAscii(trimBlanks(v.isText() ? v.str() : ""));
}

// The target selected while alive; the caller's area comes back at the end.
class Target {
 public:
  // exclusive: how a target not open yet is opened.
  Target(Runtime& rt, const std::string& alias, bool exclusive)
      : rt_(rt), areas_(coreState(rt).areas), caller_(areas_.current()) {
    // An unknown alias ends the run here, before any work area has been touched.
    if (slotOf(rt, alias) <= 0) fatal("fisier inexistent " + alias);
    if (registeredCode(rt, alias)) (void)ensureDataFile(rt, alias);
    // An alias that is already open is used as it stands, so `exclusive` has no effect on it; that
    // is why the callers ask shared() afterwards instead of relying on the mode they requested.
    int area = areas_.areaOf(alias);
    if (!area && h_UseAlias(rt, {alias}, nullptr, exclusive ? "E" : ""))
      area = areas_.areaOf(alias);
    // Without an area nothing is selected and table() stays null, so a caller must test table()
    // before it compiles or runs anything meant for the target.
    if (area) {
      areas_.select(area);
      t_ = areas_.table();
    }
  }
  ~Target() { areas_.select(caller_); }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  table::Table* table() const { return t_; }
  int caller() const { return caller_; }
  // Runs f with the caller's area selected.
  template <class F>
  auto inCaller(F&& f) {
    const int here = areas_.current();
    areas_.select(caller_);
    // The way back is a destructor and not a line after the call, so the target is selected again
    // also when f throws, and only after f's result has been made.
    struct Back {
      table::WorkAreas& a;
      int area;
      ~Back() { a.select(area); }
    } back{areas_, here};
    return f();
  }

 private:
  Runtime& rt_;
  table::WorkAreas& areas_;
  // Initialised from areas_, so it must stay declared after that member; it is read before the
  // constructor opens or selects anything.
  int caller_;
  table::Table* t_ = nullptr;
};

// The result is never null: text that does not compile, or an argument that is not text, ends the
// run with the caller's message.
FormulaRef compileOrEnd(Runtime& rt, const Value& text, const std::string& message) {
  FormulaRef f = text.isText() ? rt.compile(text.str()) : nullptr;
  if (!f) fatal(message);
  return f;
}

void toEnd(table::Table& t) {
  (void)t.goBottom();
  (void)t.skip(1);
}

// A compiled key or condition and its first value on the target.
struct Locator {
  // For a key, `first` is the value sought; for a condition it only shows the kind, and the
  // formula is run again on each record tested.
  FormulaRef formula;
  Value first;
  bool condition() const { return first.isLogical(); }
};

// The formula runs in the selected area, so the Target must be built first.
Locator locator(Runtime& rt, table::Table& t, const Value& text, const std::string& fn) {
  Locator l{compileOrEnd(rt, text, "parametru cheie/conditie din " + fn + "() !"), Value()};
  l.first = l.formula->run(rt);
  // A key must be a text, number or date and needs order 1 with a key expression that is not
  // blank. A condition passes without any index, since it is answered by scanning.
  if (!l.condition() && (!(l.first.isText() || l.first.isNum() || l.first.isDate()) ||
                         t.orderCount() < 1 || trimBlanks(t.indexKey(1)).empty()))
    fatal("cheie eronata sau fisier extern fara index !");
  return l;
}

// Only text is compared, and only over the length of the key sought: "AB" accepts a record key
// "ABC" and refuses "AC". An empty text accepts whichever record has a readable key.
bool keyBegins(table::Table& t, const Value& key) {
  if (!key.isText()) return true;
  std::string have;
  return t.orderKey(&have).ok() && have.compare(0, key.str().size(), key.str()) == 0;
}

// The end and the deleted mark are tested before the formula runs, and a result that is not
// logical counts as false.
bool holds(Runtime& rt, table::Table& t, const Locator& l) {
  if (t.eof() || t.deleted()) return false;
  const Value v = l.formula->run(rt);
  return v.isLogical() && v.logical();
}

// Positions the target on the record the key or condition names; at the
// end when there is none.
bool position(Runtime& rt, table::Table& t, const Locator& l) {
  if (l.condition()) {
    // The current record is tried first, so a target already standing on a match stays there even
    // if an earlier record matches too.
    if (holds(rt, t, l)) return true;
    // The scan follows the order in force and, when nothing matches, leaves the table at its end,
    // as toEnd() does for a key.
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1))
      if (holds(rt, t, l)) return true;
    return false;
  }
  (void)t.setOrder(1);
  (void)t.seek(l.first, table::SeekMode::Exact);
  // A hit counts only when the record is live and its key begins with the text sought; otherwise
  // the table is sent to its end, so that later expressions do not read a neighbouring record.
  if (t.found() && !t.eof() && !t.deleted() && keyBegins(t, l.first)) return true;
  toEnd(t);
  return false;
}

// {target, expression} pairs from the arguments at i (a list or two values).
std::vector<std::pair<std::string, Value>> pairsOf(const Args& a, int i, const std::string& fn) {
  std::vector<std::pair<std::string, Value>> out;
  const std::string bad = "lista de parametri incorecta pentru functia " + fn + "() !";
  auto add = [&](const Value& target, const Value& expr) {
    if (!target.isText() || !(expr.isText() || expr.isBlock())) fatal(bad);
    out.emplace_back(trimBlanks(target.str()), expr);
  };
  // In the list form each item needs at least two elements, and further ones are ignored. A nil
  // argument gives no pairs and is not an error.
  if (a[i].isArray()) {
    for (const Value& p : a[i].arrayRef()->items) {
      if (!p.isArray() || p.arrayRef()->items.size() < 2) fatal(bad);
      add(p.arrayRef()->items[0], p.arrayRef()->items[1]);
    }
  } else if (!a[i].isNil()) {
    add(a[i], a[i + 1]);
  }
  return out;
}

// The expression sees whichever area is selected at the moment, so callers that want the caller's
// fields wrap this in Target::inCaller().
Value evalExpr(Runtime& rt, const Value& e) {
  return e.isBlock() ? rt.callBlock(e, {}) : rt.eval(e.str());
}

// Raises NB_UPD of the current row where the table has it (999 -> 0).
Status bumpCounter(table::Table& t) {
  const int p = t.fieldPos(col::NB_UPD);
  // A table without the column answers Ok, so callers can join the result to their own success
  // without a special case.
  if (!p) return Status::Ok();
  return t.put(p, Value::num(entity::nextCounter(t.get(p).num()), 3, 0));
}

// The target is one that others may use: changes need locks.
bool shared(const table::Table& t) {
  return !t.exclusive();
}

}  // namespace

// EXT_CIT(alias, key|condition, pairs | target, expression)
Value ext_Cit(Runtime& rt, Args& a) {
  const std::string alias = aliasArg(a[0]);
  Target target(rt, alias, false);
  table::Table* t = target.table();
  if (!t) return Value();
  Locator l = locator(rt, *t, a[1], "ext_cit");
  auto pairs = pairsOf(a, 2, "ext_cit");
  (void)position(rt, *t, l);
  Value last;
  // The pairs run even when nothing was found; the expressions then read the target at its end.
  for (const auto& [name, expr] : pairs) {
    // Evaluated on the target, stored in the caller's area. Each value is stored before the next
    // expression runs, so a later pair can use a variable set by an earlier one.
    last = evalExpr(rt, expr);
    target.inCaller([&] {
      table::Table* c = coreState(rt).areas.table();
      // A field of the caller's current table wins over a variable of the same name.
      const int pos = c ? c->fieldPos(name) : 0;
      if (pos)
        (void)c->put(pos, last);
      else
        rt.setVar(name, last);
      return 0;
    });
  }
  return last;
}

// EXT_EXISTA(alias, key|condition)
Value ext_Exista(Runtime& rt, Args& a) {
  Target target(rt, aliasArg(a[0]), false);
  table::Table* t = target.table();
  if (!t) return Value::logical(false);
  Locator l = locator(rt, *t, a[1], "ext_exista");
  return Value::logical(position(rt, *t, l));
}

// EXT_SCR(alias, key|condition, pairs | field, expression)
Value ext_Scr(Runtime& rt, Args& a) {
  const std::string alias = aliasArg(a[0]);
  Target target(rt, alias, true);
  table::Table* t = target.table();
  if (!t) return Value::logical(false);
  Locator l = locator(rt, *t, a[1], "ext_scr");
  auto pairs = pairsOf(a, 2, "ext_scr");
  // The names are resolved before the search and the lock, so a wrong one ends the run with
  // nothing written.
  std::vector<int> cols;
  for (const auto& p : pairs) {
    const int pos = t->fieldPos(p.first);
    if (!pos) fatal("Cimpul " + p.first + " nu exista in fisierul " + alias);
    cols.push_back(pos);
  }
  if (!position(rt, *t, l)) return Value::logical(false);
  const std::uint32_t rec = t->recNo();
  // Only a lock taken here is released below; a record the caller had locked before stays locked.
  const bool lockHere = shared(*t) && !t->isLocked(rec);
  if (lockHere && !h_RecLock(rt)) return Value::logical(false);
  (void)t->goTo(rec);  // the record as it is under the lock
  // All values are computed before the first is stored, in the caller's area. Two pairs that give
  // A the value of B and B the value of A therefore swap them.
  std::vector<Value> values;
  for (const auto& p : pairs)
    values.push_back(target.inCaller([&] { return evalExpr(rt, p.second); }));
  bool ok = true;
  // put() stands before `&& ok`, so the remaining columns are still written after one fails and
  // the answer is false.
  for (std::size_t i = 0; i < cols.size(); ++i) ok = t->put(cols[i], values[i]).ok() && ok;
  ok = bumpCounter(*t).ok() && ok;
  ok = t->flush().ok() && ok;
  if (lockHere) (void)t->unlockRecord(rec);
  return Value::logical(ok);
}

// EXT_ADAUGA(alias, pairs | field, expression)
Value ext_Adauga(Runtime& rt, Args& a) {
  const std::string alias = aliasArg(a[0]);
  Target target(rt, alias, true);
  table::Table* t = target.table();
  if (!t) return Value::logical(false);
  auto pairs = pairsOf(a, 1, "ext_adauga");
  std::vector<Value> values;
  // Evaluated before the append, which moves the target to its new blank record; an expression
  // reading the target still sees the old position.
  for (const auto& p : pairs)
    values.push_back(target.inCaller([&] { return evalExpr(rt, p.second); }));
  const bool isShared = shared(*t);
  if (isShared ? !h_AddRec(rt) : !coreState(rt).areas.append().ok()) return Value::logical(false);
  const std::uint32_t rec = t->recNo();
  // Pairs naming a field the target lacks are passed over; the answer rests on the append and the
  // flush.
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (int pos = t->fieldPos(pairs[i].first)) (void)t->put(pos, values[i]);
  const bool ok = t->flush().ok();
  if (isShared) (void)t->unlockRecord(rec);
  return Value::logical(ok);
}

// Empties the selected target: zapped when open exclusively, otherwise every
// row marked deleted (counter raised) under the file lock. Whether rows
// went; false too when the lock was refused.
bool emptyTarget(Runtime& rt, table::Table& t) {
  if (!shared(t)) {
    // Read before the zap, which leaves no records to count; an empty table answers false although
    // the zap succeeded.
    const bool had = t.lastRec() > 0;
    return t.zap().ok() && had;
  }
  if (!h_FilLock(rt)) return false;
  bool deleted = false;
  // The walk goes in record order, so keys play no part in it, and the order found is put back
  // afterwards.
  const int order = t.order();
  (void)t.setOrder(0);
  for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
    if (t.deleted()) continue;
    (void)bumpCounter(t);
    // deleteRecord() stands first in the expression so that it still runs once `deleted` is true.
    deleted = t.deleteRecord().ok() || deleted;
  }
  (void)t.setOrder(order);
  (void)t.flush();
  (void)t.unlockAll();
  return deleted;
}

// EXT_STERGERE(alias, [key|condition])
Value ext_Stergere(Runtime& rt, Args& a) {
  const std::string alias = aliasArg(a[0]);
  Target target(rt, alias, true);
  table::Table* t = target.table();
  if (!t) return Value::logical(false);
  // Only a nil argument means every row; an empty text still goes through locator() as a formula.
  const bool all = a[1].isNil();
  std::optional<Locator> l;
  if (!all) l = locator(rt, *t, a[1], "ext_stergere");
  if (all) return Value::logical(emptyTarget(rt, *t));
  if (shared(*t) && !h_FilLock(rt)) return Value::logical(false);
  bool deleted = false;
  auto drop = [&] {
    if (t->deleted()) return;
    (void)bumpCounter(*t);
    deleted = t->deleteRecord().ok() || deleted;
  };
  if (l->condition()) {
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1))
      if (holds(rt, *t, *l)) drop();
  } else {
    (void)t->setOrder(1);
    (void)t->seek(l->first, table::SeekMode::Exact);
    const bool hit = t->found();  // a step clears it
    for (; hit && !t->eof() && keyBegins(*t, l->first); (void)t->skip(1)) drop();
  }
  (void)t->flush();
  if (shared(*t)) (void)t->unlockAll();
  return Value::logical(deleted);
}

// EXT_COPIERE(alias, condition, pairs, [empty first])
Value ext_Copiere(Runtime& rt, Args& a) {
  const std::string alias = aliasArg(a[0]);
  FieldVars vars(rt, "EXT_COPIERE");
  // Taken before Target selects another area, while the caller's file is still the current one.
  table::Table* from = vars.ok() ? currentFileTable(rt) : nullptr;
  Target target(rt, alias, true);
  table::Table* t = target.table();
  // A blank text means no condition, so every live record that can be read is copied.
  const FormulaRef cond = a[1].isText() && trimBlanks(a[1].str()).empty()
                              ? nullptr
                              : compileOrEnd(rt, a[1], "parametru conditie din ext_copiere() !");
  if (!a[2].isArray()) fatal("lista de parametri incorecta pentru functia ext_copiere() !");
  auto pairs = pairsOf(a, 2, "ext_copiere");
  if (!from || !t) return Value::logical(false);
  const bool isShared = shared(*t);
  if ((a[3].isLogical() && a[3].logical()) || (a[3].isNum() && a[3].num() == 1)) {
    // The lock is asked for here as well because emptyTarget() answers false both for a refused
    // lock and for a table with nothing to delete. It releases its locks before returning, so the
    // appends below do not run under the file lock.
    if (isShared && !h_FilLock(rt)) return Value::logical(false);
    (void)emptyTarget(rt, *t);
  }
  const std::uint32_t rec = from->recNo();
  const int order = from->order();
  (void)from->setOrder(0);
  bool ok = true;
  for ((void)from->goTop(); !from->eof(); (void)from->skip(1)) {
    // Deleted records are skipped before being read, and one that sal_Read() does not accept is
    // left out without failing the copy.
    if (from->deleted() || !sal_Read(rt, *from)) continue;
    if (cond) {
      const Value v = cond->run(rt);
      if (!v.isLogical() || !v.logical()) continue;
    }
    std::vector<Value> values;
    // Unlike in ext_Adauga(), these run with the target still selected, before the append moves
    // it.
    for (const auto& p : pairs) values.push_back(evalExpr(rt, p.second));
    // A refused append ends the copy with false; rows already appended stay, and the source still
    // gets its order and record back below.
    if (isShared ? !h_AddRec(rt) : !coreState(rt).areas.append().ok()) {
      ok = false;
      break;
    }
    for (std::size_t i = 0; i < pairs.size(); ++i)
      if (int pos = t->fieldPos(pairs[i].first)) ok = t->put(pos, values[i]).ok() && ok;
    ok = t->flush().ok() && ok;
    if (isShared) (void)t->unlockRecord(t->recNo());
  }
  (void)from->setOrder(order);
  (void)from->goTo(rec);
  return Value::logical(ok);
}

}  // namespace qv::definable
