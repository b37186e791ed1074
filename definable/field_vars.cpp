// The field variables of a definable file (see field_vars.h).
#include "definable/field_vars.h"

#include "core/columns/columns.h"
#include "core/interaction.h"
#include "definable/calc.h"
#include "definable/descriptors.h"
#include "entity/record/buffer.h"
#include "platform/table/dbf.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

const char* const kLookupVars[] = {"SECT_NB_UPD", "SECT_DENUM", "GETN_SECT", "PER_NB_UPD",
                                   "GETN_PER"};

void missingColumn(Runtime& rt, const Value& d) {
  showCoreMessage(rt, "Cimpul " + dtext(d, dCode) + " lipseste din fisier !");
}

}  // namespace

FieldVars::FieldVars(Runtime& rt, std::string_view procName) : frame_(rt, procName) {
  // The qualifier is needed because the member of the same name hides the free function. The list
  // is only pointed to, not owned. When it is null nothing is declared, and descriptors() must not
  // be called, so callers test ok() first.
  all_ = definable::descriptors(rt);
  if (!all_) return;
  for (const Value& d : *all_)
    if (!varName(d).empty()) rt.declarePrivate(varName(d));
  rt.declarePrivate("SAL_NB_UPD", Value::num(0));
  for (const char* n : kLookupVars) rt.declarePrivate(n);
}

// Only trailing blanks go: "C301  " gives "C301". A blank code gives "", which the constructor and
// sal_Init pass over.
std::string varName(const Value& d) {
  return rtrimBlanks(dtext(d, dCode));
}

Value emptyValue(const Value& d) {
  const std::string t = dtext(d, dType);
  if (t == "N") return Value::num(0, dnum(d, dWidth), dnum(d, dDec));
  if (t == "D") return Value::date(Date());
  if (t == "M") return Value::chr("");
  // A negative width counts as 0; cast directly, it would become an enormous length.
  return Value::chr(std::string(static_cast<std::size_t>(std::max(0, dnum(d, dWidth))), ' '));
}

char storageKind(const Value& d) {
  const std::string t = dtext(d, dType);
  return t == "N" ? 'N' : t == "D" ? 'D' : 'C';
}

char valueKind(const Value& v) {
  if (v.isNum()) return 'N';
  if (v.isDate()) return 'D';
  if (v.isText()) return 'C';
  if (v.isLogical()) return 'L';
  return 'U';
}

void sal_Init(Runtime& rt) {
  if (const std::vector<Value>* all = descriptors(rt))
    for (const Value& d : *all)
      if (!varName(d).empty()) rt.setVar(varName(d), emptyValue(d));
  rt.setVar("SAL_NB_UPD", Value::num(0));
  // This runs last, so nothing it sets is emptied again.
  art_Init(rt);
}

bool sal_Read(Runtime& rt, table::Table& t) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return false;
  const int upd = t.fieldPos(col::NB_UPD);
  bool ok = true;
  // Each try copies the whole record and then reads the counter again. If it was 41 before and is
  // 42 after, the copy may mix two states and is repeated. The bound keeps a busy record from
  // holding the caller forever.
  for (int tries = 0; tries < 100; ++tries) {
    (void)t.goTo(t.recNo());  // a fresh copy of the record
    const Value before = upd ? t.get(upd) : Value::num(0);
    // Every try checks all the columns anew, so the result of the last one counts.
    ok = true;
    for (const Value& d : *all) {
      const int col = dnum(d, dColumn);
      if (!col) {
        missingColumn(rt, d);
        ok = false;
        continue;
      }
      rt.setVar(varName(d), t.get(col));
    }
    rt.setVar("SAL_NB_UPD", before);
    // Without a counter column a change cannot be noticed, so one copy has to do.
    if (!upd) break;
    (void)t.goTo(t.recNo());
    if (t.get(upd).num() == before.num()) break;
  }
  return ok;
}

bool sal_Write(Runtime& rt, table::Table& t) {
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return false;
  bool ok = true;
  const int upd = t.fieldPos(col::NB_UPD);
  // The new counter comes from the variable, not the record, so the variables must be filled by
  // sal_Read or sal_Init first. Raising the variable too keeps it equal to what is stored: 41
  // becomes 42 in both.
  const double counter = entity::nextCounter(rt.getVar("SAL_NB_UPD").num());
  rt.setVar("SAL_NB_UPD", Value::num(counter, 3, 0));
  if (upd) ok = t.put(upd, Value::num(counter, 3, 0)).ok();
  for (const Value& d : *all) {
    const int col = dnum(d, dColumn);
    if (!col) {
      missingColumn(rt, d);
      ok = false;
      continue;
    }
    Value v = rt.getVar(varName(d));
    if (dtext(d, dType) == "M" && v.isText() && t.get(col).str() == v.str()) continue;
    // A failed column does not stop the rest; the remaining fields are still written and the
    // result is false.
    if (!t.put(col, v).ok()) ok = false;
  }
  return ok;
}

}  // namespace qv::definable
