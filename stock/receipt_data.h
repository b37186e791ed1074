// The receipts' small helpers over the run: the shared helpers of a run
// (tables by alias, typed fields, calls by registry name, messages: see
// entity/record/run_tables.h) and the receipts' own walks.
//
// Layer: stock, over core and the work areas.
//
// Contents: the shared helpers, receiptLots, tranText, tranDate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entity/record/run_tables.h"

namespace qv::stock {

using rundata::area;
using rundata::callWithRefs;
using rundata::catalogued;
using rundata::closeTables;
using rundata::date;
using rundata::has;
using rundata::num;
using rundata::openTables;
using rundata::put;
using rundata::sayError;
using rundata::sayWarning;
using rundata::text;
using rundata::typeFlags;

// The live lots of receipt `number` (lotm order 4), in their order; lots
// keeps its order.
std::vector<std::uint32_t> receiptLots(table::Table& lots, const std::string& number);

// The receipt buffer's TRAN_<field>: its text ("" when it holds none) and
// its date (the empty date).
std::string tranText(Runtime& rt, std::string_view field);
Date tranDate(Runtime& rt, std::string_view field);

}  // namespace qv::stock
