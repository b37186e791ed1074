// The rows of an outgoing document: the rows window below its header
// (FACR_WFILE) and the record operations on a row (FACR_VIEW, FACR_EDIT,
// FACR_ADD, and the form before FACR_DELETE / FACR_DELETEA), each over the
// row form (invoice_row_form.h); OP_FACR runs one of them.
//
// Layer: invoicing, over the toolkit's browse and the entity template's
// form; the saves of rows added and deleted are invoice_line_append.h and
// invoice_line_delete.h.
//
// The document is the current record of fac; the counter its header form
// read is FAC_NB_UPD. The window takes the journal and flags of the header
// form while one holds them (FAC_NRJUR, FAC_FL): a new document is on fac
// only from its first save on. The window (facr order 1, the document's rows) offers,
// by the header's operation (X_OPER) and the document's state:
//   add, or edit of an open document   view, edit, add ("A" too), for
//                                      invoices the return row (Alt R) and
//                                      in a VAT document of the VAT-line
//                                      model the VAT change (Alt T),
//                                      delete, F10 with delete all and the
//                                      receipt, lot and item of the row
//   edit of a validated document whose type has "c" or "2"   view, edit
//   anything else                      view
// Enter and Esc leave the window (false); Tab and Shift Tab move to the
// header and the free text of the document (true).
//
// The edit (FACR_EDIT) beeps and does nothing unless the type has "c" or
// "2" and the document's date is after the archive date. Its save locks the
// row and the header, finds both counters as they were read and neither
// deleted, advances the row's counter and writes inside the operations-log
// bracket; else "Modificari de alt utilizator. MODIFICARE ABANDONATA !".
//
// Guarantees:
//  1. Every operation declares X_OPER and the row buffer private for its
//     run; a refusal leaves the data as it was and says why.
//  2. A header changed by another station since its form read it stops a
//     row operation before any write.
//
// Contents: rowWindow, rowView, rowEdit, rowVatChange, rowAdd, rowDelete, rowDeleteAll,
//           saveRowEdit, followRowDocument, opFacr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "entity/record/entity_def.h"
#include "ui/toolkit/toolkit.h"

namespace qv::invoicing {

// FACR_WFILE(nFirstRow): the window (not run yet) from row firstRow down.
ui::WindowRef rowWindow(Runtime& rt, const entity::EntityDef& def, int firstRow);

// The operations on the current facr row of the document on fac.
bool rowView(Runtime& rt, const entity::EntityDef& def, ui::Window* browse = nullptr);
// mode "t": the VAT change.
bool rowEdit(Runtime& rt, const entity::EntityDef& def, const std::string& mode = "");
// The VAT change (Alt T, OP_FACR "t"): a type without "t" gets the box
// "Modificare TVA" that says it is for the types with the VAT line.
bool rowVatChange(Runtime& rt, const entity::EntityDef& def);
// mode "R": return rows. Rows added until Esc; the last one added (0 none).
std::uint32_t rowAdd(Runtime& rt, const entity::EntityDef& def, const std::string& mode = "");
bool rowDelete(Runtime& rt, const entity::EntityDef& def);
int rowDeleteAll(Runtime& rt, const entity::EntityDef& def);

// The save of the edited buffer into the current facr row: "" when saved,
// else the message shown ("" too when a lock was refused).
std::string saveRowEdit(Runtime& rt, const entity::EntityDef& def,
                        std::optional<double> headerCounter);

// Puts fac on the document of the current facr row (fac's order kept),
// unless it is there already.
void followRowDocument(Runtime& rt);

// OP_FACR(cOp, cMode): the tables opened, then "V" "A" "E" "t" "D" "d".
bool opFacr(Runtime& rt, const entity::EntityDef& def, const std::string& op,
            const std::string& mode);

}  // namespace qv::invoicing
