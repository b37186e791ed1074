// The form of an exit lot (FACR_GETS): window "LOT DE IESIRE" over the row
// buffer (invoice_row_buffer.h), its lines by the document type's price
// model and flags, the states of its fields by operation and document, and
// the checks of its fields.
//
// Layer: invoicing, over the entity template's form (the fields are
// FormFields of the facr entity) and the price chain's change handlers
// (invoice_line_prices.h).
//
// Lines, in order: "FACTURA:" (and "Numar rind: " when adding without "S");
// "ARTICOL:" with its name; the description; with "o" the extra description
// lines and the observations; "Grupa:"; "LOT:     Gestiunea:", "Receptie:",
// "Tip:" and outside the simplified forms "Centru stoc:"; "Stoc:", "UM:";
// outside the simplified forms the lot's prices, rate and excise;
// "CANTITATE:"; the price lines of the model;
// "CENTRU GEST:" (flag "c") and "CENTRU LOT:" (flag "2").
//
// Field states:
//   view, delete       everything locked
//   edit               item and lot locked; quantity while the document is
//                      open; the others while it is open and is no return
//                      with referenced rows; in the VAT-change mode ("t")
//                      only the VAT type
//   add                item, lot and quantity; the others except for a
//                      return row (mode "R") or a referenced return
//   group              only with flag "O"; purchase price locked with "r"
//   centres            in add and edit, unless the document's date is on
//                      or before the archive date
//
// Guarantees:
//  1. A price field recomputes the chain only when its value changed
//     between entering and leaving it; the form is then drawn again (and
//     the user command "RFACR " runs when it exists).
//  2. Every refusal of a field names the fault with the system's text.
//
// Contents: RowFormMode, rowFormMode, rowFormFields, rowFormTitle.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::invoicing {

// The operation's mode argument: "R" a return row, "t" the VAT change.
struct RowFormMode {
  bool returnRow = false;
  bool vatChange = false;
};
RowFormMode rowFormMode(const entity::FormMode& m);

// The fields of the form for the document on fac and the operation.
std::vector<entity::FormField> rowFormFields(Runtime& rt, const entity::FormMode& m);

// "LOT DE IESIRE" (+ " - RETUR" for a return row), after the mode's prefix.
std::string rowFormTitle(Runtime& rt);

}  // namespace qv::invoicing
