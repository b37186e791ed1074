// What the windows over a table's rows share (the entity template's record
// windows, invoice rows, stock lots): the frame of one operation with the
// table's work area selected, a form shown while a scope lasts, the yes/no
// question, and PgDn and PgUp in the view of a record opened from its
// browse: the view is left with the key, the browse moves one record on or
// back and the caller shows the record it reached.
//
// Layer: entity, over the toolkit's windows and browse moves.
//
// Guarantees:
//  1. An operation's frame gives the caller back its selected work area.
//  2. At either end of the browse, or on any other key, pageBrowse moves
//     nothing and answers 0: the view ends.
//
// Contents: RowOperationFrame, FormScope, askYes, kPagingHelp, pageBrowse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/formula/runtime.h"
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

}  // namespace qv::entity
