// Schema build: turning schema entries into files of a data directory.
//
// Layer: core, over platform/table. Creates a table with its memo file and
// its NTX indexes, writes the catalogue rows that describe a list of entries,
// and appends rows by field name. Nothing here overwrites an existing table:
// creating one that is there already is StatusCode::Exists and leaves it as
// it was.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"
#include "platform/table/table.h"

namespace qv::schema {

// The directory of an entry inside a data directory, with a trailing "/".
std::string entryDirectory(const std::string& dataDir, const TableSchema& t);
// The table file of an entry ("<dir>/NAME.DBF"); fileName overrides NAME.
std::string tableFile(const std::string& dataDir, const TableSchema& t,
                      std::string_view fileName = {});
// The n-th (0-based) index file of an entry ("<dir>/FILE.NTX").
std::string indexFile(const std::string& dataDir, const TableSchema& t, std::size_t n);

// Directories of a data directory being laid out. makeDirectory creates the
// missing ones above it too (an existing one is fine).
Status makeDirectory(Env& env, const std::string& path);
bool directoryExists(Env& env, const std::string& path);

// Creates the entry's directory, its empty table (and memo file) and builds
// its indexes. A directory entry only gets its directory. fileName creates
// a second table of the same structure under another name (a colour set).
Status createTable(Env& env, const std::string& dataDir, const TableSchema& t,
                   std::string_view fileName = {});

// Opens an entry's table exclusively with its indexes, for filling it.
Status openForBuild(Env& env, const std::string& dataDir, const TableSchema& t,
                    std::unique_ptr<table::Table>* out, std::string_view fileName = {});

// One row to append: {field name, value}; fields not named stay blank.
using Row = std::vector<std::pair<std::string, Value>>;
// Appends a row. A name the table lacks, a value of the wrong type or a text
// longer than its field is Invalid (never cut), and the row is not written.
Status appendRow(table::Table& t, const Row& row);
// Opens the table of `alias` (in `file` when given) for the build, appends
// the rows in order and closes it.
Status fillRows(Env& env, const std::string& dir, const char* alias, const std::vector<Row>& rows,
                std::string_view file = {});
// A text value of a demo row.
inline Value txt(const char* s) {
  return Value::chr(s);
}
// A number value of a demo row.
inline Value num(double d) {
  return Value::num(d);
}
// A memo of named sections ({name, text} in order), as a document type keeps them.
std::string sections(std::initializer_list<std::pair<const char*, const char*>> parts);

// Creates FILES.DBF in the data directory with one row per entry.
Status writeCatalogue(Env& env, const std::string& dataDir, const std::vector<TableSchema>& tables);

}  // namespace qv::schema
