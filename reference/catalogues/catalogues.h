// The small master tables items point to, as entities over the template:
// units of measure (um), item groups (grm, with the revenue account and the
// optional mark-ups), the customs tariff (vama: chapters, groups of items and
// positions) and the excise positions (acc, the rate kept as text).
//
// Layer: reference (subsystem 5), over the entity template.
// Guarantees:
//   1. A unit used by a live item is not deleted; a group used by a live item
//      or, where the catalogue has the account functions, by one of them, is
//      not deleted. Deleted items do not count.
//   2. Customs chapters and groups (level "C", "G") have no duty.
//   3. Deleting a tariff or excise position has no guard: items keep the code.
//
// Contents: unitsEntity groupsEntity customsEntity exciseEntity,
//           checkCustomsLevel, text.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::reference {

entity::EntityRef unitsEntity();
entity::EntityRef groupsEntity();
entity::EntityRef customsEntity();
entity::EntityRef exciseEntity();

// VAMA_VNIVEL: the level typed into the buffer; "" or the refusal.
std::string checkCustomsLevel(Runtime& rt, const Value& level);

namespace text {
inline constexpr char kEmptyCode[] = "Cod vid !";
inline constexpr char kUnitExists[] = "Unitate de masura EXISTENTA !";
inline constexpr char kNoUnit[] = "Unitate de masura INEXISTENTA !";
inline constexpr char kBadCode[] = "Cod eronat";
inline constexpr char kUnitInItems[] =
    "Unitate de masura existenta in Nomenclator velturi. STERGERE ABANDONATA !";
inline constexpr char kUnitProgress[] = "Se verifica daca exista in Nomenclator velturi";
inline constexpr char kGroupExists[] = "Grupa de articole EXISTENTA !";
inline constexpr char kGroupInItems[] =
    "Grupa existenta in Nomenclatorul de articole. STERGERE ABANDONATA !";
inline constexpr char kGroupItemsProgress[] =
    "Se verifica daca exista in Nomenclatorul de articole";
inline constexpr char kGroupInAccounts[] =
    "Grupa existenta in Functii de conturi. STERGERE ABANDONATA !";
inline constexpr char kGroupAccountsProgress[] = "Se verifica daca exista in Functii de conturi";
inline constexpr char kCustomsExists[] = "Taxa vamala EXISTENTA !";
inline constexpr char kBadLevel[] = "Nivel eronat !";
inline constexpr char kEmptyExcise[] = "Pozitie vida !";
inline constexpr char kExciseExists[] = "Acciza EXISTENTA !";
}  // namespace text

}  // namespace qv::reference
