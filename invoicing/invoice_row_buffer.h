// The record buffer of an exit lot (a row of facr) over the entity
// template, and the document the rows belong to.
//
// Layer: invoicing, over the entity template's record protocol and the work
// areas fac, facr, lotm, tran, nomm, grm, gest.
//
// The buffer: FACR_<FIELD> per field, plus the form's derived values:
//   FACR_STOC free stock of the lot (STOCI - IESIRI, 3 decimals),
//   FACR_LPUINI FACR_LPULIV FACR_LPUVIN the lot's prices, FACR_TIPL its
//   provenance text (TRAN_PROV), FACR_TIPGEST its warehouse kind, FACR_CENTST its centre,
//   FACR_UM the unit (with a packaging factor the packaging text, 20 wide),
//   FACR_UM2 the item's unit, the price chain's FACR_ADLIV FACR_PUADLIV
//   FACR_ADVIN FACR_PUICM FACR_VLIV FACR_VVIN FACR_VDOL FACR_RABAT
//   FACR_VRABAT, FACR_OBS (the three observations), FACR_DESC2..FACR_DESC4,
//   FACR_CS; the names NOMM_DENUM GRM_DENUM GEST_DENUM CENT_DENUM
//   CENTL_DENUM and the counters NOMM_NB_UPD GRM_NB_UPD GEST_NB_UPD
//   TRAN_NB_UPD.
// FACR_INIT gives a new row of the document on fac (TIP, NRFAC); FACR_READ
// reads the current row with its lot, item and derived values.
//
// The document is the current record of fac. When the header form holds
// the same document (FAC_TIP + FAC_NRFAC), its FAC_FL and FAC_NB_UPD are the
// flags and the counter the rows are checked against, else the type's and
// the record's.
//
// Contents: RowDocument, rowDocument, invoiceRowDefinition, readRowDerived,
//           lotOfBuffer.
#pragma once

#include <cstdint>
#include <string>

#include "entity/record/entity_def.h"
#include "platform/value/date.h"

namespace qv::invoicing {

struct RowDocument {
  bool found = false;
  std::uint32_t record = 0;
  std::string journal, type, number, state, flags, partnerKind, partner, nrsec, currency, optva;
  Date date;
  double rate = 0, counter = 0;
  bool vat = false;
  // A return whose referenced invoice has rows: its rows are picked from them.
  bool referencedReturn = false;

  bool has(char c) const { return flags.find(c) != std::string::npos; }
  // Rows may be added and deleted (neither final nor proforma).
  bool open() const;
  bool isReturn() const { return journal == "MVR  "; }
  // The document type's flags without a leading "r" (FAC_FL_NOR).
  std::string flagsNoR() const;
};

// The document on the current record of fac (not found at its end).
RowDocument rowDocument(Runtime& rt);

// The entity of facr (prefix FACR).
entity::EntityRef invoiceRowDefinition();

// The derived values of the buffer from its lot, item and prices.
void readRowDerived(Runtime& rt);

// Reads the lot of the buffer (NRTRAN + CODMAT + GEST) into `use`; false
// when lotm has no such live lot.
bool lotOfBuffer(Runtime& rt, const std::function<void(table::Table&)>& use);

}  // namespace qv::invoicing
