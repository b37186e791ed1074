// Small formula functions and the team-sheet correction (see
// heritage_utils.h).
#include "definable/heritage_utils.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/locks.h"
#include "core/records.h"
#include "core/shutdown.h"
#include "definable/fill.h"
#include "definable/operation_filter.h"
#include "definable/registry.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

std::string textOrBlank(const Value& v) {
  return v.isText() ? v.str() : "";
}

// Missing, non-numeric and below-1 arguments all mean order 1; fractions are cut, so 2.7 gives 2.
int orderArg(const Value& v) {
  return v.isNum() && v.num() >= 1 ? static_cast<int>(v.num()) : 1;
}

// Rewrites a numeric column, the row's counter raised.
bool putNumber(table::Table& t, int pos, double v) {
  return pos > 0 && t.put(pos, Value::num(v)).ok();
}

// A table without the counter column counts as a success, so callers need not test for it.
bool raiseCounter(table::Table& t) {
  const int p = t.fieldPos(col::NB_UPD);
  return !p || t.put(p, Value::num(entity::nextCounter(t.get(p).num()), 3, 0)).ok();
}

// A column's value as a text to compare groups by.
std::string groupText(const Value& v) {
  // The text serves for comparing neighbouring rows, not for display: numbers carry six decimals
  // and dates appear as their day number.
  if (v.isText()) return v.str();
  if (v.isNum()) return std::to_string(v.num());
  if (v.isDate()) return std::to_string(v.date().day);
  return v.isLogical() && v.logical() ? "T" : "";
}

// The columns of one team sheet: "S" + code + the field's id.
struct Sheet {
  // These are column positions in the table, not values; 0 means the column is missing, which
  // fis_Corectie refuses before using them.
  int type, group, ordinal, total, share, result;
};

// Deletes the total rows inside the operation's field filter.
bool dropTotals(Runtime& rt, table::Table& t, int type) {
  bool ok = true;
  for (xop_GoTop(rt, t); !xop_Eof(rt, t); xop_Skip(rt, t))
    if (!t.deleted() && t.get(type).str().compare(0, 1, "T") == 0)
      ok = raiseCounter(t) && t.deleteRecord().ok() && ok;
  return t.commit(true).ok() && ok;
}

// Settles the shares of each formation (rows of equal group value): the
// rows before the one whose ordinal meets the counter get 0, that one the
// rest of the total.
bool settle(Runtime& rt, table::Table& t, const Sheet& s) {
  // Keeps one running formation: open tells whether its closing row is still awaited, counter
  // numbers its rows from 1 and sum gathers the shares so far. Rows of a formation must be
  // neighbours in the order in force, since a new group value ends it.
  bool ok = true;
  bool open = false;
  std::string group;
  int counter = 1;
  double sum = 0;
  auto broken = [&] {
    // Reports a formation that ended before its closing row came; one already closed has open
    // false and stays silent.
    if (open) showCoreMessage(rt, "*** Eroare formatie: " + rtrimBlanks(group));
    open = false;
  };
  for (xop_GoTop(rt, t); !xop_Eof(rt, t); xop_Skip(rt, t)) {
    if (t.deleted()) continue;
    const std::string g = groupText(t.get(s.group));
    if (open && g != group) broken();
    if (!open) {
      open = true;
      group = g;
      counter = 1;
      sum = 0;
    }
    const double share = t.get(s.share).num();
    // With three rows of ordinal 3, total 100 and shares 30, 20 and 40, the counter is 1, then 2,
    // and both rows get 0. On the third it is 3, and the row gets 100 - (50 + 40) = 10.
    if (static_cast<int>(t.get(s.ordinal).num()) != counter) {
      ok = putNumber(t, s.result, 0) && raiseCounter(t) && ok;
      sum += share;
      ++counter;
    } else {
      ok = putNumber(t, s.result, t.get(s.total).num() - (sum + share)) && raiseCounter(t) && ok;
      open = false;
    }
  }
  // The last formation has no following group to end it, so it is tested here.
  broken();
  return t.commit(true).ok() && ok;
}

}  // namespace

// The outputs are written just on a match; a text shorter than three characters fails the
// comparison.
bool fAlias(const std::string& text, int* length, std::string* prefix) {
  if (text.compare(0, 3, "->S") != 0) return false;
  *length = 3;
  *prefix = "->S";
  return true;
}

Value indVal(Runtime& rt, int order) {
  table::Table* t = coreState(rt).areas.table();
  if (!t) return Value();
  // An order without a key expression gives nil, as does having no current table.
  const std::string key = t->indexKey(order);
  if (key.empty()) return Value();
  return rt.eval(key);
}

