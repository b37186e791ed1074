// The account cards' browse (OP_FACF, FACF_ALL): the four screens of the
// customer cards, the extraction menu with its presets, the row view, the
// lists, and the question that may empty the cards on leaving.
//
// Layer: accounts, over the entity template's table screen.
//
// Contents: CardsOffer, cardsEntity, registerCardBrowse.
#pragma once

#include "accounts/card_rows.h"
#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::accounts {

// What the browse offers besides the stored grouping letters.
struct CardsOffer {
  bool provisions = false;  // the preset "- calcul provizioane" (REEV_TIP "2")
  bool compact = false;     // a 25-row screen: the presets without their heading
};
// The browse's definition; its fourth screen is offered while the stored
// cards are grouped last by invoice.
entity::EntityRef cardsEntity(Side side, const CardsOffer& offer = {});

// OP_FACF, FACF_EXTRAGE, FACF_VIEW, FACF_REPO.
void registerCardBrowse(Registry& reg);

}  // namespace qv::accounts
