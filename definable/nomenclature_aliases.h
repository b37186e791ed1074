// The nomenclature aliases of definable-file fields (cmps.FISN): which pick
// list F1 opens and which lookup checks a value in a record window.
//
// Layer: definable (subsystem 13), over the key lookup and pick list of
// definable files (file_pick.h) and the other subsystems' pick lists and
// lookups, reached by name (HLP_<ALIAS>, VF_<ALIAS>).
//
//   alias                           pick list / lookup            failure message
//   a definable file's code with    HLP_SAL / VF_SAL on the file  singular + " inexistent"
//   a main help window, "l_", "p_",                               (+ "a") + " !"
//   "n_", "n1", "g_"
//   "n2", "t_", "n8"                their pick lists, no lookup
//   "sect" "gest" "firm" "loc "     HLP_/VF_ + the alias          the table's own texts
//   "jud " "tari" "clas" "cor "     ("firm" 15 wide: by fiscal
//   "cont" "nomm" "grm " "icm "     code, HLP_FIRC/VF_FIRC)
//   "per "
//
// Guarantees:
//   1. A lookup this program lacks accepts any value; a pick list it lacks
//      beeps.
//   2. A blank value is not looked up (an optional reference stays empty).
//
// Contents: aliasMessage, aliasCheck, aliasHelp.
#pragma once

#include <optional>
#include <string>

#include "platform/formula/runtime.h"

namespace qv::definable {

// The failure message of the alias ("" when the alias has no lookup).
std::string aliasMessage(Runtime& rt, const std::string& alias);
// "" when the value passes the alias's lookup, else its message. width: the
// field's width ("firm" 15 wide looks up fiscal codes).
std::string aliasCheck(Runtime& rt, const std::string& alias, int width, const Value& v);
// F1 of a field bound to the alias; false (after a beep) when there is no
// pick list for it here. inBrowse: "gest", "per " and "t_" offer none there.
bool aliasHelp(Runtime& rt, const std::string& alias, int width, int top, std::optional<int> left,
               int bottom, bool inBrowse);

}  // namespace qv::definable
