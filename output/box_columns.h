// Boxed listings: columns of fixed inner widths drawn as one box, each
// record's cells cut to their column's width (a longer line goes on over
// the next lines) and every column of a record as high as its highest.
//
// Layer: output (print jobs).
//
// Contents: BoxCells, boxColumns, boxInnerWidth, boxBottomEdge, boxDashes,
//           boxBottomGroup.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/printjob.h"

namespace qv::output {

// Box drawing of the list's code page.
inline const std::string kBoxVBar = "\xB3";

// The cells of the current record: per column, its lines.
using BoxCells = std::function<std::vector<std::vector<std::string>>()>;

// The columns of a box (one per width, captioned by the box's top edge, the
// caption and the rule under it, then the right edge) over `cells`.
std::vector<Column> boxColumns(const std::vector<std::size_t>& widths,
                               const std::vector<std::string>& captions, BoxCells cells);
// The width inside the outer edges.
std::size_t boxInnerWidth(const std::vector<std::size_t>& widths);
// The bottom edge of the box.
std::string boxBottomEdge(const std::vector<std::size_t>& widths);
// A dashed line across every column (the edges kept).
std::vector<std::string> boxDashes(const std::vector<std::size_t>& widths);
// The group of the whole report that closes the box with its bottom edge.
Group boxBottomGroup(const std::vector<std::size_t>& widths);

}  // namespace qv::output
