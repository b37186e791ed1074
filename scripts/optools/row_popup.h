// The F10 pop-up of a document's rows window (invoice rows, receipt lots):
// the operations its offer allows, the views the document adds, then the
// user operations "A" + the rows table's alias after a separator.
//
// Layer: scripts, over the toolkit's pull-downs and the command store.
//
// Guarantees:
//  1. An operation that needs a row is left out while the window shows
//     none (or its table is closed).
//  2. A chosen operation runs as its key does, on the same window.
//
// Contents: RowPopup.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "scripts/optools/menu.h"
#include "ui/toolkit/window.h"

namespace qv::scripts {

class RowPopup {
 public:
  // The pop-up of the key call `call` on the window over `alias`.
  RowPopup(Runtime& rt, const char* alias, ui::Toolkit& k, const ui::KeyCall& call);
  // Whether the window shows no row.
  bool empty() const { return empty_; }
  // An entry running `run` as its key would (guarantees 1 and 2).
  void operation(const char* text, ui::KeyAction run, bool needsRow);
  void entry(const char* text, std::function<void()> run);
  // "Operatii/" + the title, with the user operations last; false when
  // abandoned.
  bool show(const std::string& title);

 private:
  Runtime& rt_;
  std::string alias_;
  ui::Toolkit& k_;
  const ui::KeyCall& call_;
  bool empty_;
  std::vector<PopupEntry> entries_;
};

}  // namespace qv::scripts
