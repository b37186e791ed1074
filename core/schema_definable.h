// The definable files' description tables (cmps field definitions, cmpf
// formulas, tfl operation/window/list definitions) and the one layout of a
// definable data file built from field definitions.
//
// Layer: core (schema). Called from schema_tables.cpp; the layout is used by
// the definable-file engine (CMPS_BLDSTR) and by the demo builder, so a
// data file's columns are derived in exactly one place.
//
// Layout of a definable data file with code CC (frozen: stored files):
//   1. one column per field definition of CC (open or closed) in field-code
//      order, named "S" + the trimmed code (the row-type field "CC    " is
//      column "SCC");
//   2. "N" numeric LGE.LGZ, "D" date, "C"/"T"/"F" character LGE wide (up to
//      999: the long-character convention of the table engine), "M" memo;
//   3. last column NB_UPD numeric 3, the update counter.
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "core/schema_build.h"

namespace qv::schema {

// Width of cmpf.FCALC: two lists of 15 operands of an export formula, each
// operand in braces, the lists separated by ";".
inline constexpr int kFormulaWidth = 512;

// Appends the entries of cmps, cmpf and tfl, and the demo's definable files
// N6 "Contracte" (with its outside file n6x), X2 "Numerotare documente" and
// the notes J_ "Notite" (their columns from their field definitions,
// definableLayout).
void appendDefinableTables(std::vector<TableSchema>& v);

// One field definition as the layout needs it.
struct FieldDef {
  std::string code;  // COMP, 6 wide
  char type = 'C';   // TIP
  int width = 0;     // LGE
  int dec = 0;       // LGZ
};

// The data file's structure from its field definitions (any order; they are
// sorted by code). Invalid definitions (unknown type, width out of range)
// are left out: the caller reports the missing column.
table::Structure definableLayout(std::vector<FieldDef> defs);

// The demo's rows of the definable files N6 and X2: their field definitions
// (cmps), N6's formulas (cmpf), window and list definitions (tfl), two
// contracts and one number range of the sales journals valid from the
// first of the working month's year.
std::vector<std::pair<const char*, std::vector<Row>>> definableDemoRows(Date month);

}  // namespace qv::schema
