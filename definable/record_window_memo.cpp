// The memo window of a record window (see record_window_memo.h).
#include "definable/record_window_memo.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "definable/descriptors.h"
#include "definable/field_vars.h"
#include "definable/record_window_form.h"
#include "platform/term/keys.h"
#include "platform/value/text.h"
#include "ui/memo/memoedit.h"

namespace qv::definable {
namespace {

constexpr char kF6Help[] = "F6         - Marire/micsorare fereastra";
constexpr char kEnterEnd[] = "Enter      - Terminare";

}  // namespace

MemoPane::MemoPane(Runtime& rt, ui::Toolkit& tk, const std::string& number, char mode)
    : rt_(rt), tk_(tk), mode_(mode) {
  const Value memo = memoField(rt, number);
  if (memo.isNil()) return;
  const std::string marks = dtext(memo, dFormMarks);
  const int n = std::atoi(number.c_str());
  const char mark =
      n >= 1 && n <= static_cast<int>(marks.size()) ? marks[static_cast<std::size_t>(n - 1)] : ' ';
  edits_ = (mode == 'E' || mode == 'A') && mark != 'X' && mark != ' ';
  height_ = std::max(3, dnum(memo, dDec) + 2);
  var_ = varName(memo);
  label_ = trimBlanks(dtext(memo, dFormLabel));
  const Value text = rt.getVar(var_);
  draw(false, text.isText() ? text.str() : "");
}

MemoPane::~MemoPane() {
  remove();
}

void MemoPane::remove() {
  if (w_ && w_->state == ui::WindowState::Drawn) tk_.destroyWindow(w_);
  w_.reset();
}

void MemoPane::draw(bool full, const std::string& text) {
  remove();
  ui::MemoSettings s;
  s.mode = edits_ ? 'E' : 'V';
  if (paging_) s.bottomLine = kPagingHint;
  const int top = full ? 1 : tk_.maxRow() - height_;
  const bool titled = full || height_ >= 8;
  w_ = ui::newMemo(tk_, "", top, 0, tk_.maxRow() - 1, tk_.maxCol(),
                   titled ? std::optional<std::string>(label_) : std::nullopt, Value(), text, s);
  tk_.createWindow(w_);
}

bool MemoPane::run(bool paging) {
  pagingKey_ = 0;
  if (!present()) return true;
  bool full = false;
  if (paging && !paging_) {
    paging_ = true;
    draw(full, ui::memoText(*w_));
  }
  for (;;) {
    // The next or previous record of the browse: the key noted, the memo
    // ended as with Ctrl-W (nothing is edited in a view).
    if (paging)
      for (int k : {key::PgDn, key::PgUp})
        tk_.setFuncKey(w_.get(), ui::Key{k, "", [this, k](ui::Toolkit& tk, const ui::KeyCall&) {
                                           pagingKey_ = k;
                                           tk.term().stuff(key::ctrl('W'));
                                           return Value();
                                         }});
    auto switched = std::make_shared<bool>(false);
    // F6 ends the run keeping the text typed so far (a key of the window:
    // it goes before the program's own F6); the window is drawn again at
    // the other size.
    tk_.setFuncKey(w_.get(),
                   ui::Key{key::F6, kF6Help, [switched](ui::Toolkit& tk, const ui::KeyCall&) {
                             *switched = true;
                             tk.term().stuff(key::ctrl('W'));
                             return Value();
                           }});
    // Delete: Enter ends the memo and the question follows.
    if (mode_ == 'D')
      tk_.setExitKey(w_.get(), ui::Key{key::Enter, kEnterEnd, [](ui::Toolkit&, const ui::KeyCall&) {
                                         return Value::logical(true);
                                       }});
    const Value r = tk_.execWindow(w_);
    if (*switched) {
      full = !full;
      draw(full, ui::memoText(*w_));
      continue;
    }
    const bool kept = r.isLogical() && r.logical();
    if (edits_ && kept) rt_.setVar(var_, Value::chr(ui::memoText(*w_)));
    return !edits_ || kept;
  }
}

}  // namespace qv::definable
