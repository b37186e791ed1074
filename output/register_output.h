// The printing and export functions that formulas and scripts call.
//
// Layer: output. One registration function, called once by the program's
// start-up after the lower layers registered theirs.
//   XTR           the text of a group key
//   H_STRLINE     the next word-wrapped line of a text (@text keeps the rest)
//   H_NULPRN      "NUL"
//   X_CVSECV      a printer sequence text decoded to its bytes
//   H_EXPXLSXML   one phase of the spreadsheet XML export (@error)
//   H_DBF2XLSXML  a whole table as a spreadsheet (@error)
#pragma once

namespace qv {
class Registry;
void registerOutputFunctions(Registry& reg);
}  // namespace qv
