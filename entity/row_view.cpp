// The view of one row. See row_view.h.
//
// Layer: entity.
#include "entity/row_view.h"

#include <optional>

#include "platform/term/keys.h"
#include "ui/toolkit/optionbox.h"

namespace qv::entity {

// Shows the table's current row in a popup, built afresh by view on each pass, and moves one row
// when PgDn or PgUp closes it. Leaving any other way ends the loop.
bool stepRowView(ui::Toolkit& tk, table::Table& t, const std::function<RowView()>& view,
                 const std::string& nextHelp, const std::string& previousHelp) {
  for (;;) {
    RowView shown = view();
    auto w = ui::newOptions(tk, "", std::nullopt, std::nullopt, shown.title, Value::chr("POPUP"),
                            std::move(shown.lines), {" Revenire "}, 1);
    int move = 0;
    auto step = [&move](int by) {
      return [&move, by](ui::Toolkit&, const ui::KeyCall&) {
        move = by;
        return Value::logical(false);
      };
    };
    tk.setExitKey(w.get(), ui::Key{key::PgDn, nextHelp, step(1)});
    tk.setExitKey(w.get(), ui::Key{key::PgUp, previousHelp, step(-1)});
    (void)tk.popupWindow(w);
    if (move == 0) return true;
    (void)t.skip(move);
    // Stepping past the last row returns to it, so the same row is shown again; the first row
    // works likewise.
    if (t.eof()) (void)t.goBottom();
    if (t.bof()) (void)t.goTop();
  }
}

}  // namespace qv::entity
