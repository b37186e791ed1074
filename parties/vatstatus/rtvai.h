// The local copy of the tax authority's register of firms applying VAT on
// receipt (table p2): the periods a firm's rows make, whether the register
// is coherent, the firm's status at a date (GET_RTVAI), its rows in a list
// window (LIST_RTVAI).
//
// Layer: parties (subsystem 6), over core's tables by alias and, for the
// ask window and the list, the toolkit.
//
// Periods, built row by row in order 1 (the code's rows in register order):
//   "I" adds a period; an end date, or a previous period still open or
//       ending after this start, makes the register incoherent;
//   "D" needs an end date and the start of the last period (else
//       incoherent; incoherent too with no period) and replaces it;
//   "E" makes the register incoherent and replaces the last period, which
//       is dropped when its start equals its end;
//   any other kind is incoherent; so is a first row that is not "I", and a
//       row with an empty start or an end before its start.
// Guarantees:
//   1. A coherent register answers "D" when a kept period has start <= date
//      < end (or no end), else "N"; an incoherent one "?" unless the user
//      decides in the ask window.
//   2. p2 is opened read-only for the call; the caller's work area comes
//      back, and nothing is written.
//
// Contents: RegisterRow Period RegisterPeriods registerPeriods, RtvaiAnswer
//           getRtvai, registerRows, listRtvai, rtvai texts.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::parties::vatstatus {

struct RegisterRow {
  Date registerDate;  // SP2F0
  double id = 0;      // SP2F1
  Date start, end;    // SP2F21, SP2F22
  Date published;     // SP2F31
  std::string kind;   // SP2F4
};

struct Period {
  Date start, end, published, registerDate;
  double id = 0;
  bool dropped = false;
};

struct RegisterPeriods {
  std::vector<Period> periods;
  bool coherent = true;
};
RegisterPeriods registerPeriods(const std::vector<RegisterRow>& rows);

struct RtvaiAnswer {
  std::string status;  // "D", "N", "?" or " "
  Date registerDate;
  double id = 0;
  std::string message;
};
// GET_RTVAI with its arguments checked (code a text, date a date).
RtvaiAnswer getRtvai(Runtime& rt, const std::string& code, Date date, bool ask, bool decide);

// The register's key of a code: upper case, every "RO" removed, trimmed,
// padded to 15; "" when empty or of value 0.
std::string registerKey(const std::string& code);
// The rows of a key in order 1 (false when p2 cannot be opened).
bool registerRows(Runtime& rt, const std::string& key, std::vector<RegisterRow>* rows);
// LIST_RTVAI: the rows in a list window.
void listRtvai(Runtime& rt, const std::string& code, const std::vector<RegisterRow>& rows);

// The lines of the ask window (title apart): the periods newest first.
std::vector<std::string> askLines(const std::vector<Period>& periods, bool decide);

}  // namespace qv::parties::vatstatus
