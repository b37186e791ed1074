// The centralisation of a definable file (X_CENTRALIZARE): the file is
// condensed in place to one record per value of the key fields a list
// marks "=", its other listed fields combined (summed, or their common
// value); and the total rows of a list (FIS_TOTAL): rows of type "T"
// appended after each group of detail rows.
//
// Layer: definable (subsystem 13), over the field descriptors, the list
// kinds of fields (XTIPTOT), the crash-safe rebuild (restructure.h) and the
// core's locks.
//
// Combination (CALCVALTOT): kind 0 sums the column; kind "" keeps the first
// value and empties it at the first different one; kind "U" keeps the first
// non-empty value and empties it at the first different non-empty one.
//
// Guarantees:
//   1. The centralisation needs the file exclusively (else "Fisierul " +
//      plural + " nu poate fi deschis !", nothing changed). It rebuilds the
//      file as a restructure does: a crash at any point leaves the old
//      records or the condensed ones, never a mixture, memos with their
//      records. The previous data stay in "MEXP_" + workstation (.DBF and
//      .DBT) in the file's directory; an older such copy goes only after
//      the new one is made.
//   2. The key fields carry their group's value into the condensed record
//      also when the list's kind gives them no combination.
//   3. FIS_TOTAL changes a shared file only under its file lock; refused,
//      it answers false and nothing changed.
//
// Contents: emptyFld, xIndexKey, x_Centralizare, fis_Total,
// registerCentralisation.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// EMPTYFLD: "" for "C"/"T", 0 for "N", the empty date for "D", false for "L".
Value emptyFld(const std::string& type);

// XINDEXKEY: the key fields joined with "+": "C"/"T" the column, "N"
// "STR(" + column + "," + width + "," + decimals + ")", "D" "DTOS(" +
// column + ")".
std::string xIndexKey(const std::vector<Value>& descriptors);

// X_CENTRALIZARE(code, list): false after a refusal's message.
bool x_Centralizare(Runtime& rt, const std::string& code, const std::string& list);

// FIS_TOTAL(list): false when refused (lock, list, row-type field).
bool fis_Total(Runtime& rt, const Value& list);

// X_CENTRALIZARE, FIS_TOTAL, EMPTYFLD, XINDEXKEY, CALCVALTOT.
void registerCentralisation(Registry& reg);

}  // namespace qv::definable
