// The structures of the outgoing documents: headers fac (invoices, returns
// and other exits of the "MV" journals) and their lines facr (exit lots,
// each taking a quantity out of one stock lot).
//
// Layer: core (the schema is the one source of table structures); called
// by one line from the shared table list. The demo has no exits: the
// invoicing screens make them, the tests write validated exits directly.
//
// Orders:
//   fac  1 TIP+NRFAC, 2 the document date, 3 partner + date, 4 NRSEC,
//        5 NRJUR+NRFAC, 6 NRRS;
//   facr 1 TIP+NRFAC (rows window), 2 CODMAT+GEST+NRTRAN (the exits of a
//        lot), 3 NRTRAN (the exits of a receipt's lots), 4 TIP+NRFAC+
//        CODMAT+GEST (validation, printing, the allocation group).
#pragma once

#include <vector>

#include "core/schema.h"

namespace qv::schema {

// Appends fac and facr to the catalogue's list.
void appendInvoiceTables(std::vector<TableSchema>& v);

}  // namespace qv::schema
