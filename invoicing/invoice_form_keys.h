// The keys and lists of the header form of an outgoing document: the
// order-number field (XREAD_NRCMD), F1 of the series and the special
// number (CALL_HLP_NRRS), F1 of the invoice number (the range's free
// numbers), F1 and F2 of the partner (F2_FACNEIN), F3 the firm's status
// (FAC_F3).
//
// Layer: invoicing, over the entity template's form; the lists are other
// subsystems' (HLP_NRRS, HLP_PART, HLP_FACNEIN, HELP_DICT) called by name,
// a missing one beeps.
//
// XREAD_NRCMD: with the dictionary rubric "Nr.comanda  " a field as wide
// as the rubric's length holds one number (upper case when the rubric asks
// for it) and F1 types the term chosen followed by Enter; a field whose
// width takes whole repetitions of the length plus "," holds several
// numbers separated by "," (scrolling in the form) and F1 inserts the
// term; any other width is a plain field. Without the rubric a plain field
// whose F1 types the term chosen right-trimmed, followed by Enter.
// F2: on the partner field the partner list of the kind, then the chosen
// partner's unpaid invoices, its code typed into the field; elsewhere the entered partner's unpaid
// invoices, a beep when none is entered.
//
// Contents: OrderNumber, orderNumberOf, orderNumberWidth, orderNumberField,
//           seriesHelp, numberHelp, installFormKeys,
//           registerInvoiceFormKeys.
#pragma once

#include <functional>

#include "entity/record/entity_def.h"
#include "platform/formula/registry.h"

namespace qv::ui {
class Window;
}

namespace qv::invoicing {

// How the order-number field reads, from the field's width and the
// rubric's length (0: no rubric).
struct OrderNumber {
  enum Kind { Plain, One, Several } kind = Plain;
  bool upper = false;
};
OrderNumber orderNumberOf(int width, int rubricLength, bool rubricUpper);

// The width of fac's NRCMD (12 without the field).
int orderNumberWidth(Runtime& rt);
// XREAD_NRCMD: the picture and F1 of the order-number field.
void orderNumberField(Runtime& rt, entity::FormField& f);

// CALL_HLP_NRRS: the ranges' list for the series and the special number.
std::function<void(Runtime&, int, int, int)> seriesHelp();
// F1 of the invoice number: the free numbers of the range (freeNumbers) in
// a list starting on the number in the field, else on the one after the
// highest held; the number chosen is typed into the field. A beep when no
// range applies.
std::function<void(Runtime&, int, int, int)> numberHelp();

// F2, F3 and F10 of the header form.
void installFormKeys(Runtime& rt, ui::Window& form);

// CALL_HLP_NRRS, F2_FACNEIN, FAC_F3, FAC_NRREFRESH, FIRM_FLGCR.
void registerInvoiceFormKeys(Registry& reg);

}  // namespace qv::invoicing
