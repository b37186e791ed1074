// The records filed under a key prefix in one order, read from the index
// alone: no record is read and the table's cursor does not move, so a
// caller that then reads a few fields of each (goTo) pays one index walk
// for the whole range instead of one index step per record.
//
// Layer: platform/table.
//
// Guarantees: the records come in the order's sequence, each once, exactly
// those whose key, cut to the prefix's length, equals the prefix as a soft
// seek cuts it; deleted and filtered records are included (the caller
// looks at each). The table's pending change is written first. The index
// is read in sessions of at most ReadHold::kRelaxEvery entries: between
// them the update lock is let go a moment (a writer elsewhere gets its
// turn) and the walk goes on after the last entry read. An entry pointing
// beyond the table is Corrupt, naming the index.
//
// Contents: recordsUnder.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/table/table.h"

namespace qv::table {

// The records under `prefix` (character: a prefix of the key; other kinds:
// the whole key) in order n, into *out (emptied first).
Status recordsUnder(Table& t, int n, const Value& prefix, std::vector<std::uint32_t>* out);

}  // namespace qv::table
