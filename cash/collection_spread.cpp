// The spread of a received amount over unpaid invoices. See
// collection_spread.h.
//
// Layer: cash.
#include "cash/collection_spread.h"

#include <algorithm>

#include "platform/value/numfmt.h"

namespace qv::cash {
namespace {}  // namespace

double openAmount(const SpreadInvoice& i) {
  return roundAmount(i.total - i.paid);
}

// Rounding after each subtraction keeps binary residue from building up across the list. The floor
// of 0 gives an overpaid invoice, whose open amount is negative, no share instead of a negative
// one.
double spreadGreedy(std::vector<SpreadInvoice>& invoices, double amount) {
  double left = roundAmount(amount);
  for (SpreadInvoice& i : invoices) {
    i.share = std::max(0.0, std::min(openAmount(i), left));
    left = roundAmount(left - i.share);
  }
  return left;
}

double leftOf(const std::vector<SpreadInvoice>& invoices, double amount) {
  double left = roundAmount(amount);
  for (const SpreadInvoice& i : invoices) left = roundAmount(left - i.share);
  return left;
}

std::string editShare(std::vector<SpreadInvoice>& invoices, std::size_t i, double share,
                      double amount) {
  if (i >= invoices.size()) return kBadShare;
  SpreadInvoice& inv = invoices[i];
  // The invoice's own share is added back because leftOf has already subtracted it. With shares
  // 600, 250, 100 of 1000, 50 is left, so the third may rise to 150 if its open amount allows.
  const double most = std::min(openAmount(inv), roundAmount(inv.share + leftOf(invoices, amount)));
  share = roundAmount(share);
  if (share < 0 || share > most) return kBadShare;
  inv.share = share;
  return "";
}

void toggleShare(std::vector<SpreadInvoice>& invoices, std::size_t i, double amount) {
  if (i >= invoices.size()) return;
  SpreadInvoice& inv = invoices[i];
  if (inv.share != 0) {
    inv.share = 0;
    return;
  }
  // The share is 0 here, so leftOf needs no correction for it.
  inv.share = std::max(0.0, std::min(openAmount(inv), leftOf(invoices, amount)));
}

}  // namespace qv::cash
