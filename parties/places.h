// Localities, counties and countries (tables loc, jud, tari) as entity
// definitions over the entity template, and what they do differently: the
// country's hour offset copied into a locality, the county only for
// Romanian localities, the current time at a place (ORACUR).
//
// Layer: parties, over the entity template.
// Guarantees:
//   1. A new locality is Romanian ("RO ") with offset 0; choosing another
//      country copies that country's offset, which may then be changed.
//   2. A Romanian locality takes no typed offset, a foreign one no county.
//   3. A locality is not deleted while a firm, a county (as its seat), a
//      person or another application's address names it; a county or a
//      country is not deleted while a locality names it.
//
// Contents: kRomania, oraCur localMinuteOfDay, localitiesEntity
//           countiesEntity countriesEntity, registerPlaces.
#pragma once

#include <cstdint>
#include <string>

#include "entity/record/entity_def.h"

namespace qv::parties {

inline constexpr char kRomania[] = "RO ";

// ORACUR: the time of day `minuteOfDay` moved by `offset` hours, "hh:mm"
// with the hour right-aligned in two characters and wrapped into 0..23.
std::string oraCur(int offset, int minuteOfDay);
// The local minute of the day of a moment (seconds since the epoch).
int localMinuteOfDay(std::int64_t epochSeconds);

entity::EntityRef localitiesEntity();
entity::EntityRef countiesEntity();
entity::EntityRef countriesEntity();

// The three entities, ORACUR and VF_LOC (with the record number).
void registerPlaces(Registry& reg);

}  // namespace qv::parties
