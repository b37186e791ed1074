// The checks of a receipt header's form. See receipt_checks.h.
//
// Layer: stock.
#include "stock/receipt_checks.h"

#include <cmath>
#include <cstdio>

#include "platform/value/text.h"

namespace qv::stock {

// Compares sizes only when the signs agree, so a credit note works too: -50 with VAT -60 is
// reported. A total of 0 or opposite signs pass.
std::string totalBelowVat(double total, double vat) {
  const bool sameSign = (total > 0 && vat > 0) || (total < 0 && vat < 0);
  return sameSign && std::fabs(total) < std::fabs(vat) ? "Total < T.V.A. !" : "";
}

// Signs play no part here: a total of 0 with VAT 19 is reported, while equal amounts pass.
std::string expensesBelowVat(double total, double vat) {
  return std::fabs(total) < std::fabs(vat) ? "Total cheltuieli < T.V.A. cheltuieli !" : "";
}

std::string dueDateError(const DueCheck& c) {
  // An unreadable date counts as typed, so an incomplete customs or expenses part is reported
  // before the wrong date itself.
  const bool typed = !c.due.empty() || !c.valid;
  if (c.part == 'V' && typed && (trimBlanks(c.creditor).empty() || c.document.empty()))
    return "Informatii vama incomplete. Nu poate avea o data de scadenta !";
  if (c.part == 'C' && typed && (trimBlanks(c.creditor).empty() || c.document.empty()))
    return "Informatii cheltuieli incomplete. Nu poate avea o data de scadenta !";
  if (!c.valid) return "Data eronata ! ESC - abandon";
  // Compared only when both dates are filled in; a due date on the document's own day passes.
  if (!c.due.empty() && !c.document.empty() && c.due.day < c.document.day)
    return "Data scadenta < data document !";
  return "";
}

std::string monthText(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d.%04d", d.month(), d.year());
  return b;
}

// Gathers every warning that applies, in a fixed order, instead of stopping at the first; an empty
// list means nothing to tell.
std::vector<std::string> leaveWarnings(const LeaveFacts& f) {
  std::vector<std::string> out;
  if (f.document.empty()) out.push_back("Data document necompletata!");
  out.insert(out.end(), f.notRecommended.begin(), f.notRecommended.end());
  if (f.unregisteredWithVat) out.push_back("Tip partener neinregistrat TVA si TVA # 0 !");
  // The year counts too: May 2023 and May 2024 differ.
  auto sameMonth = [](Date a, Date b) { return a.year() == b.year() && a.month() == b.month(); };
  if (!f.entry.empty() && !f.document.empty() && !sameMonth(f.entry, f.document))
    out.push_back("Luna receptiei (" + monthText(f.entry) + ") # Luna document furnizor (" +
                  monthText(f.document) + ")");
  // Expenses that are not shown give no warning, even when their date is filled in.
  if (f.expensesShown && !f.entry.empty() && !f.expenses.empty() && !sameMonth(f.entry, f.expenses))
    out.push_back("Luna receptiei (" + monthText(f.entry) + ") # Luna document furnizor chelt. (" +
                  monthText(f.expenses) + ")");
  return out;
}

}  // namespace qv::stock
