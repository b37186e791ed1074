// Closing a sheet of a cash or bank journal (INC_INCH): the sheet's balance
// row is appended, carrying the running balance into the next sheet, and in
// a currency journal the sheet's revaluation row ("REEV") gets the
// difference between the currency balance at the month's revaluation rate
// and the lei balance.
//
// Layer: cash, over the journalled transaction, the operations log and the
// file lock of inc; the revaluation rate comes from the exchange rates by
// registry name (VF_CSCHREV).
//
// Steps of closeSheet, in order (a refusal changes nothing):
//   1 the file lock of inc; 2 the sheet may be closed: not "~", not closed
//   already, the next sheet not closed, rows present; 3 the opening
//   balance from the row before the sheet (a balance row of the journal,
//   or 0 and 0 at the start of the table or of the journal); 4 the walk of
//   the sheet: one currency, the revaluation rate of the month of every
//   "REEV" row, the signed sums; 5 everything computed: the revaluation
//   amount and text, the revalued balance; 6 under the operations log's
//   bracket ("<" "Inchidere fila" ... ">") one JURVELTO transaction writes
//   the revaluation row and appends the balance row.
//
// Guarantees:
//  1. A refusal, a refused log lock or a failed write leaves inc as it was:
//     nothing is written before step 6, and step 6 is one transaction
//     (test: RefusalsLeaveTheRegisterAsItWas).
//  2. A kill at any point leaves, once the next start rolled the journal
//     back, the sheet open with its rows untouched, or closed with its
//     revaluation row and balance row both written (test:
//     HeavySheetClosing.KilledClosingLeavesOpenOrClosedAndRevalued).
//  3. Two workstations closing one sheet: the file lock orders them, and
//     the second finds the balance row ("Fila este deja inchisa !") (test:
//     TwoWorkstationsCloseOneSheet).
//
// Contents: Revaluation revalue, ClosingResult closeSheet, incInch.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::cash {

// The revaluation row of a currency sheet.
struct Revaluation {
  char kind = 'I';      // "I" a gain, "P" a loss
  double amount = 0;    // |rate x currency - lei|, 2 decimals
  double revalued = 0;  // the lei balance after the revaluation
  std::string text;     // OBS2FAC: the computation
};
// rate x currency balance (2 decimals) - lei balance, with its text
// "= 1000.00 x 4.975000 - 4950.00" (a gain) or
// "= 5000.00 - 1000.00 x 4.975000" (a loss).
Revaluation revalue(double currency, double lei, double rate);

struct ClosingResult {
  bool closed = false;
  std::string message;  // the refusal ("" when closed, or ended silently)
};
// Closes `sheet` of `journal` (inc open in the run).
ClosingResult closeSheet(Runtime& rt, const std::string& journal, const std::string& sheet);

// INC_INCH: the menu "Inchidere" of the browsed journal X_JUR: access,
// the table's lock, the sheet asked ("Inchidere FILA", INC_GETFILA) from
// the current row's, the closing; a refusal is shown. The browse's filter,
// order and record come back. Always true.
bool incInch(Runtime& rt);

}  // namespace qv::cash
