// The run's state of the accounting product's access: the chart's structure
// flags, the balances' period, the entries source, the stored error and
// the account pick list running.
//
// Layer: accounting. A runtime extension (rt.ext<QkaldRun>()), created on
// first use; it dies with the run.
//
// Contents: QkaldRun, qkaldRun.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::ui {
class Window;
}

namespace qv::accounting {

struct QkaldRun {
  // Chart structure: "X" the chart has UM, "I" it has DEST.
  bool flagX = false, flagI = false;
  bool checked = false;  // a QKALDVER succeeded once in this run
  std::string lastMode;  // the mode letters of the last QKALDVER
  // Balance period.
  int m1 = 0, m2 = 0;
  Date d1, d2;
  bool periodSet = false, singleDay = false;
  // Entries source of RUL: "ainr", "acm" or "" while the balances are closed.
  std::string entries;
  bool showErrors = false;
  int lastCode = 0;
  std::string lastAccount;
  bool readOnlyRefused = false;
  Value opened;  // the saved-state list of the tables CONTOP("<") opened
  // The account pick list while it runs: the account view pages through it.
  ui::Window* pickList = nullptr;
};

inline QkaldRun& qkaldRun(Runtime& rt) {
  return rt.ext<QkaldRun>();
}

}  // namespace qv::accounting
