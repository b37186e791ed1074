// The free-text window of a document. See text_pane.h.
//
// Layer: entity.
#include "entity/text_pane.h"

#include <memory>

#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "platform/term/keys.h"
#include "ui/memo/memoedit.h"

namespace qv::entity {

// Opens a memo window on the text of a variable and wraps its run so that leaving it can store and
// save the text. The exit keys only note the pressed key in a cell shared with the wrapper, which
// reads it once the memo's own run has returned. A refused text or save goes round the loop into
// the memo again; an accepted one leaves with the noted key.
ui::WindowRef textPane(Runtime& rt, int top, int rows, TextPane pane) {
  ui::Toolkit& tk = *toolkitOf(rt);
  const Value now = rt.getVar(pane.var);
  ui::MemoSettings s;
  s.mode = pane.editable ? 'E' : 'V';
  ui::WindowRef memo =
      ui::newMemo(tk, "", top, 0, top + rows - 1, tk.maxCol(), std::string("Text liber"), Value(),
                  now.isText() ? now.str() : std::string(), s);
  auto left = std::make_shared<int>(0);
  auto leave = [left](int k) {
    return [left, k](ui::Toolkit&, const ui::KeyCall&) {
      *left = k;
      return Value::logical(true);
    };
  };
  tk.setExitKey(memo.get(), {key::Tab, pane.tabHelp, leave(key::Tab)});
  tk.setExitKey(memo.get(), {key::ShiftTab, pane.shiftTabHelp, leave(key::ShiftTab)});
  if (pane.f10)
    tk.setFuncKey(memo.get(),
                  {key::F10, pane.f10Help, [f10 = pane.f10](ui::Toolkit&, const ui::KeyCall&) {
                     f10();
                     return Value();
                   }});
  // own is copied before the assignment replaces run, so the loop calls the memo's original run
  // and not itself.
  memo->run = [&rt, left, pane, own = memo->run](ui::Toolkit& k, ui::Window& w) {
    for (;;) {
      *left = 0;
      const Value v = own ? own(k, w) : Value::logical(false);
      const bool kept = v.isLogical() && v.logical();
      // When the memo answers false and no exit key was noted, the edit is dropped unchecked.
      if (pane.editable && (kept || *left)) {
        const std::string text = ui::memoText(w);
        if (pane.width > 0 && static_cast<int>(text.size()) > pane.width) {
          rundata::sayError(rt, "Text liber prea lung. Reluati !");
          continue;
        }
        const Value was = rt.getVar(pane.var);
        if (text != (was.isText() ? was.str() : std::string())) {
          rt.setVar(pane.var, Value::chr(text));
          // The variable is set first so that save can read the new text from it.
          const Outcome o = pane.save ? pane.save() : Outcome::Saved;
          if (o == Outcome::Refused) continue;
          if (o != Outcome::Saved) return Value::logical(false);
        }
      }
      if (*left) {
        w.lastKey = *left;
        return Value::logical(true);
      }
      return Value::logical(false);
    }
  };
  return memo;
}

}  // namespace qv::entity
