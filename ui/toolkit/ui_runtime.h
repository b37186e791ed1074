// The toolkit as run-time state of the formula Runtime, and its windows,
// keys and mouse zones as formulas and scripts see them.
//
// Layer: ui. attachUi() hangs one UiState (terminal + toolkit) on the
// Runtime as an extension and binds the toolkit's hooks to the runtime's
// memory variables and call frames. The functions formulas call are
// registered by registerUiFunctions() (ui/bindings/register_ui.h).
// Windows and keys reach formulas as objects (WindowObject, KeyObject);
// mouse zones as arrays {id, top, left, bottom, right, value, active}.
#pragma once

#include <memory>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/term/terminal.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

struct UiState {
  std::unique_ptr<term::Terminal> terminal;
  std::unique_ptr<Toolkit> toolkit;
  ~UiState();
};

// A window as formulas hold it; w[n] reads and writes slot n of the record
// (1..36; 20, 22 and 23 are read-only).
class WindowObject : public ObjectData {
 public:
  explicit WindowObject(WindowRef w) : window(std::move(w)) {}
  std::string_view className() const override { return "H_WINDOW"; }
  bool getSlot(long n, Value& out) const override;
  bool setSlot(long n, const Value& v) override;
  WindowRef window;
};

// h_Key as a record: k[1] the code and k[2] the help text (both
// writable), k[3] the action as a code block (NIL when there is none),
// called with the routine, the line and the field.
class KeyObject : public ObjectData {
 public:
  explicit KeyObject(Key k) : key(std::move(k)) {}
  std::string_view className() const override { return "H_KEY"; }
  bool getSlot(long n, Value& out) const override;
  bool setSlot(long n, const Value& v) override;
  Key key;
};

// Attaches a toolkit over the terminal to the runtime; returns it.
Toolkit& attachUi(Runtime& rt, std::unique_ptr<term::Terminal> terminal);
// The attached toolkit; null before attachUi().
Toolkit* uiOf(Runtime& rt);

Value windowValue(const WindowRef& w);
WindowRef windowOf(const Value& v);
Value keyValue(const Key& k);
Key keyOf(const Value& v);  // an empty key for anything else
// Mouse zones as arrays {id, top, left, bottom, right, value, active}.
Value zoneValue(const MouseZone& z);
std::vector<MouseZone> zonesOf(const Value& v);

// The runtime a toolkit is attached to (for hooks written in formulas).
inline Runtime* runtimeOf(const Toolkit& tk) {
  return tk.runtime();
}

}  // namespace qv::ui
