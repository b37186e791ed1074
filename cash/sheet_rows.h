// The sheets of a cash or bank journal as rows of inc (order 1: journal +
// sheet + kind + date): the rows of one sheet, its balance row "S", the
// journal's currency, and the fields of a sheet's balance row (whether a
// sheet is closed: sheet_numbers.h).
//
// Layer: cash, over the table layer. The table's order and record are the
// caller's to keep; deleted rows are skipped.
//
// Contents: sheetRows, hasBalance, journalCurrency, BalanceField balanceRow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv::cash {

// The rows of the sheet other than its balance row, in order 1 (journal
// padded to 5, sheet to 6).
std::vector<std::uint32_t> sheetRows(table::Table& inc, const std::string& journal,
                                     const std::string& sheet);
// The balance row of the sheet (0 when the sheet is open).
std::uint32_t hasBalance(table::Table& inc, const std::string& journal, const std::string& sheet);
// The currency of the journal: its first row's (blank for lei).
std::string journalCurrency(table::Table& inc, const std::string& journal);

struct BalanceField {
  const char* name;
  Value value;
};
// The balance row of a sheet closed on `day`: kind "S", type "SOLD ",
// number and explanations of "-", the balances and the currency.
std::vector<BalanceField> balanceRow(const std::string& journal, const std::string& sheet, Date day,
                                     const std::string& currency, double lei,
                                     double currencyBalance);

}  // namespace qv::cash
