// Deleting every record of a browse's selection (the F10 entry "Stergere
// toate"), and the bottom-row question it asks.
//
// Layer: scripts, over the core's access gate, file locks and operations
// log, and the toolkit's browse.
//
// Guarantees:
//  1. Each record is deleted under the protocol of every other delete: an
//     opening record of the operations log ("D", the record's key) before it
//     and a closing record after it. No opening record: the walk stops and
//     that record stays.
//  2. The table is file-locked for the whole walk and unlocked at its end;
//     each deletion is committed before the next one starts.
//  3. Esc between two records stops the walk; what was deleted stays deleted.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::ui {
class Toolkit;
}

namespace qv::scripts {

// X_SELDELETE: always true (a refusal or a "N" deletes nothing).
bool xSelDelete(Runtime& rt);

// X_MESQRY: the question on the bottom row, the row restored afterwards;
// `answer` holds the default and receives the answer.
bool xMesQry(ui::Toolkit& tk, const std::string& text, const std::string& letters,
             std::string& answer);

inline constexpr const char* kDeleteAllQuestion =
    "Stergeti toate inregistrarile selectate ? [D/N] : ";

}  // namespace qv::scripts
