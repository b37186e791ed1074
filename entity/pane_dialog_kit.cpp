// What the documents' dialogs of panes share. See pane_dialog_kit.h.
//
// Layer: entity.
#include "entity/pane_dialog_kit.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "core/by_name.h"
#include "core/shutdown.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/term/keys.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::entity {
namespace {

// The four exit keys share this result. The header's run tells them apart afterwards by the
// window's last key.
Value keep(ui::Toolkit&, const ui::KeyCall&) {
  return Value::logical(true);
}

}  // namespace

ui::WindowRef headerPane(const std::shared_ptr<PaneDialog>& d, HeaderSteps steps) {
  ui::Toolkit& tk = *toolkitOf(d->rt);
  ui::WindowRef form = getsEntity(d->rt, d->def, {d->op, false, 1, ""});
  tk.setExitKey(form.get(),
                {key::Enter, "Enter      - Salt la text (numai pe ultimul cimp)", keep});
  tk.setExitKey(form.get(), {key::Tab, "Tab        - Salt la text liber", keep});
  tk.setExitKey(form.get(), {key::ShiftTab, "Shift Tab  - Salt la rinduri de factura", keep});
  tk.setExitKey(form.get(), {key::ctrl('W'), "Ctrl W     - Terminare", keep});
  if (steps.install) steps.install(*form);
  // The run holds the shared state, so the state lives as long as the window. The operation is
  // read from it on each turn, so a read after the first save uses 'E'.
  form->run = [d, steps = std::move(steps)](ui::Toolkit&, ui::Window& w) {
    auto leave = [&steps] {
      if (steps.leave) steps.leave();
    };
    if (steps.enter) steps.enter(w);
    for (;;) {
      if (!readWithHook(d->rt, d->def, w, {d->op, false, 1, ""})) {
        leave();
        return Value::logical(false);
      }
      // The save may run other input on this window, so the key that left the form is kept now and
      // put back after a successful save.
      const int k = w.lastKey;
      if (steps.beforeSave) steps.beforeSave();
      // Unlike the other steps, the save is called without a test and must be set.
      const Outcome o = steps.save(w);
      // A refusal reads the form again; anything else unsaved ends the dialog.
      if (o == Outcome::Refused) continue;
      leave();
      if (o != Outcome::Saved) return Value::logical(false);
      w.lastKey = k;
      // Ctrl W saves and then returns false, as the unsaved endings do. The other keys return
      // true.
      return Value::logical(k != key::ctrl('W'));
    }
  };
  return form;
}

void lockField(ui::Window& form, const std::string& var) {
  // Items that are not fields are passed over. Each field with this name is locked, not just the
  // first.
  if (auto* items = ui::formItems(form))
    for (ui::FormItem& item : *items)
      if (auto* g = std::get_if<ui::GetRef>(&item); g && (*g)->name() == var)
        (*g)->cargo.status = ui::kGetLocked;
}

void shiftUp(ui::Window& w, int rows) {
  if (rows <= 0) return;
  // The three rows move together, which keeps the height: with rows 3, a window from 10 to 20
  // stands from 7 to 17.
  w.top -= rows;
  w.bottom -= rows;
  w.clientRow -= rows;
}

int freeTextWidth(Runtime& rt, const char* alias, const char* field,
                  const std::string& structureError) {
  table::Table* t = rundata::area(rt, alias);
  // h_End does not come back, so below this line the table and the field exist. Field positions
  // count from 1, with 0 for none.
  if (!t || !t->fieldPos(field)) h_End(rt, 1, structureError);
  const table::FieldDesc& f = t->fields()[static_cast<std::size_t>(t->fieldPos(field) - 1)];
  return f.type == 'C' ? f.width : 0;
}

ui::WindowRef rowsPane(Runtime& rt, const char* name, int top, int least,
                       std::function<void(ui::Toolkit&, ui::Window&)> enter) {
  ui::Toolkit& tk = *toolkitOf(rt);
  // Looked up first, because the call below requires the name to exist.
  if (!rt.registry().find(name)) return nullptr;
  // With last row 24 and least 8, a top of 18 becomes 16 and a top of 12 stays.
  ui::WindowRef rows =
      ui::windowOf(callByNameRequired(rt, name, {Value::num(std::min(top, tk.maxRow() - least))}));
  if (!rows) return nullptr;
  // The window's own run is kept inside the new one. Without it the pane returns false after the
  // enter step.
  rows->run = [enter = std::move(enter), own = rows->run](ui::Toolkit& k, ui::Window& w) {
    if (enter) enter(k, w);
    return own ? own(k, w) : Value::logical(false);
  };
  return rows;
}

}  // namespace qv::entity
