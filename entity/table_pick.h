// A pick list over a table of a business entity: the browse of chosen
// columns over the rows a filter keeps, started where the caller asks (or
// on the value of the field being read), handing the chosen row's code
// back to the calling field (followed by Enter unless the confirm mode is
// on); Esc returns without; Alt V views the row; F10 the operations.
//
// Layer: entity, over the toolkit's browse windows.
//
// Guarantees: the table's order, filter and record come back as they were,
// and the caller's work area is selected again.
//
// Contents: TablePick, pickFromTable.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::entity {

struct TablePick {
  std::string alias, frame;  // the table, the run's frame name ("HLP_TRAN")
  std::string title;         // of the window
  std::string operations;    // the text of the operations block ("{|o,a| OP_TRAN(o,a)}")
  std::string viewText;      // "Alt V      - Vizualizare receptie"
  std::string code;          // the field handed back
  int top = 5;
  std::optional<int> left, bottom;
  bool enter = true;
  std::vector<BrowseColumn> columns;
  std::function<bool(table::Table&)> keep;                // none: every row
  std::function<void(Runtime&, table::Table&)> position;  // none: the field's value, order 1
};

// True when a row was chosen and handed back.
bool pickFromTable(Runtime& rt, const EntityDef& def, const TablePick& p);

}  // namespace qv::entity
