// The small rules of an invoice header that browses, lists and formulas
// read: the amount still to collect (FAC_REST) and the days overdue (ZINT).
//
// Layer: invoicing; pure functions of the header's values.
//
// Contents: restToCollect, daysOverdue, hasLetter.
#pragma once

#include <string>

#include "platform/value/date.h"

namespace qv::invoicing {

// FAC_REST: total - paid, rounded to 2 decimals half away from zero, for a
// collectable ("F" in the list code) document validated final or proforma
// ("V" or "P" in the state); otherwise 0 - paid, rounded likewise.
double restToCollect(double total, double paid, const std::string& listCode,
                     const std::string& state);

// ZINT: today - due when the due date is filled and the rest is not 0
// (after rounding to 2 decimals); else 0.
long daysOverdue(Date today, Date due, double rest);

// Whether a letter occurs in a flags or code text.
inline bool hasLetter(const std::string& text, char c) {
  return text.find(c) != std::string::npos;
}

}  // namespace qv::invoicing
