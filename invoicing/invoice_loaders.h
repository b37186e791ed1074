// The formula variables of an outgoing document (prefix XF_): the header
// loader (FAC_INCEPUT), the row loader (FAC_RIND) and the end-of-document
// hook (FAC_SFIRSIT), which the validation, the posting step and the print
// run share, and the names a run declares private.
//
// Layer: invoicing, over the work areas fac, facr, lotm, nomm, grm, tran,
// um, u3, c5, loc, tari (each read when open) and the partner look-up
// VF_PART by registry name.
//
// Guarantees:
//  1. Every value a loader computes is rounded to its decimals (values of a
//     row: ROUND(quantity x unit price, 2)); every division is the safe one.
//  2. The loaders read the current records of fac and facr and leave every
//     work area on the record and order it was on.
//  3. Without the item or the lot (found false) the row variables that come
//     from them take their defaults ("???", blanks, 0).
//
// Contents: declareInvoiceVars, loadInvoiceHeader, loadInvoiceRow,
//           endInvoice, invoiceRunMode, setInvoiceRunMode,
//           registerInvoiceLoaders.
#pragma once

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::invoicing {

// The XF_ names of the header and of a row, declared private in the
// current frame (initial NIL).
void declareInvoiceVars(Runtime& rt);

// FAC_INCEPUT: the header variables from the current record of fac. While
// a validation runs the customer account comes from the partner.
void loadInvoiceHeader(Runtime& rt, table::Table& fac);
// FAC_RIND: the row variables from the current record of facr; `found`
// says whether the row's item and lot exist (then read here).
void loadInvoiceRow(Runtime& rt, table::Table& facr, bool found);
// FAC_SFIRSIT: the end-of-document hook; it does nothing.
void endInvoice(Runtime& rt);

// The run-wide mode of the invoicing modules: 'V' while a validation runs,
// 'M' while a document prints, ' ' otherwise.
char invoiceRunMode(Runtime& rt);
void setInvoiceRunMode(Runtime& rt, char mode);

// FAC_INCEPUT, FAC_RIND(found), FAC_SFIRSIT by name (on the current records
// of fac and facr; false when the table is not open).
void registerInvoiceLoaders(Registry& reg);

}  // namespace qv::invoicing
