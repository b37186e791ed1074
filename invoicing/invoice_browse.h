// The outgoing documents' browse: table fac as an entity of the template,
// with its thirteen window sets, its keys (Alt L, F2, F3, F10), its menu bar
// ("Listare", the "DFAC_" add entries) and the dispatcher's differences.
//
// Layer: invoicing, over the entity template's screens; the print model,
// the sales lists, the import and the user commands are reached by name.
//
// OP_FAC, once the tables are open:
//   1. The VAT-operation table (BLD_AVTVAI) first: an empty one ends the
//      operation silently; a fac without TXTLIB ends the program ("Eroare
//      de structura in fisierul fac"); the remembered profit centre is
//      forgotten, the holiday calendar loaded (a failure ends the
//      operation), tjur keeps the journals of this application that are not
//      deleted.
//   2. "V" views the current document; anything else opens FAC_ALL.
// FAC_ALL opens on the last document by date and then works in order 1
// (type + number); the title is "Facturi/iesiri [" + the set's caption +
// "]". "Adaugare" is one command, or, when user commands "DFAC_..." exist,
// a pull-down "Document" plus one entry per command (the import B_CBD of
// that command, the browse kept on its last row). The browse ends by
// closing the numbering command (FAC_GCMD_BEGIN(">")).
//
// Guarantees:
//   1. fac's order and record come back as they were when the browse ends.
//   2. A list or key whose function this program lacks is absent (a key
//      beeps).
//
// Contents: icol::Col, attachInvoiceBrowse, allInvoices, kStructureError.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::invoicing {

inline constexpr char kStructureError[] = "Eroare de structura in fisierul fac";

// Every column a window set shows: indexes into the definition's columns.
namespace icol {
enum Col {
  kJur,
  kType,
  kModel,
  kNr,
  kDate,
  kClient,
  kTotal,     // Total fact.: VALINC + VALREV
  kRest,      // De incasat
  kOverdue,   // ZInt
  kState,     // Stare
  kSt,        // St.
  kStValid,   // St., filtered "V" in advance
  kCurrency,  // Mon
  kCurTotal,  // DOLINC
  kCurRest,
  kVat,         // Total TVA
  kVatPending,  // TVA neexig
  kCode,        // Cod: CODL
  kRef,         // Nr.ref: NRSEC
  kLocality,
  kCounty,
  kSpecial,  // Regim spec
  kOrder,    // Nr.comanda
  kOpTva,
  kCentre,
  kDelegate,
  kIdUp,
  kIdDown,
  kEfType,
  kEfState,
  kEtMass,
  kEtValue,
  kEtType,
  kEtPhase,
  kEtState,
  kFacSt,
  kColumns
};
}  // namespace icol

// The browse's columns, window sets, keys, the tables the dispatcher opens
// and its checks once they are open, into the invoices' definition.
void attachInvoiceBrowse(entity::EntityDef& d);

// FAC_ALL over the definition registered for fac.
bool allInvoices(Runtime& rt, const entity::EntityDef& def, const std::string& op);

}  // namespace qv::invoicing
