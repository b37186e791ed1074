// What the entity screens share: the operation scope (X_OPER and the buffer
// private for one run), the browse columns of a definition, the F1 calls by
// registry name, the messages of the protocol's results.
//
// Layer: entity (internal to the screens).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "entity/record/record_protocol.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// A frame of the run with X_OPER and the buffer declared private in it.
class OperationScope {
 public:
  OperationScope(Runtime& rt, const EntityDef& def, char op);

 private:
  Runtime::Frame frame_;
};

ui::Toolkit* toolkitOf(Runtime& rt);

// The definition's columns, or, when it names none, one per field of the
// table before NB_UPD (headed by the field name, as wide as the field).
std::vector<BrowseColumn> columnsOf(const EntityDef& def, table::Table& t);
// The columns of a layout (1-based; 0 or past the end: every column), for
// a screen `screen` columns wide.
std::vector<BrowseColumn> layoutColumns(const EntityDef& def, table::Table& t, int layout,
                                        int screen = 80);
// Whether layout n (1-based) is offered over the table: its field needs
// met, and a layout of supplementary fields only when the table has some.
bool layoutOffered(const EntityDef& def, table::Table& t, int n);
// One column per supplementary field of the table (none when it has none).
std::vector<BrowseColumn> supplementaryColumns(table::Table& t);
ui::FColumn browseColumn(Runtime& rt, table::Table& t, const BrowseColumn& c);

// Calls a pick list by registry name with (top, left, bottom, lEnter); a
// name not registered beeps.
void callHelp(Runtime& rt, const std::string& name, int top, int left, int bottom, bool enter);
// Tells the user about a refused save (and waits for a key, as the
// protocol's messages do).
void tell(Runtime& rt, const Result& r);
// "D" / "N" question with the answer preset; true for "D".
bool ask(Runtime& rt, const std::string& question, const std::string& preset);
// The user commands "A"/"O" + alias (F10 of record windows and browses).
void userOperations(Runtime& rt, const EntityDef& def, char letter);
// F3 "Consultare stare firma" of a document: the firm-status command
// (HCIF) with HCIF_CIF the fiscal code of firm `code` and HCIF_DATA `day`,
// both cleared after it; false (a beep) when no such firm.
bool firmStatus(Runtime& rt, const std::string& code, Date day);

// The definition's further browse keys of browse `w` (only those asked for
// in pick lists when `pickList`), on `on` (the browse itself, or the menu bar
// heading it on a table screen).
void installBrowseKeys(Runtime& rt, const EntityDef& def, ui::Toolkit& tk, ui::Window& w,
                       bool pickList, ui::Window* on = nullptr);

// The browse of the table screen running now for the entity (null outside it).
ui::Window*& currentBrowse(Runtime& rt, const EntityDef& def);

}  // namespace qv::entity
