// Touch windows (kind T): screens of large mouse targets for touch-screen
// work (buttons, labels, one-line edit fields and single-column lists) laid
// out at fixed rectangles described by the rows of a description table.
//
// Layer: ui, over the toolkit, form and list windows. The description
// table's formulas become callbacks through a compiler the caller gives (the
// run-time wrapper compiles them as blocks of wthis and othis).
// Guarantees:
//   1. A button runs its action only when its access callback agrees, by
//      click or by its hot key alike.
//   2. Keys typed go to the edit field and list keys to the list; mouse
//      moves and releases are ignored; any other key beeps.
//   3. Esc, the close box and the "Esc" button always leave the window.
//   4. Each key read waits 0.2 s first; when none comes the buttons are
//      drawn again, the one under the resting mouse highlighted. Clicks are
//      read one by one (no double clicks).
//
// Contents: TouchObject TouchType, readTouchDescr (HT_READTOUCHWDESCR),
// objectByName (HT_GETOBJBYNAME), newTouchWindow (H_NEWTOUCHW),
// touchObjects, repaintObjects (H_REPAINTOBJECTS), refreshObject, setActiveRow,
// valSnr (HT_VALSNR).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

enum class TouchType { Button, Edit, Grid, Label };

struct TouchObject;
// Access, action and validation callbacks: (window, object) -> true/false.
using TouchCallback = std::function<bool(Window&, TouchObject&)>;

struct TouchObject {
  std::string comp, name;
  TouchType type = TouchType::Button;
  int order = 0;
  std::vector<std::string> text;  // text lines; a list's rows
  bool locked = true, framed = true;
  int colour = 2;
  int top = 0, left = 0, bottom = 0, right = 0;  // relative to the client origin
  int hotKey = 0;
  std::string keyHelp;
  TouchCallback access, action, validate;
  std::string format = "@X";  // an edit field's picture
  Value value;                // an edit field's value
  std::string title;          // a list's title (its first text line)
  int activeRow = 0;          // a list's active row
  Value cargo;                // the caller's own data
  Value blocks[3];            // the access, action and validation formulas, as written
  bool numeric() const { return format.rfind("9", 0) == 0 || format.rfind("@9", 0) == 0; }
};

// HT_READTOUCHWDESCR over an open description table of `alias` (field names
// "S" + ALIAS + suffix): the used objects of window `window`, in table order.
// `compile` turns a formula text into a callback (empty text: none).
std::vector<TouchObject> readTouchDescr(
    table::Table& t, const std::string& alias, const std::string& window,
    const std::function<TouchCallback(const std::string&)>& compile);

struct TouchOptions {
  bool noFrame = false;
  std::function<void(Toolkit&)> calculator;  // the "Calc" button; none without
  bool globalKeys = true;
};

// H_NEWTOUCHW. Run it with popupWindow(): false when left with Esc.
WindowRef newTouchWindow(Toolkit& tk, std::string flags, std::optional<int> top,
                         std::optional<int> left, std::optional<int> bottom,
                         std::optional<int> right, std::optional<std::string> title, Value palette,
                         std::vector<TouchObject> objects, TouchOptions options = {});
std::vector<TouchObject>* touchObjects(Window& w);
// HT_GETOBJBYNAME: by component name, or by hot key when key != 0.
TouchObject* objectByName(Window& w, const std::string& comp, int key = 0);
// H_REPAINTOBJECTS: every button drawn again; with hover, the one under the
// mouse in colour 3.
void repaintObjects(Toolkit& tk, Window& w, bool hover);
// An object drawn again after a script changed it; an edit field first
// reads its value again.
void refreshObject(Toolkit& tk, Window& w, TouchObject& o);
// A list's active row set (nActiv): stored, drawn and the action run.
void setActiveRow(Toolkit& tk, Window& w, TouchObject& o, int row);

// HT_VALSNR: "" when valid, else the message. A text without a digit but
// with a sign or a point ("-", ".") is no number; an empty one reads as 0.
std::string valSnr(const std::string& text, int intDigits, int decimals, bool notZero,
                   bool notNegative);

namespace text {
inline constexpr char kEscTouch[] = "Esc        - Revenire";
inline constexpr char kTouchKeysTitle[] = "Taste de operare ale ferestrei tactile";
inline constexpr char kTouchWindow[] = "Fereastra tactila";
inline constexpr char kTouchEditTitle[] = "Taste de editare si navigare ale ferestrei tactile";
inline constexpr char kBadNumber[] = "Numar invalid!";
inline constexpr char kNegative[] = "Numar<0!";
inline constexpr char kZero[] = "Numar=0!";
inline constexpr char kTooManyDecimals[] = "Numar cu prea multe zecimale!";
inline constexpr char kTooLarge[] = "Numar prea mare!";
}  // namespace text

}  // namespace qv::ui
