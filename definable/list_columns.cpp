// The list kinds of fields (see list_columns.h).
#include "definable/list_columns.h"

#include "definable/descriptors.h"
#include "definable/field_codes.h"
#include "definable/picture.h"
#include "platform/value/text.h"

namespace qv::definable {

// Decides how a field takes part in list totals, and builds the formula text that stands for a
// field in an order key. The total kind is carried by the type of the returned Value (number, text
// or nil), which the caller must tell apart.
Value xTipTot(const std::string& listKind, const std::string& mark, const Value& d) {
  const std::string type = dtext(d, dType).substr(0, 1);
  const bool text = type == "C" || type == "T";
  std::string m = mark.substr(0, 1);
  if (m == "U") {
    if (text) return Value::chr("U");
    m = "T";
  }
  if (listKind == "C") {
    if (text || type == "D") return Value::chr("");
    // For a number, X gives the common value, T a sum and another mark no total.
    if (type == "N") return m == "X" ? Value::chr("") : m == "T" ? Value::num(0) : Value();
    return Value();
  }
  if (m != "T") return Value();
  if (text || type == "D") return Value::chr("");
  if (type == "N") return Value::num(0);
  return Value();
}

std::string sal_IFld(Runtime& rt, const std::string& code) {
  const std::vector<Value>* all = descriptors(rt);
  // Descriptor codes are compared padded to 6, so c303 is looked up as "C303  ".
  const std::string padded = padRight(upperAscii(trimBlanks(code)), 6);
  if (all && !trimBlanks(code).empty())
    for (const Value& d : *all)
      if (dtext(d, dCode) == padded)
        return "TRANSFORM(" + cmps_Fld(trimBlanks(code)) + ",'" + sal_Picture(rt, d, "3", 0) + "')";
  return "\"\"";
}

}  // namespace qv::definable
