// The window record and its key and mouse-zone records.
//
// Layer: ui. Every screen of the system is a Window: a rectangle, a title, a
// palette, two key tables, mouse zones and hook callbacks. The kinds (menu,
// browse, form, message ...) fill the kind data and hooks; the life cycle
// lives in Toolkit. Fields carry the numbers of the record's slots.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/value/value.h"

namespace qv::ui {

class Toolkit;
struct Window;
using WindowRef = std::shared_ptr<Window>;

// What a key action is called with: the window whose key it is, the calling
// routine and line, and the field being edited.
struct KeyCall {
  Window* window = nullptr;
  std::string routine;
  int line = 0;
  std::string field;
};
using KeyAction = std::function<Value(Toolkit&, const KeyCall&)>;

// h_Key: slots 1 code, 2 help text, 3 action.
struct Key {
  int code = 0;
  std::string help;
  KeyAction action;
  bool empty() const { return code == 0 && help.empty() && !action; }
};

// h_MouseZone: slots 1 identifier, 2-5 rectangle (inclusive), 6 value or
// button text, 7 active.
struct MouseZone {
  std::string id;
  int top = 0, left = 0, bottom = 0, right = 0;
  Value value;
  bool active = true;
};

enum class WindowState { Defined = 1, Active = 2, Drawn = 3 };
enum class Device { Screen, Printer };

using WindowHook = std::function<void(Toolkit&, Window&)>;
using RunHook = std::function<Value(Toolkit&, Window&)>;
// Slot 27: (window, frame string, tee set, tee set).
using FrameHook =
    std::function<void(Toolkit&, Window&, std::string_view, std::string_view, std::string_view)>;

// Slot 21: nothing, a saved image of row MaxRow, or a help text to show there.
struct SavedRow {
  std::string image;
};
using BottomLine = std::variant<std::monostate, SavedRow, std::string>;

struct Window : std::enable_shared_from_this<Window> {
  std::string flags;                             // 1
  int top = 0, left = 0, bottom = 0, right = 0;  // 2-5
  std::optional<std::string> title;              // 6
  Value palette;                                 // 7: number, name, "*" or nothing
  int colourSlot = 2;                            // 8
  int cursorShape = 0;                           // 9
  std::vector<Key> exitKeys;                     // 10
  std::vector<Key> funcKeys;                     // 11
  Value kindData, kindInOut, kindState;          // 12, 13, 14
  std::optional<int> savedRow, savedCol;         // 15, 16
  int clientRow = 0, clientCol = 0;              // 17, 18
  std::optional<Device> restoreDevice;           // 19
  std::string image;                             // 20: the area under the window
  int imageTop = 0, imageLeft = 0, imageBottom = -1, imageRight = -1;  // its rectangle
  BottomLine bottomLine;                                               // 21
  std::weak_ptr<Window> parent;                                        // 22
  WindowState state = WindowState::Defined;                            // 23
  int paletteNo = 0;                                                   // 24
  int lastKey = 0;                                                     // 25
  std::optional<bool> funcKeysAllowed;          // 26: false refuses function keys
  FrameHook frame;                              // 27: empty = no frame
  WindowHook layout, postDraw, onActivate;      // 28, 29, 30
  RunHook run;                                  // 31
  WindowHook onDeactivate, onDestroy;           // 32, 33
  std::optional<std::vector<MouseZone>> zones;  // 34
  std::string handOver;                         // 35: "", "A" or "E"
  Value finishCheck;                            // 36
  std::weak_ptr<ObjectData> handle;             // the object formulas hold for it
  // Its place on the screen. `home` is the place its owner gave it and
  // the screen's last row and column then; `given` the place the screen's
  // size last gave it. A resize, or a drawing again after the screen
  // changed size meanwhile, places it from home (never from a place an
  // earlier size rounded), so back at the owner's size it is where the
  // owner put it; a place differing from `given` is the owner's new home.
  struct Place {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Place&) const = default;
  };
  Place home, given;
  int homeMaxRow = -1, homeMaxCol = -1;
  Place place() const { return {top, left, bottom, right}; }
  // The state its kind keeps beside it, held weakly (window_states.h).
  std::vector<std::pair<std::type_index, std::weak_ptr<void>>> kindStates;

  bool has(char flag) const { return flags.find(flag) != std::string::npos; }
  bool framed() const { return static_cast<bool>(frame); }
};

}  // namespace qv::ui
