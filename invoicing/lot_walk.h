// The walk of an imported exit row over the stock lots of its item: which
// lots take how much of the quantity, and where the next row of the same
// item (and warehouse, and sign) goes on from.
//
// Layer: invoicing (pure: the caller reads the lots in lotm order, by
// warehouse + item or by item, and appends the rows).
//
// Kinds of lot (STOCI against IESIRI, receipts validated only): free
// (STOCI > IESIRI), over-issued (STOCI < IESIRI), even (equal); a lot with
// STOCI = 0 is also remembered as a zero-stock lot. The last lot of each
// kind counts.
//
// Rules, for a quantity q (nothing happens when q is 0):
//  1. A row whose key (warehouse or "", item, "A" for q > 0, "B" below)
//     equals the previous row's goes on from where that row stopped, with
//     its target and what it took from the current lot; another key starts
//     again: the lots classified, the target chosen. No lot of a validated
//     receipt: the row is refused.
//  2. q > 0: with free lots the target is the last of them and the walk
//     starts at the first lot; else the target is the last zero-stock, else
//     over-issued, else even lot, and the walk starts on it. q < 0 mirrors
//     this with over-issued and free lots swapped.
//  3. A lot of a receipt not validated is passed; a lot is used when it is
//     the target, or its free quantity (STOCI - IESIRI - what this walk
//     took from it, 3 decimals) has q's sign. A used lot with free stock on
//     q's side gives q whole when its free quantity is beyond q (the lot
//     stays current), else its free quantity when it is not the target (the
//     walk moves on); the target with too little gives its free quantity
//     and hands the target to the zero-stock lot, else the other kind's lot
//     (over-issued for q > 0, free for q < 0), else takes q whole. The
//     target in any other case takes q whole.
//  4. After an exhausted or passed lot the walk moves to the next lot (to
//     the target past the last one); after a row that changed the target it
//     moves to the target. Moving clears what was taken.
//
// Guarantees: the rows' quantities add up to q exactly (3 decimals); the
// walk ends (at most a few steps per lot).
//
// Contents: WalkLot, WalkState, WalkRow, walkKey, walkLots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv::invoicing {

// A lot as the walk sees it (rec: its record number).
struct WalkLot {
  std::uint32_t rec = 0;
  bool validated = false;  // its receipt exists with "V" in its state
  double stoci = 0, iesiri = 0;
};

// What goes on from one row to the next of one import run.
struct WalkState {
  std::string key;  // "" after a reset
  std::uint32_t at = 0, target = 0;
  double taken = 0;  // from the lot `at`
  std::uint32_t lastFree = 0, lastOver = 0, lastEven = 0, lastZero = 0;
};

struct WalkRow {
  std::uint32_t rec = 0;
  double quantity = 0;
};

// (warehouse when given, else "") + item + "A" / "B".
std::string walkKey(const std::string& gest, const std::string& item, double q);

// Rule 1-4 over the lots in order; false when no lot is of a validated
// receipt (the state is reset, no row).
bool walkLots(WalkState& s, const std::string& key, const std::vector<WalkLot>& lots, double q,
              std::vector<WalkRow>* rows);

}  // namespace qv::invoicing
