// The header form of a receipt (TRAN_GETS) and what its buffer holds beyond
// the table's fields.
//
// Layer: stock, over the entity template's form.
//
// Buffer (TRAN_<FIELD> per field, read and written by the template), with:
//   TRAN_FDOC / TRAN_NRDOC, TRAN_FVAMA / TRAN_NRVAMA, TRAN_FCHEL / TRAN_NRCHEL
//       the type letter and the number of the three documents, apart while
//       the form runs, joined again just before the record is written;
//   TRAN_CURS    the rate VAL / VALDOL (ROUND 6, 0 without a currency value);
//   TRAN_FL      the flag letters of the type (MACHETA of its model "A"), the
//                first the lot kind;
//   TRAN_LATXT   the free text's width; TRAN_ADDRIND true right after a new
//                receipt was first saved; TRAN_TXTLIBER trimmed.
//
// The form: a first row "RECEPTIE:Nr:" with the type, model, entry date and
// warehouse, then the body of the lot kind ("I" import with the currency and
// customs blocks, "C" internal with the total and VAT, "P" and "S" the total
// only), the expenses block with "H", the centre ("1"), order number ("N") and
// delegate ("d"). The document letters follow the creditors' declaration
// classes (receipt_letters.h); a document date moves its due date (the date
// plus "SCADENTA-F"; without "(s)" display only once computed; F1 the
// due-date calculator); F1 on the VAT operation lists the purchase ones; the
// centre is a term of the receipts' centre rubric. States by mode: view and delete display only;
// add all (the VAT operation only with "J"); edit: the number fixed, the main fields only while the
// receipt is open, the model and document letters always, the VAT operation while open and with
// "J".
//
// Contents: kBufferVars, loadExtras, joinDocuments, splitDocuments,
//           receiptFields, receiptFormCheck.
#pragma once

#include <string>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::stock {

// The buffer's variables beyond the table's fields (suffixes).
extern const std::vector<std::string> kBufferVars;

// After the buffer was read or initialised: the documents apart, the rate,
// the flags, the free text trimmed.
void loadExtras(Runtime& rt);
// The three documents' letters and numbers joined into their fields, and
// taken apart again.
void joinDocuments(Runtime& rt);
void splitDocuments(Runtime& rt);

// The form's fields for a mode, by the buffer's flags.
std::vector<entity::FormField> receiptFields(Runtime& rt, const entity::FormMode& mode);

// The whole form accepted: "" or the field to read again from (the customs
// total against its parts).
std::string receiptFormCheck(Runtime& rt, const entity::FormMode& mode);

}  // namespace qv::stock
