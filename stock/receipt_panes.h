// The windows of a receipt added or edited, run as one multi-window: the
// header form, the free text below it (when the type's flags or the text ask
// for it) and the lot window below them; Tab and Shift Tab (and a click)
// move between them, Enter on the header's last field goes on to the next.
//
// Layer: stock, over the entity template's form and save, the toolkit's
// multi-window and memo window, and the lot window by name (LOTM_WFILE).
//
// The header: Enter on the last field "Salt la text", Tab "Salt la text
// liber", Shift Tab "Salt la rinduri de factura", Ctrl W "Terminare"; any of
// them saves the header (TRAN_RECOP: the add's first save makes the
// operation an edit and the number display only) and shows the warnings of
// a form left; a refused save reads the form again; Esc ends the dialog.
// The free text: at most 6 rows (a third of the screen); editable on add
// and while an edited receipt is open; Tab "Salt la loturi", Shift Tab
// "Salt la antet", Ctrl W, F10 the creditors' records ("Vizualizare
// parteneri"). A text changed is saved with the header when the window is
// left; one longer than a character TXTLIBER allows is refused ("Text liber
// prea lung. Reluati !"). A tran without TXTLIBER ends the program ("Eroare
// de structura in fisierul tran").
// The lot window: a new receipt's first entry starts adding a lot (the key
// "A"), unless its warehouse is an "X..." one.
// Layout: the header moves up as far as the free text and three lots (one
// lot below a free text) need; on a screen still too small the lot window
// covers the lower rows of the panes above it, and the pane entered comes to
// the front.
//
// Contents: freeTextShown, PanesRun, runReceiptPanes.
#pragma once

#include <cstdint>

#include "entity/pane_dialog_kit.h"
#include "entity/record/entity_def.h"

namespace qv::stock {

// Whether the free text has a window for operation `op` ('A', 'E', 'V',
// 'D'): always with the flag "x" (on add only with it), else when the
// receipt has a text.
bool freeTextShown(Runtime& rt, char op);

// Whether the header was saved at least once, and the receipt's tran record
// then.
using PanesRun = entity::PanesRun;
// The dialog for an add ('A', the buffer initialised) or an edit ('E', the
// buffer read from the current record).
PanesRun runReceiptPanes(Runtime& rt, const entity::EntityDef& def, char op);

}  // namespace qv::stock
