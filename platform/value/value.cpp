// Inspection helpers of Value (see value.h).
#include "platform/value/value.h"

namespace qv {

char Value::typeLetter() const {
  switch (type_) {
    case Type::Nil: return 'U';
    case Type::Character: return 'C';
    case Type::Numeric: return 'N';
    case Type::Date: return 'D';
    case Type::Logical: return 'L';
    case Type::Memo: return 'M';
    case Type::Array: return 'A';
    case Type::Hash: return 'H';
    case Type::Block: return 'B';
    case Type::Object: return 'O';
  }
  return 'U';
}

const std::string& Value::str() const {
  static const std::string none;
  return isText() ? s_ : none;
}

bool Value::empty() const {
  switch (type_) {
    case Type::Nil: return true;
    case Type::Character:
    case Type::Memo:
      for (char c : s_)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      return true;
    case Type::Numeric: return n_ == 0.0;
    case Type::Date: return day_ == 0;
    case Type::Logical: return !b_;
    case Type::Array: return !arrayRef() || arrayRef()->items.empty();
    case Type::Hash: return !hashRef() || hashRef()->entries.empty();
    case Type::Block:
    case Type::Object: return false;
  }
  return true;
}

}  // namespace qv
