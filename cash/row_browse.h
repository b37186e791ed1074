// The cash and bank register's browse: table inc as an entity of the
// template, with its eleven window sets, its keys (F2, Alt L, F10), its menu
// bar and the journal screen INC_ALL.
//
// Layer: cash, over the entity template's screens; the print model, the
// lists, the sheet closing and the cumulated sum are reached by name.
//
// INC_ALL, in order:
//   1. The journal or the family is chosen among the journals of "MI"
//      (HLP_TJURSEL; the one of the last run proposed, else "MIC"); Esc
//      ends. X_JUR, X_JURDENUM and X_MONEDA (the currency of the journal's
//      first row, blank for lei) hold the choice for the screen's run.
//   2. The browse shows the rows of the journal (or of the family's
//      journals) in order 1, from the last one. A currency journal opens on
//      window set 2, any other on set 1.
//   3. A journal of the last level gets the whole menu ("Fereastra",
//      "Vizualiz", "Modificare", "Adaugare", "Inchidere", "Stergere",
//      "Listare", "Esc-revenire"); a family only "Vizualizare", "Listare
//      selectiva " and "Esc-revenire".
//   4. The title is "Incasari si plati / " + the journal's name.
//
// Guarantees:
//   1. inc's filter, order and record and tjur's filter are given back as
//      they were when the screen ends.
//   2. A list or key whose function this program lacks is absent (a key
//      beeps).
//
// Contents: ccol::Col, attachIncBrowse, allCash, kIncTitle.
#pragma once

#include <string>

#include "entity/record/entity_def.h"

namespace qv::cash {

inline constexpr char kIncTitle[] = "Incasari si plati";

// Every column a window set shows: indexes into the definition's columns.
namespace ccol {
enum Col {
  kJur,
  kSheet,
  kSheetDate,
  kKind,
  kType,
  kModel,
  kNumber,
  kDocDate,
  kOrder,
  kSettled,
  kObs1,
  kObs2,
  kPartner,
  kPartnerObs,
  kCurAmount,
  kCurrency,
  kLei,
  kVatDue,
  kAccount,
  kCentre,
  kState,
  kColumns
};
}  // namespace ccol

// The browse's columns, window sets and keys into the register's definition.
void attachIncBrowse(entity::EntityDef& d);

// INC_ALL over the definition registered for inc.
bool allCash(Runtime& rt, const entity::EntityDef& def, const std::string& op);

}  // namespace qv::cash
