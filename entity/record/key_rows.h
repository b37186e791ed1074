// The records of a key: the live rows whose key on an order begins with a
// given text, collected before the caller changes any of them (a change
// of the walked key would move the row out of the walk, or into it again).
//
// Layer: entity record, over platform/table.
//
// Contents: keyRows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace qv::rundata {

// The live records whose key on `order` begins with `key`, in key order,
// those `keep` accepts when it is given; the table keeps its order and
// record.
std::vector<std::uint32_t> keyRows(table::Table& t, int order, const std::string& key,
                                   const std::function<bool(table::Table&)>& keep = {});

}  // namespace qv::rundata
