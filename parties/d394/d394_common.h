// What the declaration functions share: a row read by key from a table by
// alias, a table visited for one call with its record position given back,
// the county's numeric code as text, an error shown on the screen.
//
// Layer: parties (subsystem 6), over core's tables by alias and the toolkit.
// Guarantees:
//   1. A table visited (TableVisit) that the caller had open gets its order
//      and record back; one it was not open is closed again; the caller's
//      work area comes back either way.
//
// Contents: Row readRow, TableVisit, countyNumber, showError.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "parties/alias_use.h"
#include "platform/formula/runtime.h"

namespace qv::parties::d394 {

using Row = std::map<std::string, Value>;

// The fields of the row of `key` in order 1 of a catalogued table; nothing
// when the table cannot be opened or has no such row.
std::optional<Row> readRow(Runtime& rt, const std::string& alias, const std::string& key,
                           const std::vector<std::string>& fields);

class TableVisit {
 public:
  TableVisit(Runtime& rt, const std::string& alias);
  ~TableVisit();
  TableVisit(const TableVisit&) = delete;
  TableVisit& operator=(const TableVisit&) = delete;
  table::Table* table() const { return use_.table(); }

 private:
  AliasUse use_;
  int order_ = 0;
  std::uint32_t recno_ = 0;
};

// CODN_S of a county row as two characters ("40", " 5").
std::string countyNumber(const Row& county);

// An error on the screen (nothing without one).
void showError(Runtime& rt, const std::string& text);

}  // namespace qv::parties::d394
