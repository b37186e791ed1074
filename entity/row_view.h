// The view of one row of a work table (a card's movement, a card row): its
// lines in an option box with " Revenire ", PgDn and PgUp stepping to the
// next and the previous row.
//
// Layer: entity, over the toolkit's option boxes and the table layer.
//
// Contents: RowView, stepRowView.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// What the box shows of the current row.
struct RowView {
  std::string title;
  std::vector<std::string> lines;
};

// Shows `view` of the current row of `t` until the box is left; PgDn and
// PgUp (with their help lines) move one row on or back, staying on the
// last or the first row at the ends, and show that row. True when left.
bool stepRowView(ui::Toolkit& tk, table::Table& t, const std::function<RowView()>& view,
                 const std::string& nextHelp, const std::string& previousHelp);

}  // namespace qv::entity
