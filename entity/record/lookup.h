// The key look-up of an entity, VF_<E>: is there a row whose key begins with
// the text given, and what are its name and counter.
//
// Layer: entity/record, over core's H_VFCODE (the broken-index check).
// Guarantees:
//   1. A prefix seek, as every caller has relied on: "AB" finds "ABC"; a
//      caller meaning one exact code pads it to the key's width (padKey).
//   2. A row that the index reaches but whose key does not begin with the
//      text (or that is deleted) is a damaged index: the run ends with level
//      1 and "Indecsii fisierului <title> distrusi !".
//   3. Found: the table stays on the row; not found: it is back on the record
//      it was on, the counter is 0 and the name blanks of the field's width.
//      The order and the caller's work area come back either way.
//   4. A table not open is opened for the look-up and closed after it.
//
// Contents: Found, lookupKey, lookupAlias, captureRelated.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::entity {

struct Found {
  bool found = false;
  Value name;          // the name field of the row reached (blanks when not found)
  double counter = 0;  // its NB_UPD (0 when not found)
  std::uint32_t record = 0;
};

// VF_<E> over the entity's table.
Found lookupKey(Runtime& rt, const EntityDef& def, const std::string& key);
// The same over any catalogued table by alias, key field and order (a
// related row, a table whose entity is built elsewhere).
Found lookupAlias(Runtime& rt, const std::string& alias, const std::string& keyField, int order,
                  const std::string& nameField, const std::string& key);

// Validates the key a related row is referred to by: a blank key or a key
// of the related table is accepted, and its name and counter (blanks and 0
// for a blank key) are captured into the row's variables for the save's
// re-check; otherwise the row's refusal text.
std::string captureRelated(Runtime& rt, const RelatedRow& r, const std::string& key);

}  // namespace qv::entity
