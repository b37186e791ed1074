// The hooks of the archive-date edition (see archive_edition.h).
#include "programs/windows/archive_edition.h"

#include "core/core_screen.h"
#include "platform/term/keys.h"
#include "scripts/bindings/register_scripttools.h"

namespace qv::windows {

bool ArchiveEdition::hotKey(int code) const {
  return code == key::F9 || code == key::shiftF(9) || code == key::CtrlF1;
}

std::string localAlertText(const std::string& hook, const std::string& caller) {
  return std::string(hook == "HLP_CLAS" ? "implementat local " : "implementat local") + caller +
         "!";
}

void registerArchiveEditionHooks(Runtime& rt, ArchiveEdition& ed) {
  operations::registerEditionHooks(rt, ed);
  // The file tools (X_DELTREE) without the other script tools.
  scripts::registerFileToolFunctions(rt);
  Registry& reg = rt.registry();
  // X_FIRSTSCREEN: the first screen is kept as it is, nothing saved.
  reg.addCallable("X_FIRSTSCREEN", [](Runtime&, Args& a) { return a[0]; });
  for (const char* name : {"HLP_CLAS", "HLP_COR", "HLP_NOMM", "HLP_GRM", "HLP_ICM", "VF_CLAS",
                           "VF_COR", "VF_NOMM", "VF_GRM", "VF_ICM"})
    reg.addCallable(name, [name](Runtime& r, Args&) {
      std::string caller = r.procName(0);
      if (caller.empty()) caller = name;
      const CoreScreen& screen = coreScreen(r);
      if (screen.alert) screen.alert(localAlertText(name, caller), {"Ok"});
      return Value::logical(true);
    });
}

}  // namespace qv::windows
