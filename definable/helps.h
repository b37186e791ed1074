// The helps of the definable-file editors: the field pick list HLP_CMPS,
// the "Ajutor formule" pull-down HLP_FORMULE offered on F1 of every formula
// field, and the one-value question SAL_GPARAM that formulas ask.
//
// Layer: definable (subsystem 13), over the entity template's pick lists
// and the toolkit's forms.
//
// Guarantees:
//   1. The helps of HLP_FORMULE are reached by registry name ("HLP_CF",
//      "HLP_CONT", "HLP_N8"): an entry whose help this program lacks is not
//      offered; the chart of accounts only while its table is catalogued.
//   2. SAL_GPARAM ends the run (level 1) on arguments of the wrong kind,
//      with the text naming the argument.
//
// Contents: cmpsPicker, hlp_Cmps, pickListTop, fileFieldsHelp, hlp_Formule, sal_GParam,
// registerHelps.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv {
class Registry;
}

namespace qv::definable {

// HLP_CMPS: the field definitions (of one file when code is given: titled
// with its plural name, its column filtered on the code unless allFiles);
// true when one was handed back (enter: nullopt the trimmed code, false
// Ctrl-Y and the code, true with Enter).
bool hlp_Cmps(Runtime& rt, int top, std::optional<int> left, std::optional<int> bottom,
              std::optional<bool> enter, const std::string& code, bool allFiles = false);
// The top row of a pick list called from a field of an editor's form:
// `below` (the row under the field) when a list of some rows fits between
// it and `bottom`, else as high as one needs.
int pickListTop(int below, int bottom);
// F1 of a field-code field of an editor's form: HLP_CMPS (by name) over the
// current file's fields, under the field or higher when the list has no
// room there.
void fileFieldsHelp(Runtime& rt, int top, int left, int bottom);
// HLP_FORMULE: the pull-down of the formula helps named by the letters.
void hlp_Formule(Runtime& rt, int top, int left, const std::string& letters);
// SAL_GPARAM: one value asked in a centred window; whether accepted.
Value sal_GParam(Runtime& rt, Args& a);
void registerHelps(Registry& reg);

}  // namespace qv::definable
