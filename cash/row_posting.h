// The posting step of the cash and bank register (INC_CONTARE): the
// validated collections and payments of the period posted through their
// type's posting sections ("MI-I" "#INCEPUT", "MI-S" "#SFIRSIT"), the rows
// not validated and the sheets not closed listed.
//
// Layer: cash, over the posting walk of the entity layer and the type's
// posting sections (TDOC_CNTEXISTS / TDOC_CNTPROCESS, by registry name).
//
// Guarantees:
//  1. The XI_ variables are private to each row posted.
//  2. inc keeps its order; the tables opened here are closed again.
//  3. A validated row whose invoice or reception is missing stops the step
//     (false), as Esc does.
//
// Contents: postCash.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::cash {

// INC_CONTARE(start): walks inc by date (order 5) from the start key while
// INC_FILTER("D") holds; false when the step stopped.
bool postCash(Runtime& rt, const std::string& start);

}  // namespace qv::cash
