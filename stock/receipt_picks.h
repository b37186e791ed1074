// The receipts' pick lists for the other subsystems: the receipt picker of
// the cash register and the supplier cards (HLP_TRAN), the e-transport
// picker of invoicing (HLP_TRANET) and the picker of the receipts with VAT
// on payment (HLP_TRANTVAP).
//
// Layer: stock, over the entity template's pick list (Enter keys the
// receipt's number into the calling field, followed by Enter unless the
// confirm mode is on; Esc returns without; Alt V views the receipt; F10 the
// operations).
//
// HLP_TRAN by creditor kind: none (Gest, T.doc, Cod lista filtered "F",
// Nr.rec, Data rec., Furnizor, Valoare lei) from the value under the cursor;
// "F" the supplier documents (Nr.rec, Data rec., Furnizor, Document
// furnizor, Data fur when all columns are asked, De plata: in lei, or in the
// currency asked), "V" the customs ("F.vama ", Document vama, Data vam, De
// plata), "C" the expenses ("F.chelt", Document cheltuieli, Data che, De
// plata), each from the latest entry date with the rest filtered "> 0";
// every kind ends with the state. A partner given keeps the receipts whose
// creditor of the kind it is; a currency given those in that currency.
// HLP_TRANET: the receipts with an e-transport type, from the working day
// backwards. HLP_TRANTVAP: the receipts with VAT on payment ("Iz") whose
// VAT is not all exigible yet, validated.
//
// Guarantees: tran's order, filter and record come back as they were.
//
// Contents: PickArgs, pickReceipt, pickTransport, pickVatOnPayment.
#pragma once

#include <optional>
#include <string>

#include "entity/record/entity_def.h"

namespace qv::stock {

struct PickArgs {
  int top = 5;
  std::optional<int> left, bottom;
  bool enter = true;
  std::string kind;      // "", "F", "V", "C"
  std::string currency;  // "" lei
  std::string partner;   // kind letter, optional "-", code; "" any
  bool all = false;      // the supplier document's date column too
};
bool pickReceipt(Runtime& rt, const entity::EntityDef& def, const PickArgs& a);
bool pickTransport(Runtime& rt, const entity::EntityDef& def, const PickArgs& a);
bool pickVatOnPayment(Runtime& rt, const entity::EntityDef& def, const PickArgs& a);

}  // namespace qv::stock
