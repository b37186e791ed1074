// The edition hooks of the operations program (see edition.h).
#include "programs/startup/edition.h"

#include "core/core_state.h"
#include "core/journal.h"
#include "core/shutdown.h"

namespace qv::operations {

bool EditionHooks::xOptLoc(const std::string& c, bool sharedByDefault) const {
  if (c == "$") return mode == "$";
  if (c == "R") return sharedByDefault;
  return false;
}

std::string EditionHooks::leftoverJournalText() const {
  return kUnrecoveredJournalMessage;
}

std::vector<std::string> EditionHooks::definableFiles() const {
  return {"Q1", "C3", "F3", "C5", "F5", "N4", "N5", "N6", "N9",
          "X1", "X2", "X3", "J_", "U1", "U2", "U3", "U4", "U5"};
}

void registerEditionHooks(Runtime& rt, EditionHooks& h) {
  Registry& reg = rt.registry();
  EditionHooks* p = &h;
  reg.addCallable("X_QBRANO", [p](Runtime&, Args&) { return Value::logical(p->xQbrano()); });
  reg.addCallable("X_FSIMPL", [p](Runtime&, Args& a) {
    return Value::logical(p->xFsimpl(a[0].isChar() ? a[0].str() : ""));
  });
  reg.addCallable("T_PERIOD", [p](Runtime&, Args&) { return Value::logical(p->tPeriod()); });
  // "R": whether tables open shared by default now ("$" mode and the
  // developer tools switch it during the run).
  reg.addCallable("X_OPTLOC", [p](Runtime& r, Args& a) {
    return Value::logical(
        p->xOptLoc(a[0].isChar() ? a[0].str() : "", !coreState(r).defaultExclusive));
  });
  reg.addCallable("X_DEPANARE", [p](Runtime&, Args&) { return Value::logical(p->xDepanare()); });
  reg.addCallable("OP_CART", [](Runtime&, Args&) { return Value(); });
  reg.addCallable("H_DEMOSCREEN", [](Runtime&, Args&) { return Value(); });
  reg.addCallable("HLP_CLAS", [](Runtime&, Args&) { return Value(); });
  reg.addCallable("VF_CLAS", [](Runtime&, Args&) { return Value::logical(false); });
  // A definable-file field asking for a locally implemented check ends the run.
  for (const char* name : {"HLP_COR", "VF_COR"})
    reg.addCallable(name, [name](Runtime& r, Args&) -> Value {
      std::string caller = r.procName(0);
      h_End(r, 1, (caller.empty() ? std::string(name) : caller) + " implementat local !");
    });
}

}  // namespace qv::operations
