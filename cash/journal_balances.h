// The balances of the cash and bank journals at a date (INC_SOLD, JUR_SOLD):
// the last balance row of each journal, revalued at the day's rate, totalled
// by the groups the parameters name.
//
// Layer: cash, over inc (order 5: the date), tjur, the dictionary, the
// parameter section "INCASARI/PLATI" (SOLDURI_JURNALE: the journals to total,
// SOLDURI_MONEDE: the currencies with a column of their own) and the rates
// (VF_CSCHD by name).
//
// Guarantees:
//   1. A parameter that cannot be read or is no list ends the run with its
//      message; every other fault is listed and the run goes on.
//   2. The revalued amount is currency x rate and the difference revalued -
//      lei, each rounded half away from zero to the cent; a group's and the
//      top's totals are the sums of their journals' printed amounts.
//   3. The tables are left on their orders and records.
//
// Contents: JournalBalance, BalanceRun, journalBalances, balanceLines,
//           registerJournalBalances.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv {
class Registry;
}

namespace qv::cash {

// The twelve slots of a journal's record.
struct JournalBalance {
  std::string code, name, sheet;  // 1, 2, 3
  Date day;                       // 4
  std::string currency;           // 5
  double currencyBalance = 0;     // 6
  double lei = 0;                 // 7
  double rate = 0;                // 8
  Date rateDay;                   // 9
  double revalued = 0;            // 10
  double difference = 0;          // 11
  Date after;                     // 12: the latest validated row after the balance
  std::string group;              // the group it is totalled in
};

struct BalanceRun {
  JournalBalance top;                  // "MI   "
  std::vector<JournalBalance> groups;  // named by SOLDURI_JURNALE
  std::vector<JournalBalance> details;
  std::vector<std::string> currencies;  // SOLDURI_MONEDE
  std::vector<std::string> errors;
  bool failed = false;
};

BalanceRun journalBalances(Runtime& rt, Date at);

// The list "Solduri jurnale la data de: " + date.
std::vector<std::string> balanceLines(const BalanceRun& r, Date at);

// INC_SOLD, JUR_SOLD.
void registerJournalBalances(Registry& reg);

}  // namespace qv::cash
