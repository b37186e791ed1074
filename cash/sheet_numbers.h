// The sheets of a journal in the cash and bank register, and the numbers of
// its documents: whether a sheet is closed, the sheet after a sheet, the
// uniqueness of a cash collection's number and the sum of a spread
// document's sub-rows.
//
// Layer: cash, over the table inc (order 1: NRJUR + NRFILA + TIPIP +
// DTOS(DATA), so a sheet's balance row "S" comes after its collections "I"
// and payments "P"; order 2: TIPDOC + NRDOC).
//
// Guarantees:
//  1. Every query leaves inc on its order and record.
//  2. Deleted rows count for nothing.
//
// Contents: sheetClosed, nextSheet, nextSheetClosed, NumberCheck,
//           numberTaken, SubRowSum, subRowSum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/table/table.h"

namespace qv::cash {

// INC_EXSOLD: the sheet's balance row exists, or the first sheet after it
// in the journal is closed.
bool sheetClosed(table::Table& inc, const std::string& journal, const std::string& sheet);
// The sheet of the first row after the sheet in the journal; nullopt at the
// journal's end.
std::optional<std::string> nextSheet(table::Table& inc, const std::string& journal,
                                     const std::string& sheet);
// INC_EXURMSOLD: the next sheet of the journal exists and is closed.
bool nextSheetClosed(table::Table& inc, const std::string& journal, const std::string& sheet);

// A collection's number in a cash journal ("MIC...") and where it goes.
struct NumberCheck {
  std::string journal, sheet, kind, type, number;
  Date day, documentDay;
  bool add = true;
  std::uint32_t self = 0;  // the row being edited (left out)
};
// INC_UNRDOC: whether the number clashes: a plain number that exists or is
// the base of sub-rows of a cash journal; a sub-row whose plain base exists,
// that exists itself, or (on add) whose sibling sub-rows lie in another
// sheet, kind, type, date or document date. Rows of other journals than
// cash journals and kinds other than collections never clash.
bool numberTaken(table::Table& inc, const NumberCheck& c);

// INC_SUM: the rows of the same sheet, kind, type and dates whose number is
// the base + "/" + 2 digits.
struct SubRowSum {
  double currency = 0, lei = 0;
  int rows = 0;
};
SubRowSum subRowSum(table::Table& inc, const std::string& journal, const std::string& sheet,
                    const std::string& kind, const std::string& type, const std::string& base,
                    Date day, Date documentDay);

}  // namespace qv::cash
