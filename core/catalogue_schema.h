// The structure of the table catalogue FILES.DBF (alias "file"), as the
// catalogue reader and its tests name it. The fields and widths themselves
// are written once, in the database schema (core/schema.h).
//
// Layer: core. ALIAS is 4 wide (aliases are compared trimmed and padded to
// 4 by the mapping code); INDF1..INDF8 hold index file names relative to the
// entry's directory, INDK1..INDK8 their key expressions (INDK1 is the
// table's primary key).
#pragma once

#include "core/schema.h"
#include "platform/table/field.h"

namespace qv {

inline table::Structure catalogueStructure() { return schema::catalogueSchema().fields; }

}  // namespace qv
