// The VAT rate types (table icm) as an entity over the template: one row per
// type and valid-from date, chapters (level "C") without rate or links, and
// the rule of the current row.
//
// Layer: reference (subsystem 5), over the entity template.
//
// The current row (CRT): no screen sets it. Every add, copy, edit or delete
// of a row, under a file lock of icm and inside the same operations-log
// bracket, marks current the latest-dated live row of that type and no other
// row of it, raising the counter of each row it changes. So a new type can
// be chosen for an item as soon as it is saved, and a copy never leaves two
// current rows. "Curent:" only shows the flag.
//
// Contents: vatTypesEntity, markCurrentRows, VatPick vatPick, checkVatLevel, text.
#pragma once

#include <cstdint>
#include <string>

#include "entity/record/entity_def.h"
#include "platform/value/date.h"

namespace qv::reference {

entity::EntityRef vatTypesEntity();

// The current-row rule over the rows of `type` (icm selected, file-locked by
// the caller): `self` is the record being saved (it will have `selfDate`) or
// deleted (`selfDeleted`), 0 for none. Answers whether `self` is the current
// row; every other row of the type that changes flag is written with its
// counter raised.
bool markCurrentRows(table::Table& icm, const std::string& type, std::uint32_t self, Date selfDate,
                     bool selfDeleted);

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
