// The window record's numbered slots as formulas see them (w[n]), and the
// key and mouse-zone records as values.
//
// Layer: ui. Slots 1..36 read and write the Window fields that carry their
// numbers. The life cycle's own slots (20 the saved image, 22 the parent,
// 23 the state) are read-only: writing them would break the pairing of
// draw and destroy. Hook slots (27-33) read as code blocks that run the
// hook and take code blocks, which the hook then calls with the window.
#include <string>
#include <type_traits>
#include <vector>

#include "ui/toolkit/ui_runtime.h"

namespace qv::ui {
namespace {

// A C++ hook seen from formulas as a code block.
// Written back into a slot, it puts the original hook back.
class HookBlock : public BlockData {
 public:
  using Fn = std::function<Value(Runtime&, std::vector<Value>&)>;
  using Restore = std::function<void(Window&)>;
  // Both functions are moved in, so the block owns them and can outlive the place in hookValue()
  // that built it.
  HookBlock(Fn fn, Restore restore) : fn_(std::move(fn)), restore_(std::move(restore)) {}
  Value call(Runtime& rt, std::vector<Value>& args) override { return fn_(rt, args); }
  std::string_view text() const override { return "{|w| ...}"; }
  void restore(Window& w) const { restore_(w); }

 private:
  Fn fn_;
  Restore restore_;
};

// Gives null both for a value that is not a block and for a block of another kind, such as one
// written in a formula. The pointer is borrowed from v, so it may be used only while v still holds
// the block.
const HookBlock* hookBlockOf(const Value& v) {
  return v.isBlock() ? dynamic_cast<const HookBlock*>(v.blockRef().get()) : nullptr;
}

Value num(int n) {
  return Value::num(n);
}
Value optNum(const std::optional<int>& n) {
  return n ? Value::num(*n) : Value();
}
// The cast drops the fraction toward zero: 7.9 becomes 7 and -7.9 becomes -7.
int intOf(const Value& v) {
  return static_cast<int>(v.num());
}

Value keysValue(const std::vector<Key>& keys) {
  std::vector<Value> out;
  for (const auto& k : keys) out.push_back(keyValue(k));
  return Value::array(std::move(out));
}
// A value that is not an array gives an empty list, so writing nil into slot 10 or 11 clears the
// window's keys. Items that keyOf() cannot read as a key come back empty and are dropped, so the
// list can be shorter than the array.
std::vector<Key> keysOf(const Value& v) {
  std::vector<Key> out;
  if (v.isArray())
    for (const auto& item : v.arrayRef()->items) {
      Key k = keyOf(item);
      if (!k.empty()) out.push_back(std::move(k));
    }
  return out;
}

template <class Hook>
Value hookValue(const WindowRef& w, const Hook& hook, Hook Window::*member) {
  if (!hook) return Value();
  // The block holds the window weakly: a formula that stores it does not keep the window alive,
  // and calling it after the window is gone gives nil.
  std::weak_ptr<Window> weak = w;
  // This closure has its own copy of the hook as it stood when the slot was read, and puts back
  // that copy even if the slot has changed since.
  auto restore = [hook, member](Window& target) { target.*member = hook; };
  return Value::block(std::make_shared<HookBlock>(
      [weak, member](Runtime& rt, std::vector<Value>&) {
        Toolkit* tk = uiOf(rt);
        // The locked reference also keeps the window alive for as long as the hook runs.
        WindowRef self = weak.lock();
        if (!tk || !self) return Value();
        // Looked up when the block is called, not when it was read, so the block runs whatever
        // hook the slot holds by then.
        const Hook& now = (*self).*member;
        if (!now) return Value();
        // Of the hook kinds only a run hook has a result to pass on; the others give nil.
        if constexpr (std::is_same_v<Hook, RunHook>) {
          return now(*tk, *self);
        } else if constexpr (std::is_same_v<Hook, FrameHook>) {
          return Value();  // the frame is drawn by the life cycle, not from formulas
        } else {
          now(*tk, *self);
          return Value();
        }
      },
      restore));
}

// Sets a hook slot: a block read from a hook slot puts that hook back, any
// other block is called, nothing removes the hook.
template <class Hook>
void setHook(Window& w, Hook Window::*member, const Value& v, Hook (*from)(const Value&)) {
  // Wrapping such a block like an ordinary one would make a loop: after w[30] := w[30] the hook
  // would call the block, the block would look up slot 30, find the wrapper and call it again
  // without end. Restoring the stored C++ hook avoids that.
  if (const HookBlock* hb = hookBlockOf(v)) {
    hb->restore(w);
    return;
  }
  // The adapter returns an empty hook for a value that is not a block, and assigning it clears the
  // slot.
  w.*member = from(v);
}

// A hook that calls the block with the window (and, for the frame, its
// strings). Nothing when the value is not a block: the hook is removed.
WindowHook windowHookOf(const Value& block) {
  if (!block.isBlock()) return {};
  // The closure captures the block by value, so the hook stays callable after the formula that set
  // it has finished. shared_from_this() requires the window to be owned by a shared pointer
  // already.
  return [block](Toolkit& tk, Window& w) {
    if (Runtime* rt = runtimeOf(tk)) rt->callBlock(block, {windowValue(w.shared_from_this())});
  };
}
// Works like windowHookOf(), but the block's value becomes the result of the run. Without a
// runtime the run gives nil.
RunHook runHookOf(const Value& block) {
  if (!block.isBlock()) return {};
  return [block](Toolkit& tk, Window& w) {
    Runtime* rt = runtimeOf(tk);
    return rt ? rt->callBlock(block, {windowValue(w.shared_from_this())}) : Value();
  };
}
FrameHook frameHookOf(const Value& block) {
  if (!block.isBlock()) return {};
  // The block receives four arguments in this order: the window, the frame string and the two tee
  // strings. Its result is dropped.
  return [block](Toolkit& tk, Window& w, std::string_view frame, std::string_view tees,
                 std::string_view tees2) {
    if (Runtime* rt = runtimeOf(tk))
      rt->callBlock(block, {windowValue(w.shared_from_this()), Value::chr(frame), Value::chr(tees),
                            Value::chr(tees2)});
  };
}

// A key's action seen from formulas as a code block.
class KeyActionBlock : public BlockData {
 public:
  explicit KeyActionBlock(KeyAction action) : action_(std::move(action)) {}
  // Turns the positional arguments into a KeyCall: routine, line, field. The call's window is not
  // filled in from them, so an action started this way sees KeyCall's own default there.
  Value call(Runtime& rt, std::vector<Value>& args) override {
    Toolkit* tk = uiOf(rt);
    if (!tk) return Value();
    auto arg = [&args](std::size_t i) { return i < args.size() ? args[i] : Value(); };
    KeyCall c;
    c.routine = arg(0).isText() ? arg(0).str() : std::string();
    c.line = arg(1).isNum() ? static_cast<int>(arg(1).num()) : 0;
    c.field = arg(2).isText() ? arg(2).str() : std::string();
    return action_(*tk, c);
  }
  std::string_view text() const override { return "{|r, l, f| ...}"; }

