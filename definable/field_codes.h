// Field codes inside formula texts: column names, the identifier scan and
// the translations a definable file's formulas get before they compile.
//
// Layer: definable (subsystem 13).
//
// Identifier rules (frozen: stored formulas rely on them):
//   1. Start characters "_" and "A".."Z"; identifier characters add "0".."9".
//      Lower-case letters never belong to an identifier, so function names
//      and texts written in lower case are left untouched.
//   2. A field code is an identifier of 2 to 6 characters whose first two
//      characters are the code of a registered definable file.
//   3. There is no quoting: codes inside quoted texts are translated too
//      (stored macro texts in double quotes rely on it).
//
// Contents: CMPS_FLD, CMPS_ID, CMPTIP_CLIPTIP, CMPS_EXPR, CVIMPI,
// SAL_TRSFALIAS, CMPS_EXPRC, SAL_F2EXPR, BLDCB, BLDFVAL, BLDINDORD.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

using Translator = std::function<std::string(const std::string& code)>;

// CMPS_FLD: "S" + the code without trailing blanks; empty stays empty.
std::string cmps_Fld(const std::string& code);
// CMPS_ID: the first identifier of the text that is a field code; "".
std::string cmps_Id(Runtime& rt, const std::string& text);
// CMPTIP_CLIPTIP: the storage type of a field type (see registry of types in
// the field definitions); value mode = a mode text beginning "D".
std::string cmpTip_CliTip(const std::string& type, const std::string& mode);

// CMPS_EXPR: every field code of the trimmed text replaced by what the
// translator returns for it.
std::string cmps_Expr(Runtime& rt, const std::string& text, const Translator& translate);
// CVIMPI: own fields unchanged; another file's fields become keyed reads
// ImpI('<code>','<key>','S<identifier>').
std::string cvImpI(Runtime& rt, const std::string& code);
// SAL_TRSFALIAS: the other file's key expression rewritten for the current
// file's field variables.
std::string sal_TrsfAlias(const std::string& key, const std::string& other,
                          const std::string& current);
// CMPS_EXPRC: every "S"+old replaced by "S"+new.
std::string cmps_ExprC(const std::string& text, const std::string& oldCode,
                       const std::string& newCode);
// SAL_F2EXPR: columns of the file (alias arrow or bare) back to field codes.
std::string sal_F2Expr(const std::string& code, const std::string& text);

// BLDCB: "{|| " + trimmed text + " }" compiled into a code block; nil for an
// empty text. A text that does not compile goes to the error handler.
Value bldCb(Runtime& rt, const std::string& text);

// BLDFVAL: the validation formula without its join marker, and the marker
// (".AND.~", ".OR.~", "~.AND.", "~.OR." or ""); no marker: no formula.
struct JoinedFormula {
  std::string formula;
  std::string marker;
};
JoinedFormula bldFVal(const std::string& text);

// BLDINDORD over the key expressions of orders 1..8 of a data file: per
// order the code of the field its key begins with (padded to 6), or "".
std::vector<std::string> bldIndOrd(Runtime& rt, const std::string& fileCode,
                                   const std::vector<std::string>& keys);

}  // namespace qv::definable
