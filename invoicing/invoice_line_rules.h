// The rules of the row operations of an outgoing document that need no
// table: whether the rows may change at all, whether a row may be edited,
// and which rows a delete of a type with flag "S" takes with it.
//
// Layer: invoicing (pure functions).
//
// Guarantees:
//  1. The rows of a final or proforma document ("V" or "P" in its state)
//     are never added, deleted or cleared, whoever asks (a window, a user
//     operation, a script): the lots' exits stay what validation charged.
//  2. A delete under "S" takes the current row and only the rows right
//     after it of the same allocation: same document, item and warehouse
//     (and, for shop lots "MA", the same sale price). Another item never
//     goes with it, whatever the key of the rows' order holds.
//
// Contents: rowsFrozen, rowChangeRefusal, mayEditRow, GroupRow, groupDelete.
#pragma once

#include <string>
#include <vector>

#include "platform/value/date.h"

namespace qv::invoicing {

// Whether the rows of a document in this state are frozen (guarantee 1).
bool rowsFrozen(const std::string& state);
// The refusal of a row add ("A"), delete ("D") or delete-all ("d") on a
// frozen document; "" when allowed.
std::string rowChangeRefusal(const std::string& state, char operation);

// FACR_EDIT edits only for types with "c" or "2" (the row's centres), and
// only while the document's date is after the archive date.
bool mayEditRow(const std::string& flags, Date documentDate, Date archiveDate);

// A row of the document as the group delete sees it (in order 4).
struct GroupRow {
  std::string type, number, item, warehouse, gestKind;
  double sale = 0;
};
// The positions (into rows) the delete of rows[current] removes.
std::vector<std::size_t> groupDelete(const std::vector<GroupRow>& rows, std::size_t current);

}  // namespace qv::invoicing
