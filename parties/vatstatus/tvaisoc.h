// Whether the user's own company applies VAT on receipt at a date
// (GET_TVAISOC), from its accounting periods (table l_): a month ("L") or a
// quarter ("T") per row, with one flag per month of the period.
//
// Layer: parties (subsystem 6), over core's tables by alias.
// Guarantees:
//   1. The answer for a date in the working day's month is kept for the
//      rest of the run (TvaiSocRun), so the table is read once for it.
//   2. l_ is opened for the call only; the caller's work area comes back.
//
// Contents: TvaiSoc, getTvaiSoc.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::parties::vatstatus {

struct TvaiSoc {
  std::string flag;  // "D", "N", " " or "" (with a message)
  std::string message;
};
TvaiSoc getTvaiSoc(Runtime& rt, Date date);

}  // namespace qv::parties::vatstatus
