// The customer and supplier accounts' functions for formulas:
//   FACF_SELECTIE()         the stored criteria of the current customer card
//                           row as the text of list headings;
//   PE_MULTIPLU(letters)    true when no grouping criterion occurs twice;
//   FLDC_CHEIE(letters)     the grouping key of the current facf row
//   FLDF_CHEIE(letters)     (furf row);
//   GRC_CHEIE0(letters, lName, @heading, @fields)
//   GRF_CHEIE0(...)         the cards' heading and the fields of each
//                           level's label;
//   GRC_CHEIE(letters | fields)  the card label of the current facf row
//   GRF_CHEIE(letters | fields)  (furf row);
//   XF_REEVTIP([reset])     the revaluation method of the customer cards
//   XR_REEVTIP([reset])     (supplier cards), read once and kept;
// and the browse's (card_browse.h): OP_FACF, FACF_EXTRAGE, FACF_VIEW,
// FACF_REPO.
//
// Layer: accounts.
#pragma once

#include "platform/formula/registry.h"

namespace qv::accounts {

void registerAccountsFunctions(Registry& reg);

}  // namespace qv::accounts
