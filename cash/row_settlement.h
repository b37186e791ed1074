// What validating or invalidating a row of the cash and bank register
// moves on the document it settles, free of tables: the row's settled lei,
// currency, revaluation and provision amounts and its VAT share, and the
// changes of the document's paid amounts and VAT that became due.
//
// Layer: cash, over the register's arithmetic (row_arithmetic.h).
//
// Guarantees:
//  1. An invalidation moves back exactly what the validation moved: the
//     stored SUMAFAC, SUMAVAL, revaluation, provision and TVAIP of the row,
//     negated, with no new proportion; so any sequence of validations and
//     invalidations brings the document's amounts back to the cent.
//  2. A currency row settles A x open lei / open currency at 2 decimals;
//     its last payment settles exactly the open lei amount (invoices: equal
//     at 2 decimals; reception parts: within half a leu).
//  3. A VAT-only row ("T") validated beyond the document's VAT total is
//     refused (vatExceeded) and moves nothing.
//
// Contents: DocKind, SettledDoc, SettlingRow, Settlement, settle.
#pragma once

#include <string>

namespace qv::cash {

// What a row settles: a sales invoice, or one part of a reception.
enum class DocKind { None, Invoice, SupplierPart, CustomsPart, ExpensesPart };

// The settled document's amounts as stored (an invoice's, or a reception's
// mapped onto them: VAL, PLA, VALDOL, PLADOL, VALREV, TVA - TVANED, TVAP).
struct SettledDoc {
  DocKind kind = DocKind::None;
  double total = 0, paid = 0;                  // lei: VALINC / VAL, VALPLA / PLA
  double currencyTotal = 0, currencyPaid = 0;  // DOLINC / VALDOL, DOLPLA / PLADOL
  double revalued = 0;                         // VALREV
  double vatTotal = 0, vatDue = 0;             // VALICM, TVAI (receptions: TVA-TVANED, TVAP)
  std::string operation;                       // OPTVA
  // Invoices: a VAT due date before the row's date while the working day
  // lies before 01.01.2014 (no share becomes due).
  bool pastVatDueDate = false;
};

// The row being validated ("V  ") or invalidated ("   ").
struct SettlingRow {
  bool validate = true;
  std::string state;      // the requested state
  std::string flags;      // the type's flags ("T", "O", "R")
  bool currency = false;  // a row of a currency journal
  // Validation: the amounts of the run (XI_SUMAVAL, XI_SUMA, the typed TVAIP).
  double currencyAmount = 0, lei = 0, typedVat = 0;
  // Invalidation: what the row stores.
  double storedCurrency = 0, storedSettled = 0, storedRevaluation = 0, storedProvision = 0,
         storedVat = 0;
};

// The outcome: the row's new amounts and the document's changes.
struct Settlement {
  bool vatExceeded = false;  // "Depasire TVA exigibil !"
  // The row: SUMAFAC, the revaluation of the method, SUMAPRV2, TVAIP.
  double settled = 0, revaluation = 0, provision = 0, rowVat = 0;
  // The document: VALPLA / PLA / PLAVAMA / PLACHEL, DOLPLA / PLADOL,
  // VALREV of the method, VALPRV2, TVAI / TVAP.
  double paid = 0, currencyPaid = 0, revalued = 0, provisioned = 0, vatDue = 0;
};

Settlement settle(const SettlingRow& row, const SettledDoc& doc);

}  // namespace qv::cash
