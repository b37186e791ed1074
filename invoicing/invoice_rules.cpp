// The small rules of an invoice header. See invoice_rules.h.
//
// Layer: invoicing.
#include "invoicing/invoice_rules.h"

#include "platform/value/numfmt.h"

namespace qv::invoicing {

double restToCollect(double total, double paid, const std::string& listCode,
                     const std::string& state) {
  const bool collectable =
      hasLetter(listCode, 'F') && (hasLetter(state, 'V') || hasLetter(state, 'P'));
  return roundDecimal(collectable ? total - paid : 0 - paid, 2);
}

long daysOverdue(Date today, Date due, double rest) {
  if (due.empty() || today.empty() || roundDecimal(rest, 2) == 0) return 0;
  return static_cast<long>(today.day) - static_cast<long>(due.day);
}

}  // namespace qv::invoicing
