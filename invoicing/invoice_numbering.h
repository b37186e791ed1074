// The numbering of a new outgoing document: its number and its
// special-regime number (series + number) proposed from the number ranges
// of x2 or from the numbering scripts of the command store.
//
// Layer: invoicing, over fac and x2 by alias; the ranges' functions
// (X2_1SRINT, X2_2SRINT, X2_MAXNRRS, X2_MAXNRDOC, X2_MESERR_NRDOC), the
// command store (GCMD_BEGIN, GCMD_RUN, GCMD_END) and GET_BONF are reached
// through the registry by name.
//
// The mode (one value of the run, shared by the header, the import and the
// browse): openNumbering reads the parameter IESIRI/VAL_NRDOC (default
// true). Nothing selects the scripts; true or false the ranges (true: a
// number outside its range is refused, false: only warned). The numbering
// command ("NRD_MB" for an invoice or return of the station's fiscal-receipt
// type, else "NRD_MV") is opened when a document is first numbered and
// stays open until closeNumbering; under the scripts a missing command ends
// the run (level 1, code + " -comanda generala inexistenta!"), under the
// ranges it only leaves the other journals without a proposal.
//
// Proposals (the buffer FAC_INTRS, FAC_NRRS, FAC_NRFAC, FAC_MODRS):
//   - invoices and returns, scripts: the section "NRD_MVFR1", then VAL_INTRS;
//   - invoices and returns, ranges: the series of the browse's current
//     document of the same type while a range still takes it, else the
//     series of the type's last document; then VAL_INTRSG;
//   - other journals: the section "NRD_MVI"; a number the type has is cleared.
// CALC_NRRS_NR over the current range: the special number after the highest
// one of the series below the range's highest (blank once that is taken,
// always blank for kind "FA"); the invoice number likewise over "MVF  " and
// over "MVR  " in order 5, the greater of the two (one sequence), blank once
// either journal holds the range's highest number.
//
// Guarantees:
//   1. Proposals are only proposals: the uniqueness is decided at the save.
//   2. fac keeps its order and record; x2 stays on the range used.
//
// Contents: openNumbering, closeNumbering, numberingOpen, numberingMode,
//           proposeNumbers, valIntrsg, valIntrs, Numbers, nextInRange,
//           specialNumberExempt, rangeCheck, isSalesJournal, freeNumbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::invoicing {

// FAC_GCMD_BEGIN("<") and (">").
void openNumbering(Runtime& rt);
void closeNumbering(Runtime& rt);
bool numberingOpen(Runtime& rt);
// nullopt: the scripts; true or false: the ranges, refusing or warning.
std::optional<bool> numberingMode(Runtime& rt);

// "MVF  " and "MVR  ": invoices and returns, one number sequence.
bool isSalesJournal(const std::string& journal);

// Algorithm 9 for the buffer of a new document; `current` the fac record the
// browse stood on (0: none).
void proposeNumbers(Runtime& rt, std::uint32_t current);

// VAL_INTRSG (ranges) and VAL_INTRS (scripts); refresh redraws the form's
// numbers when one is open.
void valIntrsg(Runtime& rt, bool refresh, const std::string& series);
void valIntrs(Runtime& rt, bool refresh);

struct Numbers {
  std::string special;  // 12 wide, blank when none
  std::string invoice;  // 6 wide, blank when none
};
// CALC_NRRS_NR over x2's current range for the series.
Numbers nextInRange(Runtime& rt, const std::string& series);

// Whether the add may leave an empty special-regime number unchecked: the
// station's fiscal-receipt type under the scripts; a current range of kind
// "FA" or without special numbers under the ranges.
bool specialNumberExempt(Runtime& rt);

// VAL_X2: "" when the buffer's numbers lie in a range (or the check does not
// apply); else the message, *refuse telling whether it refuses the save.
std::string rangeCheck(Runtime& rt, bool* refuse);

// The invoice numbers still free in the range the buffer's series takes at
// its date (ranges in force, invoices and returns): each number of the
// range below the highest one an invoice or a return holds that none
// holds, then the one after that highest (the range's first when none is
// held) while the range allows it; at most `limit` in all, the one after
// the highest always among them. Empty when no range applies.
std::vector<std::string> freeNumbers(Runtime& rt, std::size_t limit);

}  // namespace qv::invoicing
