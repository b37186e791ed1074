// The checks of a receipt header's form that need nothing but its values:
// the amounts against their VAT, the due dates against their documents and
// the warnings shown when the form is left, each with the text the user
// reads.
//
// Layer: stock (pure functions).
//
// Contents: totalBelowVat, expensesBelowVat, DueCheck, dueDateError,
//           LeaveFacts, leaveWarnings, monthText.
#pragma once

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace qv::stock {

// "Total < T.V.A. !" when the supplier total and its VAT have the same sign
// (both positive or both negative) and |total| < |VAT|; else "".
std::string totalBelowVat(double total, double vat);
// "Total cheltuieli < T.V.A. cheltuieli !" when |total| < |VAT|; else "".
std::string expensesBelowVat(double total, double vat);

// A due date of one creditor part: 'F' supplier, 'V' customs, 'C' expenses.
struct DueCheck {
  char part = 'F';
  std::string creditor;  // customs and expenses: the creditor's code
  Date document;         // the document's date
  Date due;
  bool valid = true;  // false: a date typed that is no day
};
// The refusal of a due date, "" when it passes: an incomplete customs or
// expenses part (no creditor or no document date) has none; a date that is
// no day; a due date before its document's.
std::string dueDateError(const DueCheck& c);

// What the warnings of a form left (saved) look at.
struct LeaveFacts {
  Date entry, document, expenses;
  bool expensesShown = false;        // the type has the expenses block
  bool unregisteredWithVat = false;  // a partner class "2" with VAT
  // The document letters not recommended for their creditors' classes
  // ("Tip document furnizor nerecomandat!", ...).
  std::vector<std::string> notRecommended;
};
// The warnings, in the order shown: an empty supplier document date, the
// letters not recommended, the unregistered partner with VAT, the supplier and expenses months that
// differ from the receipt's.
std::vector<std::string> leaveWarnings(const LeaveFacts& f);

// A month as "ll.aaaa".
std::string monthText(Date d);

}  // namespace qv::stock
