// Locks, appends and erases with retries (see locks.h).
#include "core/locks.h"

#include <cmath>
#include <cstdio>

#include "core/core_screen.h"
#include "core/core_state.h"
#include "core/files.h"
#include "core/interaction.h"

namespace qv {
namespace {

// The bottom row is saved around the messages of one wait.
class BottomRowGuard {
 public:
  explicit BottomRowGuard(Runtime& rt) : rt_(rt) { coreScreen(rt_).saveBottomRow(); }
  ~BottomRowGuard() { coreScreen(rt_).restoreBottomRow(); }
  // A copy would restore the bottom row a second time, so copying is ruled out.
  BottomRowGuard(const BottomRowGuard&) = delete;
  BottomRowGuard& operator=(const BottomRowGuard&) = delete;

 private:
  Runtime& rt_;
};

// Areas count from 1 and the registry from 0, hence the shift by one. An area outside the
// registry, or one marked removed, falls back to the open table's path, and to "" when no table is
// open.
std::string currentFileName(Runtime& rt) {
  CoreState& s = coreState(rt);
  int area = s.areas.current();
  if (area >= 1 && area <= static_cast<int>(s.registry.size()) && !s.registry[area - 1].removed)
    return s.registry[area - 1].file;
  table::Table* t = s.areas.table();
  return t ? t->path() : std::string();
}

}  // namespace

bool waitForLan(Runtime& rt, const std::string& message) {
  // Unattended: nobody can choose; the run gives up and says why.
  if (batchMode(rt)) {
    showCoreMessage(rt, message);
    return false;
  }
  const CoreScreen& scr = coreScreen(rt);
  std::vector<std::string> buttons = {" Reluare ", " Abandon "};
  int choice;
  if (coreState(rt).started) {
    OptionRequest r;
    r.lines = {"", message};
    r.buttons = buttons;
    r.defaultButton = 1;
    choice = scr.optionWindow(r);
  } else {
    choice = scr.alert(";" + message + ";", buttons);
  }
  // Only the first button means another period; any other result counts as abandoning.
  return choice == 1;
}

bool retryRule(Runtime& rt, const std::function<bool()>& attempt, std::optional<double> wait,
               double step, const std::string& message, bool absoluteWait) {
  // With absoluteWait false a negative wait stays negative, so the first failed try already ends
  // the period.
  double period = wait ? (absoluteWait ? std::fabs(*wait) : *wait) : kDefaultWait;
  bool quiet = wait && *wait <= 0;
  // Filled only at the first pause, so a try that succeeds at once never touches the bottom row.
  // It then lives across periods, and the row is saved once and restored on return.
  std::optional<BottomRowGuard> guard;
  for (;;) {
    double remaining = period;
    for (;;) {
      if (attempt()) {
        if (guard) coreScreen(rt).messageLine("");
        return true;
      }
      remaining -= step;
      // The tolerance absorbs rounding left by repeated subtraction. With wait 1.0 and step 0.5,
      // the first failure leaves 0.5 and pauses, the second leaves 0 and stops: two tries, one
      // pause.
      if (remaining <= 1e-9) break;
      if (!guard) guard.emplace(rt);
      coreScreen(rt).messageLine(message);
      coreScreen(rt).keyWait(step);
    }
    if (quiet || !waitForLan(rt, message)) return false;
  }
}

// The table is looked up again at each try, and having none counts as a failed try. The file name
// in the message is fixed before the first one.
bool h_FilLock(Runtime& rt, std::optional<double> wait) {
  CoreState& s = coreState(rt);
  return retryRule(
      rt,
      [&] {
        table::Table* t = s.areas.table();
        return t && t->lockFile().ok();
      },
      wait, 0.5, "Incerc sa blochez fisierul " + currentFileName(rt));
}

bool h_RecLock(Runtime& rt, std::optional<double> wait) {
  CoreState& s = coreState(rt);
  return retryRule(
      rt,
      [&] {
        table::Table* t = s.areas.table();
        return t && t->lockRecord().ok();
      },
      wait, 0.5, "Incerc sa blochez un articol in fis. " + currentFileName(rt));
}

bool h_AddRec(Runtime& rt, std::optional<double> wait) {
  CoreState& s = coreState(rt);
  return retryRule(
      rt, [&] { return s.areas.used() && s.areas.append().ok(); }, wait, 0.5,
      "Incerc sa adaug un articol in fis. " + currentFileName(rt));
}

bool h_SafeErase(Runtime& rt, const std::string& file, std::optional<double> wait) {
  FileCaseOff off(rt);
  Env& env = runEnv(rt);
  if (!env.exists(file)) return true;
  return retryRule(
      rt,
      [&] {
        (void)env.removeEntry(file);
        // Success is judged by the file being gone, not by the removal's own result, so a file
        // that another process deletes meanwhile also counts.
        return !env.exists(file);
      },
      wait, 0.5, "Incerc sa sterg fisierul " + file, false);
}

// True even when no table is open or the unlocking fails; callers learn nothing from the result.
bool h_Unlock(Runtime& rt) {
  if (table::Table* t = coreState(rt).areas.table()) (void)t->unlockAll();
  return true;
}

}  // namespace qv
