// Equivalence groups of the item catalogue: items carrying the same
// COD_ECH number are equivalent. The form names one other item of the
// group (NOMM_ART_ECH); the save keeps the groups whole.
//
// Layer: reference (subsystem 5), hooks of the item entity over the
// entity template's record protocol (entity/record/record_protocol.h).
//
// At a save, in the protocol's order:
//   lockFile   the whole of nomm is locked when a group can change: an
//              equivalent item entered, or the record already in a group;
//   relUpd     the equivalent item chosen is still the row validated (its
//              counter unchanged, not deleted);
//   prepare    a group to be founded gets its number now, before anything is
//              written; no number left refuses the save with
//              "Executati Reordonare coduri echivalente din QBRANU !";
//   preWrite   NOMM_WRECH inside the operations-log bracket: a group left
//              with one member is dissolved, a founded group is given to the
//              equivalent item and to the buffer.
// Guarantees:
//   1. A group never keeps a single member after a save or a delete.
//   2. Every other item written (cleared or given a number) gets its NB_UPD
//      raised with the wrap, so a station holding an older read of it cannot
//      save over the change.
//   3. An exhausted number refuses the save before any row is written.
//   4. nomm's order, filter and record are what they were after each step.
//
// Contents: bufferVars, readEquivalent, valArtEch, equivLockFile,
//           equivRelUpd, equivPrepare, nommWrech, nextGroupNumber,
//           equivalentItems, registerEquivalences.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::reference {

// The buffer variables of the group (NOMMR_RECNO, NOMMR_NB_UPD).
std::vector<std::string> equivBufferVars();
// After NOMM_READ: another item of the record's group into NOMM_ART_ECH,
// its record and counter captured; none: blanks and 0.
void readEquivalent(Runtime& rt);
// VAL_ART_ECH: "" when accepted (the partner captured and its group taken
// into NOMM_COD_ECH), else the refusal.
std::string valArtEch(Runtime& rt, const std::string& code);
bool equivLockFile(Runtime& rt, char op);
bool equivRelUpd(Runtime& rt);
std::string equivPrepare(Runtime& rt, char op);
bool nommWrech(Runtime& rt, char op);

// One above the highest group number in use, right-aligned in the field's
// width; "" when it no longer fits.
std::string nextGroupNumber(table::Table& t);
// {code, name} of the items of a group (order 5), in code order.
std::vector<std::pair<std::string, std::string>> equivalentItems(Runtime& rt,
                                                                 const std::string& group);

// NOMM_WRECH, VAL_ART_ECH, HLP_NOMME, HLP_ART_ECH.
void registerEquivalences(Registry& reg);

namespace text {
inline constexpr char kRenumber[] = "Executati Reordonare coduri echivalente din QBRANU !";
inline constexpr char kSelfEquivalent[] = "Cod articol = Cod Articol echivalent";
inline constexpr char kNoEquivalent[] = "Articol echivalent inexistent";
inline constexpr char kEquivTitle[] = "/Articole echivalente";
inline constexpr char kEquivHint[] =
    "Shift F1-ajutor, F1-lista de valori, F3-coduri echivalente, Esc-abandon";
}  // namespace text

}  // namespace qv::reference
