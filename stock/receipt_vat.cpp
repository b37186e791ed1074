// The receipt's VAT-on-receipt status. See receipt_vat.h.
//
// Layer: stock.
#include "stock/receipt_vat.h"

#include "core/columns/columns.h"
#include "entity/record/vat_rules.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"

namespace qv::stock {
namespace {

Value buffer(Runtime& rt, const char* field) {
  // Reads the form's copy of the field, so edits not yet saved are seen.
  return rt.getVar(std::string("TRAN_") + field);
}
std::string bufferText(Runtime& rt, const char* field) {
  // A variable that is NIL or of another type reads as empty text.
  Value v = buffer(rt, field);
  return v.isText() ? v.str() : std::string();
}
Date bufferDate(Runtime& rt, const char* field) {
  Value v = buffer(rt, field);
  return v.isDate() ? v.date() : Date{};
}

// Entries are trimmed before comparing, so a padded "Iz " matches; a value that is not an array
// counts as an empty list.
bool listHas(const Value& list, const char* code) {
  if (!list.isArray()) return false;
  for (const Value& v : list.arrayRef()->items)
    if (v.isText() && trimBlanks(v.str()) == code) return true;
  return false;
}

}  // namespace

std::string vatOnReceipt(Runtime& rt, bool inVatField) {
  const Value typeList = buffer(rt, "LTVA");
  // Receipt types allowing neither operation leave here before any status is asked for, and the
  // buffer stays unchanged.
  if (!listHas(typeList, "Iz") && !listHas(typeList, "Ix")) return "";
  // The supplier's status at the document date (the entry date without one).
  const Date entry = bufferDate(rt, col::DATAINT);
  Date day = bufferDate(rt, col::DATADOC);
  if (day.empty()) day = entry;
  // The last argument is the reverse of inVatField: the supplier's status is refreshed only while
  // the cursor is outside the VAT operation field.
  return rundata::vatOnCollection(
      rt, {"TRAN_", "MR   ", typeList, "XR_LOPTVA", "TVAIFURN", entry, bufferText(rt, col::TIPFURN),
           bufferText(rt, col::FURNIZOR), day, !inVatField});
}

}  // namespace qv::stock
