// The firm table (firm) as an entity definition over the entity template,
// and what it does differently: the form's modes ("F" the firm, "O" the
// observations, "B" the bank accounts, "W" the web page), the IBAN and
// fiscal-code warnings, the save-time check of the fiscal identifier against
// the locality's country, the code proposed for a new firm, the envelope
// queue, the look-ups by fiscal code.
//
// Layer: parties, over the entity template.
// Guarantees:
//   1. A warning (IBAN, fiscal code used by another firm) never refuses the
//      value; the save-time question only offers to correct it.
//   2. A firm is not deleted while a receipt, an invoice, a person, a cash
//      document or another application's document names it (each table
//      checked only when the catalogue lists it).
//   3. The web page is opened only for a plain address (plainWebAddress);
//      anything else beeps.
//   4. The saved firm's locality had, at the save, the counter it had when
//      it was chosen (it is locked with the firm).
//
// Contents: firmsEntity, fiscalCodeOrder, vfFirc, fiscalCodeTakenBy,
//           partCsupl, simpleInvoicing, firmPlic, registerFirms.
#pragma once

#include <string>

#include "entity/record/entity_def.h"
#include "entity/record/lookup.h"

namespace qv::parties {

entity::EntityRef firmsEntity();

// Whether order 4 of the open firm table is on COD1 (its key text begins
// "COD1" and no identifier character follows).
bool fiscalCodeOrder(table::Table& t);
// VF_FIRC: the first live firm whose COD1 begins with the value.
entity::Found vfFirc(Runtime& rt, const std::string& fiscal);
// The code of another firm (not record `self`) whose fiscal code is the
// value, with or without "RO"; "" when none (or "0", or empty).
std::string fiscalCodeTakenBy(Runtime& rt, const std::string& fiscal, std::uint32_t self);
// PART_CSUPL: the memory variable H_CAMPSUPL exists and is true (the
// supplementary fields are edited in the partners' forms).
bool partCsupl(Runtime& rt);
// Simple invoicing: application "M" and the edition's X_FSIMPL true.
bool simpleInvoicing(Runtime& rt);
// FIRM_PLIC: the firm the table stands on appended to the envelope queue.
bool firmPlic(Runtime& rt);

// The entity and VF_FIRC HLP_FIRM HLP_FIRC PART_CSUPL FIRM_PLIC FIRM_PERSOANE.
void registerFirms(Registry& reg);

}  // namespace qv::parties
