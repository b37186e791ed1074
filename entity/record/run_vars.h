// The memory variables of a business run read as plain values, and written
// into the fields of a record by a table of pairs.
//
// Layer: entity record, over the run's memory variables and the work areas.
// Shared by the subsystems' buffers, forms and validations, which keep their
// state in variables (TRAN_*, FAC_*, XR_*, XF_*, XI_*).
//
// Contents: varText, varNum, varDate, applicationIdentity, FieldVar, putVars.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::rundata {

// The text of a variable; "" when it is missing or holds no text.
std::string varText(const Runtime& rt, std::string_view name);
// The number of a variable; 0 when it is missing or holds no number.
double varNum(const Runtime& rt, std::string_view name);
// The date of a variable; the empty date when it is missing or holds none.
Date varDate(const Runtime& rt, std::string_view name);

// The application's identity H_APPLIDNT as the documents' variables hold
// it: code + " - " + name + " " + version; "" without a full one.
std::string applicationIdentity(const Runtime& rt);

// A field of a record and the variable written into it.
struct FieldVar {
  const char* field;
  const char* var;
};
// Writes each variable into its field in order (putVar of run_tables.h);
// false at the first write that failed, *bad naming its field.
bool putVars(const Runtime& rt, table::Table& t, std::span<const FieldVar> pairs, std::string* bad);

}  // namespace qv::rundata
