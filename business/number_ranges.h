// Document-number ranges: whether a document's special-regime series and
// numbers fall inside a range the firm declared in the definable file "X2"
// (table x2) for its journal and year (X2_1SRINT, X2_2SRINT), the highest
// number a range allows (X2_MAXNRRS, X2_MAXNRDOC) and the refusal's text
// (X2_MESERR_NRDOC).
//
// Layer: business, over x2 by alias (opened when the caller has not).
// Fields read: SX2A1/SX2A2 valid from/to, SX2B1 journal, SX2C0 kind
// ("FA"/"FB": no special-regime number), SX2D0 series, SX2D1/SX2D2 and
// SX2E1/SX2E2 the first and last special-regime and invoice numbers (an
// empty last: up to the next range), SX2EPI the sub-range marker. Orders:
// 1 journal + year of SX2A1, 3 journal + series + special-regime number,
// 4 journal + invoice number. Numbers are texts and compared as texts.
// Guarantees:
//   1. A range search leaves x2 on the range found.
//   2. The highest number gives x2's order and record back.
//   3. Overlapping ranges (a first number above the next range's first) are
//      told ("incoerenta in fisierul Numerotare dcumente") and answer "", so
//      the number is refused; they never end the run.
//
// Contents: RangeContext, RangeResult, findRange, MaxNumber, maxSpecialNumber,
//           maxInvoiceNumber, rangeRefusal.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::business {

struct RangeQuery {
  std::string journal;
  Date date;
  std::string series;
  // Given for the full check (X2_2SRINT); nullopt for the series check.
  std::optional<std::string> kind, special, invoice;
};
struct RangeResult {
  bool found = false;
  std::string flags;    // "s", "d", "r" as met
  std::string message;  // an overlap told on the way
};
RangeResult findRange(Runtime& rt, const RangeQuery& q);

struct MaxNumber {
  std::string number;   // "" when the ranges overlap
  std::string message;  // the overlap's message
};
// On x2's current record.
MaxNumber maxSpecialNumber(Runtime& rt);
MaxNumber maxInvoiceNumber(Runtime& rt);

std::string rangeRefusal(const std::string& flags, Date date, const std::string& series);

namespace text {
inline constexpr char kRangesOverlap[] = "incoerenta in fisierul Numerotare dcumente";
}  // namespace text

}  // namespace qv::business
