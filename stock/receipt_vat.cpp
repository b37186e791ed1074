// The receipt's VAT-on-receipt status. See receipt_vat.h.
//
// Layer: stock.
#include "stock/receipt_vat.h"

#include "entity/record/vat_rules.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"

namespace qv::stock {
namespace {

Value buffer(Runtime& rt, const char* field) {
  return rt.getVar(std::string("TRAN_") + field);
}
std::string bufferText(Runtime& rt, const char* field) {
  Value v = buffer(rt, field);
  return v.isText() ? v.str() : std::string();
}
Date bufferDate(Runtime& rt, const char* field) {
  Value v = buffer(rt, field);
  return v.isDate() ? v.date() : Date{};
}

bool listHas(const Value& list, const char* code) {
  if (!list.isArray()) return false;
  for (const Value& v : list.arrayRef()->items)
    if (v.isText() && trimBlanks(v.str()) == code) return true;
  return false;
}

// The supplier's status at the document date (the entry date without one).
std::string supplierStatus(Runtime& rt) {
  const Date entry = bufferDate(rt, "DATAINT");
  Date day = bufferDate(rt, "DATADOC");
  if (day.empty()) day = entry;
  return rundata::partnerVatStatus(rt, bufferText(rt, "TIPFURN"), bufferText(rt, "FURNIZOR"), entry,
                                   day);
}

}  // namespace

std::string vatOnReceipt(Runtime& rt, bool inVatField) {
  const Value typeList = buffer(rt, "LTVA");
  if (!listHas(typeList, "Iz") && !listHas(typeList, "Ix")) return "";
  const bool j = bufferText(rt, "FL").find('J') != std::string::npos;
  std::vector<Value> a{Value::date(bufferDate(rt, "DATAINT")), Value::chr("")};
  std::optional<Value> company = callWithRefs(rt, "GET_TVAISOC", a);
  if (!company) return "";
  const std::string status = company->isText() ? company->str() : "";
  if (status.empty()) {
    if (j) {
      rt.setVar("XR_LOPTVA", Value::array());
      rt.setVar("TRAN_OPTVA", Value::chr(std::string(5, ' ')));
    }
    return a[1].isText() && !a[1].str().empty() ? a[1].str() : " ";
  }
  if (!inVatField) rt.setVar("TRAN_TVAIFURN", Value::chr(padRight(supplierStatus(rt), 1)));
  if (j) {
    std::optional<Value> allowed =
        callOptional(rt, "GET_LOPTVA",
                     {Value::chr("MR   "), Value::chr(status),
                      Value::chr(bufferText(rt, "TVAIFURN")), typeList, Value::chr("V")});
    if (allowed && allowed->isArray()) {
      rt.setVar("XR_LOPTVA", *allowed);
      const auto& items = allowed->arrayRef()->items;
      if (!items.empty() && items.front().isText())
        rt.setVar("TRAN_OPTVA", Value::chr(padRight(items.front().str(), 5)));
    }
  }
  return "";
}

}  // namespace qv::stock
