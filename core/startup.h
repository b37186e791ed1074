// H_BEGIN: the first call of every edition. Fixes the run's settings, installs
// the error handler, shows the splash, reads the table catalogue (and the
// local one) into the registry, checks the entries the system cannot run
// without, finds the running application and loads its colours.
//
// Layer: core. Every failure ends the run through H_END (level 1) before
// anything is written to the database.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/os/env.h"

namespace qv {

struct BeginRequest {
  std::optional<std::string> dataPath;  // nullopt = the current directory
  std::function<Value()> firstScreen;   // evaluated once before the splash
  bool splash = true;
  bool reinit = false;  // reload only the catalogue
};

void h_Begin(Runtime& rt, const BeginRequest& r);

// The lines of the splash box (station, VORLAXE, free disk, free memory).
std::vector<std::string> splashLines(Env& env, const std::string& dataDir);
// Shows the splash (set by the user interface; default: nothing).
std::function<void(const std::vector<std::string>& lines)>& splashHook(Runtime& rt);

}  // namespace qv
