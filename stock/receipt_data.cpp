// The receipts' small helpers over the run. See receipt_data.h.
//
// Layer: stock.
#include "stock/receipt_data.h"

#include "core/columns/columns.h"
#include "platform/value/text.h"

namespace qv::stock {

std::vector<std::uint32_t> receiptLots(table::Table& lots, const std::string& number) {
  std::vector<std::uint32_t> out;
  // Only the order is put back at the end; the record pointer is left where the walk stopped.
  const int order = lots.order();
  (void)lots.setOrder(4);
  // With no lot for the number, the soft seek can land on a later key, so the number is tested at
  // every step; a deleted row is stepped over without ending the walk.
  for ((void)lots.seek(Value::chr(number), table::SeekMode::Soft);
       !lots.eof() && text(lots, col::NRTRAN) == number; (void)lots.skip(1))
    if (!lots.deleted()) out.push_back(lots.recNo());
  (void)lots.setOrder(order);
  return out;
}

std::string tranText(Runtime& rt, std::string_view field) {
  Value v = rt.getVar("TRAN_" + std::string(field));
  return v.isText() ? v.str() : std::string();
}

Date tranDate(Runtime& rt, std::string_view field) {
  Value v = rt.getVar("TRAN_" + std::string(field));
  return v.isDate() ? v.date() : Date{};
}

}  // namespace qv::stock
