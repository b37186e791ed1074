// Tables by alias: every table of the system is opened through its catalogue
// alias in the work area numbered by its registry index, and closed (or given
// back its order, filter and record) through the same saved-state list.
//
// Layer: core, over the work areas and the catalogue registry.
//
// Saved-state list (a formula array owned by the caller): one element per
// alias handled, {alias} = opened by the call, to be closed later;
// {alias, order, filter text, record} = already open, to be restored.
//
// Access-mode letters of an open request: "E" exclusive, "S" shared, neither =
// the program's default exclusivity; "R" read-only, "W" read-write, neither =
// the program-wide access mode. A table already open is used as it is, unless
// it is open in a mode the request cannot use (read-only for "W", shared for
// "E"): that request is refused with a message.
//
// Contents
//   by alias      h_UseAlias h_CloseAlias
//   single files  h_NetUse completeMode
//   areas         h_NewSelect
//   probes        h_GetAccesMode h_SetAccesMode
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_CloseAlias is H_CLOSEALIAS); the registry holds those names as data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv {

// ---- By alias ---------------------------------------------------------------
// True when every alias is open (the last one selected). An alias that the
// catalogue does not define ends the run (level 1).
bool h_UseAlias(Runtime& rt, const std::vector<std::string>& aliases, ArrayData* save = nullptr,
                const std::string& mode = "", std::optional<double> wait = std::nullopt);
// Closes or restores (see the top of this file); keeps the current area.
void h_CloseAlias(Runtime& rt, const std::vector<std::string>* aliases, ArrayData* save);

// ---- Single files -----------------------------------------------------------
// Opens a table file in the current area under alias (the file's name when
// empty), retrying a table held elsewhere every second for `wait` seconds
// (10 by default), then asking " Reluare " / " Abandon " (quiet failure for
// a wait of zero or less).
bool h_NetUse(Runtime& rt, const std::string& file, const std::string& mode,
              std::optional<double> wait, const std::string& title, const std::string& alias);
// The mode letters completed with the program-wide access mode.
std::string completeMode(Runtime& rt, const std::string& mode);

// ---- Areas ----------------------------------------------------------------
// Selects and returns the first free area above every catalogued one (201 or more).
int h_NewSelect(Runtime& rt);

// ---- Access modes -----------------------------------------------------------
std::string h_SetAccesMode(Runtime& rt, const std::string& mode = "");
// Probes the registry entries: "W" writable, "R" read-only, "A" absent.
void h_GetAccesMode(Runtime& rt, const std::vector<int>& entries);

}  // namespace qv
