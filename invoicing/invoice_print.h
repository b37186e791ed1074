// The print of an outgoing document through its type's print form: the run
// (FAC_MODEL, which hands over to the general command "DOC_PR"), the job
// (FAC_PRINTD), its copies (FAC_PRINTOFAC) and the rendering of one copy
// (FAC_2STR), with the XF_ variables private to the run; and the key
// functions the forms group rows by (XF_CHEIE, XF_GRCHEIE), the VAT rates
// of a document (XF_COTETVA) and the fill of the variables for the user
// lists (XF_VARIABILE).
//
// Layer: invoicing, over fac, facr, the type's form reached by registry
// name (VF_TDOC, TDOC_FRMEXISTS, TDOC_FRMPROCESS, GCMD_EXEC) and the print
// jobs of output/.
//
// Guarantees:
//  1. A document whose state holds "X", or whose type is missing, is not
//     printed; the run mode is blank again after every run.
//  2. fac and facr come back on their order and record; the caller's work
//     area is selected again.
//  3. The job code ("F" + number) reaches a file name only through the
//     print layer's list-code filter.
//
// Contents: InvoicePrinter, installInvoicePrinter, printInvoice, printInvoiceJob,
//           printInvoiceCopies, renderInvoice, keyOfOrder, groupKey, vatRatesOf,
//           packagingQuantity,
//           registerInvoicePrint.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/listdriver.h"
#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::invoicing {

// Where a built invoice job goes: the list dialog, unless the run has
// another destination installed (a file, in the tests).
using InvoicePrinter = std::function<bool(output::PrintJob&, const output::ListBody&)>;
void installInvoicePrinter(Runtime& rt, InvoicePrinter printer);

// FAC_MODEL(destination) on the current record of fac.
bool printInvoice(Runtime& rt, const std::string& destination);
// FAC_PRINTD: the job of the current document, printed; whether it was.
bool printInvoiceJob(Runtime& rt);
// FAC_PRINTOFAC: the copies of the current document into the open job.
bool printInvoiceCopies(Runtime& rt, output::Printer& p, output::PrintJob& job);
// FAC_2STR: the whole document rendered with its type's form; *ok false
// when it could not be.
std::string renderInvoice(Runtime& rt, bool* ok);

// XF_CHEIE: the key of `order` of table `t` on its current record.
std::string keyOfOrder(Runtime& rt, table::Table& t, int order);
// XF_GRCHEIE: the same, cut just after the first "//" when both the key
// expression and the value hold one.
std::string groupKey(Runtime& rt, table::Table& t, int order);
// XF_COTETVA: the distinct VAT rates of a document's rows in the order of
// their first row (kept for that document until another is asked for or a
// print run starts).
std::vector<double> vatRatesOf(Runtime& rt, const std::string& type, const std::string& number);

// XF_CANTAMB: whole packages and the rest ("2 BAX + 1"); "" without a
// factor or without a whole package; quantity / factor (10.3) + the unit
// for a fractional factor.
std::string packagingQuantity(double quantity, double factor, const std::string& unit);

// FAC_MODEL, FAC_PRINTD, FAC_PRINTOFAC, FAC_2STR, XF_CHEIE, XF_GRCHEIE,
// XF_COTETVA, XF_VARIABILE, XF_UMAMB, XF_CANTAMB, XF_FCTINT, XF_DENOPTVA,
// XF_CONT.
void registerInvoicePrint(Registry& reg);

}  // namespace qv::invoicing
