// The layout of a definable data file: CMPS_BLDSTR, the one builder of its
// columns (over the schema's definableLayout), and the creation of a data
// file that is missing.
//
// Layer: definable (subsystem 13), over the core's catalogue and tables.
//
// Guarantees:
//   1. A data file is created only from the field definitions of its code,
//      with the index files the catalogue names; an existing file is never
//      touched.
//
// Contents: liveFieldDefs, cmps_BldStr, ensureDataFile.
#pragma once

#include <string>

#include <vector>

#include "core/schema_definable.h"
#include "platform/formula/runtime.h"
#include "platform/table/field.h"

namespace qv::definable {

// The live cmps rows of the file code (code, type, width, decimals) in code
// order; false when cmps cannot be opened.
bool liveFieldDefs(Runtime& rt, const std::string& code, std::vector<schema::FieldDef>* out);
// CMPS_BLDSTR: the data file's structure from the cmps rows of the file
// code; false when cmps cannot be opened.
bool cmps_BldStr(Runtime& rt, const std::string& code, table::Structure* out);
// Creates the catalogued data file of the code when its table file does not
// exist (structure from cmps_BldStr, indexes from the catalogue). True when
// the file exists afterwards; a failure is shown with the file's name.
bool ensureDataFile(Runtime& rt, const std::string& code);

}  // namespace qv::definable
