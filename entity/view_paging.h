// PgDn and PgUp in the view of a record opened from its browse: the view is
// left with the key, the browse moves one record on or back and the caller
// shows the record it reached. One way for every document's and entity's
// view (the entity template, invoice rows, stock lots).
//
// Layer: entity, over the toolkit's browse moves.
//
// Guarantees:
//  1. At either end of the browse, or on any other key, nothing moves and
//     the answer is 0: the view ends.
//
// Contents: kPagingHelp, pageBrowse.
#pragma once

#include <cstdint>

#include "ui/toolkit/toolkit.h"

namespace qv::entity {

// The help line of a view that pages.
inline constexpr char kPagingHelp[] = "PgDn,PgUp - pagina urmatoare/precedenta, ESC - revenire";

// After a view left with key: the record browse moved to (PgDn one on, PgUp
// one back, the window stabilised); 0 without a browse, on another key or
// at either end (guarantee 1).
std::uint32_t pageBrowse(ui::Toolkit& tk, ui::Window* browse, int key);

}  // namespace qv::entity
