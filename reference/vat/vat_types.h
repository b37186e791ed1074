// The VAT rate types (table icm) as an entity over the template: one row per
// type and valid-from date, chapters (level "C") without rate or links, and
// the flag of the current row.
//
// Layer: reference (subsystem 5), over the entity template.
//
// The current row (CRT): no screen sets it. "Curent:" only shows it (as
// ICM_CRTC) and the row keeps what it shows: a new row is not current, a
// copy keeps the flag of its source, an edit keeps its own. A later row of
// a type does not take the flag from an earlier one (it may be dated ahead).
//
// Contents: vatTypesEntity, VatPick vatPick, checkVatLevel, text.
#pragma once

#include <cstdint>
#include <string>

#include "entity/record/entity_def.h"
#include "platform/value/date.h"

namespace qv::reference {

entity::EntityRef vatTypesEntity();

// The arguments of the pick list HLP_ICM beyond the template's, for one call.
struct VatPick {
  int chars = 0;          // the type handed back cut to so many characters (0: whole)
  Date day;               // positions on the row of the type valid then
  bool chapters = false;  // current rows only, with the chapter keys
};
VatPick& vatPick(Runtime& rt);

// ICM_VNIVEL: the level typed into the form's buffer; "" or the refusal.
std::string checkVatLevel(Runtime& rt, const Value& level);

namespace text {
inline constexpr char kVatExists[] = "TVA EXISTENT !";
inline constexpr char kEmptyPosition[] = "Pozitie vida !";
inline constexpr char kNoVatType[] = "TipTVA inexistent !";
inline constexpr char kBadLevel[] = "Nivel eronat !";
}  // namespace text

}  // namespace qv::reference
