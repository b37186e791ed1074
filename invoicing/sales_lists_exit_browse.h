// The global browse of the exit lots (FACR_ALL): the rows of facr with
// what their documents (journal, type, date, client, locality, county,
// state, order number, delegate) and lots (account) say, in nine window
// sets ("Fereastra"), the row view, and the menu " Listare selectiva " with
// the exit lots' lists (FACR_PRINT, FACR_REPO) and the export.
//
// Layer: invoicing, over the entity template's table screen and the rows'
// entity definition (facr).
//
// The state column starts filtered "V"; in the sets 3 to 9 it is hidden,
// so only the rows of validated documents show there.
//
// Guarantees: facr's order and record come back when the browse ends.
//
// Contents: xcol::Col, exitBrowseDefinition, registerExitBrowse.
#pragma once

#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::invoicing {

namespace xcol {
enum Col {
  kJur,
  kType,
  kNr,
  kDate,
  kClient,
  kLocality,
  kCounty,
  kState,
  kStateHidden,
  kOrder,
  kDelegate,
  kItem,
  kName,
  kWarehouse,
  kReceipt,
  kQuantity,
  kBookPrice,
  kDeliveryPrice,
  kDeliveryValue,
  kBookValue,
  kAccount,
  kCentre,
  kLotCentre,
  kObs1,
  kColumns
};
}  // namespace xcol

// The browse's definition over the rows' entity `rows` (which must outlive
// it).
entity::EntityDef exitBrowseDefinition(Runtime& rt, const entity::EntityDef& rows);

// FACR_ALL(cOp) over the rows' entity registered for facr.
void registerExitBrowse(Registry& reg);

}  // namespace qv::invoicing
