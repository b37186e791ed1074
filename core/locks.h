// Locks, appends and erases with the waiting rule shared by every workstation.
//
// Layer: core. Each operation is tried; on failure the remaining period loses
// half a second, the "Incerc sa ..." text shows on the message line and the
// run waits half a second (a key wait, with the idle hook around it), then
// tries again. When the period is used up: a wait given as zero or less
// fails quietly, otherwise the retry-or-abandon box decides (" Reluare "
// starts a new period). A negative wait lasts |wait| seconds; zero tries
// once; the default is 10 seconds. In batch mode the box answers " Abandon ".
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_AddRec is H_ADDREC); the registry holds those names as data.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv {

inline constexpr double kDefaultWait = 10.0;

// The retry rule itself: try() until it succeeds or the period ends; `gone`
// (optional) is checked between tries and counts as success.
bool retryRule(Runtime& rt, const std::function<bool()>& attempt, std::optional<double> wait,
               double step, const std::string& message, bool absoluteWait = true);

bool h_FilLock(Runtime& rt, std::optional<double> wait = std::nullopt);
bool h_RecLock(Runtime& rt, std::optional<double> wait = std::nullopt);
bool h_AddRec(Runtime& rt, std::optional<double> wait = std::nullopt);
bool h_SafeErase(Runtime& rt, const std::string& file, std::optional<double> wait = std::nullopt);
// The retry-or-abandon box; true = " Reluare ".
bool waitForLan(Runtime& rt, const std::string& message);
bool h_Unlock(Runtime& rt);

}  // namespace qv
