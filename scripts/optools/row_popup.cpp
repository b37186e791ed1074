// The F10 pop-up of a document's rows window. See row_popup.h.
//
// Layer: scripts.
#include "scripts/optools/row_popup.h"

#include <utility>

#include "entity/record/run_tables.h"
#include "ui/browse/browse.h"

namespace qv::scripts {

// Emptiness is settled once, here; the browse is not asked when the table is closed.
RowPopup::RowPopup(Runtime& rt, const char* alias, ui::Toolkit& k, const ui::KeyCall& call)
    : rt_(rt),
      alias_(alias),
      k_(k),
      call_(call),
      empty_(!rundata::area(rt, alias) || !ui::browseInfo(*call.window).record) {}

void RowPopup::operation(const char* text, ui::KeyAction run, bool needsRow) {
  if (needsRow && empty_) return;
  // The action holds `this` and reads the key call by reference, so both must outlive the pop-up.
  entries_.push_back({text, [this, run = std::move(run)] { (void)run(k_, call_); }});
}

void RowPopup::entry(const char* text, std::function<void()> run) {
  entries_.push_back({text, std::move(run)});
}

// Moves the entries out, so a RowPopup is good for one showing.
bool RowPopup::show(const std::string& title) {
  for (PopupEntry& e : userCommandEntries(rt_, "A", alias_, true)) entries_.push_back(std::move(e));
  return runOperationsPopup(k_, title, std::move(entries_));
}

}  // namespace qv::scripts
