// Evaluation of operators: arithmetic, comparison, logic, IIF (see code.h).
//
// Layer: platform/formula. Numbers take a fast path with no allocation;
// everything else goes through the value layer's rules (arith.h,
// compare.h). A type mismatch raises an argument error; a zero divisor
// raises an error whose default result is 0 (a formula dividing by an
// empty field gives 0, it does not stop).
#include <algorithm>
#include <cmath>

#include "platform/formula/code.h"
#include "platform/value/arith.h"
#include "platform/value/compare.h"

namespace qv::formula {

const char* binOpText(BinOp op) {
  switch (op) {
    case BinOp::Add:
      return "+";
    case BinOp::Sub:
      return "-";
    case BinOp::Mul:
      return "*";
    case BinOp::Div:
      return "/";
    case BinOp::Mod:
      return "%";
    case BinOp::Pow:
      return "^";
  }
  return "?";
}

Value arith(Exec& x, BinOp op, const Value& a, const Value& b) {
  Value out;
  ArithStatus st = ArithStatus::TypeMismatch;
  switch (op) {
    case BinOp::Add:
      st = addValues(a, b, out);
      break;
    case BinOp::Sub:
      st = subValues(a, b, out);
      break;
    case BinOp::Mul:
      st = mulValues(a, b, out);
      break;
    case BinOp::Div:
      st = divValues(a, b, out);
      break;
    case BinOp::Mod:
      st = modValues(a, b, out);
      break;
    case BinOp::Pow:
      st = powValues(a, b, out);
      break;
  }
  if (st == ArithStatus::Ok) return out;
  Error e;
  e.operation = binOpText(op);
  e.args = {a, b};
  e.canSubstitute = true;
  if (st == ArithStatus::ZeroDiv) {
    e.kind = ErrorKind::ZeroDiv;
    e.subcode = op == BinOp::Mod ? 1341 : 1340;
    e.description = "Zero divisor";
    e.canDefault = true;
    e.defaultValue = Value::num(0, 0, 0);
  } else {
    e.kind = ErrorKind::Argument;
    e.subcode = 1081 + static_cast<int>(op);
    e.description = "Argument error";
  }
  return raiseIn(x, std::move(e));
}

namespace {

// The two operands of a binary node, read in place where they are plain
// reads: the left one only when the right one cannot change it.
struct Operands {
  Value ta, tb;
  const Value* a;
  const Value* b;
  Operands(Exec& x, const NodePtr& l, const NodePtr& r) {
    const Value* pb = r->peek(x);
    a = pb ? l->peek(x) : nullptr;
    if (!a) {
      ta = l->eval(x);
      a = &ta;
    }
    b = pb ? pb : r->peek(x);
    if (!b) {
      tb = r->eval(x);
      b = &tb;
    }
  }
};

}  // namespace

Value Binary::eval(Exec& x) const {
  Operands o(x, l_, r_);
  const Value& a = *o.a;
  const Value& b = *o.b;
  if (a.isNum() && b.isNum()) {
    switch (op_) {
      case BinOp::Add:
        return Value::num(a.num() + b.num(), 0, std::max(a.decimals(), b.decimals()));
      case BinOp::Sub:
        return Value::num(a.num() - b.num(), 0, std::max(a.decimals(), b.decimals()));
      case BinOp::Mul:
        return Value::num(a.num() * b.num(), 0,
                          std::min(effectiveDecimals(a) + effectiveDecimals(b), 99));
      case BinOp::Div:
        if (b.num() != 0.0) {
          double r = a.num() / b.num();
          return Value::num(r, 0, quotientDecimals(r, a, b));
        }
        break;
      default:
        break;
    }
  }
  return arith(x, op_, a, b);
}

Value Unary::eval(Exec& x) const {
  Value v = e_->eval(x);
  switch (op_) {
    case UnOp::Neg:
      // The negated number is a computed one: its width is no longer fixed.
      if (v.isNum()) return Value::num(-v.num(), 0, v.decimals());
      return raiseIn(x, ErrorKind::Argument, 1080, "Argument error", "-", {v});
    case UnOp::Plus:
      if (v.isNum()) return v;
      return raiseIn(x, ErrorKind::Argument, 1080, "Argument error", "+", {v});
    case UnOp::Not:
      if (v.isLogical()) return Value::logical(!v.logical());
      return raiseIn(x, ErrorKind::Argument, 1077, "Argument error", ".NOT.", {v});
  }
  return Value();
}

namespace {

const char* cmpText(CmpOp op) {
  switch (op) {
    case CmpOp::Eq:
      return "=";
    case CmpOp::ExactEq:
      return "==";
    case CmpOp::Ne:
      return "<>";
    case CmpOp::Lt:
      return "<";
    case CmpOp::Le:
      return "<=";
    case CmpOp::Gt:
      return ">";
    case CmpOp::Ge:
      return ">=";
    case CmpOp::In:
      return "$";
  }
  return "?";
}

// -1/0/1 ordering of two values of the same kind; false when not comparable.
bool order(const Value& a, const Value& b, bool exact, int& c) {
  if (a.isText() && b.isText()) {
    c = compareText(a.str(), b.str(), exact);
    return true;
  }
  if (a.isNum() && b.isNum()) {
    c = a.num() < b.num() ? -1 : (a.num() > b.num() ? 1 : 0);
    return true;
  }
  if (a.isDate() && b.isDate()) {
    c = a.date().day < b.date().day ? -1 : (a.date().day > b.date().day ? 1 : 0);
    return true;
  }
  if (a.isLogical() && b.isLogical()) {
    c = static_cast<int>(a.logical()) - static_cast<int>(b.logical());
    return true;
  }
  return false;
}

}  // namespace

Value Compare::eval(Exec& x) const {
  Operands o(x, l_, r_);
  const Value& a = *o.a;
  const Value& b = *o.b;
  bool exact = x.rt.settings().exact;
  bool r = false;
  switch (op_) {
    case CmpOp::In:
      if (a.isText() && b.isText()) {
        // The empty text is in every text, the empty one included.
        r = b.str().find(a.str()) != std::string::npos && (!a.str().empty() || b.str().empty());
        return Value::logical(r);
      }
      break;
    case CmpOp::ExactEq:
      if (a.isText() && b.isText()) return Value::logical(a.str() == b.str());
      [[fallthrough]];
    case CmpOp::Eq:
    case CmpOp::Ne: {
      bool eq;
      if (a.isText() && b.isText()) {
        eq = textEquals(a.str(), b.str(), exact);
      } else if (a.isNil() || b.isNil()) {
        eq = a.isNil() && b.isNil();
      } else if (a.isNum() && b.isNum()) {
        eq = a.num() == b.num();
      } else if (a.type() == b.type() && (a.isDate() || a.isLogical() || a.isArray() ||
                                          a.isHash() || a.isBlock() || a.isObject())) {
        eq = sameValue(a, b);
      } else {
        break;
      }
      return Value::logical(op_ == CmpOp::Ne ? !eq : eq);
    }
    default: {
      int c;
      if (!order(a, b, exact, c)) break;
      switch (op_) {
        case CmpOp::Lt:
          r = c < 0;
          break;
        case CmpOp::Le:
          r = c <= 0;
          break;
        case CmpOp::Gt:
          r = c > 0;
          break;
        case CmpOp::Ge:
          r = c >= 0;
          break;
        default:
          break;
      }
      return Value::logical(r);
    }
  }
  return raiseIn(x, ErrorKind::Argument, 1071 + static_cast<int>(op_), "Argument error",
                 cmpText(op_), {a, b});
}

// The left operand decides: a logical that settles the answer is it, any
// other one hands over to the right operand, whose value is the answer as it
// is (".T. .AND. 1" is 1), as the short-circuit of the xBase compilers does.
// A left operand that is no logical is the answer when the right one is the
// logical that leaves it the answer ("1 .OR. .F." is 1, "1 .AND. .T." is 1);
// anything else is an argument error.
Value Logic::eval(Exec& x) const {
  Value a = l_->eval(x);
  if (a.isLogical()) {
    if (and_ ? !a.logical() : a.logical()) return a;
    return r_->eval(x);
  }
  Value b = r_->eval(x);
  if (b.isLogical() && b.logical() == and_) return a;
  return raiseIn(x, ErrorKind::Argument, 1066, "Argument error", and_ ? ".AND." : ".OR.", {a, b});
}

Value Iif::eval(Exec& x) const {
  Value c = c_->eval(x);
  if (!c.isLogical()) return raiseIn(x, ErrorKind::Argument, 1066, "Argument error", "IIF", {c});
  return c.logical() ? a_->eval(x) : b_->eval(x);
}

}  // namespace qv::formula
