// The field filter of an operation (see operation_filter.h).
#include "definable/operation_filter.h"

#include "definable/descriptors.h"
#include "definable/field_vars.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// One filter is held per runtime, and an empty optional means the operation walks the whole file.
struct FilterState {
  std::optional<OpFilter> current;
};

std::optional<OpFilter>& state(Runtime& rt) {
  return rt.ext<FilterState>().current;
}

// The value lies inside the filter: texts by prefix, others equal.
bool inside(const Value& have, const Value& want) {
  // The prefix test runs one way: a wanted "AB" admits "ABC", but a wanted "ABC" does not admit
  // "AB". An empty wanted text admits every text.
  if (want.isText())
    return have.isText() && have.str().compare(0, want.str().size(), want.str()) == 0;
  if (want.isNum()) return have.isNum() && have.num() == want.num();
  if (want.isDate()) return have.isDate() && have.date() == want.date();
  if (want.isLogical()) return have.isLogical() && have.logical() == want.logical();
  // A nil value, or one of another kind, restricts nothing.
  return true;
}

bool columnInside(table::Table& t, const OpFilter& f) {
  return !t.eof() && inside(t.get(f.column), f.value);
}

// Without an order led by the field: on to the first record inside.
void skipOutside(table::Table& t, const OpFilter& f) {
  while (!t.eof() && !columnInside(t, f)) (void)t.skip(1);
}

}  // namespace

OpFilterScope::OpFilterScope(Runtime& rt) : rt_(rt), saved_(state(rt)) {
  // The enclosing filter is already saved, so the nested operation starts unfiltered until it
  // builds its own.
  state(rt).reset();
}
OpFilterScope::~OpFilterScope() {
  state(rt_) = std::move(saved_);
}

std::optional<OpFilter> makeFilter(Runtime& rt, const std::string& filc, const std::string& filv) {
  // Descriptor codes are compared at full width, so " ab " has to become "AB" plus four blanks to
  // match.
  const std::string code = padRight(upperAscii(trimBlanks(filc)), 6);
  const std::string formula = trimBlanks(filv);
  if (trimBlanks(code).empty() || formula.empty()) return std::nullopt;
  const std::vector<Value>* all = descriptors(rt);
  if (!all) return std::nullopt;
  for (const Value& d : *all) {
    if (dtext(d, dCode) != code) continue;
    // The first descriptor with the code decides: a field that is closed or has no column gives no
    // filter, and the search stops there.
    if (!dslot(d, dOpen).logical() || dnum(d, dColumn) <= 0) return std::nullopt;
    // The value stays nil until xop_GoTop evaluates the formula.
    return OpFilter{code, formula, dnum(d, dOrder), dnum(d, dColumn), Value()};
  }
  return std::nullopt;
}

bool filterHolds(Runtime& rt, table::Table& t, const std::string& filc, const std::string& filv) {
  const std::optional<OpFilter> f = makeFilter(rt, filc, filv);
  // The formula is evaluated afresh here and the filter in force is left alone, so a definition
  // can be tested without starting a walk.
  return !f || (!t.eof() && inside(t.get(f->column), rt.eval(f->formula)));
}

void buildOperationFilter(Runtime& rt, const std::string& filc, const std::string& filv) {
  state(rt) = makeFilter(rt, filc, filv);
}

void dropOperationFilter(Runtime& rt) {
  state(rt).reset();
}

const std::optional<OpFilter>& currentOperationFilter(Runtime& rt) {
  return state(rt);
}

void xop_GoTop(Runtime& rt, table::Table& t) {
  std::optional<OpFilter>& f = state(rt);
  if (!f) {
    (void)t.goTop();
    return;
  }
  // Evaluated once per walk and kept, because xop_Skip and xop_Eof compare against this stored
  // value. They therefore need xop_GoTop first.
  f->value = rt.eval(f->formula);
  // The soft seek may land on a record outside the filter when nothing matches; xop_Eof then ends
  // the walk at once.
  if (f->order > 0 && f->order <= t.orderCount()) {
    (void)t.setOrder(f->order);
    (void)t.seek(f->value, table::SeekMode::Soft);
    return;
  }
  (void)t.goTop();
  skipOutside(t, *f);
}

void xop_Skip(Runtime& rt, table::Table& t) {
  (void)t.skip(1);
  const std::optional<OpFilter>& f = state(rt);
  // In the field's own order the matching records are adjacent, so the first one outside ends the
  // walk through xop_Eof. In another order they are scattered: with A, B, A and filter "A",
  // stopping at B would lose the last record.
  if (f && !(f->order > 0 && f->order <= t.orderCount())) skipOutside(t, *f);
}

bool xop_Eof(Runtime& rt, table::Table& t) {
  if (t.eof()) return true;
  const std::optional<OpFilter>& f = state(rt);
  return f && !columnInside(t, *f);
}

bool xop_Filter(Runtime& rt, table::Table& t, const std::string& mode) {
  const std::optional<OpFilter>& f = state(rt);
  if (!f) return true;
  // Before the first xop_GoTop there is no stored value, so the formula is evaluated for this test
  // only.
  const Value want = f->value.isNil() ? rt.eval(f->formula) : f->value;
  if (upperAscii(mode).rfind('V', 0) == 0) return inside(rt.getVar(trimBlanks(f->field)), want);
  return !t.eof() && inside(t.get(f->column), want);
}

}  // namespace qv::definable
