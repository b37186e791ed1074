// Record utilities of the current table: key look-up with the broken-index
// check, the order of a key expression, records as name-to-value maps, zap.
//
// Layer: core, over the work areas.
//
// Names: the h_Xxx functions keep the names of the formulas they are
// (h_VfCode is H_VFCODE); the registry holds those names as data.
#pragma once

#include <functional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv {

// H_VFCODE: seeks key in order (> 0), or searches sequentially (order 0) for
// the first undeleted record that check accepts. A record found by the index
// that check rejects (or that is deleted) is sought again once with the key
// padded to the index width; when it is still wrong the index is broken and
// the run ends (level 1, "Indecsii fisierului <title> distrusi !"). Not found
// (soft seek off): the remembered record comes back. The order always does.
bool h_VfCode(Runtime& rt, const Value& key, const std::function<bool()>& check, int order);
// H_GETINDORD: the last order 1..8 whose key (blanks removed, H_DTOC(... and
// DESCEND( unwrapped) begins with expr; 0 when none.
int h_GetIndOrd(Runtime& rt, const std::string& expr);
// H_GETREC / H_PUTREC / H_CLONEREC.
Value h_GetRec(Runtime& rt);
bool h_PutRec(Runtime& rt, const Value& rec);
bool h_CloneRec(Runtime& rt);
// H_ZAP: empties the current (exclusively open) table.
bool h_Zap(Runtime& rt);

}  // namespace qv
