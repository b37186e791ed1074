// The spreading of an exit quantity over the stock lots of an item in a
// warehouse (document types with flag "S"): which lots are taken, how much
// each row takes and at which prices, and what happens when the lots run
// out.
//
// Layer: invoicing (a pure walk over lots the caller read in lotm order 3,
// CODMAT+GEST; the rows are appended by the caller).
//
// Rules:
//  1. The walk starts only when the quantity exceeds the chosen lot's free
//     stock and that stock is above 0 (needsAllocation).
//  2. A lot is taken when its free stock (STOCI - IESIRI, 3 decimals) is
//     above 0, its warehouse kind begins like the chosen lot's, for kind
//     "MA" its sale price equals the chosen lot's, and its receipt is
//     validated.
//  3. Each row takes the smaller of the lot's free stock and the rest; the
//     rest left when the lots run out goes on the last row, with the
//     warning "Ultimul lot are" + old (STR 13.3) + " si ar trebui" + new.
//  4. When no lot could be taken, the requested quantity goes on the chosen
//     lot as one row, with a warning: the quantity is never lost.
//
// Contents: AllocLot, AllocRow, Allocation, needsAllocation, allocate.
#pragma once

#include <string>
#include <vector>

namespace qv::invoicing {

// A lot as the walk sees it.
struct AllocLot {
  std::string nrtran, gestKind;  // NRTRAN, TIPGEST
  double stoci = 0, iesiri = 0;  // STOCI, IESIRI
  double pini = 0, pcont = 0, pvin = 0;
  bool receiptValidated = false;  // its receipt exists with STARE "V"
};

// The prices typed in the form for the chosen lot.
struct AllocRequest {
  double quantity = 0;
  AllocLot chosen;
  bool bookModel = false;  // the book-value model: every price = PCONT
  double delivery = 0, sale = 0, purchase = 0, book = 0;
};

struct AllocRow {
  std::string nrtran;
  double quantity = 0, book = 0, purchase = 0, delivery = 0, sale = 0;
};

struct Allocation {
  std::vector<AllocRow> rows;
  std::string warning;  // "" or the text to show
};

// The free stock of a lot: STOCI - IESIRI to 3 decimals.
double freeStock(const AllocLot& l);

// Whether an add with flag "S" spreads the quantity over the lots.
bool needsAllocation(double quantity, const AllocLot& chosen);

// The rows of an allocation over `lots` (lotm order 3 of the item and
// warehouse, from the first).
Allocation allocate(const AllocRequest& req, const std::vector<AllocLot>& lots);

}  // namespace qv::invoicing
