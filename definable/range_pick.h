// The pick list of the document-number ranges (HLP_NRRS): the ranges of the
// definable file X2, those valid at the document's date for its journal
// when the caller gives one, starting on the range its numbers fall in; the
// choice types the range's series into the calling field.
//
// Layer: definable (subsystem 13), over the registry entry X2 and the range
// search of the business layer (X2_1SRINT, X2_2SRINT, by name).
//
// The caller's context is a list of up to six slots: journal, document
// date, document type, series, special-regime number, invoice number. Two
// slots (journal and date) filter; four start on the range of the series
// (the series check), six on the range of all the numbers (the full check).
//
// Guarantees:
//   1. x2's filter, order and record, the current definable file and the
//      current area are as the caller left them when the list ends.
//   2. Without the definition table or the file X2 the list beeps and
//      answers false.
//
// Contents: RangePickContext, rangePickContext, hlp_Nrrs, registerRangePick.
#pragma once

#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::definable {

struct RangePickContext {
  std::string journal;
  Date date;
  std::string type, series, special, invoice;
  int slots = 0;  // how many the caller gave
};
RangePickContext rangePickContext(const Value& context);

// HLP_NRRS(oContext, [lEnter]): true when a series was handed back.
bool hlp_Nrrs(Runtime& rt, const RangePickContext& c, bool enter);

void registerRangePick(Registry& reg);

}  // namespace qv::definable
