// The working-month dialogs of a run: OP_STAT (permanent or, with F6, for
// this run only), STAT_EDIT and GETPERIOADA, over the rules of
// accounting/working_month.h.
//
// Layer: programs, over the toolkit's forms and the operations log.
#pragma once

#include <functional>
#include <string>

#include "core/oplog.h"
#include "platform/formula/runtime.h"
#include "platform/value/date.h"
#include "ui/toolkit/toolkit.h"

namespace qv::operations {

struct MonthDialogHost {
  Runtime* rt = nullptr;
  ui::Toolkit* tk = nullptr;
  OpLog* log = nullptr;
  std::string statPath;
  std::function<Date()> today;
  std::function<bool(int attempt)> retry;  // the waiting rule of the state lock
  std::function<void()> redraw;            // the top status line after a change
};
MonthDialogHost monthDialogHost(Runtime& rt, ui::Toolkit& tk, OpLog& log);

// GETPERIOADA: true when accepted; month = first day, day = the working day.
bool getPerioada(const MonthDialogHost& h, const std::string& title, Date& month, Date& day);
// STAT_EDIT: runs the dialog, stores the month, shows the warnings.
bool statEdit(const MonthDialogHost& h, bool temporary);
// OP_STAT: the guarded change, bracketed in the operations log when permanent.
bool opStat(const MonthDialogHost& h, bool temporary);

}  // namespace qv::operations
