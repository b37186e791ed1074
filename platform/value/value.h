// The value model of the formula language and of every table field.
//
// Layer: platform/value, the bottom of the tree; it depends on nothing of ours.
//
// A Value is one of:
//   NIL        nothing (a missing argument, an unassigned variable)
//   Character  raw bytes in the host code page; never converted inside the program
//   Numeric    a double with the display width and decimals that literals, fields
//              and STR() give it (width 0 means "not fixed": shown with the defaults)
//   Date       a day number (Julian day); day 0 is the empty date
//   Logical    .T. / .F.
//   Memo       bytes, like Character, but typed "M" (memo fields)
//   Array      a shared, mutable vector: assigning an array shares it
//   Hash       a shared map from keys to values, type letter "H"
//   Block      a compiled code block with its captured variables (platform/formula)
//   Object     anything else a layer hands to formulas (a table cursor, a window)
//
// Values are cheap to copy: scalars are inline, texts use the string's short
// buffer or one copy, arrays, hashes, blocks and objects are shared references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/value/date.h"

namespace qv {

enum class Type : std::uint8_t {
  Nil,
  Character,
  Numeric,
  Date,
  Logical,
  Memo,
  Array,
  Hash,
  Block,
  Object,
};

class Value;
class Runtime;

struct ArrayData {
  std::vector<Value> items;
};

// Keys keep their insertion order; look-up is by exact equality of key values.
struct HashData {
  std::vector<std::pair<Value, Value>> entries;
  const Value* find(const Value& key) const;
  Value* find(const Value& key);
  void put(const Value& key, Value v);
  bool erase(const Value& key);
};

// A code block. platform/formula supplies the implementation.
class BlockData {
 public:
  virtual ~BlockData() = default;
  virtual Value call(Runtime& rt, std::vector<Value>& args) = 0;
  virtual std::string_view text() const = 0;  // the source text, "{|x| ...}"
};

// Any other object a layer exposes to formulas. An object that is a record
// of numbered slots answers obj[n] through getSlot and setSlot.
class ObjectData {
 public:
  virtual ~ObjectData() = default;
  virtual std::string_view className() const = 0;
  // False: the object has no slot n (the index is then an argument error).
  virtual bool getSlot(long n, Value& out) const {
    (void)n;
    (void)out;
    return false;
  }
  virtual bool setSlot(long n, const Value& v) {
    (void)n;
    (void)v;
    return false;
  }
};

using ArrayRef = std::shared_ptr<ArrayData>;
using HashRef = std::shared_ptr<HashData>;
using BlockRef = std::shared_ptr<BlockData>;
using ObjectRef = std::shared_ptr<ObjectData>;

class Value {
 public:
  Value() = default;  // NIL

  // ---- Factories -------------------------------------------------------
  static Value nil() { return Value(); }
  static Value chr(std::string_view s) { return Value(Type::Character, std::string(s)); }
  static Value chr(std::string&& s) { return Value(Type::Character, std::move(s)); }
  static Value chr(const char* s) { return chr(std::string_view(s)); }
  static Value memo(std::string s) { return Value(Type::Memo, std::move(s)); }
  // width/dec 0/-1: not fixed by the source; STR() and friends choose.
  static Value num(double d, int width = 0, int dec = -1) {
    Value v;
    v.type_ = Type::Numeric;
    v.n_ = d;
    v.width_ = static_cast<std::uint8_t>(width < 0 ? 0 : (width > 255 ? 255 : width));
    v.dec_ = static_cast<std::int8_t>(dec > 99 ? 99 : dec);
    return v;
  }
  static Value date(Date d) {
    Value v;
    v.type_ = Type::Date;
    v.day_ = d.day;
    return v;
  }
  static Value logical(bool b) {
    Value v;
    v.type_ = Type::Logical;
    v.b_ = b;
    return v;
  }
  static Value array(ArrayRef a) { return Value(Type::Array, std::move(a)); }
  static Value array(std::vector<Value> items = {}) {
    auto a = std::make_shared<ArrayData>();
    a->items = std::move(items);
    return array(std::move(a));
  }
  static Value hash(HashRef h) { return Value(Type::Hash, std::move(h)); }
  static Value hash() { return hash(std::make_shared<HashData>()); }
  static Value block(BlockRef b) { return Value(Type::Block, std::move(b)); }
  static Value object(ObjectRef o) { return Value(Type::Object, std::move(o)); }

  // ---- Inspection ------------------------------------------------------
  Type type() const { return type_; }
  // "U C N D L M A H B O" as VALTYPE() answers.
  char typeLetter() const;
  bool isNil() const { return type_ == Type::Nil; }
  bool isChar() const { return type_ == Type::Character; }
  bool isText() const { return type_ == Type::Character || type_ == Type::Memo; }
  bool isNum() const { return type_ == Type::Numeric; }
  bool isDate() const { return type_ == Type::Date; }
  bool isLogical() const { return type_ == Type::Logical; }
  bool isMemo() const { return type_ == Type::Memo; }
  bool isArray() const { return type_ == Type::Array; }
  bool isHash() const { return type_ == Type::Hash; }
  bool isBlock() const { return type_ == Type::Block; }
  bool isObject() const { return type_ == Type::Object; }

  // Accessors: the caller checks the type first (they return a neutral value
  // for a wrong type, never throw).
  double num() const { return type_ == Type::Numeric ? n_ : 0.0; }
  int width() const { return width_; }
  int decimals() const { return dec_; }
  Date date() const { return Date{type_ == Type::Date ? day_ : 0}; }
  bool logical() const { return type_ == Type::Logical && b_; }
  const std::string& str() const;  // text of Character/Memo, "" otherwise
  std::string& mutableStr() { return s_; }
  // The shared part; an empty reference for another type.
  const ArrayRef& arrayRef() const { return ref<ArrayRef>(); }
  const HashRef& hashRef() const { return ref<HashRef>(); }
  const BlockRef& blockRef() const { return ref<BlockRef>(); }
  const ObjectRef& objectRef() const { return ref<ObjectRef>(); }

  // EMPTY(): NIL, blank text, 0, the empty date, .F., an empty array or hash.
  bool empty() const;

 private:
  Value(Type t, std::string s) : type_(t), s_(std::move(s)) {}
  template <class R>
  Value(Type t, R p) : type_(t), p_(std::move(p)) {}
  template <class R>
  const R& ref() const {
    static const R none;
    const R* r = std::get_if<R>(&p_);
    return r ? *r : none;
  }

  Type type_ = Type::Nil;
  std::uint8_t width_ = 0;
  std::int8_t dec_ = -1;
  bool b_ = false;
  std::int32_t day_ = 0;
  double n_ = 0.0;
  std::string s_;
  std::variant<std::monostate, ArrayRef, HashRef, BlockRef, ObjectRef> p_;
};

}  // namespace qv
