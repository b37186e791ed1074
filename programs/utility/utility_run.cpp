// The maintenance utility's menu and unattended check (see utility_run.h).
#include "programs/utility/utility_run.h"

#include <cstdio>
#include <memory>

#include "core/core_state.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"
#include "programs/utility/utility_menu.h"
#include "ui/viewer/textview.h"

namespace qv::utility {

operations::MainArgs utilityArgs(Runtime& rt, ui::Toolkit& tk, const std::string& dataPath,
                                 const std::string& mode) {
  operations::MainArgs args;
  args.dataPath = dataPath;
  args.mode = mode;
  Runtime* r = &rt;
  ui::Toolkit* t = &tk;
  // The menu uses the runtime handed to it, the unattended run the one captured here. Both
  // closures hold bare pointers, so rt and tk must outlive the arguments.
  args.menu = [t](Runtime& run) { return utilityMenu(run, *t); };
  args.unattendedRun = [r, t] { return unattendedCheck(*r, *t); };
  return args;
}

operations::MenuPlan utilityMenu(Runtime& rt, ui::Toolkit& tk) {
  if (!rt.hasVar("APELBAT")) rt.declarePublic("APELBAT", Value::logical(false));
  UtilityMenuHost host;
  host.clearErrors = [&rt] { (void)errNrrw(rt, true); };
  host.setViewed = [&rt, &tk](bool viewed) {
    // A false result shows nothing, so a global check that did not return true opens no report.
    if (viewed) viewReport(rt, tk);
  };
  operations::MenuPlan plan{utilityPads(rt), utilityRows(rt, host)};
  plan.title = kMenuTitle;
  plan.firstEntry = 1;
  return plan;
}

operations::RunEnd unattendedCheck(Runtime& rt, ui::Toolkit& tk) {
  tk.setPalette(tk.paletteNumber(Value::chr("MENU")));
  (void)errNrrw(rt, true);
  const bool whole = runGlobalCheck(rt, false);
  // errNrrw returns the count and clears it in one call, so the earlier call drops old errors and
  // this one reads only those of this check.
  return unattendedEnd(whole, errNrrw(rt, true));
}

operations::RunEnd unattendedEnd(bool whole, int errors) {
  // Tested before the count, since an interrupted check may have counted 0 errors.
  if (!whole) return {1, kGlobalInterrupted};
  if (errors <= 0) return {0, ""};
  char count[16];
  std::snprintf(count, sizeof count, "%6d", errors);
  return {1, std::string(kEndedWithErrors) + count};
}

std::string reportPath(Runtime& rt) {
  // The first entry `lst` not marked removed decides; later ones are not looked at.
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "lst") {
      std::string dir = e.dir;
      // A directory stored as "a/b" or "a/b/" gives the same "a/b/COER.LST".
      if (!dir.empty() && dir.back() != '/') dir += '/';
      return dir + "COER.LST";
    }
  return "";
}

void viewReport(Runtime& rt, ui::Toolkit& tk) {
  const std::string path = reportPath(rt);
  if (path.empty() || !runEnv(rt).exists(path)) {
    tk.mesErr(kNoReport, 0);
    return;
  }
  ui::viewFile(tk, path, kReportTitle, 150, 60, std::string("P"));
}

}  // namespace qv::utility
