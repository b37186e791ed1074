// The header form of an outgoing document (FAC_GETS): its fields by
// journal and flags, the state of each field by operation and document
// state, and the checks of the fields with the texts the user reads.
//
// Layer: invoicing, over the entity template's form; partners, persons,
// the dictionary, rates, the month and the numbering reached by registry
// name or through invoice_numbering.h.
//
// The rows: the first by journal ("MVF  ": special-regime series "-"
// number, number, order number; "MVR  ": reference, special-regime number,
// number; any other: number, order number), then date, due date, type "/"
// model, delegate ("d"); the partner with its name, locality and fiscal
// code; the partner's VAT status, VAT operation, VAT due date, account;
// the totals (in currency with "E": total, currency, rate, list code; else
// the lei total, its VAT or ICM, list code); collections in progress
// ("i"), the profit centre ("1").
// States (fieldState): view and delete lock everything. Add opens the
// reference (returns, while the document has no rows), series, number,
// date, model and partner (not for returns), the special number only with
// FAC_MODRS; edit opens the model and, while the state is empty, the date.
// Order number with "C"; delegate with "d" (edit: state empty); VAT
// operation on "MVF  " with "J" (edit: state empty); due date unless
// "(s)"; currency and rate with "E" while there are no rows and the
// document is not validated; collections in progress with "i"; centre
// with "1" unless the date is on or before the archive date.
//
// Contents: fieldState, invoiceFields, refreshNumbers, dateChangesVat,
//           partnerClassWarning, registerInvoiceFormChecks.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::ui {
class Window;
}

namespace qv::invoicing {

// The state of a field (entity::kLocked, kEditable, kRequired) of the
// buffer's document in `mode`.
int fieldState(Runtime& rt, const std::string& field, const entity::FormMode& mode);

std::vector<entity::FormField> invoiceFields(Runtime& rt, const entity::FormMode& mode);

// FAC_NRREFRESH: the numbers of the form open (when one is) shown again and
// the special number opened only with FAC_MODRS.
void refreshNumbers(Runtime& rt);
// The form the numbering refreshes (null: none).
void setNumbersForm(Runtime& rt, ui::Window* form);

// VAL_DATATVA24: whether a row of the document has a VAT type whose rate
// or kind differs between the two dates.
bool dateChangesVat(Runtime& rt, Date from, Date to);

// On leaving the form with data: the partner's declaration class at the
// document's date (TIP_PART394); a class that cannot be told is shown as
// a warning with its message. Nothing without a partner or a date.
void partnerClassWarning(Runtime& rt);

// The header's field checks by name, over the buffer: VALID_NRSEC (the
// return's reference), VALID_BENEF (the partner), VFAC_OPTVA (the VAT
// operation), each telling its refusal; REFR_DSCAD (the due date from the
// date); VAL_DATATVA24(dFrom, dTo).
void registerInvoiceFormChecks(Registry& reg);

}  // namespace qv::invoicing
