// The deletes of exit lots (rows of facr) that another workstation may
// race: one row (FACR_DELETE, with its allocation group for types with
// flag "S") and every row of a document (FACR_DELETEA).
//
// Layer: invoicing, over the locks with their waiting rule, the operations
// log and the journalled transaction.
//
// The row delete, in order: the header (fac, TIP + NRFAC of the row) is
// frozen ("V" or "P") -> refused, whoever asks; the header's record lock,
// the header read again (deleted or its counter changed since the form
// read it -> "Modificari de alt Utilizator. STERGERE NEPERMISA !"); then
// for "S" the row and the rows right after it of the same allocation
// (invoice_line_rules.h), each under its own lock and log records (a
// refused lock stops: "STERGERE ABANDONATA !"); otherwise the one row,
// unchanged since the form read it ("Modificari de alt Utilizator.
// STERGERE ABANDONATA !").
// Delete all: the header's record lock, the rows' file lock, the header
// unchanged and not frozen; every row deleted inside one journalled
// transaction and one log bracket, so a kill leaves all the rows or none.
//
// Guarantees:
//  1. A final or proforma document never loses a row here: the lots'
//     exits stay what its validation charged.
//  2. A refusal writes nothing and leaves the locks as they were.
//
// Contents: deleteRows, deleteAllRows, registerInvoiceLineDeletes.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// Deletes the row on the current facr record (with its group under "S").
// headerCounter / rowCounter: the counters the forms read (nullopt: not
// checked). "" when deleted; else the message shown ("" too when a lock
// was refused: the lock routine told the user). *count: rows deleted.
std::string deleteRows(Runtime& rt, std::optional<double> headerCounter,
                       std::optional<double> rowCounter, int* count);
// Deletes every row of the document on the current fac record.
std::string deleteAllRows(Runtime& rt, std::optional<double> headerCounter, int* count);

// FACR_DELETE (asks "Stergeti ? [D/N] : ") and FACR_DELETEA (the box
// "Stergere toate") by name; both answer the number of rows deleted.
void registerInvoiceLineDeletes(Registry& reg);

}  // namespace qv::invoicing
