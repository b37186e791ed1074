// Built-in array, hash and code-block functions of the formula language.
//
// Layer: platform/formula. Arrays are shared references: the functions
// change the array they get. Positions are 1-based.
//   ARRAY AADD ASIZE ATAIL ACLONE AFILL ADEL AINS ACOPY ASCAN ASORT AEVAL EVAL
//   HASH HGET HSET HHASKEY HDEL HKEYS HVALUES
#include <algorithm>
#include <cmath>

#include "platform/formula/runtime_internal.h"
#include "platform/value/compare.h"

namespace qv {

namespace {

// Implements the array, hash and block functions as handlers that take the Runtime and the
// argument list and are bound to their names at the end. Most check the argument types first and
// then work straight on the shared items or entries, so a change is seen through other references
// to the same array or hash. Optional start and count arguments are turned into index ranges by
// range. Handlers that run blocks hold their own reference to the array and allow for the block
// changing it meanwhile.
constexpr double kMaxItems = 1 << 22;

Value argError(Runtime& rt, const char* fn, const Args& a) {
  return rt.raise(ErrorKind::Argument, 1123, "Argument error", fn,
                  std::vector<Value>(a.begin(), a.end()));
}

// Builds dimension dim and, through recursion, those after it: ARRAY(2, 3) gives two separate
// arrays of three empty elements. A size of zero or less gives an empty array, and a size above
// kMaxItems is cut to it, dimension by dimension.
Value makeArray(const Args& a, int dim) {
  double n = a[dim].num();
  std::size_t k = n > 0 ? static_cast<std::size_t>(std::min(n, kMaxItems)) : 0;
  std::vector<Value> items(k);
  if (dim + 1 < a.count() && a[dim + 1].isNum())
    for (auto& it : items) it = makeArray(a, dim + 1);
  return Value::array(std::move(items));
}

Value array_(Runtime& rt, Args& a) {
  for (int i = 0; i < a.count(); ++i)
    if (!a[i].isNum()) return argError(rt, "ARRAY", a);
  if (a.count() == 0) return Value::array();
  return makeArray(a, 0);
}

Value aadd_(Runtime& rt, Args& a) {
  if (!a[0].isArray()) return argError(rt, "AADD", a);
  a[0].arrayRef()->items.push_back(a[1]);
  return a[1];
}

// Shrinking drops elements from the end, growing appends empty ones. Sizes outside 0 to kMaxItems
// are clamped, not refused.
Value asize_(Runtime& rt, Args& a) {
  if (!a[0].isArray() || !a[1].isNum()) return argError(rt, "ASIZE", a);
  double n = std::clamp(a[1].num(), 0.0, kMaxItems);
  a[0].arrayRef()->items.resize(static_cast<std::size_t>(n));
  return a[0];
}

Value atail_(Runtime&, Args& a) {
  if (!a[0].isArray() || a[0].arrayRef()->items.empty()) return Value();
  return a[0].arrayRef()->items.back();
}

// Copies nested arrays too, so the clone shares no array with the source. Other values, hashes
// included, are copied as a plain Value.
Value cloneValue(const Value& v) {
  if (!v.isArray()) return v;
  std::vector<Value> items;
  items.reserve(v.arrayRef()->items.size());
  for (const auto& it : v.arrayRef()->items) items.push_back(cloneValue(it));
  return Value::array(std::move(items));
}

Value aclone_(Runtime&, Args& a) {
  return a[0].isArray() ? cloneValue(a[0]) : Value();
}

// The 0-based range [from, to) of start/count arguments over n items.
void range(const Args& a, int startArg, std::size_t n, std::size_t& from, std::size_t& to) {
  double s = a[startArg].isNum() ? std::trunc(a[startArg].num()) : 1;
  if (s < 1) s = 1;
  from = std::min(n, static_cast<std::size_t>(s) - 1);
  double c = a[startArg + 1].isNum() ? std::trunc(a[startArg + 1].num()) : static_cast<double>(n);
  if (c < 0) c = 0;
  to = std::min(n, from + static_cast<std::size_t>(std::min(c, static_cast<double>(n))));
}

Value afill_(Runtime& rt, Args& a) {
  if (!a[0].isArray()) return argError(rt, "AFILL", a);
  auto& items = a[0].arrayRef()->items;
  std::size_t from, to;
  range(a, 2, items.size(), from, to);
  // The same Value goes into every slot: filling with an array makes the slots share that one
  // array.
  for (std::size_t i = from; i < to; ++i) items[i] = a[1];
  return a[0];
}

// ADEL, AINS and ASORT of no array answer NIL; a position that is missing
// or outside the array leaves it as it is.
Value adel_(Runtime&, Args& a) {
  if (!a[0].isArray()) return Value();
  if (!a[1].isNum()) return a[0];
  auto& items = a[0].arrayRef()->items;
  double p = std::trunc(a[1].num());
  if (p >= 1 && p <= static_cast<double>(items.size())) {
    std::size_t i = static_cast<std::size_t>(p) - 1;
    items.erase(items.begin() + static_cast<long>(i));
    items.emplace_back();  // the length stays; the last element becomes NIL
  }
  return a[0];
}

Value ains_(Runtime&, Args& a) {
  if (!a[0].isArray()) return Value();
  if (!a[1].isNum()) return a[0];
  auto& items = a[0].arrayRef()->items;
  double p = std::trunc(a[1].num());
  if (p >= 1 && p <= static_cast<double>(items.size())) {
    std::size_t i = static_cast<std::size_t>(p) - 1;
    // Dropping the last element first keeps the length: AINS at 2 on {1, 2, 3} gives {1, NIL, 2}.
    items.pop_back();
    items.insert(items.begin() + static_cast<long>(i), Value());
  }
  return a[0];
}

// Copies into the existing elements of the target, which does not grow; what does not fit is left
// out.
Value acopy_(Runtime& rt, Args& a) {
  if (!a[0].isArray() || !a[1].isArray()) return argError(rt, "ACOPY", a);
  auto& src = a[0].arrayRef()->items;
  auto& dst = a[1].arrayRef()->items;
  std::size_t from, to;
  range(a, 2, src.size(), from, to);
  double t = a[4].isNum() ? std::trunc(a[4].num()) : 1;
  // Turns the 1-based target position into an index; anything below 1 means the first element.
  std::size_t d = t < 1 ? 0 : static_cast<std::size_t>(t) - 1;
  for (std::size_t i = from; i < to && d < dst.size(); ++i, ++d) dst[d] = src[i];
  return a[1];
}

// Answers the 1-based position of the first match, or 0. A block as key is asked about each
// element and hits only on a logical true.
Value ascan_(Runtime& rt, Args& a) {
  if (!a[0].isArray()) return Value::num(0, 0, 0);
  ArrayRef arr = a[0].arrayRef();  // keeps the array alive while blocks run
  std::size_t from, to;
  range(a, 2, arr->items.size(), from, to);
  bool exact = rt.settings().exact;
  const Value& key = a[1];
  std::vector<Value> args(1);
  // The size is checked again on each round because a block may shrink the array.
  for (std::size_t i = from; i < to && i < arr->items.size(); ++i) {
    const Value& v = arr->items[i];
    bool hit;
    if (key.isBlock()) {
      args.assign(1, v);
      Value r = rt.callBlock(key, args);
      hit = r.isLogical() && r.logical();
    } else if (key.isText() && v.isText()) {
      // The element comes first and the key second; the run's exact setting decides how the two
      // texts are compared.
      hit = textEquals(v.str(), key.str(), exact);
    } else if (key.isNum() && v.isNum()) {
      hit = key.num() == v.num();
    } else {
      hit = sameValue(key, v);
    }
    if (hit) return Value::num(static_cast<double>(i + 1), 0, 0);
  }
  return Value::num(0, 0, 0);
}

// Natural order of two values: by type first, then by content (texts by bytes).
bool naturalLess(const Value& x, const Value& y) {
  if (x.type() != y.type()) return x.type() < y.type();
  if (x.isText()) return compareExact(x.str(), y.str()) < 0;
  if (x.isNum()) return x.num() < y.num();
  if (x.isDate()) return x.date() < y.date();
  if (x.isLogical()) return !x.logical() && y.logical();
  return false;
}

Value asort_(Runtime& rt, Args& a) {
  if (!a[0].isArray()) return Value();
  ArrayRef arr = a[0].arrayRef();
  auto& items = arr->items;
  std::size_t from, to;
  range(a, 1, items.size(), from, to);
  auto b = items.begin();
  if (a[3].isBlock()) {
    Value block = a[3];
    std::vector<Value> args(2);
    // The block sorts a copy, because it is formula code that could resize the array and
    // invalidate iterators in the middle of the sort.
    std::vector<Value> part(b + static_cast<long>(from), b + static_cast<long>(to));
    std::stable_sort(part.begin(), part.end(), [&](const Value& x, const Value& y) {
      args[0] = x;
      args[1] = y;
      Value r = rt.callBlock(block, args);
      // True means x belongs before y; an answer that is not logical counts as false.
      return r.isLogical() && r.logical();
    });
    // The block may have shortened the array; the sorted part is then dropped instead of being
    // written past the end. The iterator is taken anew since b may no longer be valid.
    if (to <= items.size())
      std::move(part.begin(), part.end(), items.begin() + static_cast<long>(from));
  } else {
    std::stable_sort(b + static_cast<long>(from), b + static_cast<long>(to), naturalLess);
  }
  return a[0];
}

Value aeval_(Runtime& rt, Args& a) {
  if (!a[0].isArray() || !a[1].isBlock()) return argError(rt, "AEVAL", a);
  // These copies keep the array and the block alive even if the block overwrites the variables
  // they came from.
  ArrayRef arr = a[0].arrayRef();
  Value block = a[1];
  std::size_t from, to;
  range(a, 2, arr->items.size(), from, to);
  // AEVAL runs inside formula code, whose settings are in use already: the
  // block is called straight, with one argument list reused for every element.
  BlockData& body = *block.blockRef();
  std::vector<Value> args(2);
  for (std::size_t i = from; i < to && i < arr->items.size(); ++i) {
    // The block gets the list itself and may have changed its length, so it is brought back to
    // two: the element and its 1-based position.
    if (args.size() != 2) args.resize(2);
    args[0] = arr->items[i];
    args[1] = Value::num(static_cast<double>(i + 1), 0, 0);
    body.call(rt, args);
  }
  return a[0];
}

Value eval_(Runtime& rt, Args& a) {
  if (!a[0].isBlock())
    return rt.raise(ErrorKind::Argument, 1004, "No exported method", "EVAL", {a[0]});
  // The block's own arguments start after the block: EVAL(b, 1, 2) passes 1 and 2.
  std::vector<Value> args(a.begin() + 1, a.end());
  return rt.callBlock(a[0], args);
}

// ---- Hashes ------------------------------------------------------------------

Value hash_(Runtime&, Args& a) {
  Value h = Value::hash();
  // Arguments are taken in pairs of key and value; a last key without a value is ignored.
  for (int i = 0; i + 1 < a.count(); i += 2) h.hashRef()->put(a[i], a[i + 1]);
  return h;
}

Value hget_(Runtime& rt, Args& a) {
  if (!a[0].isHash()) return argError(rt, "HGET", a);
  const Value* v = a[0].hashRef()->find(a[1]);
  // A missing key gives the third argument, the caller's default.
  return v ? *v : a[2];
}

Value hset_(Runtime& rt, Args& a) {
  if (!a[0].isHash()) return argError(rt, "HSET", a);
  a[0].hashRef()->put(a[1], a[2]);
  return a[2];
}

Value hhaskey_(Runtime& rt, Args& a) {
  if (!a[0].isHash()) return argError(rt, "HHASKEY", a);
  return Value::logical(a[0].hashRef()->find(a[1]) != nullptr);
}

Value hdel_(Runtime& rt, Args& a) {
  if (!a[0].isHash()) return argError(rt, "HDEL", a);
  return Value::logical(a[0].hashRef()->erase(a[1]));
}

// Keys come in the order of the entries, the same order HVALUES uses, so equal positions in the
// two results belong together.
Value hkeys_(Runtime& rt, Args& a) {
  if (!a[0].isHash()) return argError(rt, "HKEYS", a);
  std::vector<Value> out;
  for (const auto& e : a[0].hashRef()->entries) out.push_back(e.first);
  return Value::array(std::move(out));
}

Value hvalues_(Runtime& rt, Args& a) {
  if (!a[0].isHash()) return argError(rt, "HVALUES", a);
  std::vector<Value> out;
  for (const auto& e : a[0].hashRef()->entries) out.push_back(e.second);
  return Value::array(std::move(out));
}

}  // namespace

// The numbers are the least and greatest argument counts. Handlers index their arguments by fixed
// position, so a changed count must be matched by the checks in the handler.
void registerArrayFunctions(Registry& reg) {
  reg.add("ARRAY", &array_, 0, 8);
  reg.add("AADD", &aadd_, 2, 2);
  reg.add("ASIZE", &asize_, 2, 2);
  reg.add("ATAIL", &atail_, 1, 1);
  reg.add("ACLONE", &aclone_, 1, 1);
  reg.add("AFILL", &afill_, 2, 4);
  reg.add("ADEL", &adel_, 0, 2);
  reg.add("AINS", &ains_, 0, 2);
  reg.add("ACOPY", &acopy_, 2, 5);
  reg.add("ASCAN", &ascan_, 2, 4);
  reg.add("ASORT", &asort_, 1, 4);
  reg.add("AEVAL", &aeval_, 2, 4);
  reg.add("EVAL", &eval_, 1, Registry::kVariadic);
  reg.add("HASH", &hash_);
  reg.add("HGET", &hget_, 2, 3);
  reg.add("HSET", &hset_, 3, 3);
  reg.add("HHASKEY", &hhaskey_, 2, 2);
  reg.add("HDEL", &hdel_, 2, 2);
  reg.add("HKEYS", &hkeys_, 1, 1);
  reg.add("HVALUES", &hvalues_, 1, 1);
}

}  // namespace qv
