// Inspection helpers of Value (see value.h).
#include "platform/value/value.h"

namespace qv {

// Tells what kind of value a Value holds and whether it counts as empty, and builds and destroys
// the part kept in its union. The inline constructors set the head word first and call the payload
// functions only for texts and shared references. Building and destroying switch on the same
// kinds, so a member is destroyed as the type it was built as.
char Value::typeLetter() const {
  switch (kind()) {
    case Type::Nil:
      return 'U';
    case Type::Character:
      return 'C';
    case Type::Numeric:
      return 'N';
    case Type::Date:
      return 'D';
    case Type::Logical:
      return 'L';
    case Type::Memo:
      return 'M';
    case Type::Array:
      return 'A';
    case Type::Hash:
      return 'H';
    case Type::Block:
      return 'B';
    case Type::Object:
      return 'O';
  }
  return 'U';
}

const std::string& Value::noText() {
  static const std::string none;
  return none;
}

std::string& Value::mutableStr() {
  // A Memo stays a Memo; a value without text first becomes an empty Character, because its s_ was
  // never constructed.
  if (!hasText()) *this = chr("");
  return s_;
}

// From a const Value& the payload is copied, from a Value&& moved.
template <class V>
void Value::buildPayload(V&& o) {
  switch (o.kind()) {
    case Type::Character:
    case Type::Memo:
      new (&s_) std::string(std::forward<V>(o).s_);
      break;
    case Type::Array:
      new (&a_) ArrayRef(std::forward<V>(o).a_);
      break;
    case Type::Hash:
      new (&hs_) HashRef(std::forward<V>(o).hs_);
      break;
    case Type::Block:
      new (&k_) BlockRef(std::forward<V>(o).k_);
      break;
    case Type::Object:
      new (&o_) ObjectRef(std::forward<V>(o).o_);
      break;
    default:
      break;
  }
}

void Value::copyPayload(const Value& o) {
  buildPayload(o);
}

void Value::movePayload(Value& o) noexcept {
  // The named parameter o is an lvalue; without std::move the text would be copied, and a failed
  // allocation inside noexcept would end the program.
  buildPayload(std::move(o));
}

void Value::dropPayload() noexcept {
  switch (kind()) {
    case Type::Character:
    case Type::Memo:
      s_.~basic_string();
      break;
    case Type::Array:
      a_.~ArrayRef();
      break;
    case Type::Hash:
      hs_.~HashRef();
      break;
    case Type::Block:
      k_.~BlockRef();
      break;
    case Type::Object:
      o_.~ObjectRef();
      break;
    default:
      break;
  }
}

bool Value::empty() const {
  switch (kind()) {
    case Type::Nil:
      return true;
    case Type::Character:
    case Type::Memo:
      // A text of length 0 skips the loop and is empty; a NUL byte counts as content.
      for (char c : s_)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::Numeric:
      return n_ == 0.0;
    case Type::Date:
      return date().day == 0;
    case Type::Logical:
      return !logical();
    case Type::Array:
      return !arrayRef() || arrayRef()->items.empty();
    case Type::Hash:
      return !hashRef() || hashRef()->entries.empty();
    case Type::Block:
    case Type::Object:
      return false;
  }
  return true;
}

}  // namespace qv
