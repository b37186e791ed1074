// The spread of a received amount over a firm's unpaid invoices, oldest
// first (H_INCMREPS), and the changes the user makes to it in its window.
//
// Layer: cash (pure: the caller reads the invoices in date order).
//
// Rules (every amount at 2 decimals):
//  1. Greedy: in order each invoice gets the smaller of its open amount
//     (total - paid) and what is left of the amount.
//  2. What is left is always the amount minus all shares.
//  3. An edited share lies between 0 and the smaller of the open amount and
//     the share + what is left; else "Suma incorecta!" and nothing changes.
//  4. A toggle sets a share to 0, or from 0 to the smaller of the open
//     amount and what is left.
//
// Contents: SpreadInvoice, openAmount, spreadGreedy, leftOf, editShare,
//           toggleShare, kBadShare.
#pragma once

#include <string>
#include <vector>

#include "platform/value/date.h"

namespace qv::cash {

inline constexpr char kBadShare[] = "Suma incorecta!";

// One candidate invoice (the ten slots of the allocation record).
struct SpreadInvoice {
  std::string kind, partner, initials, fiscalCode, type, number;
  Date date;
  double total = 0, paid = 0, share = 0;
};

double openAmount(const SpreadInvoice& i);
// Rule 1; the shares before are replaced. Returns what is left.
double spreadGreedy(std::vector<SpreadInvoice>& invoices, double amount);
double leftOf(const std::vector<SpreadInvoice>& invoices, double amount);
// Rule 3: "" when taken, else kBadShare.
std::string editShare(std::vector<SpreadInvoice>& invoices, std::size_t i, double share,
                      double amount);
// Rule 4.
void toggleShare(std::vector<SpreadInvoice>& invoices, std::size_t i, double amount);

}  // namespace qv::cash
