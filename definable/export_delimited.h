// The delimited text form of the external export: the section
// "EXPORT_" + format of the parameter memo S_PARAM gives, per column type,
// a formula over ValCimp (the value), LgCimp (width) and ZecCimp
// (decimals) that turns a column into its text, the separator and the
// end-of-file text.
//
// Layer: definable (subsystem 13), over the core's parameter sections.
//
// Keys and defaults (each value a formula text; SEP_CIMP and SF_FIS take no
// value):
//   SEP_CIMP  '","'              (a comma)
//   TIP_C     '"'+STRTRAN(RTRIM(ValCimp),'"','""')+'"'   (also TIP_T)
//   TIP_N     LTRIM(STR(ValCimp,LgCimp,ZecCimp))
//   TIP_D     IIF(EMPTY(ValCimp),"",DTOS(ValCimp))
//   TIP_L     IIF(ValCimp,"T","F")
//   TIP_M     NIL                (the column is left out)
//   SF_FIS    CHR(26)
// The text defaults double a double quote inside the value, so a line stays
// readable by any reader of such files; a value without one is written as
// before.
//
// Guarantees:
//   1. Every formula is compiled, the separator and the end text evaluated
//      and the column types checked before anything is written: a faulty
//      definition leaves the target as it was.
//
// Contents: DelimitedForm, delimitedForm, delimitedLine.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::definable {

struct DelimitedForm {
  std::map<char, Value> byType;  // "TIP_" + type: a block of (ValCimp, LgCimp, ZecCimp)
  std::string separator;
  std::string end;
};

// One exported column as the form sees it.
struct DelimitedColumn {
  std::string code;  // field code
  std::string name;  // field name
  char type = 'C';
  int width = 0, dec = 0;
  int pos = 0;  // column position in the data file
};

// The form of the format for these columns; nullopt after the message of
// the first fault (the message is the stop text: the caller ends the run).
std::optional<DelimitedForm> delimitedForm(Runtime& rt, const std::string& format,
                                           const std::vector<DelimitedColumn>& columns,
                                           std::string* fault);

// One line (without its end) for the values of a record; nullopt with the
// fault when a formula's result is not a text. Sets CODCIMP and
// DENUMIRECIMP for each column.
std::optional<std::string> delimitedLine(Runtime& rt, const DelimitedForm& form,
                                         const std::vector<DelimitedColumn>& columns,
                                         const std::vector<Value>& values, std::string* fault);

}  // namespace qv::definable
