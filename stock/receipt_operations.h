// The record operations of a receipt: add, edit and delete, as differences
// from the entity template's.
//
// Layer: stock, over the entity template's record windows and protocol.
//
// Add (TRAN_ADD): the browse's filter is off while it runs; a document type
// of the journal is chosen (HLP_TDOCADD), the buffer numbered (TRAN_INIT,
// the first purchase VAT operation) and the type's "#INCEPUT" initialisation
// run; the header, free text and lot window run as one multi-window
// (receipt_panes.h) and, the header saved, the pull-down "VALIDARE /
// ANULARE" with the final validation and the calculation follows.
// Edit (TRAN_EDIT): "#INCEPUT", the multi-window, then the pull-down: the
// final validation and the calculation of an open receipt, the cancellation
// of a validated one whose model, document letters, due dates and centre
// stayed; nothing for an incomplete one ("X").
// Delete (TRAN_DELETE): the form, "Stergeti ? [D/N] : ", then the delete of
// receipt_records.h (the receipt's record lock first, then the checks).
//
// TRAN_INITIALIZARE: the type's "#INCEPUT" initialisation of the buffer (its
// allowed VAT operations kept in TRAN_LTVA); an unknown type is refused
// ("Tip document inexistent ! Validare/anulare interzisa").
// TRAN_RECOP: the header buffer saved by the template (X_OPER "A" an add,
// otherwise an edit), the document letters joined into their fields first.
//
// Contents: initialiseReceipt, saveReceipt, addReceipt, editReceipt,
//           removeReceipt.
#pragma once

#include <cstdint>

#include "entity/record/entity_def.h"

namespace qv::stock {

bool initialiseReceipt(Runtime& rt);
bool saveReceipt(Runtime& rt, const entity::EntityDef& def);
std::uint32_t addReceipt(Runtime& rt, const entity::EntityDef& def);
// Called by the template's edit (its editOther), the buffer read under its
// operation scope and access check.
bool editReceipt(Runtime& rt, const entity::EntityDef& def);
bool removeReceipt(Runtime& rt, const entity::EntityDef& def);

}  // namespace qv::stock
