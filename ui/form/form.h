// Form windows (kind g): labels and fields read by the toolkit's own read
// loop, with field statuses, validation, dependents and the finish check.
//
// Layer: ui, over window/toolkit and field_input. Item coordinates are
// relative to the client area; they are made absolute while the form is
// drawn.
// Guarantees:
//   1. A read can always be left with Esc, and it never spins without
//      reading a key: a refused finish whose fields cannot be entered waits
//      for the next key (Esc abandons).
//   2. Esc and the close box restore the value the current field had on
//      entry and answer false; the caller then discards its buffers.
//   3. The form finishes only when no enterable field is unfilled or in
//      error and the finish check (slot 36) agrees.
//   4. Reads nest: each saves and restores the outer read's state.
//      The read state and settings are the toolkit's (its store): two
//      toolkits in one process share none of them.
//   5. Slot 13 {field to start on} and slot 14 {next field to read} live in
//      the window record (kindInOut, kindState), so formulas set them by
//      number.
//   6. The finish check is the C++ check given to newGetWindow (or
//      setFinishCheck) and the code block of slot 36 (Window::finishCheck),
//      called with the window; both must agree when both are set.
//   7. A field entered puts its error text, its help text (without a mouse)
//      or the message line the read found on the bottom row; a message a
//      check (a validation, the finish check) left there stays until the
//      next key, and the field's own line follows that key.
//
// Contents: SayItem FormItem, newGetWindow readForm (H_READ), setGetStatus,
// setNextGet, hValid valDate valRange valName, validateAsActive,
// refreshDependents (REFRESH) refreshingDependents,
// getActive setActive updated readExit readInsert readConfirm killRead
// setFormat, moveFormBy (GET_MOVE_RC), formGet, the calculator hook of F1.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/form/field_input.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

// SayItem: {row, column, text callback, picture or nothing}.
struct SayItem {
  int row = 0, col = 0;
  std::function<Value()> text;
  std::string picture;
};
using FormItem = std::variant<std::shared_ptr<SayItem>, GetRef>;

inline FormItem sayItem(int row, int col, std::string text, std::string picture = {}) {
  auto s = std::make_shared<SayItem>();
  s->row = row;
  s->col = col;
  s->text = [t = std::move(text)] { return Value::chr(t); };
  s->picture = std::move(picture);
  return s;
}

// The finish check of slot 36: true lets the form end.
using FinishCheck = std::function<bool(Toolkit&, Window&)>;

// H_NEWGETWINDOW: exit keys Esc (false), Enter on the last field, Ctrl-W
// and double click (true); Shift-F1 the form key help, F1 the field help.
WindowRef newGetWindow(Toolkit& tk, std::string flags, int top, int left, int bottom, int right,
                       std::optional<std::string> title, Value palette, std::vector<FormItem> items,
                       int start = 1, FinishCheck check = {});
std::vector<FormItem>* formItems(Window& w);
void setFinishCheck(Window& w, FinishCheck check);

// H_READ: the value of the exit key that ended the read.
Value readForm(Toolkit& tk, Window& w);

// H_SETGETSTATUS: returns the previous status; get null = the active field.
int setGetStatus(Toolkit& tk, Get* get, std::optional<int> status = std::nullopt,
                 bool noDisplay = false, bool force = false);
GetRef setNextGet(Toolkit& tk, const GetRef& get);

// Validation helpers for post-validation callbacks: a failed check puts
// its message on the active field of the toolkit in use (toolkit.h), the
// toolkit whose form reads.
bool hValid(bool condition, const std::string& message);
bool valDate(const Value& v);
bool valRange(const Value& low, const Value& high, const Value& v);
bool valName(const Value& v);

// The post-validation of g (which has one) with g the active field, so the
// error text its checks set lands on g; the active field is put back.
bool validateAsActive(Toolkit& tk, Get& g);

// REFRESH: redisplay and revalidate the dependents of a changed field.
void refreshDependents(Toolkit& tk, Get& get, Get& origin, bool& valid);
// True while REFRESH revalidates dependents: a check that moves other fields
// when the user changes its own tells a field shown again from one typed.
bool refreshingDependents(Toolkit& tk);

// Read settings and state, kept in the toolkit's store: each run has its
// own. The forms without a toolkit read those of the toolkit in use
// (toolkit.h), as the field callbacks, which receive only the field, call
// them; with no toolkit alive they set nothing and answer the defaults.
Get* getActive(Toolkit& tk);
Get* getActive();
// GETACTIVE with a field: the field the read takes as active from now on.
void setActive(Toolkit& tk, Get* g);
void setActive(Get* g);
bool updated(Toolkit& tk);
bool updated();
bool readExit(Toolkit& tk, std::optional<bool> on = std::nullopt);
bool readExit(std::optional<bool> on = std::nullopt);
bool readInsert(Toolkit& tk, std::optional<bool> on = std::nullopt);
bool readInsert(std::optional<bool> on = std::nullopt);
bool readConfirm(Toolkit& tk, std::optional<bool> on = std::nullopt);
bool readConfirm(std::optional<bool> on = std::nullopt);
void killRead(Toolkit& tk);
void killRead();
void setFormat(Toolkit& tk, std::function<void()> f);
void setFormat(std::function<void()> f);

// Shift-F1 of forms: the pages of exit keys, moves between fields (more
// than one field), editing keys and function keys; the page chosen last is
// offered first next time.
void formKeyHelp(Toolkit& tk, Window& w);

// GET_MOVE_RC: shift every field of a form. Dragging a form with the mouse
// moves its fields through it.
void moveFormBy(Window& w, int rows, int cols);
// The field item of form w that is g (null when g is not one of its fields).
GetRef formGet(Window& w, const Get* g);

// F1 on a numeric field without help: the calculator, when one is plugged
// into the toolkit (it hands its value back through the keyboard);
// otherwise a beep.
void setFormCalculator(Toolkit& tk, std::function<void(Toolkit&, Get&)> calc);

// Romanian texts of forms.
namespace text {
inline constexpr char kUnfilled[] = "Cimpuri necompletate sau eronate !  ESC - abandon";
inline constexpr char kEscAbandoned[] = "ESC apasat => Abandon";
inline constexpr char kBadDate[] = "Data eronata !  ESC - abandon";
inline constexpr char kNoName[] = "Lipseste denumirea !  ESC - abandon";
inline constexpr char kF1Field[] = "F1         - Ajutor: completare cimp";
inline constexpr char kEscForm[] = "Esc        - Abandonare";
inline constexpr char kEnterForm[] = "Enter      - Terminare (numai pe ultimul cimp)";
inline constexpr char kCtrlWForm[] = "Ctrl W     - Terminare";
inline constexpr char kDblClickForm[] = "DblClick   - Terminare";
}  // namespace text

}  // namespace qv::ui
