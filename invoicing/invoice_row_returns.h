// The return rows of an outgoing document: the rows of the invoice a
// return refers to (HLP_FACRRET), and the client's history of a returned
// item (FACRR_EXTCLIENT, HLP_FACRR) from which a return row takes its lot,
// prices and rates (SCHLOTR).
//
// Layer: invoicing, over the work areas fac, facr, cf and the temporary
// table facrR, and the toolkit's browse.
//
// The history (FACRR_EXTCLIENT "<"): the temporary table facrR, "FACRR" +
// the workstation in the temporary directory, the structure of facr plus
// the document's date X_DATAFAC, indexed on warehouse + receipt + date, on
// date, and on type + number. It is kept while partner and item stay the
// same. It holds the item's rows of the partner's validated invoices and
// returns, newest document first (fac order 3), at most "RETUR-NRLOT "
// rows (default 3) of documents not older than "RETUR-NRLUNI" months
// (default 3) before the working day's month. A table that cannot be made
// ends the program ("Crearea/deschidere fisier manevra nereusita: Loturi de
// iesire Client"); a failure while filling it empties it ("Extragere
// nereusita Loturi de iesire Client !"). ">" closes and erases it.
//
// A return row from the history (SCHLOTR): the pick list on an empty
// warehouse, or the lot key typed, reads the earlier row with its quantity
// negated; a key the history lacks resets the row, keeping item and
// warehouse: "Lot inexistent !". Leaving it, a VAT rate that no longer
// matches its type at the document's date takes the type + "V" when that
// matches, else the warning type + rate + "% inexistent, corectati TipTVA !".
//
// Guarantees:
//  1. The workstation id in the file names keeps only letters and digits.
//  2. The client's documents and rows are only read.
//
// Contents: buildClientHistory, dropClientHistory, pickReferencedRow,
//           pickClientRow, takeClientRow, returnVatWarning,
//           registerInvoiceRowReturns.
#pragma once

#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// FACRR_EXTCLIENT("<") for the document on fac and the item FACR_CODMAT:
// "" when the history is ready, else the message shown.
std::string buildClientHistory(Runtime& rt);
// FACRR_EXTCLIENT(">").
void dropClientHistory(Runtime& rt);

// HLP_FACRRET: facr on the row chosen among those of the invoice the
// return on fac refers to; false on Esc or without rows.
bool pickReferencedRow(Runtime& rt, int top, int left, int bottom);
// HLP_FACRR: the warehouse and receipt of the history's row chosen into
// FACR_GEST and FACR_NRTRAN; false on Esc.
bool pickClientRow(Runtime& rt, int top, int left, int bottom, const std::string& start);

// The history's row of the buffer's warehouse and receipt into the buffer
// (quantity negated); "Lot inexistent !" when the history lacks it.
std::string takeClientRow(Runtime& rt);
// The VAT type of a return row checked against its rate at the document's
// date: "" or the warning (the type may become type + "V").
std::string returnVatWarning(Runtime& rt);

// FACRR_EXTCLIENT, HLP_FACRRET, HLP_FACRR by name.
void registerInvoiceRowReturns(Registry& reg);

}  // namespace qv::invoicing
