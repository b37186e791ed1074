// The accounting product's chart of accounts as every account field of the
// system sees it: the structure check, the empty value, the picture, the
// units of an account and the key look-up.
//
// Layer: accounting, over core's tables by alias and the entity template's
// table scope. The chart is mapped read-only: nothing here writes it.
// Guarantees:
//  1. The caller's selected work area comes back on every return; CONT_UM
//     leaves the chart on the record it was on.
//  2. X_INREGUM before a successful QKALDVER ends the run (level 1): an
//     answer about a chart nobody checked would be a guess.
//
// Contents: qkaldVer, xInregUm, xOptc, contUm, vfCont, kAccountWidth.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::accounting {

inline constexpr std::size_t kAccountWidth = 11;
inline constexpr std::size_t kUnitWidth = 3;

// QKALDVER: the chart is catalogued (else the run ends), can be opened, and
// its flags are recorded; "O" in mode asks for the balances too.
bool qkaldVer(Runtime& rt, const std::string& mode);
// X_INREGUM: the chart keeps quantities.
bool xInregUm(Runtime& rt);
bool xOptc(Runtime& rt, const std::string& flag);
// The guard of the pick list and the unit functions: a check for the balance
// functions ("O") that never succeeded ends the run, naming `who`.
void chartGuard(Runtime& rt, const std::string& who);
// CONT_UM: the unit of the n-th row after the account's first (3 blanks when
// none); account nil = the current row's account.
std::string contUm(Runtime& rt, const Value& account, int n);

struct AccountFound {
  bool found = false;
  Value title;
  double counter = 0;
};
// VF_CONT: the first row of order 1 (CONT + UM) whose key begins with `key`.
AccountFound vfCont(Runtime& rt, const std::string& key);

// Pads an account code (or a unit) to its width.
std::string padAccount(const std::string& account);
std::string padUnit(const std::string& unit);

}  // namespace qv::accounting
