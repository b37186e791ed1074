// The sheets of a journal. See sheet_rows.h.
//
// Layer: cash.
#include "cash/sheet_rows.h"

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::text;

// Positions inc (order 1) on the first live row whose key begins with
// `prefix`; false when there is none.
bool seekPrefix(table::Table& inc, const std::string& prefix) {
  (void)inc.setOrder(1);
  (void)inc.seek(Value::chr(prefix), table::SeekMode::Soft);
  // Deleted rows at the front of the range are passed over, but the first key outside the prefix,
  // or a key that cannot be read, ends the search. Callers find inc on the row when the result is
  // true.
  for (; !inc.eof(); (void)inc.skip(1)) {
    std::string key;
    if (!inc.orderKey(&key).ok() || key.compare(0, prefix.size(), prefix) != 0) return false;
    if (!inc.deleted()) return true;
  }
  return false;
}

std::string keyOf(table::Table& inc) {
  std::string key;
  (void)inc.orderKey(&key);
  return key;
}

}  // namespace

// Continues from the row seekPrefix stopped on, so that row is tested again for kind and included
// if it is not the balance.
std::vector<std::uint32_t> sheetRows(table::Table& inc, const std::string& journal,
                                     const std::string& sheet) {
  std::vector<std::uint32_t> rows;
  // Nothing is padded here, so the caller must pass full widths: "MIC" with "240001" would make
  // "MIC240001" and miss the keys that begin "MIC  240001".
  const std::string prefix = journal + sheet;
  if (!seekPrefix(inc, prefix)) return rows;
  for (; !inc.eof() && keyOf(inc).compare(0, prefix.size(), prefix) == 0; (void)inc.skip(1))
    if (!inc.deleted() && text(inc, col::TIPIP) != "S") rows.push_back(inc.recNo());
  return rows;
}

// Zero can mean "none" because record numbers start at 1. The table stays on the row found, or
// where the search ended.
std::uint32_t hasBalance(table::Table& inc, const std::string& journal, const std::string& sheet) {
  return seekPrefix(inc, journal + sheet + "S") ? inc.recNo() : 0;
}

// Only the first live row is read, so the answer rests on all rows of the journal sharing its
// currency. A journal without rows gives three blanks, the same as a lei journal.
std::string journalCurrency(table::Table& inc, const std::string& journal) {
  return seekPrefix(inc, journal) ? text(inc, col::MONEDA) : std::string(3, ' ');
}

// Builds the values without touching the table; the caller writes them. The two balances are
// neighbouring doubles and easily swapped: lei comes first and goes to SUMA, currencyBalance goes
// to SUMAVAL. The closing day fills both the row date and the document date.
std::vector<BalanceField> balanceRow(const std::string& journal, const std::string& sheet, Date day,
                                     const std::string& currency, double lei,
                                     double currencyBalance) {
  const Value dash20 = Value::chr(std::string(20, '-')), dash40 = Value::chr(std::string(40, '-'));
  return {{col::NRJUR, Value::chr(journal)},
          {col::NRFILA, Value::chr(sheet)},
          {col::DATA, Value::date(day)},
          {col::TIPIP, Value::chr("S")},
          {col::TIPDOC, Value::chr("SOLD ")},
          {col::MODEL, Value::chr(" ")},
          {col::NRDOC, dash20},
          {col::DATADOC, Value::date(day)},
          {col::NRFAC, Value::chr(std::string(6, ' '))},
          {col::TIPFACT, Value::chr(" ")},
          {col::CENTDOC, Value::chr(std::string(11, ' '))},
          {col::OBS1FAC, dash40},
          {col::OBSPART, dash40},
          {col::SUMAVAL, Value::num(currencyBalance)},
          {col::MONEDA, Value::chr(currency)},
          {col::SUMA, Value::num(lei)},
          {col::SUMAFAC, Value::num(0)},
          {col::STARE, Value::chr("   ")},
          {col::CODL, Value::chr(std::string(10, ' '))},
          {col::CONTCR, Value::chr(std::string(11, ' '))},
          {col::NB_UPD, Value::num(0)}};
}

}  // namespace qv::cash
