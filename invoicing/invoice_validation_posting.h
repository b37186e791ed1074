// The posting step of the outgoing documents (FAC_CONTARE): the accounting
// run of a period walks the documents by date and runs their types'
// posting sections over the XF_ variables of the header and every row.
//
// Layer: invoicing, over the template engine (TDOC_CNTEXISTS,
// TDOC_CNTPROCESS), the step's filter FAC_FILTER and the posting run's
// monitor and log, all reached by registry name.
//
// The walk: fac order 2 from the start while FAC_FILTER("D") holds; Esc
// stops it ("*   ESC apasat => Abandon") and the step fails. A document
// that passes FAC_FILTER("") is posted when its state is "V" or "P":
// "#INCEPUT" as "MV-I" with the document's centre, each row's "#RIND" as
// "MV-R" with the row's profit centre (else the document's), "#SFIRSIT" as
// "MV-S"; a row whose lot or item is missing is noted and skipped. Others
// are counted and listed as not validated. A return whose type has no
// posting section posts with its invoice's type.
//
// Contents: postInvoices.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::invoicing {

// FAC_CONTARE(start): false only when Esc stopped the step.
bool postInvoices(Runtime& rt, const std::string& start);

}  // namespace qv::invoicing
