// The free-text window of a document edited with its header (receipts,
// outgoing documents): a memo pane of a multi-window whose text lives in a
// buffer variable, saved with the header when the window is left.
//
// Layer: entity, over the toolkit's memo window.
//
// Tab and Shift Tab leave it (their help texts given); F10 runs the given
// action. Leaving it editable with a changed text: a text longer than the
// width of a character field is refused ("Text liber prea lung. Reluati !")
// and the text read again; else the variable takes the text and the save
// runs: refused, the text is read again; abandoned, the dialog ends.
//
// Contents: TextPane, textPane.
#pragma once

#include <functional>
#include <string>

#include "entity/record/record_protocol.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

struct TextPane {
  std::string var;  // the buffer variable holding the text
  int width = 0;    // a character field's width; 0: a memo
  bool editable = true;
  std::string tabHelp, shiftTabHelp, f10Help;
  std::function<void()> f10;
  std::function<Outcome()> save;  // the header saved with the new text
};

ui::WindowRef textPane(Runtime& rt, int top, int rows, TextPane pane);

}  // namespace qv::entity
