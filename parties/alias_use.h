// A table by alias for the length of one call: opened shared when it is not
// open yet (and closed again), used as it is when the caller has it open;
// the caller's work area comes back either way.
//
// Layer: parties, over core's tables by alias.
// Guarantees:
//   1. A table the catalogue does not list is never opened (the call sees
//      no table; h_UseAlias would end the run for it).
//   2. A table the caller had open stays open, on whatever record the call
//      left it (a look-up leaves it on the row found).
#pragma once

#include <string>

#include "entity/record/lookup.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::parties {

// Whether the table catalogue lists the alias.
bool catalogued(Runtime& rt, const std::string& alias);
// The directory of a catalogue entry (with its separator); "" when the
// catalogue does not list it.
std::string catalogueDir(Runtime& rt, const std::string& alias);

// The order-1 look-up of a catalogued table (entity::lookupAlias); not
// found when the catalogue does not list it.
entity::Found findRow(Runtime& rt, const std::string& alias, const std::string& keyField,
                      const std::string& nameField, const std::string& key);

class AliasUse {
 public:
  AliasUse(Runtime& rt, const std::string& alias, const std::string& mode = "S");
  ~AliasUse();
  AliasUse(const AliasUse&) = delete;
  AliasUse& operator=(const AliasUse&) = delete;

  table::Table* table() const { return table_; }  // null: not catalogued or not opened
  int area() const { return area_; }

 private:
  Runtime& rt_;
  int caller_ = 0;
  int area_ = 0;
  table::Table* table_ = nullptr;
  Value opened_;
};

}  // namespace qv::parties
