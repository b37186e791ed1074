// What the windows over a table's rows share (the entity template's record
// windows, invoice rows, stock lots): the frame of one operation with the
// table's work area selected, a form shown while a scope lasts, the yes/no
// question, and PgDn and PgUp in the view of a record opened from its
// browse: the view is left with the key, the browse moves one record on or
// back and the caller shows the record it reached. The rows window of a
// document (invoice rows, receipt lots) below its header: what it offers,
// its window with the keys that leave it, and its operations' keys.
//
// Layer: entity, over the toolkit's windows and browse moves.
//
// Guarantees:
//  1. An operation's frame gives the caller back its selected work area.
//  2. At either end of the browse, or on any other key, pageBrowse moves
//     nothing and answers 0: the view ends.
//
//  3. A row operation's key leaves the window on the record it reached, or
//     draws it again when that record is gone.
//
// Contents: RowOperationFrame, FormScope, askYes, kPagingHelp, pageBrowse,
//           RowOffer, rowOffer, rowsWindow, rowOperation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// A frame of the run named frameName with X_OPER (op) private, what declare
// declares, and alias's work area selected; the caller's area selected again
// when it ends (guarantee 1).
class RowOperationFrame {
 public:
  RowOperationFrame(Runtime& rt, const std::string& frameName, char op, const char* alias,
                    const std::function<void()>& declare);
  ~RowOperationFrame();
  RowOperationFrame(const RowOperationFrame&) = delete;
  RowOperationFrame& operator=(const RowOperationFrame&) = delete;

 private:
  Runtime& rt_;
  Runtime::Frame frame_;
  int caller_ = 0;
};

// Shows a form, active, until the scope ends (the window active before is
// active again).
struct FormScope {
  ui::WindowRef w;
  ui::WindowScope scope;
  FormScope(ui::Toolkit& tk, ui::WindowRef form) : w(std::move(form)), scope(tk, w) {}
};

// The question with "D" proposed: true when answered "D".
bool askYes(ui::Toolkit& tk, const std::string& question);

// The help line of a view that pages.
inline constexpr char kPagingHelp[] = "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire";

// After a view left with key: the record browse moved to (PgDn one on, PgUp
// one back, the window stabilised); 0 without a browse, on another key or
// at either end (guarantee 2).
std::uint32_t pageBrowse(ui::Toolkit& tk, ui::Window* browse, int key);

// What a document's rows window offers: the view only, the view and the
// edit, or every operation.
enum class RowOffer { View, ViewEdit, All };
// From X_OPER: an add, or an edit of an `open` document, offers all; an
// edit `editable` still, the view and the edit; anything else the view.
RowOffer rowOffer(Runtime& rt, bool open, bool editable);

// The rows window over `t` titled `title` from row `firstRow` to the foot of
// the screen, in index `order`: Enter and Esc "Revenire" leave the dialog,
// Tab and Shift Tab (helps given) go on to the other panes.
ui::WindowRef rowsWindow(ui::Toolkit& tk, int firstRow, const std::string& title,
                         std::vector<ui::FColumn> cols, table::Table& t, int order,
                         const std::string& tabHelp, const std::string& shiftTabHelp);

// A key running an operation on rows window `w` over `alias`: with `onRow`
// the window's row is made current first (none: a beep); the hidden first
// column's filter takes `scope()` (a document saved meanwhile has its number
// now); `act` answers the record it reached (0: the row it began on), where
// the window then stands (guarantee 3).
ui::KeyAction rowOperation(Runtime& rt, ui::Window* w, const char* alias, bool onRow,
                           std::function<std::string()> scope, std::function<std::uint32_t()> act);

}  // namespace qv::entity
