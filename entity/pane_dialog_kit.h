// What the documents' dialogs of panes share (a receipt or an outgoing
// document added or edited: the header form, the free text and the rows
// window run as one multi-window): the dialog's state, the header pane that
// saves when it is left, the rows window reached by registry name, the free
// text's field, and the moves of a pane not drawn yet.
//
// Layer: entity, over the template's form, the toolkit's multi-window and
// the registry; what each document saves and shows it gives as callbacks.
//
// The header pane: Enter on the last field "Salt la text (numai pe ultimul
// cimp)", Tab "Salt la text liber", Shift Tab "Salt la rinduri de factura",
// Ctrl W "Terminare"; leaving it by any of them runs the save: refused, the
// form is read again; anything else unsaved ends the dialog, as Esc does.
//
// Guarantees:
//  1. The header's `leave` step runs whenever its run ends, once per `enter`.
//  2. Without the rows window's registry name there is no rows pane.
//
// Contents: PanesRun, PaneDialog, HeaderSteps, headerPane, lockField,
//           shiftUp, freeTextWidth, rowsPane.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "entity/record/entity_def.h"
#include "entity/record/record_protocol.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

struct PanesRun {
  bool saved = false;        // the header was saved at least once
  std::uint32_t record = 0;  // the document's record then
};

// What the panes share while the dialog runs.
struct PaneDialog {
  Runtime& rt;
  const EntityDef& def;
  char op;  // 'A' until the first save, then 'E'
  PanesRun out;
};

// What the header pane does besides reading and saving.
struct HeaderSteps {
  std::function<void(ui::Window&)> install;  // more keys, once, when built
  std::function<void(ui::Window&)> enter;    // each time its run begins
  std::function<void()> leave;               // each time its run ends
  std::function<void()> beforeSave;          // after a read, before the save
  // The save of the header read from `form`.
  std::function<Outcome(ui::Window& form)> save;
};

// The header form of the dialog, run as a pane.
ui::WindowRef headerPane(const std::shared_ptr<PaneDialog>& d, HeaderSteps steps);

// Locks the field of `form` whose buffer name is `var`.
void lockField(ui::Window& form, const std::string& var);
// A window not drawn yet moved up by `rows` (its items follow its client
// area); nothing for 0 or less.
void shiftUp(ui::Window& w, int rows);

// The free text's field of `alias`: its width when a character field, 0 for
// a memo; a table without it ends the program with `structureError`.
int freeTextWidth(Runtime& rt, const char* alias, const char* field,
                  const std::string& structureError);

// The rows window of registry name `name` from row `top` (at most the
// screen's last rows but `least`), null without it (guarantee 2); `enter`
// runs each time the pane is entered, before the window's own run.
ui::WindowRef rowsPane(Runtime& rt, const char* name, int top, int least,
                       std::function<void(ui::Toolkit&, ui::Window&)> enter);

}  // namespace qv::entity
