// The printer-type and paper-type pickers of the print set-up fields: a code
// look-up (VF_PRTS, VF_PAPS) and an F1 pick list (HLP_PRTS, HLP_PAPS) over
// the tables `prts` and `paps` (fields CODE, NAME, NB_UPD).
//
// Layer: ui, over browse and the work areas of core/.
// Guarantees:
//   1. A look-up gives the table back its index order, and the caller its work
//      area; a failed look-up (soft seek off) leaves the table on the record it
//      was on.
//   2. A pick list left with Esc, or over an empty view, hands nothing back:
//      the caller's field stays as it was.
//
// Contents: CodeFound lookupCode (over one table), vfCode hlpCode (by alias,
// in the run's work areas).
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "ui/toolkit/toolkit.h"

namespace qv::ui {

struct CodeFound {
  bool found = false;
  std::string name;  // NAME of the record reached; blanks of its width when not found
  double nbUpd = 0;  // NB_UPD of the record reached; 0 when not found
};

// The look-up over `t`: the current record when its CODE is exactly `code`
// (and it is not deleted), else the first record (record order) whose CODE
// begins with `code`. With soft seek the table stays where the search ended.
CodeFound lookupCode(table::Table& t, const std::string& code, bool softSeek);

// VF_PRTS / VF_PAPS: the look-up in the work area of `alias`; the current
// work area is kept. For "paps" the name is always "". Not found when the
// table is not open.
CodeFound vfCode(Runtime& rt, const std::string& alias, const std::string& code);

// HLP_PRTS / HLP_PAPS: the pick list of `alias` as a pop-up browse; `start`
// (the F1 field's value) positions it first. Enter hands the code back
// through the keyboard (Ctrl-Y, the code, and Enter when `enter` and the
// CONFIRM setting are on). True when a code was handed back.
bool hlpCode(Runtime& rt, Toolkit& tk, const std::string& alias, int top, std::optional<int> left,
             std::optional<int> bottom, bool enter, const std::optional<std::string>& start);

}  // namespace qv::ui
