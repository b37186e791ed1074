// Schema: the one description of every table and directory of a database.
//
// Layer: core, over platform/table. Each entry is what the table catalogue
// FILES.DBF says about an alias (file name, directory, title, application
// codes, index files with their key expressions) together with the record
// structure the table is created with. The demo-database builder, the test
// fixtures and the catalogue all take structures from here, so a table's
// fields are written down exactly once.
//
// Guarantees:
//  1. Aliases are lower case and unique; file and index names are upper case
//     without extension.
//  2. A table entry has a structure and a file name; a directory entry has
//     neither, only a directory.
//  3. The key of the first index is the table's primary key (catalogue
//     column INDK1); a table without index may still name a primary key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/table/field.h"

namespace qv::schema {

// The text the applications table's V column holds for databases built from
// this schema; a program accepts the database when its own version text
// begins with the first five characters of this one.
inline constexpr std::string_view kDatabaseVersion = "0.1.0";

struct IndexSchema {
  std::string file;  // NTX file name without extension, in the table's directory
  std::string key;   // key expression
};

struct TableSchema {
  std::string alias;     // catalogue alias, lower case
  std::string name;      // file name without extension; "" for a directory entry
  std::string path;      // directory relative to the data directory; "" = the data directory
  std::string title;     // USER: the title shown in messages
  std::string titleOne;  // USER_SG: the singular title ("" when it is the same)
  std::string open;      // OPEN: application codes that may use it; "" = every application
  std::string key;       // INDK1: primary key expression ("" = none)
  table::Structure fields;
  std::vector<IndexSchema> indexes;

  bool isDirectory() const { return name.empty(); }
  // A file the system writes whole (an export's outside file): catalogued
  // by name, no table made for it.
  bool isOutsideFile() const { return !name.empty() && fields.empty(); }
};

// The catalogue itself (FILES.DBF): not a row of itself.
const TableSchema& catalogueSchema();

// Every table and directory of a database, in catalogue order.
const std::vector<TableSchema>& knownTables();

// The entry of an alias (compared without regard to case), or nullptr.
const TableSchema* findTable(std::string_view alias);

// The structure of a table entry with its offsets filled (a copy: callers
// may extend it for their own work tables). Empty for an unknown alias.
table::Structure structureOf(std::string_view alias);

}  // namespace qv::schema
