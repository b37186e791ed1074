// The corrections' functions for formulas (see register_corrections.h).
#include "programs/utility/register_corrections.h"

#include "programs/utility/corrections_window.h"

namespace qv::utility {
namespace {

// Binds the correction screens and user commands to formula names. Each entry is a thin adapter
// that turns a bool result into a logical value, and the last two numbers of an entry are its
// least and greatest argument counts.
Value yes() {
  return Value::logical(true);
}

}  // namespace

void registerCorrectionFunctions(Registry& reg) {
  reg.add(
      "COR_IES",
      [](Runtime& rt, Args& a) {
        // A missing or non-text argument becomes an empty string, which corIes answers by doing
        // nothing.
        return Value::logical(corIes(rt, a[0].isText() ? a[0].str() : std::string()));
      },
      0, 1);
  reg.add(
      "COR_CODECH", [](Runtime& rt, Args&) { return Value::logical(corCodEch(rt)); }, 0, 0);
  reg.add(
      "TRA_NOMM", [](Runtime& rt, Args&) { return Value::logical(traNomm(rt)); }, 0, 0);
  reg.add(
      "TRA_NRTRAN", [](Runtime& rt, Args&) { return Value::logical(traNrtran(rt)); }, 0, 0);
  reg.add(
      "COR_DIFSTOC",
      [](Runtime& rt, Args&) { return Value::logical(correctionCommand(rt, "UC_STOC")); }, 0, 0);
  reg.add(
      "DELREC", [](Runtime& rt, Args&) { return Value::logical(correctionCommand(rt, "UO_REC")); },
      0, 0);
  reg.add(
      "TRA_FIRM",
      [](Runtime& rt, Args&) { return Value::logical(correctionCommand(rt, "UO_FIR")); }, 0, 0);
  // Registered although they do nothing, so that formulas naming them still get an answer.
  for (const char* name : {"COR_DIFINC", "COR_DIFPLA", "TRA_GRM"})
    reg.add(
        name, [](Runtime&, Args&) { return yes(); }, 0, 0);
}

}  // namespace qv::utility
