// The spreading of an exit quantity over stock lots. See allocation.h.
//
// Layer: invoicing.
#include "invoicing/allocation.h"

#include <algorithm>

#include "platform/value/numfmt.h"

namespace qv::invoicing {
namespace {

double r3(double v) {
  return roundDecimal(v, 3);
}

bool kindMatches(const AllocLot& lot, const AllocLot& chosen) {
  return lot.gestKind.substr(0, chosen.gestKind.size()) == chosen.gestKind;
}

bool taken(const AllocLot& lot, const AllocLot& chosen) {
  if (freeStock(lot) <= 0 || !lot.receiptValidated || !kindMatches(lot, chosen)) return false;
  return chosen.gestKind != "MA" || roundDecimal(lot.pvin, 2) == roundDecimal(chosen.pvin, 2);
}

AllocRow rowOn(const AllocRequest& req, const AllocLot& lot, double quantity) {
  AllocRow row;
  row.nrtran = lot.nrtran;
  row.quantity = quantity;
  row.book = lot.pcont;
  if (req.bookModel) {
    row.purchase = row.delivery = row.sale = lot.pcont;
  } else {
    // A shop ("MA") sells every lot at the chosen lot's prices; elsewhere
    // the prices typed in the form go on every row. The purchase price is
    // always the lot's own.
    row.delivery = req.delivery;
    row.sale = req.sale;
    row.purchase = lot.pini;
  }
  return row;
}

}  // namespace

double freeStock(const AllocLot& l) {
  return r3(l.stoci - l.iesiri);
}

bool needsAllocation(double quantity, const AllocLot& chosen) {
  const double free = freeStock(chosen);
  return free > 0 && r3(quantity) > free;
}

Allocation allocate(const AllocRequest& req, const std::vector<AllocLot>& lots) {
  Allocation out;
  double rest = r3(req.quantity);
  for (const AllocLot& lot : lots) {
    if (rest <= 0) break;
    if (!taken(lot, req.chosen)) continue;
    const double q = std::min(freeStock(lot), rest);
    out.rows.push_back(rowOn(req, lot, q));
    rest = r3(rest - q);
  }
  if (out.rows.empty()) {
    // Nothing could be taken (the chosen lot's receipt is not validated, or
    // its stock went elsewhere meanwhile): the row goes on the chosen lot.
    AllocRow row = rowOn(req, req.chosen, r3(req.quantity));
    row.purchase = req.bookModel ? req.chosen.pcont : req.purchase;
    row.book = req.bookModel ? req.chosen.pcont : req.book;
    out.rows.push_back(row);
    out.warning = "Nu exista loturi disponibile. Cantitatea" + formatNumber(row.quantity, 13, 3) +
                  " ramine pe lotul " + req.chosen.nrtran;
    return out;
  }
  if (rest > 0) {
    AllocRow& last = out.rows.back();
    const double old = last.quantity;
    last.quantity = r3(old + rest);
    out.warning = "Ultimul lot are" + formatNumber(old, 13, 3) + " si ar trebui" +
                  formatNumber(last.quantity, 13, 3);
  }
  return out;
}

}  // namespace qv::invoicing
