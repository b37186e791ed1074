// What the lists of unpaid documents share (the sales invoices not collected,
// the receipts not paid): the question of the cut-off date, the one of the
// overdue list with its quick form, the age brackets of a constant, the
// working day and the line said while the rows are gathered.
//
// Layer: entity; the dialogs (GETDATA, GETDATATIPL) and the brackets
// (FUNI_CITINT) are reached by registry name.
//
// Guarantees:
//  1. Nothing is asked again: the working day is read after the question.
//  2. At most nine brackets, each one a row of at least three values.
//
// Contents: AgeBracket, UnpaidAsk, moneyWord, askUnpaidCutOff, askOverdueCutOff,
//           readAgeBrackets, workingDay, sayExtracting.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::entity {

// An age bracket of an overdue list: days overdue from lower to upper.
struct AgeBracket {
  double lower = 0, upper = 0;
};

// What the person answered.
struct UnpaidAsk {
  Date cutOff;                       // empty: the current state (the unpaid list only)
  Date workDay;                      // DATACURENTA
  bool quick = false;                // the overdue list's quick form ("2")
  std::vector<AgeBracket> brackets;  // the overdue list's
};

// "LEI" or "VALUTA", as the titles say it.
const char* moneyWord(bool lei);
// GETDATA with title and "Pina la data: XXXXXXXX (inclusiv)"; nullopt when
// left.
std::optional<UnpaidAsk> askUnpaidCutOff(Runtime& rt, const std::string& title);
// GETDATATIPL(kind, title, the working day) and the brackets of the constant
// bracketsCode; nullopt when left or without a date.
std::optional<UnpaidAsk> askOverdueCutOff(Runtime& rt, const char* kind, const std::string& title,
                                          const char* bracketsCode);
// FUNI_CITINT(code): its brackets, at most nine (guarantee 2).
std::vector<AgeBracket> readAgeBrackets(Runtime& rt, const char* code);
// DATACURENTA, or an empty date.
Date workingDay(Runtime& rt);
// "Extragere date. Asteptati, ..." on the message line.
void sayExtracting(Runtime& rt);

}  // namespace qv::entity
