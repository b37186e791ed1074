// The supplier payment of a validation. See supplier_payment.h.
//
// Layer: stock.
#include "stock/supplier_payment.h"

#include "core/by_name.h"
#include "entity/record/run_vars.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_validation.h"

namespace qv::stock {
namespace {

using rundata::varText;

double numOf(const Value& v) {
  return v.isNum() ? v.num() : 0;
}

// XPLAFURN moved by the amount paid (+) or cancelled (-).
void movePaid(Runtime& rt, double amount) {
  rt.setVar("XPLAFURN", Value::num(roundDecimal(numOf(rt.getVar("XPLAFURN")) + amount, 2), 14, 2));
}

// The by-reference values handed back to the script.
void handBack(PaymentRequest& p, const std::vector<Value>& a) {
  p.sheet = a[1];
  p.date = a[2];
  p.number = a[4];
  p.docDate = a[5];
}

std::string reasonOf(const Value& v) {
  return v.isText() ? trimBlanks(v.str()) : std::string();
}

}  // namespace

bool supplierPayment(Runtime& rt, PaymentRequest& p) {
  if (!validationRunning(rt)) return false;
  const std::string state = varText(rt, "XR_STAREREC");
  const bool validating = state.find('V') != std::string::npos;
  if (!validating && !trimBlanks(state).empty()) return false;  // a calculation pays nothing
  const Value supplierDate = rt.getVar("XR_DATAFURN");
  Value number = p.number, docDate = p.docDate, amount = p.amount;
  if (validating) {
    if (number.isText() && !number.str().empty()) number = Value::chr(padRight(number.str(), 20));
    if (!docDate.isDate() || docDate.date().empty()) docDate = supplierDate;
  } else {
    amount = Value::num(0);  // the cancelled row's amount comes back
  }
  // The service's arguments: journal, @sheet, @date, type, @number,
  // @document date, the receipt, its kind "F", the explanation, the
  // supplier's kind, code, name and account, @amount, @message.
  std::vector<Value> a = {p.journal,
                          p.sheet,
                          p.date,
                          p.type,
                          number,
                          docDate,
                          rt.getVar("XR_NRREC"),
                          Value::chr("F"),
                          Value::chr(rtrimBlanks(varText(rt, "XR_DOCFURN")) + "-" +
                                     callByNameRequired(rt, "DTOC", {supplierDate}).str()),
                          rt.getVar("XR_TIPFURN"),
                          rt.getVar("XR_CODFURN"),
                          rt.getVar("XR_FURNIZOR"),
                          rt.getVar("XR_CONTFURN"),
                          amount,
                          Value::chr("")};
  std::optional<Value> done = callWithRefs(rt, validating ? "INC_ADDEXT" : "INC_ANUEXT", a);
  if (!done || !done->isLogical()) return false;  // no cash register, or its journal not open
  handBack(p, a);
  if (done->logical()) {
    movePaid(rt, validating ? numOf(a[13]) : -numOf(a[13]));
    return true;
  }
  sayError(rt, "Plata: " + reasonOf(a[14]) +
                   (validating ? " ! Validare nereusita" : " ! Anulare nereusita"));
  rt.setVar("XR_STAREREC", Value::chr(validating ? "   " : "V  "));
  return false;
}

}  // namespace qv::stock
