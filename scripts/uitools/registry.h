// Saving and restoring entries of the table registry around code that
// re-registers an alias (a screen that opens the same alias on another file,
// a package that points an alias to an import table).
//
// Layer: scripts, over the core's registry (core_state.h). A saved entry is
// the list of the seven parallel values of a slot (H_FILEPATHES,
// H_FILENAMES, H_USERNAMES, H_INDEXFILES, H_FILEKEY, H_ACCESMODE, H_LOGKEY);
// a saved set is a list of {alias, saved entry or NIL}.
//
// Guarantees:
//  1. Every change is published to the formula arrays at once.
//  2. Aliases without a slot (FIL_<alias> not a valid slot) are skipped.
//  3. Restoring an alias saved as NIL removes its entry: the seven values and
//     FIL_<alias> become NIL.
//  4. A wrong argument ends the run (level 1) with the function's message.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/value.h"

namespace qv::scripts {

// X_SAVE_1FILE: the seven values of slot n; NIL for an empty slot.
Value saveRegistrySlot(Runtime& rt, int slot);
// X_SAVE_FILE: a number saves that slot; an alias or a list of aliases
// gives a saved set.
Value saveRegistry(Runtime& rt, const Value& what);
// X_REST_1FILE.
void restoreRegistryEntry(Runtime& rt, const std::string& alias, const Value& saved);
// X_REST_FILE: (alias, saved entry) or (saved set).
void restoreRegistry(Runtime& rt, const Value& what, const Value& saved = Value());
// X_DEL_FILE.
void removeRegistryEntries(Runtime& rt, const std::vector<std::string>& aliases);

inline constexpr const char* kSaveFileArgs = "x_save_file() -parametrii eronati!";
inline constexpr const char* kRestFileArgs = "x_rest_file() -parametrii eronati!";

}  // namespace qv::scripts
