// Evaluation of names, fields, assignments and indexing (see code.h).
//
// Layer: platform/formula. A bare name reads a field of the current work
// area first, then a memory variable; ":=" on a bare name always writes the
// memory variable (creating a private in the current frame), FIELD->NAME and
// ALIAS->NAME write fields. Reading fields never changes the current area.
#include <algorithm>
#include <cmath>

#include "platform/formula/code.h"

namespace qv::formula {

// ---- Errors -----------------------------------------------------------------

Value raiseIn(Exec& x, Error e) {
  // While probing, the handler is not asked. An error with a default yields it, so typing can go
  // on; any other error throws ProbeStop, whose verdict probeType() returns: "U" for a missing
  // name, "UE" for the rest.
  if (x.probe) {
    if (e.canDefault) return e.defaultValue;  // a zero divisor still types as a number
    bool unknown = e.kind == ErrorKind::NoVariable || e.kind == ErrorKind::NoAlias ||
                   e.kind == ErrorKind::NoField;
    throw ProbeStop{unknown ? "U" : "UE"};
  }
  return x.rt.raise(std::move(e));
}

// Marks the error as substitutable and leaves canDefault false, so while probing these errors end
// in a ProbeStop. Otherwise raise() may return normally, and callers must cope with control coming
// back.
Value raiseIn(Exec& x, ErrorKind kind, int subcode, const char* description, std::string operation,
              std::vector<Value> args) {
  Error e;
  e.kind = kind;
  e.subcode = subcode;
  e.description = description;
  e.operation = std::move(operation);
  e.args = std::move(args);
  e.canSubstitute = true;
  return raiseIn(x, std::move(e));
}

void Node::assign(Exec& x, Value) const {
  raiseIn(x, ErrorKind::ReadOnly, 1005, "Assignment to a value", ":=", {});
}

// ---- Block parameters ---------------------------------------------------------

void Local::assign(Exec& x, Value v) const {
  x.locals[index_] = std::move(v);
}

// Depth 1 is x.outer itself and each further level follows one parent link, so depth 3 takes two
// steps. When the chain or the slot is missing, a per-thread dummy is reset and returned: reads
// see an empty Value and writes are lost.
Value* Outer::slot(Exec& x) const {
  Env* e = x.outer;
  for (int d = 1; d < depth_ && e; ++d) e = e->parent.get();
  static thread_local Value dummy;
  if (!e || index_ >= static_cast<int>(e->slots.size())) return &(dummy = Value());
  return &e->slots[static_cast<std::size_t>(index_)];
}

void Outer::assign(Exec& x, Value v) const {
  *slot(x) = std::move(v);
}

// ---- Names ------------------------------------------------------------------

int Name::fieldPos(Exec& x, int area) const {
  WorkAreaAccess* wa = x.rt.workAreas();
  std::uint64_t stamp = wa->areaStamp(area);
  // The position is reused only while both the area and its stamp match. A name that is no field
  // is cached too, so plain variables skip the lookup as well. Callers must have checked that work
  // areas exist.
  if (cache_.area == area && cache_.stamp == stamp) return cache_.pos;
  cache_.area = area;
  cache_.stamp = stamp;
  cache_.pos = wa->fieldPos(area, sym_->name);
  return cache_.pos;
}

Value Name::eval(Exec& x) const {
  if (WorkAreaAccess* wa = x.rt.workAreas()) {
    int area = wa->currentArea();
    if (area > 0) {
      int p = fieldPos(x, area);
      if (p > 0) return wa->getField(area, p);
    }
  }
  if (sym_->defined()) return sym_->value;
  return raiseIn(x, ErrorKind::NoVariable, 1003, "Variable does not exist", sym_->name, {});
}

// Looks without raising or creating anything. Null means either a field or an undefined variable,
// and sends Assign::eval() to its general path.
const Value* Name::peek(Exec& x) const {
  if (WorkAreaAccess* wa = x.rt.workAreas()) {
    int area = wa->currentArea();
    if (area > 0 && fieldPos(x, area) > 0) return nullptr;  // a field: read through eval()
  }
  return sym_->defined() ? &sym_->value : nullptr;
}

void Name::assign(Exec& x, Value v) const {
  if (sym_->defined())
    sym_->value = std::move(v);
  else
    x.rt.definePrivate(sym_, std::move(v));
}

// Defines a missing variable first, so the caller always gets storage to write through. A field of
// the same name is not considered.
Value* Name::cell(Exec& x) const {
  if (!sym_->defined()) x.rt.definePrivate(sym_, Value());
  return &sym_->value;
}

Value MemVar::eval(Exec& x) const {
  if (sym_->defined()) return sym_->value;
  return raiseIn(x, ErrorKind::NoVariable, 1003, "Variable does not exist", sym_->name, {});
}

void MemVar::assign(Exec& x, Value v) const {
  if (sym_->defined())
    sym_->value = std::move(v);
  else
    x.rt.definePrivate(sym_, std::move(v));
}

Value* MemVar::cell(Exec& x) const {
  if (!sym_->defined()) x.rt.definePrivate(sym_, Value());
  return &sym_->value;
}

// ---- Fields -----------------------------------------------------------------

int Field::area(Exec& x) const {
  WorkAreaAccess* wa = x.rt.workAreas();
  int a = 0;
  std::string label = alias_;
  if (wa) {
    if (areaExpr_) {
      Value v = areaExpr_->eval(x);
      if (v.isNum()) {
        // A numeric area is truncated, so 2.9 selects area 2; the label keeps what was asked for,
        // for the error text.
        a = static_cast<int>(v.num());
        label = std::to_string(a);
      } else if (v.isText()) {
        label = v.str();
        a = wa->areaOf(v.str());
      }
    } else if (!alias_.empty()) {
      a = wa->areaOf(alias_);
    } else {
      a = wa->currentArea();
    }
  }
  // raiseIn() may return with a substitute, which is dropped here. The non-positive area then goes
  // back to the caller, which is why eval() and assign() test it again.
  if (a <= 0) raiseIn(x, ErrorKind::NoAlias, 1002, "Alias does not exist", label, {});
  return a;
}

int Field::pos(Exec& x, int area) const {
  WorkAreaAccess* wa = x.rt.workAreas();
  std::uint64_t stamp = wa->areaStamp(area);
  if (cache_.area != area || cache_.stamp != stamp) {
    cache_.area = area;
    cache_.stamp = stamp;
    cache_.pos = wa->fieldPos(area, name_);
  }
  // The failed lookup is cached but the error is not, so each access to an unknown field raises
  // anew.
  if (cache_.pos <= 0) raiseIn(x, ErrorKind::NoField, 1002, "Field does not exist", name_, {});
  return cache_.pos;
}

Value Field::eval(Exec& x) const {
  int a = area(x);
  if (a <= 0) return Value();
  int p = pos(x, a);
  if (p <= 0) return Value();
  return x.rt.workAreas()->getField(a, p);
}

void Field::assign(Exec& x, Value v) const {
  int a = area(x);
  if (a <= 0) return;
  int p = pos(x, a);
  if (p <= 0) return;
  x.rt.workAreas()->putField(a, p, v);
}

namespace {

// Selects an area for the extent of a scope, whatever way the scope ends.
class AreaGuard {
 public:
  // The current area is saved in the initializer list, before the body selects the new one; the
  // other order would save the wrong area.
  AreaGuard(WorkAreaAccess* wa, int area) : wa_(wa), saved_(wa->currentArea()) {
    wa->selectArea(area);
  }
  ~AreaGuard() { wa_->selectArea(saved_); }
  // A copy would restore the area a second time, perhaps after other code had selected another.
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

