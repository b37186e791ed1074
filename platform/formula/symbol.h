// Memory variables as interned symbols.
//
// Layer: platform/formula (internal). Every variable name used by a
// compiled formula or by C++ code is interned once per Runtime as a Symbol
// whose address never changes, so a compiled formula binds a name to its
// Symbol at compile time and reads the visible variable without a string
// look-up. The Symbol holds the visible variable; a PRIVATE that hides
// another saves the hidden state on the runtime's undo stack, restored when
// the declaring frame ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/value/value.h"

namespace qv::formula {

struct Symbol {
  enum class State : std::uint8_t { None, Public, Private };
  std::string name;  // upper case
  Value value;
  State state = State::None;
  int level = 0;  // frame depth that declared a private

  bool defined() const { return state != State::None; }
};

}  // namespace qv::formula
