// The lists of an entity: one list of the browse's rows per ListDef, with
// the definition's columns, through the list dialog.
//
// Layer: entity, over output/ (print jobs, the list driver over a browse).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "entity/record/entity_def.h"
#include "output/printjob.h"
#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// List n (1-based) of the definition over the rows of `browse` (its order and
// filters); false when abandoned or not printed.
bool printEntity(Runtime& rt, const EntityDef& def, int n, ui::Window* browse);
// The print job of list n (1-based, within range) over the rows of `t` from
// where it stands; the list's total, when it has one, counts the rows printed.
output::PrintJob entityListJob(Runtime& rt, const EntityDef& def, int n, table::Table& t);

// Adjacent columns whose captions would run into each other on a caption
// line (the left one's text reaching its edge, the right one's starting at
// once: "Cod postal" beside "Prefix") get one blank after the left one, so
// the captions and the values under them stay apart. Columns whose captions
// already leave a blank keep their widths.
void separateColumns(std::vector<output::Column>& columns);

// The group that ends a list with `label` and the count of `*rows`
// right-aligned in `width` (" TOTAL:" +    12); the caller counts the rows.
output::Group countTotal(std::shared_ptr<long> rows, std::string label, int width);
// A list over the rows of t from where it stands, counted as they are
// printed and ended with countTotal's line; the count so far.
std::shared_ptr<long> countRowsPrinted(output::JobSpec& spec, table::Table& t, std::string label,
                                       int width);

// The group that draws a dashed line (" \xC4" repeated over the columns'
// width) after every n rows of `*rows` (countRowsPrinted's count).
output::Group dashesEvery(const std::vector<output::Column>& columns, std::shared_ptr<long> rows,
                          int n);

// A list of an entity's own making over the table of `alias` as the table
// screen's browse (X_WFILE) shows it, through the list dialog, under the
// access operation "P" (frame `name`); false when abandoned or not printed.
bool printOverBrowse(Runtime& rt, const std::string& alias, const std::string& name,
                     const std::function<output::JobSpec(table::Table&)>& make);

}  // namespace qv::entity
