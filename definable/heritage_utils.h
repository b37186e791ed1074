// Small functions the formulas of definable files call, and the correction
// run of team sheets: UT, _, FALIAS, INDVAL, SAL_CHDUBLA, SAL_VFCODE,
// FIS_CORECTIE.
//
// Layer: definable (subsystem 13), over the core's tables, locks and key
// look-up.
//
// Guarantees:
//   1. INDVAL, SAL_CHDUBLA and SAL_VFCODE leave the work area, and
//      SAL_CHDUBLA the order and record, as they found them.
//   2. FIS_CORECTIE changes a shared file only under its file lock (taken
//      when the run does not hold it; refused: false, nothing changed); every
//      row it rewrites gets its NB_UPD raised.
//
// Contents: fAlias, indVal, sal_ChDubla, fis_Corectie, registerHeritageUtils.
#pragma once

#include <string>

#include "platform/formula/registry.h"
#include "platform/formula/runtime.h"

namespace qv::definable {

// FALIAS: the text begins "->S" (length 3, prefix "->S").
bool fAlias(const std::string& text, int* length, std::string* prefix);

// INDVAL: the key of index order n on the current record of the current
// work area (nil without such an order).
Value indVal(Runtime& rt, int order);

// SAL_CHDUBLA: another record holds the key in the order: when adding any
// record, else one other than the current. alias "" = the current area.
bool sal_ChDubla(Runtime& rt, const Value& key, int order, const std::string& alias,
                 const std::string& operation);

// FIS_CORECTIE: the team-sheet correction of the current file (its code
// begins "T", else "Tip fisier eronat" and false).
bool fis_Corectie(Runtime& rt);

// UT, _, VER_SALLIB's companions: FALIAS, INDVAL, SAL_CHDUBLA, SAL_VFCODE,
// FIS_CORECTIE.
void registerHeritageUtils(Registry& reg);

}  // namespace qv::definable
