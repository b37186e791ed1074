// The field variables of a definable file: one memory variable per field,
// named by its trimmed code (C301; the row-type field of C3 is C3), private
// to the engine call that evaluates formulas, and their moves between the
// record and the variables.
//
// Layer: definable (subsystem 13), over the formula runtime's privates.
//
// Guarantees:
//   1. The variables live as long as the FieldVars object: formulas called
//      meanwhile see them; the caller's variables of the same names come
//      back when it ends, on every path (unwinding included).
//   2. sal_Read copies a record whose NB_UPD did not change during the copy
//      (another workstation writing meanwhile makes it copy again).
//   3. sal_Write never rewrites a memo whose text is unchanged.
//
// Contents: FieldVars, emptyValue, storageKind, sal_Init, sal_Read,
// sal_Write.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::definable {

class FieldVars {
 public:
  // Loads the current file's descriptors and declares the variables (NIL)
  // with SAL_NB_UPD and the section and person look-up variables. ok() is
  // false when the descriptors could not be loaded (nothing declared).
  FieldVars(Runtime& rt, std::string_view procName);
  FieldVars(const FieldVars&) = delete;
  FieldVars& operator=(const FieldVars&) = delete;
  bool ok() const { return all_ != nullptr; }
  const std::vector<Value>& descriptors() const { return *all_; }

 private:
  Runtime::Frame frame_;
  const std::vector<Value>* all_ = nullptr;
};

// The variable name of a descriptor (its trimmed code).
std::string varName(const Value& descriptor);
// The empty value of the field's type: blanks of the width ("C", "T", "F"),
// "" (memo), 0, the empty date.
Value emptyValue(const Value& descriptor);
// 'N', 'D' or 'C' (texts: C, T, F, M): the kind a value must have to be
// stored in the field.
char storageKind(const Value& descriptor);
// The kind of a value ('N', 'D', 'C', 'L', or 'U').
char valueKind(const Value& v);

// SAL_INIT: every field variable empty, SAL_NB_UPD 0, then ART_INIT.
void sal_Init(Runtime& rt);
// SAL_READ: the current record of t into the variables and SAL_NB_UPD.
// False when a field has no column ("Cimpul <code> lipseste din fisier !").
bool sal_Read(Runtime& rt, table::Table& t);
// SAL_WRITE: SAL_NB_UPD raised (999 -> 0) into NB_UPD, every variable to
// its column. The caller holds the record's lock. False when a column is
// missing or a write fails.
bool sal_Write(Runtime& rt, table::Table& t);

}  // namespace qv::definable
