// The saves of an invoice header that another workstation may race: the
// save of the header form (FAC_RECOP) and the delete (FAC_DELETE), over the
// entity template's record protocol.
//
// Layer: invoicing, over the entity template's record protocol.
//
// Edit: the record lock, the counter unchanged and the row live, the counter
// advanced (999 -> 0), the write inside the operations-log bracket.
// Add: the file lock of fac while the uniqueness is checked and the row
// appended: no live row with TIP + NRFAC (order 1); for "MVF  " and "MVR  "
// none with NRJUR + NRFAC (order 5); and the special-regime number free
// (order 6), unless the series is empty, or the number is empty and the
// type is exempt (numbering scripts: the station's fiscal-receipt type;
// ranges: the current range is of kind "FA" or has no special numbers).
// A refusal: "Modificari de alt utilizator. ADAUGARE ABANDONATA !".
// Delete: the checks below, first on the buffer (before the question),
// then again under the record lock, with the counter and, for "MVF  ", the
// cash register (inc order 3, NRFAC + " "): validated final or proforma;
// the special-regime number not the last of its series; rows in facr.
//
// Guarantees:
//   1. Two workstations never store two rows of one type and number, one
//      journal ("MVF  ", "MVR  ") and number, or one filled special-regime
//      number: each add checks under the file lock.
//   2. A row added to the document by another workstation after the
//      question is seen under the delete's record lock: nothing is deleted.
//   3. A refused save leaves the record and the buffer as they were (the
//      buffer's special-regime number split again).
//
// Contents: HeaderClash, headerClash, addSaveRules, saveHeader, deleteRefusal,
//           deleteHeader, texts.
#pragma once

#include <string>

#include "entity/record/entity_def.h"
#include "entity/record/record_protocol.h"

namespace qv::invoicing {

namespace delete_text {
inline constexpr char kValidatedNoDelete[] = "Factura/doc.iesire validat ! Stergere interzisa";
inline constexpr char kNotLastSpecial[] =
    "Numai ultimul document \"regim special\" poate fi sters !";
inline constexpr char kHasRows[] = "Factura/doc.iesire are rinduri. STERGERE ABANDONATA !";
inline constexpr char kCashProgress[] = "Se verifica daca exista in Incasari";
inline constexpr char kInCash[] = "Factura existenta in Incasari. STERGERE ABANDONATA !";
}  // namespace delete_text

// Which key of the buffer's new header another live row of fac holds:
// type + number (order 1), journal + number for "MVF  " / "MVR  " (order 5),
// the special-regime number (order 6, with the add's exemptions). fac keeps
// its order and record.
enum class HeaderClash { None, TypeNumber, JournalNumber, Special };
HeaderClash headerClash(Runtime& rt, table::Table& t, std::uint32_t self);

// The save and delete rules of fac: the add's file lock and uniqueness, the
// delete's checks under the lock.
void addSaveRules(entity::EntityDef& d);

// FAC_RECOP without its windows: the buffer saved as X_OPER says ("A" add,
// else edit). After an add the operation becomes an edit (X_OPER "E").
entity::Result saveHeader(Runtime& rt, const entity::EntityDef& def);

// The delete's refusal for the buffer's document; "" when it may go.
std::string deleteRefusal(Runtime& rt);
// The delete of the current fac row, read into the buffer.
entity::Result deleteHeader(Runtime& rt, const entity::EntityDef& def,
                            const entity::Feedback& fb = {});

}  // namespace qv::invoicing
