// The check an index passes when a table is opened by its alias: its key
// expression is the catalogue's, and its pages can be walked.
//
// Layer: core, over platform/table. A damaged or foreign index would show a
// wrong view without a word (an index of another table with the same key
// shows records twice and hides others; a child pointer that loops shows an
// empty table). The check reads only; the caller ends the run with
// "Indecsii fisierului <title> distrusi !" and the cause.
//
// Guarantees:
//  1. A key expression that differs from the catalogue's (blanks and case
//     aside) is refused; an empty catalogue key is not checked.
//     That comparison is made on the index file's header alone, before the
//     index is opened: a key of another table's fields is never evaluated.
//  2. The tree is walked once per index file and run: a page reached twice,
//     a page outside the file, keys out of order, a record number beyond
//     the table or met twice are refused, and the walk always ends.
#pragma once

#include <set>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/os/status.h"
#include "platform/table/table.h"

namespace qv {

// The index files this run has walked already (by full path).
struct IndexChecks {
  std::set<std::string> walked;
};

// The run's record of walked index files.
IndexChecks& indexChecksOf(Runtime& rt);

// Order n of t against the catalogue's key; ok, or Corrupt with the cause
// in Romanian in its detail.
Status checkIndex(table::Table& t, int n, const std::string& catalogueKey, IndexChecks& done);

// The key expression in the header of the index file at path against the
// catalogue's, before the index is opened: ok (also when the header cannot
// be read: opening says why), or Corrupt as checkIndex says it.
Status checkIndexKey(Env& env, const std::string& path, const std::string& catalogueKey);

// Key expressions compared as the catalogue writes them: blanks and case aside.
bool sameKeyExpression(const std::string& a, const std::string& b);

}  // namespace qv
