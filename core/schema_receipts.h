// The tables of the goods receipts (headers tran, stock lots lotm) and the
// structure of the cash and bank register inc that the receipts read, with
// their demo rows: two internal and an import receipt type of the journal
// "MR" whose sections price the lots, and a few receipts.
//
// Layer: core (the schema is the one source of table structures); called
// by one line each from the shared table list and the demo builder.
#pragma once

#include <string>
#include <vector>

#include "core/schema.h"
#include "platform/os/env.h"
#include "platform/value/date.h"

namespace qv::schema {

// Appends tran, lotm, the stock cards lotf and inc to the catalogue's list.
void appendReceiptTables(std::vector<TableSchema>& v);
// Fills the receipt types, the cash journals' opening balances and, with
// `documents`, the demo receipts with their lots, dated in the working month
// `month` (the tables exist, empty); with `monthBefore` dated in the month
// before it instead, all validated, with that month's entries in cexp.
Status fillReceiptTables(Env& env, const std::string& dir, Date month, bool documents = true,
                         bool monthBefore = false);

// The demo's receipt types (journal "MR", model "A"). NIR, the first one the
// type list offers, is a goods receipt priced and posted as NIRC.
inline constexpr const char* kDemoReceiptType = "NIR";
inline constexpr const char* kDemoInternalType = "NIRC";
inline constexpr const char* kDemoImportType = "NIRI";

}  // namespace qv::schema
