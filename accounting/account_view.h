// The read-only view of one account of the accounting product's chart
// (OP_CONT("V")): the account row and up to two unit rows in a form of
// locked fields, paging through the chart's pick list when called from it.
//
// Layer: accounting, over the toolkit's form windows and the chart
// routines (qkald_chart.h). Nothing is written.
// Guarantees:
//  1. Each row is read again until its update counter is the same before
//     and after the read: a row the accounting product changes meanwhile is
//     never shown half old, half new.
//  2. An account gone since it was listed is not shown: on the first
//     display the view ends with "Modificari de alt utilizator.
//     VIZUALIZARE ABANDONATA"; while paging it is passed over.
//  3. OP_CONT closes what it opened and selects the caller's work area.
//
// Contents: AccountBuffer, readAccount, viewAccount, opCont.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::ui {
class Window;
}

namespace qv::accounting {

// CONT_CONT ... CONT_NRREC: slot 0 of the units and prices stands for the
// account row (always blank), slots 1 and 2 for its first and second unit.
struct AccountBuffer {
  std::string code, title, function, cardType, balanceTypes, open, destination;
  std::string units[3];
  double prices[3] = {0, 0, 0};
  std::vector<double> counters;
  std::vector<std::uint32_t> records;
  int rows = 0;  // CONT_NRREC: 0 when the account was not found
};

// Reads the account of the chart's current row (the chart open, order 1).
AccountBuffer readAccount(Runtime& rt, table::Table& chart);

// The view of the chart's current account; list: the pick list it was
// called from (PgDn and PgUp page through it), or null.
void viewAccount(Runtime& rt, ui::Window* list);

// OP_CONT(cOp, xArg): always true; "V" shows the current account.
bool opCont(Runtime& rt, const std::string& op, const Value& arg, ui::Window* list = nullptr);

}  // namespace qv::accounting
