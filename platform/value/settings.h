// The run's settings that change how values compare, print and read.
//
// Layer: platform/value. One set per process (the programs are
// single-threaded); the formula Runtime exposes the same object as
// Runtime::settings(). Defaults are the system's: dates "dd/mm/yyyy" with
// century epoch 1950, EXACT off, 2 decimals for computed numbers.
#pragma once

#include <string>

namespace qv {

struct RunSettings {
  bool exact = false;                     // EXACT: "=" and "<" compare whole texts
  std::string dateFormat = "dd/mm/yyyy";  // DTOC/CTOD; letters d m y, any separators
  int epoch = 1950;                       // two-digit years: epoch..epoch+99
  int decimals = 2;                       // decimals shown for computed results (division)
  bool fixed = false;                     // FIXED: every number shows `decimals`
};

RunSettings& runSettings();

}  // namespace qv