 private:
  KeyAction action_;
};

}  // namespace

// Returns false for a number outside 1..3 and then leaves out untouched.
bool KeyObject::getSlot(long n, Value& out) const {
  switch (n) {
    case 1:
      out = Value::num(key.code);
      return true;
    case 2:
      out = Value::chr(key.help);
      return true;
    case 3:
      // Each read makes a new block around a copy of the action; a key without an action reads as
      // nil.
      out = key.action ? Value::block(std::make_shared<KeyActionBlock>(key.action)) : Value();
      return true;
    default:
      return false;
  }
}

// A value of the wrong type is refused with false and the key stays as it was. Slot 3 can be read
// but not written, so formulas cannot replace a key's action here.
bool KeyObject::setSlot(long n, const Value& v) {
  if (n == 1 && v.isNum()) {
    key.code = static_cast<int>(v.num());
    return true;
  }
  if (n == 2 && v.isText()) {
    key.help = v.str();
    return true;
  }
  return false;
}

// The object holds a copy of the key. Changing a slot of a key taken from w[10] therefore does not
// reach the window until the array is written back to w[10].
Value keyValue(const Key& k) {
  return Value::object(std::make_shared<KeyObject>(k));
}
// An object of another class is told apart by the cast and gives a default key, just as a plain
// value does.
Key keyOf(const Value& v) {
  if (!v.isObject()) return Key{};
  auto* k = dynamic_cast<KeyObject*>(v.objectRef().get());
  return k ? k->key : Key{};
}

// The order of the seven items is shared with zonesOf(), which reads them back by position; change
// both together.
Value zoneValue(const MouseZone& z) {
  return Value::array({Value::chr(z.id), num(z.top), num(z.left), num(z.bottom), num(z.right),
                       z.value, Value::logical(z.active)});
}
std::vector<MouseZone> zonesOf(const Value& v) {
  std::vector<MouseZone> out;
  if (!v.isArray()) return out;
  for (const auto& item : v.arrayRef()->items) {
    // An item that is not an array is skipped, so the remaining zones keep their order but may
    // move to lower positions.
    if (!item.isArray()) continue;
    const auto& s = item.arrayRef()->items;
    // Reading past the end gives nil instead of failing, so a zone array may be shorter than seven
    // items.
    auto at = [&](std::size_t i) { return i < s.size() ? s[i] : Value(); };
    MouseZone z;
    z.id = at(0).str();
    z.top = intOf(at(1));
    z.left = intOf(at(2));
    z.bottom = intOf(at(3));
    z.right = intOf(at(4));
    z.value = at(5);
    // A missing seventh item means active: an array of six items gives a zone that works, and only
    // an explicit false turns it off.
    z.active = at(6).isNil() || at(6).logical();
    out.push_back(std::move(z));
  }
  return out;
}

// Returns false for numbers outside 1..36 without touching out. Lists such as keys and zones are
// built anew on each read, so changing the returned array does not change the window.
bool WindowObject::getSlot(long n, Value& out) const {
  const Window& w = *window;
  switch (n) {
    case 1:
      out = Value::chr(w.flags);
      return true;
    case 2:
      out = num(w.top);
      return true;
    case 3:
      out = num(w.left);
      return true;
    case 4:
      out = num(w.bottom);
      return true;
    case 5:
      out = num(w.right);
      return true;
    case 6:
      // Nil means the window has no title, which is different from an empty one; setSlot() keeps
      // the same distinction.
      out = w.title ? Value::chr(*w.title) : Value();
      return true;
    case 7:
      out = w.palette;
      return true;
    case 8:
      out = num(w.colourSlot);
      return true;
    case 9:
      out = num(w.cursorShape);
      return true;
    case 10:
      out = keysValue(w.exitKeys);
      return true;
    case 11:
      out = keysValue(w.funcKeys);
      return true;
    case 12:
      out = w.kindData;
      return true;
    case 13:
      out = w.kindInOut;
      return true;
    case 14:
      out = w.kindState;
      return true;
    case 15:
      out = optNum(w.savedRow);
      return true;
    case 16:
      out = optNum(w.savedCol);
      return true;
    case 17:
      out = num(w.clientRow);
      return true;
    case 18:
      out = num(w.clientCol);
      return true;
    case 19:
      // Nil stands for no device to restore; otherwise the device reads as one of two fixed words.
      out = !w.restoreDevice                      ? Value()
            : *w.restoreDevice == Device::Printer ? Value::chr("PRINTER")
                                                  : Value::chr("SCREEN");
      return true;
    case 20:
      out = w.image.empty() ? Value() : Value::chr(w.image);
      return true;
    case 21:
      // A saved row image and a help text both read as plain text, so the reader cannot tell which
      // it was. Writing slot 21 settles that by the length of the text.
      if (const auto* img = std::get_if<SavedRow>(&w.bottomLine))
        out = Value::chr(img->image);
      else if (const auto* help = std::get_if<std::string>(&w.bottomLine))
        out = Value::chr(*help);
      else
        out = Value();
      return true;
    case 22:
      out = windowValue(w.parent.lock());
      return true;
    case 23:
      out = num(static_cast<int>(w.state));
      return true;
    case 24:
      // Zero means unset and reads as nil, here and in slot 25. Writing nil to either slot stores
      // 0 again.
      out = w.paletteNo ? num(w.paletteNo) : Value();
      return true;
    case 25:
      out = w.lastKey ? num(w.lastKey) : Value();
      return true;
    case 26:
      // Three states: nil when nothing was decided, otherwise true or false.
      out = w.funcKeysAllowed ? Value::logical(*w.funcKeysAllowed) : Value();
      return true;
    case 27:
      out = hookValue(window, w.frame, &Window::frame);
      return true;
    case 28:
      out = hookValue(window, w.layout, &Window::layout);
      return true;
    case 29:
      out = hookValue(window, w.postDraw, &Window::postDraw);
      return true;
    case 30:
      out = hookValue(window, w.onActivate, &Window::onActivate);
      return true;
    case 31:
      out = hookValue(window, w.run, &Window::run);
      return true;
    case 32:
      out = hookValue(window, w.onDeactivate, &Window::onDeactivate);
      return true;
    case 33:
      out = hookValue(window, w.onDestroy, &Window::onDestroy);
      return true;
    case 34:
      // Nil, no zone list at all, is kept apart from an empty array, a list without zones.
      if (!w.zones) {
        out = Value();
      } else {
        std::vector<Value> zones;
        for (const auto& z : *w.zones) zones.push_back(zoneValue(z));
        out = Value::array(std::move(zones));
      }
      return true;
    case 35:
      out = Value::chr(w.handOver);
      return true;
    case 36:
      out = w.finishCheck;
      return true;
    default:
      return false;
  }
}

// Returns true once the number is a writable slot, even when a value of the wrong type has merely
// cleared it.
bool WindowObject::setSlot(long n, const Value& v) {
  Window& w = *window;
  // Anything but a number clears the slot, so nil needs no test of its own.
  auto optInt = [&](std::optional<int>& slot) {
    slot = v.isNum() ? std::optional<int>(intOf(v)) : std::nullopt;
  };
  switch (n) {
    case 1:
      w.flags = v.str();
      return true;
    case 2:
      w.top = intOf(v);
      return true;
    case 3:
      w.left = intOf(v);
      return true;
    case 4:
      w.bottom = intOf(v);
      return true;
    case 5:
      w.right = intOf(v);
      return true;
    case 6:
      w.title = v.isText() ? std::optional<std::string>(v.str()) : std::nullopt;
      return true;
    case 7:
      w.palette = v;
      return true;
    case 8:
      w.colourSlot = intOf(v);
      return true;
    case 9:
      w.cursorShape = intOf(v);
      return true;
    case 10:
      w.exitKeys = keysOf(v);
      return true;
    case 11:
      w.funcKeys = keysOf(v);
      return true;
    case 12:
      w.kindData = v;
      return true;
    case 13:
      w.kindInOut = v;
      return true;
    case 14:
      w.kindState = v;
      return true;
    case 15:
      optInt(w.savedRow);
      return true;
    case 16:
      optInt(w.savedCol);
      return true;
    case 17:
      w.clientRow = intOf(v);
      return true;
    case 18:
      w.clientCol = intOf(v);
      return true;
    case 19:
      // Nil removes the device. The word must be exactly PRINTER; other text selects the screen.
      if (v.isNil())
        w.restoreDevice.reset();
      else
        w.restoreDevice = v.str() == "PRINTER" ? Device::Printer : Device::Screen;
      return true;
    // With a saved image of 160 bytes, a new text of 160 bytes is stored as an image again, while
    // one of 20 bytes becomes a help text. When no image is held, text of whatever length becomes
    // a help text.
    case 21:
      // A saved row image keeps being one when the text has its length.
      if (v.isNil())
        w.bottomLine = std::monostate{};
      else if (const auto* img = std::get_if<SavedRow>(&w.bottomLine);
               img && img->image.size() == v.str().size())
        w.bottomLine = SavedRow{v.str()};
      else
        w.bottomLine = v.str();
      return true;
    case 24:
      w.paletteNo = v.isNum() ? intOf(v) : 0;
      return true;
    case 25:
      w.lastKey = v.isNum() ? intOf(v) : 0;
      return true;
    case 26:
      w.funcKeysAllowed = v.isLogical() ? std::optional<bool>(v.logical()) : std::nullopt;
      return true;
    case 27:
      setHook(w, &Window::frame, v, &frameHookOf);
      return true;
    case 28:
      setHook(w, &Window::layout, v, &windowHookOf);
      return true;
    case 29:
      setHook(w, &Window::postDraw, v, &windowHookOf);
      return true;
    case 30:
      setHook(w, &Window::onActivate, v, &windowHookOf);
      return true;
    case 31:
      setHook(w, &Window::run, v, &runHookOf);
      return true;
    case 32:
      setHook(w, &Window::onDeactivate, v, &windowHookOf);
      return true;
    case 33:
      setHook(w, &Window::onDestroy, v, &windowHookOf);
      return true;
    case 34:
      // A value that is neither nil nor an array leaves an empty zone list, not an absent one.
      if (v.isNil())
        w.zones.reset();
      else
        w.zones = zonesOf(v);
      return true;
    case 35:
      w.handOver = v.str();
      return true;
    case 36:
      w.finishCheck = v;
      return true;
    default:
      return false;  // 20, 22, 23 and numbers outside 1..36
  }
}

}  // namespace qv::ui
