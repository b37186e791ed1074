// The browse of a definable file (SAL_ALL): the menu bar built from the
// file's window, operation and list definitions, the browse window of a
// file window (columns by SAL_BLDCOLO), F10 the record operations, F2 a
// column's help windows; and the menu actions BACTF, BACTV, BACTE,
// BACTADD, BACTL, BACTO.
//
// Layer: definable (subsystem 13), over the toolkit's table screen. The
// record windows (SAL_VIEW, SAL_EDIT, SAL_ADD, SAL_DELETE) and the lists
// (SAL_PRINT) are reached by name; a name not registered beeps.
//
// Guarantees:
//   1. The pull-downs of the record windows are built when opened, for the
//      record the browse stands on; definitions with an empty name or a
//      name beginning "<" are never offered.
//   2. View and edit do nothing on an empty browse; F10 beeps on it, and
//      the edit of a total row (row-type column not empty) only beeps.
//
// Contents: BrowseMenus, browseMenus, sal_All, bActF, bActV, bActE,
// bActAdd, bActL, bActO.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "definable/definition_row.h"
#include "definable/record_browse_columns.h"
#include "platform/formula/runtime.h"
#include "ui/toolkit/toolkit.h"

namespace qv::definable {

// The menu-bar entries of the browse over the current record of t: each
// entry's caption and its items ("number name"), in bar order; "Esc-revenire"
// last with no items. Groups without definitions are absent.
struct BrowseEntry {
  std::string caption;
  std::vector<std::string> items;
  std::vector<Definition> defs;  // the definition of each item
};
std::vector<BrowseEntry> browseMenus(Runtime& rt, table::Table& t,
                                     const std::optional<WindowFilter>& filter);
// The record operations F10 offers on the current record (fromWindow: those
// of a record window, options with both "A" and "R").
std::vector<Definition> recordOperations(Runtime& rt, table::Table& t, bool fromWindow);

// The browse window running now (null outside SAL_ALL): the record windows
// page through it.
ui::Window* browseWindow(Runtime& rt);

// SAL_ALL: the browse of the current file, opened by OP_SAL; true when it
// ended normally.
bool sal_All(Runtime& rt);

// The menu actions (the browse refreshes itself after each).
bool bActF(Runtime& rt, int n);
bool bActV(Runtime& rt, const std::string& n);
bool bActE(Runtime& rt, bool cycle, const std::string& n);
bool bActAdd(Runtime& rt, bool cycle, const std::string& n);
bool bActL(Runtime& rt, const std::string& n);
bool bActO(Runtime& rt, const std::string& n, bool useWindow);

}  // namespace qv::definable
