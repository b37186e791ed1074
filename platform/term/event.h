// One input event: a key or mouse code of the system's integer space, with
// the screen position of a mouse event.
//
// Layer: platform/term.
#pragma once

namespace qv::term {

struct Event {
  int code = 0;
  int row = -1, col = -1;  // mouse events only
  bool operator==(const Event&) const = default;
};

}  // namespace qv::term
