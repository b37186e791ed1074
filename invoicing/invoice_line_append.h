// The adds of exit lots (rows of facr) to the document on the current
// record of fac: the plain append of one row (FACR_APPEND) and the add of a
// type with flag "S", which spreads a quantity larger than the chosen lot's
// free stock over the item's lots in the warehouse (allocation.h).
//
// Layer: invoicing, over the locks with their waiting rule and the
// operations log.
//
// In order: the header's record lock; the header read again (deleted or its
// counter changed since the form read it -> "Modificari de alt Utilizator.
// ADAUGARE NEPERMISA !"; final or proforma -> refused, whoever asks); then
// each row appended (with retries), its fields written and its log records;
// a failed append removes the row again: "Modificari de alt utilizator.
// ADAUGARE ABANDONATA !" for a single row, "ADAUGARE ABANDONATA !" in the
// middle of an allocation (the rows before it stay).
//
// Guarantees:
//  1. No row is added to a final or proforma document, nor to a header
//     deleted or changed since it was read.
//  2. The quantity asked is never lost: when the walk takes no lot the row
//     goes on the chosen lot, with a warning.
//
// Contents: RowFields, appendRows, addRowAllocating, registerInvoiceLineAppend.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::invoicing {

// The fields of a new row by name (TIP and NRFAC come from the header).
using RowFields = std::vector<std::pair<std::string, Value>>;

// Appends the rows; "" when all were added, else the message shown ("" too
// when a lock was refused). *added: the rows added.
std::string appendRows(Runtime& rt, std::optional<double> headerCounter,
                       const std::vector<RowFields>& rows, int* added);

// The add of one row as the form confirmed it: with flag "S" (and not a
// return with referenced rows) a quantity above the chosen lot's positive
// free stock is spread over the lots; else the one row.
std::string addRowAllocating(Runtime& rt, std::optional<double> headerCounter, const RowFields& row,
                             int* added);

// FACR_APPEND: the row from the buffer FACR_<field> (one row, no spreading).
void registerInvoiceLineAppend(Registry& reg);

}  // namespace qv::invoicing
