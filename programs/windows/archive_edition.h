// The edition hooks of the archive-date edition S (QBRANS): three hot keys,
// the definable file J_ alone, no "$" mode and
// no table opened shared on request, the first screen kept as it is, and the
// local pick lists and checks of the reference tables that this edition does
// not carry answered with an alert naming their caller.
//
// Layer: programs.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "programs/startup/edition.h"

namespace qv::windows {

class ArchiveEdition : public operations::EditionHooks {
 public:
  bool xOptLoc(const std::string& /*c*/, bool /*sharedByDefault*/) const override { return false; }
  bool xDepanare() const override { return false; }
  std::string startRecordText() const override { return "QBRANS"; }
  // F9 the calculator, Shift F9 the calendar, Ctrl F1 the notes.
  bool hotKey(int code) const override;
  std::vector<std::string> definableFiles() const override { return {"J_"}; }
};

// The hooks' alert text for a caller: "implementat local " + caller + "!"
// for HLP_CLAS, "implementat local" + caller + "!" for the others (the two
// texts are the program's own, the missing blank included).
std::string localAlertText(const std::string& hook, const std::string& caller);

// Registers the edition's hooks (registerEditionHooks), then X_FIRSTSCREEN
// and the local hooks HLP_CLAS, HLP_COR, HLP_NOMM, HLP_GRM, HLP_ICM, VF_CLAS,
// VF_COR, VF_NOMM, VF_GRM, VF_ICM (an alert, then true). ed outlives rt.
void registerArchiveEditionHooks(Runtime& rt, ArchiveEdition& ed);

}  // namespace qv::windows
