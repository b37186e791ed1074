// The steps of the unpaid and overdue invoices' lists as formula
// functions, for user lists and scripts that walk fac themselves. Each
// fills the working values of one invoice:
//   X_NRFAC, X_DATAFAC, X_DSCAD, X_PART (kind + code), X_MONEDA, X_TVA,
//   X_TOTVAL, X_TOT (totals in currency and lei), X_NEINCVAL, X_NEINC
//   (unpaid), X_INCD (collected after the cut-off), X_NEINCD (unpaid
//   today), X_ST ("!" when the stored VALPLA disagrees), X_EOF;
// the cut-off is read from X_DATASF.
//
//   FAC_1NEPSKP(lLei, nStep, [aBands])  from the amounts stored in the invoice
//   FAC_2NEPSKP(lLei, nStep)            from its settlements split at X_DATASF
//   FAC_2SCADSKP(lLei, nStep, aBands)   from its settlements up to X_DATASF
//   FAC_INC1NP(), FAC_INC2NP()          the returns / collections of the
//                                       current invoice, split at X_DATASF
//   FAC_INC1(), FAC_INC2()              the same, up to X_DATASF only
// (these add into the working values of the current invoice, started
// afresh at its total when they hold another invoice).
//
// A skip moves fac nStep rows (0: the current row may be taken), then on to
// the first invoice the list takes: journal "MVF  ", state "V" or "P", "F"
// in CODL, in lei or in currency as asked, dated up to the cut-off, with
// something unpaid. True when one was found; at the end X_EOF is true.
// With aBands (the rows of FUNI_CITINT("INT-NEINC")) a skip is in bracket
// mode: the bands' sums are cleared (after the skip they hold the sums of
// the invoice found, none at the end), negative unpaid amounts count as 0,
// only invoices due before the cut-off are taken and their unpaid lei and
// currency go into their band by PUT_X_INT("INT-NEINC", aBands, days late).
//
// Layer: invoicing, over fac and inc (read only); the same fills as the
// printed lists (sales_lists_unpaid.h), so both give the same amounts.
//
// Contents: registerUnpaidSteps.
#pragma once

#include "platform/formula/registry.h"

namespace qv::invoicing {

void registerUnpaidSteps(Registry& reg);

}  // namespace qv::invoicing
