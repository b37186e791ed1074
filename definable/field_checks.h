// The checks of the field form on the type, width and decimals of a field,
// and what a change of type does to them: VAL_TIP, CMPS_VERLAT, VAL_LGZ.
//
// Layer: definable (subsystem 13). Each check answers the message the form
// shows ("" when the value is accepted); a width accepted with a warning
// answers the warning in `warning`.
//
// Contents: FieldShape, val_Tip, typeChanged, cmps_VerLat, val_Lgz,
// registerFieldChecks.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

struct FieldShape {
  std::string type;   // "C", "T", "F", "N", "D" or "M"
  int width = 0;      // LGE (for memo fields the text width)
  int dec = 0;        // LGZ (for memo fields the window height)
  int termWidth = 0;  // the dictionary rubric's term width; 0 = no rubric
  bool reservedWidth = false;
};

struct Verdict {
  std::string message;  // refused: the form's message; "" accepted
  std::string warning;  // accepted with a warning
  bool ok() const { return message.empty(); }
};

// VAL_TIP: the type is one the engine knows.
Verdict val_Tip(const std::string& type);
// The shape after the type changed from `was` to f.type (widths and
// decimals the new type starts with).
void typeChanged(const std::string& was, FieldShape* f);
// CMPS_VERLAT: the width for the type (and the rubric).
Verdict cmps_VerLat(const FieldShape& f);
// VAL_LGZ: the decimals (memo: the window height).
Verdict val_Lgz(const FieldShape& f);

// VAL_TIP(), CMPS_VERLAT(), VAL_LGZ() over the form's memory variables
// CMPS_TIP, CMPS_LGE, CMPS_LGZ: the message on the message line, false.
void registerFieldChecks(Registry& reg);

}  // namespace qv::definable
