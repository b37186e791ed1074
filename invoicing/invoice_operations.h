// The record operations of an outgoing document: add and edit as
// differences from the entity template's, the VAT operations the partner
// allows, and the validation pull-downs offered after a save.
//
// Layer: invoicing, over the entity template's record windows; the type's
// hooks (FAC_INITIALIZARE, FAC_LOTMFILT, FAC_TERMINARE), the validation
// (FAC_VALID), HLP_TDOCADD and READ_1OPTVA reached by registry name.
//
// Add (FAC_ADD): the browse's filter is off while it runs; tdoc stands on
// the current tdoc row when its journal begins "MV", else on the current
// document's type; a type of the "MV" family is chosen (Esc abandons); the
// numbering opens; FAC_INIT numbers the buffer; the type's "#INCEPUT"
// runs (XF_LOPTVA0 the list it left); for "MVF  " FAC_LOPTVA when that list
// holds "Iz" or "Ix", else the default sale operation; the type's lot
// filter; the panes (invoice_panes.h); VALADD; the lot filter back.
// Edit (FAC_EDIT): "#INCEPUT", X_NRCMD, X_DSCAD, X_MODEL, X_INCCURS,
// X_CENTDOC kept, the panes, VALEDIT.
// VALEDIT: saved, no "X" in the state, and either an empty state or those
// five fields unchanged: "VALIDARE / ANULARE" with, for an empty sales
// invoice, "Validare finala  ", "Validare proforma", "Calcul           ";
// a proforma sales invoice "Validare finala", "Anulare        "; another
// empty document "Validare finala", "Calcul         "; any other state
// "Anulare". VALADD: sales invoices "Validare finala  ", "Validare
// proforma", "Calcul           "; others "Validare finala", "Calcul
// ". The entries run FAC_VALID with "V  ", "P  ", "C  ", "   ".
// FAC_LOPTVA: with the type's list holding "Iz" or "Ix", the company's
// status at the date and the partner's (FAC_TVAIBENEF); with "J" the
// operations allowed for both (XF_LOPTVA) and the first of them.
//
// Contents: MenuEntry, validationEntries, addInvoice, editInvoice,
//           typeHasCollectionVat, allowedOperations, registerInvoiceOperations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::invoicing {

struct ValidationEntry {
  std::string caption;
  std::string state;  // the FAC_VALID state it runs
};
// The pull-down's entries after an add (`afterAdd`) or an edit of a
// document of `journal` in `state`; empty: no pull-down.
std::vector<ValidationEntry> validationEntries(bool afterAdd, const std::string& journal,
                                               const std::string& state);

std::uint32_t addInvoice(Runtime& rt, const entity::EntityDef& def);
bool editInvoice(Runtime& rt, const entity::EntityDef& def);

// Whether the type's list of VAT operations (XF_LOPTVA0) holds "Iz" or "Ix".
bool typeHasCollectionVat(Runtime& rt);
// FAC_LOPTVA: "" when done, else the refusal's text.
std::string allowedOperations(Runtime& rt);

// FAC_LOPTVA, FAC_TXTLIB, LEN_TXTLIB.
void registerInvoiceOperations(Registry& reg);

}  // namespace qv::invoicing
