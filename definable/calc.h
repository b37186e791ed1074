// Calculated fields of a definable file: choosing a field's calculation
// formula by its condition field, storing the value, the initial values,
// the missing-formula marks and the messages of a record.
//
// Layer: definable (subsystem 13), over the field variables.
//
// Guarantees:
//   1. Fields are visited in field-code order: a formula sees the new values
//      of lower codes and the old values of higher ones.
//   2. A value of the wrong kind is reported (code padded to 6 +
//      " - tip cimp # tip valoare") and the field keeps its value.
//   3. Numbers are stored rounded to the field's decimals (the one decimal
//      rounding), "C" and "T" texts padded or cut to the width.
//
// Contents: sal_Calc1, recalculateReaders, art_Init, sal_FldNoFrm, mesajEroare, nivelErr.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// SAL_CALC1: mode "C" computes the open fields after code (all when code is
// empty); mode "R" only the open fields not modifiable by hand.
void sal_Calc1(Runtime& rt, const std::string& mode, const std::string& code);
// After field `code` changed: the open fields not modifiable by hand whose
// formulas or condition field read it, and in turn those reading them, in
// field-code order.
void recalculateReaders(Runtime& rt, const std::string& code);
// ART_INIT: the initialisation formulas of the open fields.
void art_Init(Runtime& rt);
// SAL_FLD_NO_FRM: "INIT" n, "ADD" i, "DEL" i, "GET".
std::string sal_FldNoFrm(Runtime& rt, const std::string& action, int n);
// MESAJEROARE: the record's messages ("***" errors first, then "**", "*"),
// joined with ";"; only the first without all.
std::string mesajEroare(Runtime& rt, bool all);
// NIVEL_ERR: level 3 "***", 2 "**" (not "***"), 1 "*" (not "**").
bool nivelErr(int level, const std::string& text);

}  // namespace qv::definable
