// The memo window of a record window (SAL_MEMO): the window's first memo
// field, drawn in the bottom lines under the form while the form is read,
// then viewed or edited; F6 switches it to the full screen and back.
//
// Layer: definable (subsystem 13), over the toolkit's memo windows.
//
// Guarantees:
//   1. Edited (edit and add, a mark other than "X") its text goes back into
//      the field variable only when kept with Ctrl-W; Esc leaves the
//      variable as it was, whatever was typed before an F6 switch.
//   2. In delete mode Enter ends the memo (the question follows); in a view
//      paging the browse PgDn / PgUp end it, and its key line says so.
//   3. The window is off the screen when the pane ends, on every path.
//
// Contents: kPagingHint, MemoPane.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::definable {

// The hint of a view that pages through the browse's records.
inline constexpr char kPagingHint[] = "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire";

class MemoPane {
 public:
  // The memo of window `number` drawn (nothing when it has none); mode
  // 'V', 'E', 'A' or 'D'.
  MemoPane(Runtime& rt, ui::Toolkit& tk, const std::string& number, char mode);
  ~MemoPane();
  MemoPane(const MemoPane&) = delete;
  MemoPane& operator=(const MemoPane&) = delete;

  bool present() const { return !var_.empty(); }
  // Runs the window until Ctrl-W or Esc; true unless abandoned with Esc
  // (true when there is no memo). With `paging` (a view called from the
  // browse) PgDn and PgUp end it too: pagingKey() tells which.
  bool run(bool paging = false);
  int pagingKey() const { return pagingKey_; }

 private:
  void draw(bool full, const std::string& text);
  void remove();

  Runtime& rt_;
  ui::Toolkit& tk_;
  std::string var_, label_;
  char mode_;
  int height_ = 0;
  int pagingKey_ = 0;
  bool edits_ = false;
  bool paging_ = false;  // its key line tells PgDn / PgUp
  ui::WindowRef w_;
};

}  // namespace qv::definable
