// The invoices' pick lists: the documents (HLP_FAC) by journal, type or
// the journal's last one, with what is left to collect; the documents with
// an e-transport from the working day on (HLP_FACET); the invoices with VAT
// on collection whose VAT is not all chargeable (HLP_FACTVAI); the unpaid
// invoices of a partner as XF_SUMNEINC gathers them (HLP_FACNEIN); and
// X_POPUPWINDOW, a pick list run as a popup.
//
// Layer: invoicing, over the entity template's pick list over a table
// (entity/table_pick.h): Enter types the number back into the calling
// field, Esc returns without, Alt V views the document, F10 the operations.
//
// Contents: InvoicePickArgs, pickInvoice, pickTransportInvoice,
//           pickVatOnCollection, unpaidInvoiceLines, registerInvoicePicks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "invoicing/invoice_print_formulas.h"

namespace qv::invoicing {

// HLP_FAC(top, left, bottom, lEnter, cJournal, cType, cNumber, cCurrency,
// cPartner, lAll).
struct InvoicePickArgs {
  int top = 5;
  std::optional<int> left, bottom;
  bool enter = true;
  std::string journal, type, number, currency, partner;
  bool all = false;  // journal and type on any screen, amounts in currency and lei
  // Only the invoices with something left to collect: the rest's column
  // starts filtered on ">0" (in the currency asked for, else in lei).
  bool toCollect = false;
};
bool pickInvoice(Runtime& rt, const entity::EntityDef& def, const InvoicePickArgs& a);
bool pickTransportInvoice(Runtime& rt, const entity::EntityDef& def, const InvoicePickArgs& a);
bool pickVatOnCollection(Runtime& rt, const entity::EntityDef& def, const InvoicePickArgs& a);

// The lines of HLP_FACNEIN: the total first, then one per invoice (number,
// date, due date, days late at `today`, the open amount and, with
// `inProgress`, the collections in progress).
std::vector<std::string> unpaidInvoiceLines(const PartnerDebt& d, Date today, bool inProgress);

void registerInvoicePicks(Registry& reg, const entity::EntityRef& def);

}  // namespace qv::invoicing
