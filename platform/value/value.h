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
#include <new>
#include <string>
#include <string_view>
#include <utility>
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
  Value() {}  // NIL
  // Copies and moves touch only the part the type uses: a number, a date or
  // a logical is a few scalars (the evaluator copies them all the time); a
  // text or a shared reference is copied out of line.
  Value(const Value& o) : h_(o.h_), n_(o.n_) {
    if (o.hasPayload()) copyPayload(o);
  }
  Value(Value&& o) noexcept : h_(o.h_), n_(o.n_) {
    if (o.hasPayload()) movePayload(o);
  }
  Value& operator=(const Value& o) {
    if (!o.hasPayload() && !hasPayload()) {
      copyScalars(o);
    } else if (this != &o) {
      Value tmp(o);  // o may live inside what this value owns
      this->~Value();
      new (this) Value(std::move(tmp));
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (!o.hasPayload() && !hasPayload()) {
      copyScalars(o);
    } else if (this != &o) {
      Value tmp(std::move(o));
      this->~Value();
      new (this) Value(std::move(tmp));
    }
    return *this;
  }
  ~Value() {
    if (hasPayload()) dropPayload();
  }

  // ---- Factories -------------------------------------------------------
  static Value nil() { return Value(); }
  static Value chr(std::string_view s) { return Value(Type::Character, std::string(s)); }
  static Value chr(std::string&& s) { return Value(Type::Character, std::move(s)); }
  static Value chr(const char* s) { return chr(std::string_view(s)); }
  static Value memo(std::string s) { return Value(Type::Memo, std::move(s)); }
  // width/dec 0/-1: not fixed by the source; STR() and friends choose.
  static Value num(double d, int width = 0, int dec = -1) {
    Value v;
    v.h_ = head(Type::Numeric, width < 0 ? 0 : (width > 255 ? 255 : width), dec > 99 ? 99 : dec,
                false, 0);
    v.n_ = d;
    return v;
  }
  static Value date(Date d) {
    Value v;
    v.h_ = head(Type::Date, 0, -1, false, d.day);
    return v;
  }
  static Value logical(bool b) {
    Value v;
    v.h_ = head(Type::Logical, 0, -1, b, 0);
    return v;
  }
  static Value array(ArrayRef a) { return shared(Type::Array, &Value::a_, std::move(a)); }
  static Value array(std::vector<Value> items = {}) {
    auto a = std::make_shared<ArrayData>();
    a->items = std::move(items);
    return array(std::move(a));
  }
  static Value hash(HashRef h) { return shared(Type::Hash, &Value::hs_, std::move(h)); }
  static Value hash() { return hash(std::make_shared<HashData>()); }
  static Value block(BlockRef b) { return shared(Type::Block, &Value::k_, std::move(b)); }
  static Value object(ObjectRef o) { return shared(Type::Object, &Value::o_, std::move(o)); }

  // ---- Inspection ------------------------------------------------------
  Type type() const { return kind(); }
  // "U C N D L M A H B O" as VALTYPE() answers.
  char typeLetter() const;
  bool isNil() const { return kind() == Type::Nil; }
  bool isChar() const { return kind() == Type::Character; }
  bool isText() const { return kind() == Type::Character || kind() == Type::Memo; }
  bool isNum() const { return kind() == Type::Numeric; }
  bool isDate() const { return kind() == Type::Date; }
  bool isLogical() const { return kind() == Type::Logical; }
  bool isMemo() const { return kind() == Type::Memo; }
  bool isArray() const { return kind() == Type::Array; }
  bool isHash() const { return kind() == Type::Hash; }
  bool isBlock() const { return kind() == Type::Block; }
  bool isObject() const { return kind() == Type::Object; }

  // Accessors: the caller checks the type first (they return a neutral value
  // for a wrong type, never throw).
  double num() const { return kind() == Type::Numeric ? n_ : 0.0; }
  int width() const { return static_cast<std::uint8_t>(h_ >> 8); }
  int decimals() const { return static_cast<std::int8_t>(h_ >> 16); }
  Date date() const { return Date{kind() == Type::Date ? static_cast<std::int32_t>(h_ >> 32) : 0}; }
  bool logical() const { return kind() == Type::Logical && ((h_ >> 24) & 1) != 0; }
  // The text of Character/Memo, "" otherwise.
  const std::string& str() const { return hasText() ? s_ : noText(); }
  std::string& mutableStr();  // REQUIRES isText()
  // The shared part; an empty reference for another type.
  const ArrayRef& arrayRef() const { return kind() == Type::Array ? a_ : none<ArrayRef>(); }
  const HashRef& hashRef() const { return kind() == Type::Hash ? hs_ : none<HashRef>(); }
  const BlockRef& blockRef() const { return kind() == Type::Block ? k_ : none<BlockRef>(); }
  const ObjectRef& objectRef() const { return kind() == Type::Object ? o_ : none<ObjectRef>(); }

  // EMPTY(): NIL, blank text, 0, the empty date, .F., an empty array or hash.
  bool empty() const;

 private:
  bool hasText() const { return kind() == Type::Character || kind() == Type::Memo; }
  bool hasRef() const { return kind() >= Type::Array; }
  bool hasPayload() const { return hasText() || hasRef(); }
  void copyScalars(const Value& o) {
    h_ = o.h_;
    n_ = o.n_;
  }
  Value(Type t, std::string s) : h_(head(t, 0, -1, false, 0)) {
    new (&s_) std::string(std::move(s));
  }
  // A value of type t holding the reference r in its member m.
  template <class R>
  static Value shared(Type t, R Value::*m, R r) {
    Value v;
    v.h_ = head(t, 0, -1, false, 0);
    new (&(v.*m)) R(std::move(r));
    return v;
  }
  // The payload of a text or a reference (value.cpp): built from o's,
  // taken from o (which keeps its type and an empty payload), destroyed.
  void copyPayload(const Value& o);
  void movePayload(Value& o) noexcept;
  template <class V>
  void buildPayload(V&& o);
  void dropPayload() noexcept;
  static const std::string& noText();
  template <class R>
  static const R& none() {
    static const R empty;
    return empty;
  }

  // The scalars as one word, bits 0-7 the type, 8-15 the width, 16-23 the
  // decimals, 24 the logical, 32-63 the day: a value is built and copied
  // with whole-word stores and loads (field by field stores would stall the
  // next whole-word copy of a value just built).
  using Head = std::uint64_t;
  static Head head(Type t, int width, int dec, bool b, std::int32_t day) {
    return static_cast<Head>(t) | static_cast<Head>(static_cast<std::uint8_t>(width)) << 8 |
           static_cast<Head>(static_cast<std::uint8_t>(dec)) << 16 | static_cast<Head>(b) << 24 |
           static_cast<Head>(static_cast<std::uint32_t>(day)) << 32;
  }
  Type kind() const { return static_cast<Type>(h_ & 0xff); }
  Head h_ = head(Type::Nil, 0, -1, false, 0);
  double n_ = 0.0;
  // The payload, by type: s_ for Character and Memo, one reference for
  // Array, Hash, Block and Object, nothing for the others.
  union {
    std::string s_;
    ArrayRef a_;
    HashRef hs_;
    BlockRef k_;
    ObjectRef o_;
  };
};

}  // namespace qv
