// The record operations of a definable file: the record pass of an
// operation over the records of its field filter (SAL_CALCN) and one
// operation on the current record (SAL_CALCA), both running the
// definition's formulas OPER2..OPER5 as four stages.
//
// Layer: definable (subsystem 13), over the field variables, the
// operation's field filter, the operations log and the access gate.
//
// A stage: read the record into the field variables (not when the window's
// values are used, mode "x"), evaluate the formula, put the file back on
// its order and record, and rewrite the record (SAL_WRITE) when both the
// mode and SAL_OPMODE contain "W". A formula may set SAL_OPMODE to "R" to
// keep the current record as it is.
//
// Guarantees:
//   1. SAL_CALCA takes the record lock (unless read-only) and the log's
//      start record before any stage; when either is refused nothing runs
//      and every lock it took is released, on every path.
//   2. Faulty records (with messages) do not stop a pass: they are counted
//      and reported once, or in batch mode appended to ApelBatErr as {code,
//      plural name, count} without a window.
//   3. A record pass is not journalled: a crash leaves it half applied (the
//      operations log shows its start without its end).
//
// Contents: ProgressField, progressFields, sal_CalcN, sal_CalcA,
// kFaultyCount.
#pragma once

#include <string>
#include <vector>

#include "definable/definition_row.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// A progress line of a record pass: an open field with id "03".."08" and
// a record-window label.
struct ProgressField {
  std::string label;    // the record-window label
  int column = 0;       // its column in the data file
  std::string picture;  // the form picture
};
std::vector<ProgressField> progressFields(Runtime& rt);

// SAL_CALCN: the record pass of the operation def over the current file
// (positioned by the field filter in force); true when it completed.
bool sal_CalcN(Runtime& rt, const Definition& def, const std::vector<ProgressField>& progress);
// SAL_CALCA: operation number nr on the current record; useWindow runs it on
// the field variables of the record window in force. Always true (the
// browse goes on); refusals are shown.
bool sal_CalcA(Runtime& rt, const std::string& nr, bool useWindow);

inline constexpr const char* kFaultyCount = "Nr. articole cu erori/avertismente in ";

}  // namespace qv::definable