// Tells whether another live record carries the key. When adding, a first hit is enough; when
// editing, the record being edited may itself be that hit and must not count.
bool sal_ChDubla(Runtime& rt, const Value& key, int order, const std::string& alias,
                 const std::string& operation) {
  table::WorkAreas& areas = coreState(rt).areas;
  const std::string name = alias.empty() ? areas.alias() : trimBlanks(alias);
  if (name.empty()) return false;
  // The alias in the scope is changed for the search, and the record it started from is kept to
  // recognise the one being edited.
  entity::TableScope scope(rt, lowerAscii(name), order);
  table::Table* t = scope.table();
  if (!t || t->order() != order) return false;
  const std::uint32_t current = scope.start();
  const bool adding = upperAscii(operation).compare(0, 1, "A") == 0;
  if (!t->seek(key, table::SeekMode::Exact).ok()) return false;
  const std::string expr = t->indexKey(order);
  const std::string k = key.isText() ? rtrimBlanks(key.str()) : "";
  auto holds = [&] {
    if (t->eof() || t->deleted()) return false;
    if (!key.isText()) return true;
    const Value v = rt.eval(expr);
    return v.isText() && rtrimBlanks(v.str()) == k;
  };
  if (!t->found()) return false;
  // Two steps suffice because equal keys are neighbours. Editing record 7 with "G1", the seek may
  // land on 7 itself; the next row then decides, "G1" meaning a duplicate and "G2" none. Landing
  // on another live record answers at once.
  for (int step = 0; step < 2 && !t->eof(); ++step) {
    if (holds() && (adding || t->recNo() != current)) return true;
    if (adding || t->recNo() != current) return false;
    (void)t->skip(1);
  }
  return false;
}

// Corrects a team sheet in two passes over the operation's rows: total rows are deleted first, so
// that settle doesn't count them as members of a formation. Order and record are put back
// afterwards.
bool fis_Corectie(Runtime& rt) {
  const std::string code = currentCode(rt);
  table::Table* t = currentFileTable(rt);
  if (code.empty() || code[0] != 'T' || !t) {
    showCoreMessage(rt, "Tip fisier eronat");
    return false;
  }
  const std::string prefix = "S" + code;
  const Sheet s{t->fieldPos(prefix),         t->fieldPos(prefix + "G60"),
                t->fieldPos(prefix + "G34"), t->fieldPos(prefix + "G33"),
                t->fieldPos(prefix + "G35"), t->fieldPos(prefix + "G36")};
  // Everything needed is tested before the lock and the first write, so a refusal here leaves the
  // table as it was.
  if (!s.type || !s.group || !s.ordinal || !s.total || !s.share || !s.result || t->readOnly()) {
    showCoreMessage(rt, "Tip fisier eronat");
    return false;
  }
  entity::AreaScope here(rt, static_cast<int>(rt.getVar("X_FIL").num()));
  // A lock is taken just when the table is shared and not locked yet, and only a lock taken here
  // is released at the end.
  const bool lockHere = !t->exclusive() && !t->fileLocked();
  if (lockHere && !h_FilLock(rt)) return false;
  const int order = t->order();
  // Record 0 stands for "was at the end", which leads to the top when the position is restored.
  const std::uint32_t record = t->eof() ? 0 : t->recNo();
  const Value done = h_WaitBlock(rt, Value(), [&] {
    (void)t->setOrder(t->orderCount() >= 2 ? 2 : t->order());
    // The result of the first pass is kept apart so that settle runs even when a deletion failed;
    // success needs both.
    const bool ok = dropTotals(rt, *t, s.type);
    return Value::logical(settle(rt, *t, s) && ok);
  });
  (void)t->setOrder(order);
  if (record && record <= t->lastRec())
    (void)t->goTo(record);
  else
    (void)t->goTop();
  if (lockHere) (void)h_Unlock(rt);
  return done.isLogical() && done.logical();
}

void registerHeritageUtils(Registry& reg) {
  // Gives the environment variable SECTIA, or an empty text when it isn't set.
  reg.add(
      "UT", +[](Runtime& rt) { return runEnv(rt).variable("SECTIA").value_or(std::string()); });
  reg.add(
      "_", +[] { return true; });
  reg.add(
      "FALIAS",
      +[](Runtime&, Args& a) {
        int length = 0;
        std::string prefix;
        const bool r = fAlias(textOrBlank(a[0]), &length, &prefix);
        // The caller's second and third arguments are changed on a match and otherwise keep their
        // values.
        if (r) {
          a.setRef(1, Value::num(length));
          a.setRef(2, Value::chr(prefix));
        }
        return Value::logical(r);
      },
      1, 3);
  reg.add(
      "INDVAL", +[](Runtime& rt, Args& a) { return indVal(rt, orderArg(a[0])); }, 0, 1);
  reg.add(
      "SAL_CHDUBLA",
      +[](Runtime& rt, Args& a) {
        // Without a text as fourth argument the running operation in X_OPER decides between adding
        // and editing.
        const std::string op = a[3].isText() ? a[3].str() : textOrBlank(rt.getVar("X_OPER"));
        return Value::logical(sal_ChDubla(rt, a[0], orderArg(a[1]), textOrBlank(a[2]), op));
      },
      1, 4);
  reg.add(
      "SAL_VFCODE",
      +[](Runtime& rt, Args& a) {
        const std::string check = textOrBlank(a[1]);
        FormulaRef f;
        // A blank check accepts each record found. Otherwise the formula must be of logical type,
        // and it is compiled once here and run for each call of the check below.
        if (!trimBlanks(check).empty()) {
          if (rt.typeOf(check) != "L")
            h_End(rt, 1,
                  "sintaxa eronata in parametrul 'Verificare articol gasit' din sal_vfcode()");
          f = rt.compile(check);
        }
        return Value::logical(h_VfCode(
            rt, a[0],
            [&] {
              if (!f) return true;
              const Value v = f->run(rt);
              return v.isLogical() && v.logical();
            },
            orderArg(a[2])));
      },
      1, 3);
  reg.add(
      "FIS_CORECTIE", +[](Runtime& rt) { return fis_Corectie(rt); });
}

}  // namespace qv::definable
