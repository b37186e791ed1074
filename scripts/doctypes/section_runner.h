// The block runner of the formula sections and the posting rows it appends
// into the work table cexp1.
//
// Layer: scripts/doctypes, over the formula evaluator, the tables by alias
// and the command store (the posting hooks).
//
// Running a block: rows in order with a skip flag that starts false; "#DACA "
// passes its level over in skip mode when skipping or when its condition is
// not true; "#ABANDON" (unless skipping) stops every level at once.
//
// A posting row ("#LINIE" of CONTARE): expressions 6 and 7 split into the
// account (first 11 characters) and the unit (the rest, three blanks when
// none); the value rounded to 2 decimals, or 3 when either unit is filled;
// appended only when that value, as cexp1.VAL stores it, is not zero and the
// accounts together are not blank. Then the centres (expressions 11 and 12,
// else the centre rule of CEXP_CENTRU, CEXP_CENTUM, CEXP_CENTDB and
// CEXP_CENTCR) and the hooks "CEXP1 " and, by X_SUBOP, "CEXP1R", "CEXP1V" or
// "CEXP1I", with the appended row current.
//
// Guarantees:
//   1. A row not appended runs no hook and leaves cexp1 as it was.
//   2. The posting hooks are looked up in the command store once per run
//      (runAcexp), not once per row.
//
// Contents: RunOutcome, runBlock, runAcexp, forgetPostingHooks, centreOf.
#pragma once

#include <string>

#include "scripts/doctypes/formula_section.h"

namespace qv::doctypes {

struct RunOutcome {
  bool abandoned = false;
  int appended = 0;  // posting rows appended
};

// Runs a block of a compiled section (CONTARE: cexp1 must be open).
RunOutcome runBlock(Runtime& rt, const CompiledSection& s, const Block& b);

// RUN_ACEXP: runs the posting hook `code` when the command store has it; the
// store is looked up once per run for the seven posting hooks.
void runAcexp(Runtime& rt, const std::string& code);
// The next runAcexp looks the hooks up again (a new posting run).
void forgetPostingHooks(Runtime& rt);

// The centre rule of one side: `centre` when (the unit is blank or
// `byUnit`), the account begins with an include prefix and with no exclude
// prefix; otherwise "". lists = {includes, excludes}.
std::string centreOf(const std::string& account, const std::string& unit, const Value& lists,
                     const std::string& centre, bool byUnit);

}  // namespace qv::doctypes
