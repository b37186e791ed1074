// The defaults of a new row of the cash and bank register (INC_INIT): the
// sheet and date a row of the browsed journal proposes, its kind, type,
// model and flags, the automatic document number of a type with flag "+",
// and the opening balance row of a journal.
//
// Layer: cash, over inc (orders 1, 2 and 6), the document types and the
// exchange rates reached through the registry.
//
// Sheet and date of an ordinary row: an empty journal starts at the
// working day's 2-digit year + "0001"; a journal ending in a balance row
// opens the next sheet (a number already used is left blank, for the user
// to type) on the later of the working day and the balance's date;
// otherwise the walk back from the last row stops at the browse's current
// row (its sheet and date) or at a balance row (the sheet after it, the
// later date).
//
// Contents: RowDefaults, proposeRow, fillBuffer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::cash {

struct RowDefaults {
  std::string journal, sheet, kind, type, model, number, flags, currency;
  Date day, documentDay;
  double rate = 0;
  bool balance = false;
};

// The defaults of a row of `journal` (kind "S": the journal's opening
// balance) of type + model, the browse standing on `current` (0: none).
// inc keeps its order and record.
RowDefaults proposeRow(Runtime& rt, table::Table& inc, const std::string& journal,
                       const std::string& kind, const std::string& type, const std::string& model,
                       std::uint32_t current);

// Writes the defaults into the buffer INC_<FIELD> (every other field blank
// or 0), INC_FL and INC_CURS.
void fillBuffer(Runtime& rt, const RowDefaults& d);

}  // namespace qv::cash
