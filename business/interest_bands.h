// The interest bands of the overdue lists: the bands of one interval
// function of funi (FUNI_CITINT), the amounts of a document added to the
// band its overdue days fall in (PUT_X_INT), and the code blocks that read a
// band's sums (CB_INT, CB_INTV).
//
// Layer: business, over funi by alias; the interval function's value comes
// from COFCT, reached by name.
// A band is the array {CFIX, ARGI, ARGS, sum 1, sum 2}: the funi rows of the
// code whose CFIX is not zero, in ascending CFIX, the sums starting at 0.
//
// Contents: readBands, addToBand.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::business {

// FUNI_CITINT: the bands (an empty array when the code has none); funi's
// work area, order and record come back.
Value readBands(Runtime& rt, const std::string& code);
// PUT_X_INT: the sums added (2 decimals) to the band whose limit is `limit`;
// false when no band has it (nothing changes).
bool addToBand(Value& bands, double limit, double sum1, double sum2);

}  // namespace qv::business
