// The look-ups of the reference tables that other subsystems call by name:
// a term of the code dictionary (VF_DICT) and the exchange rate valid at a
// date (VF_CSCHD, VF_CSCHREV), with the implied rate of two amounts
// (CSCH_CALCUL).
//
// Layer: reference (subsystem 5), over the entity template's record
// protocol and core's tables by alias.
// Guarantees:
//   1. A table the caller has not opened is opened for the look-up and
//      closed after it; the caller's work area is selected again.
//   2. VF_DICT on a table the caller has open leaves it on the term found
//      (its saved position is the term); not found, it stays where it was.
//   3. A rate look-up that finds nothing leaves the table's record and order
//      as they were and answers 0 with an empty date.
//
// Contents: DictTerm vfDict, RubricTerm rubricTerms, RateFound vfRate, impliedRate.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::reference {

struct DictTerm {
  bool found = false;
  Value name;          // DEN of the term (blanks of its width when not found)
  double counter = 0;  // NB_UPD (0 when not found)
  std::string term;    // its significant characters (the first LUNG of TERM)
  std::string order;   // ORD: the term's sort key (3 blanks when not found)
};
// VF_DICT: key = rubric (12 characters) + term, or the rubric alone (true
// when the rubric has a term). A term's key is its rubric followed by the
// first LUNG characters of TERM; the first of the rubric whose key begins
// with the argument is found.
DictTerm vfDict(Runtime& rt, const std::string& key);

// The terms of a rubric (12 characters), in the dictionary's order: each
// cut to its term length (LUNG), with its sort key ORD.
struct RubricTerm {
  std::string term, order;
};
std::vector<RubricTerm> rubricTerms(Runtime& rt, const std::string& rubric);

struct RateFound {
  double rate = 0;  // 0 when none
  Date date;        // the rate's date (empty when none)
};
// VF_CSCHD (revaluation false) / VF_CSCHREV (true): the latest non-zero rate
// of the currency dated on or before `day`.
RateFound vfRate(Runtime& rt, const std::string& currency, Date day, bool revaluation);

// The key of order 1 of csch: the currency padded to 3, then the
// descending form of the date (DESCEND(DTOS(day))).
std::string rateKey(Runtime& rt, const std::string& currency, Date day);

// CSCH_CALCUL: ROUND(lei / amount in currency, 6) on the decimal values
// (exact_decimal.h, as the item form's chain); 0 when the currency amount is 0.
double impliedRate(double currencyAmount, double lei);

}  // namespace qv::reference
