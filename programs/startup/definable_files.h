// Which definable files (X_FISIERE) a run offers, the access of their
// definition tables, and GET_LOTFV.
//
// Layer: programs. An entry is active while its code is not blank; a file
// that the catalogue does not list, or a catalogue without the definition
// tables tfl, cmps, cmpf, cf and funi, leaves it inactive, so it never shows
// in a menu. Names of active files come from the definable-file subsystem
// (SAL_GETNAMEXFIS, by name); without it every entry stays inactive.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::operations {

// Activates the entries of X_FISIERE; false when the names could not be read
// (start-up stops). dollarMode keeps tfl, cmps and cmpf writable.
bool activateDefinableFiles(Runtime& rt, bool dollarMode);
// The codes of the active entries, in X_FISIERE order.
std::vector<std::string> activeDefinableFiles(Runtime& rt);
// GET_LOTFV: 1 when lotf is catalogued and its key begins "CHEIE", else 0.
int getLotfv(Runtime& rt);

}  // namespace qv::operations
