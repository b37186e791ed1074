// The changes the field editor makes to a definable file: saving an edited
// or a new field, closing and opening a field, deleting it and giving it a
// new code, each keeping the data file in step with the descriptions.
//
// Layer: definable (subsystem 13), over the crash-safe rebuild
// (restructure.h), the operations log and the journalled transaction.
//
// Guarantees:
//   1. Every change that alters the data file's columns goes through
//      rebuild() with the description write as its point of no return: a
//      refusal (the file held by another station, a full disk) changes
//      neither the description nor the data, and a crash is settled at the
//      next opening so that they agree. No record is ever lost.
//   2. A narrowing counts first the values that would not fit and goes on
//      only when the question about them is answered "D".
//   3. The update counter read with the row is checked under the locks; a
//      row another station changed is never overwritten.
//   4. A new code is written in every description (cmps, cmpf, tfl) inside
//      one journalled transaction, whole or not at all.
//   5. Every change drops the cached descriptors it made stale.
//
// Contents: FieldRow, Ask, readFieldRow, saveEditedField, saveNewField,
// toggleField, deleteField, renameField.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// A cmps row: column name -> value (logicals as the table holds them).
using FieldRow = std::map<std::string, Value>;
// A "D"/"N" question with its preset answer: true for "D".
using Ask = std::function<bool(const std::string& question, const std::string& preset)>;

// The live row of the field code; false when there is none.
bool readFieldRow(Runtime& rt, const std::string& code, FieldRow* row);

// CMPS_RECOP of an edit: writes the row when its counter is still the one
// read (`counter`); a changed width or decimals of a field that is no memo
// rebuilds the data file. A changed condition field rewrites the condition
// value of the field's catch-all calculation formula with the save.
bool saveEditedField(Runtime& rt, const FieldRow& row, int counter, const Ask& ask);
// Whether the form's row says nothing new about its field: every column
// equal to the live row's (texts compared without trailing blanks), a
// date field's width aside, as the form shows it 10 and the table may hold
// what the data file's column holds. False when the field is gone.
bool fieldRowUnchanged(Runtime& rt, const FieldRow& row);
// CMPS_RECOP of an add: appends the row and adds its column.
bool saveNewField(Runtime& rt, const FieldRow& row);
// CMPS_DESCH: closes an open field (its column emptied in every record,
// after the question) or opens a closed one.
bool toggleField(Runtime& rt, const std::string& code, const Ask& ask);
// CMPS_DELETE's save: refuses a reserved field, one with formulas, one an
// index key uses or one referred to anywhere; after the question deletes
// the row and drops its column.
bool deleteField(Runtime& rt, const std::string& code, int counter, const Ask& ask);
// CMPS_CHNGFLDN's change: the field takes the new code, its column the new
// name with every value, every description the new code.
bool renameField(Runtime& rt, const std::string& oldCode, const std::string& newCode,
                 const Ask& ask);
// The refusal of a new code ("" accepted).
std::string newCodeError(Runtime& rt, const std::string& code);

}  // namespace qv::definable
