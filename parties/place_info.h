// What a locality tells about a partner's place: its country (name and
// telephone prefix) and its county, read for the forms' read-only lines,
// the lists' telephone prefixes and the envelopes.
//
// Layer: parties, over core's tables by alias.
// Guarantees:
//   1. Tables are opened for the call when the caller has them closed, and
//      left as the caller had them otherwise (alias_use.h).
//   2. An unknown locality, country or county leaves its parts blank.
//
// Contents: Place, placeOf, rowText, placeLine, placeField.
#pragma once

#include <string>

#include "entity/record/entity_def.h"
#include "platform/formula/runtime.h"

namespace qv::parties {

struct Place {
  bool found = false;                               // the locality exists
  std::string country, countryName, countryPrefix;  // tari COD, DENUM, PREFIX
  std::string county, countyName;                   // jud COD, DENUM
  std::string prefix, postal;                       // the locality's own
};
Place placeOf(Runtime& rt, const std::string& locality);

// A field of the row `key` of a catalogued table by its order-1 key field;
// "" when the row or the field is missing.
std::string rowText(Runtime& rt, const std::string& alias, const std::string& keyField,
                    const std::string& key, const std::string& field);

// The read-only line of a form under its locality: the country's name with
// its telephone prefix in parentheses, and the county; `width` wide.
std::string placeLine(Runtime& rt, const std::string& locality, std::size_t width);

// That line as a form field shown under <prefix>_LOCALITATE (named
// "LOCINFO", for the locality field's `refreshes`).
entity::FormField placeField(const std::string& prefix);

}  // namespace qv::parties
