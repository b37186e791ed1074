// Schema of the screen demo recorder's table `demo` (one record per
// captured 80 x 25 screen: cursor row, column and shape, and the image of
// character and attribute bytes in a fixed-width field of 4000 bytes, so
// every byte value is kept).
//
// Layer: core. One of the known tables, so the demo database has it from
// the start; an installation built without it catalogues it through
// addDemoScreens.
#pragma once

#include <string>

#include "core/schema.h"
#include "platform/os/env.h"

namespace qv::schema {

const TableSchema& demoScreensSchema();

// Creates the empty table DEMO.DBF in the data directory and its row in the
// catalogue FILES.DBF.
Status addDemoScreens(Env& env, const std::string& dataDir);

}  // namespace qv::schema
