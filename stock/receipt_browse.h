// The receipts' browse: table tran as an entity of the template, with the
// thirteen window sets of the browse, its keys (Alt L, F2, F3, F10) and the
// journal screen TRAN_ALL.
//
// Layer: stock, over the entity template's screens.
//
// TRAN_ALL, in order:
//   1. The journal or the journal family is chosen among the journals of
//      "MR" the application may use (HLP_TJURSEL); X_JUR and X_JURDENUM hold
//      the choice for the run of the screen. Esc ends the screen.
//   2. The browse shows the receipts of that journal (or of the family's
//      journals): a journal on order 5 from its last receipt, a family on
//      order 2 from the latest entry date.
//   3. A journal of the last level gets the whole menu; a family only the
//      window sets, the view and the lists.
//   4. The title is the journal's name and, in brackets, the window set's.
//
// Guarantees:
//   1. tran's filter, order and record and tjur's filter are given back as
//      they were when the screen ends.
//   2. A list or key whose function this program lacks is absent (a key
//      beeps).
//
// Contents: rcol::Col, receiptDefinition, allReceipts.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::stock {

// Every column any window set shows, by name: indexes into the
// definition's columns (the pick lists take theirs from them too).
namespace rcol {
enum Col {
  kJur,
  kGest,
  kNr,
  kType,
  kModel,
  kDate,
  kSupplier,
  kValue,  // Val.furn.: VAL + VALREV
  kRest,   // De plata of the supplier part
  kState,
  kDocLetter,
  kDocNumber,
  kLeiValue,  // Valoare: VAL + VALREV
  kDocShort,
  kCurrency,
  kCurValue,
  kCurRest,
  kVatDeductible,
  kVatPending,
  kOrder,
  kCentre,
  kCustomsCreditor,
  kCustomsDoc,
  kCustomsValue,
  kCustomsRest,
  kExpCreditor,
  kExpLetter,
  kExpDoc,
  kExpValue,
  kExpRest,
  kOpTva,
  kDelegate,
  kEtMass,
  kEtValue,
  kEtType,
  kEtPhase,
  kEtState,
  kColumns
};
}  // namespace rcol

// The definition of tran (its form comes from the receipts' form).
entity::EntityRef receiptDefinition();

// TRAN_ALL over the definition registered for tran.
bool allReceipts(Runtime& rt, const entity::EntityDef& def, const std::string& op);

}  // namespace qv::stock
