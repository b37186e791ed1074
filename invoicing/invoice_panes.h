// The windows of an outgoing document added or edited, run as one
// multi-window: the header form, the free text below it (FAC_TXTLIB) and
// the rows window below them (FACR_WFILE, by name: without it the header
// and the text run alone). Tab and Shift Tab move between them.
//
// Layer: invoicing, over the entity template's form, the toolkit's
// multi-window and memo window.
//
// The header: Enter on the last field "Salt la text (numai pe ultimul
// cimp)", Tab "Salt la text liber", Shift Tab "Salt la rinduri de
// factura", Ctrl W "Terminare", F2 the unpaid invoices, F3 the firm's
// status; leaving it by any of them saves it (FAC_RECOP): the add's first
// save makes the operation an edit and locks the number, and for a VAT
// invoice the series and special number, for a return the reference. A
// refused save reads the form again; Esc ends the dialog.
// The free text: as many rows as the smaller of 6 and a third of the rows
// below the form; editable on add and while the state has no "V"; Tab
// "Salt la rinduri de factura", Shift Tab "Salt la antet factura", Ctrl W,
// F10 "Vizualizare client" (the partner's card). A changed text is saved
// with the header when the window is left; one longer than a character
// TXTLIB allows is refused ("Text liber prea lung. Reluati !").
// The rows: a new document's first entry types "A" (FAC_ADDRIND).
//
// Contents: freeTextShown, textWidth, viewPartner, freeTextWindow, InvoicePanes,
//           runInvoicePanes.
#pragma once

#include <cstdint>

#include "entity/pane_dialog_kit.h"
#include "entity/record/entity_def.h"
#include "ui/toolkit/window.h"

namespace qv::invoicing {

// FAC_TXTLIB: whether the free text has a window for operation `op`
// ('A': flag "x"; else flag "x" or a text).
bool freeTextShown(Runtime& rt, char op);
// LEN_TXTLIB: the width of a character TXTLIB, 0 for a memo; a fac without
// TXTLIB ends the program ("Eroare de structura in fisierul fac").
int textWidth(Runtime& rt);
// FAC_CUMP (F10 of the free text): the partner's card, the firm's (its
// status checked at the document's date: HCIF_DATA) or the person's; false
// after a beep for another kind or a partner not found.
bool viewPartner(Runtime& rt);

// FAC_WTXT: the free text's window from row `top` (X_OPER "A"/"E" edit it
// while the state has no "V"); a changed text is saved through the hook
// X_NEWRUNMEMO (the header's save).
ui::WindowRef freeTextWindow(Runtime& rt, int top);

// Whether the header was saved at least once, and the document's fac record
// then.
using InvoicePanes = entity::PanesRun;
InvoicePanes runInvoicePanes(Runtime& rt, const entity::EntityDef& def, char op);

}  // namespace qv::invoicing
