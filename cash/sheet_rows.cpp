// The sheets of a journal. See sheet_rows.h.
//
// Layer: cash.
#include "cash/sheet_rows.h"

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

std::vector<std::uint32_t> sheetRows(table::Table& inc, const std::string& journal,
                                     const std::string& sheet) {
  std::vector<std::uint32_t> rows;
  const std::string prefix = journal + sheet;
  if (!seekPrefix(inc, prefix)) return rows;
  for (; !inc.eof() && keyOf(inc).compare(0, prefix.size(), prefix) == 0; (void)inc.skip(1))
    if (!inc.deleted() && text(inc, "TIPIP") != "S") rows.push_back(inc.recNo());
  return rows;
}

std::uint32_t hasBalance(table::Table& inc, const std::string& journal, const std::string& sheet) {
  return seekPrefix(inc, journal + sheet + "S") ? inc.recNo() : 0;
}

std::string journalCurrency(table::Table& inc, const std::string& journal) {
  return seekPrefix(inc, journal) ? text(inc, "MONEDA") : std::string(3, ' ');
}

std::vector<BalanceField> balanceRow(const std::string& journal, const std::string& sheet, Date day,
                                     const std::string& currency, double lei,
                                     double currencyBalance) {
  const Value dash20 = Value::chr(std::string(20, '-')), dash40 = Value::chr(std::string(40, '-'));
  return {{"NRJUR", Value::chr(journal)},
          {"NRFILA", Value::chr(sheet)},
          {"DATA", Value::date(day)},
          {"TIPIP", Value::chr("S")},
          {"TIPDOC", Value::chr("SOLD ")},
          {"MODEL", Value::chr(" ")},
          {"NRDOC", dash20},
          {"DATADOC", Value::date(day)},
          {"NRFAC", Value::chr(std::string(6, ' '))},
          {"TIPFACT", Value::chr(" ")},
          {"CENTDOC", Value::chr(std::string(11, ' '))},
          {"OBS1FAC", dash40},
          {"OBSPART", dash40},
          {"SUMAVAL", Value::num(currencyBalance)},
          {"MONEDA", Value::chr(currency)},
          {"SUMA", Value::num(lei)},
          {"SUMAFAC", Value::num(0)},
          {"STARE", Value::chr("   ")},
          {"CODL", Value::chr(std::string(10, ' '))},
          {"CONTCR", Value::chr(std::string(11, ' '))},
          {"NB_UPD", Value::num(0)}};
}

}  // namespace qv::cash
