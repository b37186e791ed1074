// The balance and turnover functions of user formulas over the accounting
// product's balances: CONTOP opens them for a period, the eighteen account
// functions (SID ... SFP) and the entry sums (RUL, RPR, RFN) read them.
//
// Layer: accounting, over core's tables by alias, the parameter text and
// the chart routines (qkald_chart.h). Every table is opened shared and
// read-only; nothing is locked or written.
// Guarantees:
//  1. A refusal (CONTOP, CO_SETPERIOD, CO_LSETPERIOD) leaves the previous
//     period and tables in place and answers false; the formula goes on
//     with zeros.
//  2. RPR and RFN set the period back to what it was, whatever RUL met.
//  3. The caller's selected work area comes back on every return.
//
// Contents: contOp, coSetPeriod, coLSetPeriod, accountFunction,
//           kAccountFunctions, netBalance, monthlyTurnover, entrySum, cntErrMst,
//           cntErrM.
#pragma once

#include <array>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::accounting {

bool contOp(Runtime& rt, const Value& op, const Value& openOnly, const Value& entriesArchive,
            const Value& period);
bool coSetPeriod(Runtime& rt, const Value& first, const Value& last);
bool coLSetPeriod(Runtime& rt, const Value& month1, const Value& month2);

// X_SLDDBCR: the netting rule of a debit ("DB") or credit ("CR") balance.
double netBalance(const std::string& side, const std::string& function, double debit,
                  double credit);
// X_RULAJF: the debit ("DB") or credit ("CR") turnover of the current
// balance row over the months from..to (1 to 12), rounded to 2 decimals; 0
// while the balances are closed or the side is neither.
double monthlyTurnover(Runtime& rt, const std::string& side, int from, int to);

// The eighteen account functions by name.
inline constexpr std::array<const char*, 18> kAccountFunctions = {
    "SID", "SIC", "SIA", "SIP", "RPD", "RPC", "SPD", "SPC", "SPA",
    "SPP", "RDB", "RCR", "RFD", "RFC", "SFD", "SFC", "SFA", "SFP"};
double accountFunction(Runtime& rt, const std::string& name, const Value& account,
                       const Value& unit);

// RUL (kind 'U'), RPR ('P'), RFN ('F').
double entrySum(Runtime& rt, char kind, const Value& debit, const Value& credit);

bool cntErrMst(Runtime& rt, const Value& show);
std::string cntErrM(Runtime& rt);

}  // namespace qv::accounting