 private:
  WorkAreaAccess* wa_;
  int saved_;
};

}  // namespace

Value AliasExpr::eval(Exec& x) const {
  WorkAreaAccess* wa = x.rt.workAreas();
  int a = 0;
  std::string label = alias_;
  if (areaExpr_) {
    Value v = areaExpr_->eval(x);
    if (v.isNum())
      a = static_cast<int>(v.num()), label = std::to_string(a);
    else if (v.isText() && wa)
      a = wa->areaOf(v.str()), label = v.str();
  } else if (wa) {
    a = wa->areaOf(alias_);
  }
  // Here the handler's substitute becomes the value of the whole expression, and the body is not
  // evaluated.
  if (a <= 0) return raiseIn(x, ErrorKind::NoAlias, 1002, "Alias does not exist", label, {});
  if (!wa) return body_->eval(x);  // no tables: an area number changes nothing
  // The guard must outlive the body's evaluation; its destructor restores the area even when the
  // body throws.
  AreaGuard g(wa, a);
  return body_->eval(x);
}

// ---- Assignment ---------------------------------------------------------------

Value Assign::eval(Exec& x) const {
  Value v = value_->eval(x);
  if (compound_) {
    // A number added to a number variable changes it in place.
    if (!x.probe && v.isNum() && (op_ == BinOp::Add || op_ == BinOp::Sub)) {
      // peek() comes before cell() because cell() may create a variable. The in-place path is
      // taken only if both give the same storage and it holds a number; 1.5 plus 0.25 then gives
      // 1.75 with the larger decimal count, 2.
      const Value* now = target_->peek(x);
      Value* c = now ? target_->cell(x) : nullptr;
      if (c == now && c && c->isNum()) {
        double r = op_ == BinOp::Add ? c->num() + v.num() : c->num() - v.num();
        int dec = std::max(c->decimals(), v.decimals());
        *c = Value::num(r, 0, dec);
        return Value::num(r, 0, dec);
      }
    }
    // The general path reads through eval(), so an undefined variable raises here. For a bare name
    // the read may come from a field while the write goes to the variable: with field QTY at 5,
    // QTY += 1 stores 6 in variable QTY and leaves the field alone.
    Value cur = target_->eval(x);
    v = arith(x, op_, cur, v);
  }
  if (x.probe) return v;  // the type test assigns nothing
  target_->assign(x, v);
  return v;
}

Value IncDec::eval(Exec& x) const {
  // The old value is kept because the postfix form returns it: from 5, x++ yields 5 and ++x yields
  // 6, and both store 6.
  Value cur = target_->eval(x);
  Value next = arith(x, inc_ ? BinOp::Add : BinOp::Sub, cur, Value::num(1, 0, 0));
  if (!x.probe) target_->assign(x, next);
  return prefix_ ? next : cur;
}

// ---- Arrays and hashes ---------------------------------------------------------

namespace {

// 0-based position in the array, or -1 after raising a bound error.
long arrayPos(Exec& x, const ArrayData& a, const Value& idx, Value* substitute) {
  if (idx.isNum()) {
    // Indexes are 1-based and truncated: 2.9 gives position 1, while 0.9 becomes 0 and is a bound
    // error. The range is tested as a double before the cast, so a huge index cannot overflow the
    // long.
    double d = std::trunc(idx.num());
    if (d >= 1 && d <= static_cast<double>(a.items.size())) return static_cast<long>(d) - 1;
  }
  Error e;
  e.kind = ErrorKind::Bound;
  e.subcode = 1132;
  e.description = "Bound error";
  e.operation = "array access";
  e.args = {Value::num(static_cast<double>(a.items.size())), idx};
  e.canSubstitute = true;
  Value r = raiseIn(x, std::move(e));
  // Only reading passes a place for the handler's substitute; assign() and cell() pass null and
  // see just the -1.
  if (substitute) *substitute = std::move(r);
  return -1;
}

}  // namespace

Value Index::eval(Exec& x) const {
  Value base = base_->eval(x);
  Value idx = index_->eval(x);
  if (base.isArray()) {
    const ArrayData& a = *base.arrayRef();
    Value sub;
    long p = arrayPos(x, a, idx, &sub);
    return p < 0 ? sub : a.items[static_cast<std::size_t>(p)];
  }
  if (base.isHash()) {
    // Reading a missing key is a bound error, whereas assign() hands any key to put() without this
    // check.
    if (const Value* v = base.hashRef()->find(idx)) return *v;
    Error e;
    e.kind = ErrorKind::Bound;
    e.subcode = 1132;
    e.description = "Bound error";
    e.operation = "hash access";
    e.args = {base, idx};
    e.canSubstitute = true;
    return raiseIn(x, std::move(e));
  }
  if (base.isObject() && idx.isNum()) {
    Value out;
    // An object that refuses the slot number falls through to the argument error below, as does
    // any base that cannot be indexed.
    if (base.objectRef()->getSlot(static_cast<long>(idx.num()), out)) return out;
  }
  return raiseIn(x, ErrorKind::Argument, 1068, "Argument error", "array access", {base, idx});
}

void Index::assign(Exec& x, Value v) const {
  Value base = base_->eval(x);
  Value idx = index_->eval(x);
  if (base.isArray()) {
    ArrayData& a = *base.arrayRef();
    long p = arrayPos(x, a, idx, nullptr);
    if (p >= 0) a.items[static_cast<std::size_t>(p)] = std::move(v);
    return;
  }
  if (base.isHash()) {
    base.hashRef()->put(idx, std::move(v));
    return;
  }
  if (base.isObject() && idx.isNum() && base.objectRef()->setSlot(static_cast<long>(idx.num()), v))
    return;
  raiseIn(x, ErrorKind::Argument, 1069, "Argument error", "array assign", {base, idx});
}

// Null means a position out of range, a missing hash key or a base without item storage. A hash
// key is not created here, and objects are reached only through eval() and assign().
Value* Index::cell(Exec& x) const {
  Value base = base_->eval(x);
  Value idx = index_->eval(x);
  if (base.isArray()) {
    ArrayData& a = *base.arrayRef();
    long p = arrayPos(x, a, idx, nullptr);
    return p < 0 ? nullptr : &a.items[static_cast<std::size_t>(p)];
  }
  if (base.isHash()) return base.hashRef()->find(idx);
  return nullptr;
}

Value ArrayLit::eval(Exec& x) const {
  // Each evaluation builds a new array, so a literal run twice gives two arrays that share no item
  // storage.
  auto a = std::make_shared<ArrayData>();
  a->items.reserve(items_.size());
  for (const auto& n : items_) a->items.push_back(n->eval(x));
  return Value::array(std::move(a));
}

Value Seq::eval(Exec& x) const {
  // Earlier values are discarded and the last one is the result; an empty sequence gives a default
  // Value.
  Value r;
  for (const auto& n : items_) r = n->eval(x);
  return r;
}

}  // namespace qv::formula
