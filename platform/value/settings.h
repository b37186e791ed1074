// The run's settings that change how values compare, print and read.
//
// Layer: platform/value. Each formula Runtime owns one set
// (Runtime::settings()); this layer, which knows no runtime, reads the set
// in use through runSettings(). Defaults are the system's: dates
// "dd/mm/yyyy" with century epoch 1950, EXACT off, 2 decimals for computed
// numbers.
//
// Which set is in use:
//   1. while a runtime runs formula code (eval, a formula, a block, a
//      function by name), its own set (SettingsInUse around the entry);
//   2. otherwise the set of the newest runtime still alive (AdoptSettings,
//      held by each runtime for its life);
//   3. with no runtime alive, the process's defaults.
// Two runtimes in one process therefore never read or change each other's
// settings. The programs are single-threaded.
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

// The set in use (see above).
RunSettings& runSettings();

// RAII: s is in use while the scope lasts (rule 1). Scopes nest.
class SettingsInUse {
 public:
  explicit SettingsInUse(RunSettings& s);
  ~SettingsInUse();
  SettingsInUse(const SettingsInUse&) = delete;
  SettingsInUse& operator=(const SettingsInUse&) = delete;

 private:
  RunSettings* settings_;
};

// RAII: s is in use while its owner lives and no newer owner does (rule 2);
// owners may end in any order.
class AdoptSettings {
 public:
  explicit AdoptSettings(RunSettings& s);
  ~AdoptSettings();
  AdoptSettings(const AdoptSettings&) = delete;
  AdoptSettings& operator=(const AdoptSettings&) = delete;

 private:
  RunSettings* settings_;
};

}  // namespace qv
