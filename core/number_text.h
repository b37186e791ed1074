// Document numbers as texts: the last run of digits of a number such as
// "F0099" or "12/A" counted up or down, or filled with nines, keeping the
// prefix, the suffix and the width of the run.
//
// Layer: core. Pure functions over byte texts.
// Guarantees:
//   1. The number part is the last run of digits before any trailing
//      non-digits; the text around it comes back unchanged, and so does a
//      text without digits.
//   2. The run keeps its width: "F0099" + 1 = "F0100".
//   3. A run that cannot move within its width answers "": "F999" + 1 is no
//      number (wrapping to "F000" would propose a number already issued),
//      and neither is "F000" - 1.
//
// Contents: h_IncNrDoc, x_DecrNrDoc, h_MaxNrDoc.
#pragma once

#include <string>
#include <string_view>

namespace qv {

std::string h_IncNrDoc(std::string_view number);   // H_INCNRDOC
std::string x_DecrNrDoc(std::string_view number);  // X_DECRNRDOC
std::string h_MaxNrDoc(std::string_view number);   // H_MAXNRDOC

}  // namespace qv
