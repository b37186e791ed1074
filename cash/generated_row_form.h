// The confirmation form of a generated row (INC_GETCH): journal, sheet and
// date, type, number and document date, and the amount in lei, over the
// buffer INC_ the caller filled.
//
// Layer: cash, over the toolkit's forms (no toolkit: nothing shown, the
// values taken as they are).
//
// Field states: a row found already has its number and document date
// locked, and its sheet, date and amount locked when its sheet is closed;
// a new row has every field open. The cursor starts on the sheet when it
// is empty, else on the number when it is empty or holds "...", else on
// the document date when it is empty.
//
// Contents: incGetch.
#pragma once

#include "platform/formula/runtime.h"

namespace qv::cash {

// INC_GETCH(lFound, lClosed): true when confirmed (also without a screen).
bool incGetch(Runtime& rt, bool found, bool closed);

}  // namespace qv::cash
