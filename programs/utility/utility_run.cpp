// MAIN of the maintenance utility (see utility_run.h).
#include "programs/utility/utility_run.h"

#include <cstdio>
#include <memory>

#include "core/core_state.h"
#include "programs/startup/by_name.h"
#include "programs/utility/utility_menu.h"
#include "ui/viewer/textview.h"

namespace qv::utility {

UnattendedEnd unattendedEnd(bool whole, int errors) {
  if (!whole) return {1, kGlobalInterrupted};
  if (errors <= 0) return {0, ""};
  char count[16];
  std::snprintf(count, sizeof count, "%6d", errors);
  return {1, std::string(kEndedWithErrors) + count};
}

std::string reportPath(Runtime& rt) {
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "lst") {
      std::string dir = e.dir;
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
