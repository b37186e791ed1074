// The small rules of a receipt header: the number a new receipt of a
// journal proposes (TRAN_INIT), the rest to pay of one creditor
// (TRAN_REST), and the packaging texts of a lot (XR_UMAMB, XR_CANTAMB).
//
// Layer: stock, over the work area tran.
//
// Numbering: on order 5 (journal + number) the last receipt of the journal
// is found by a soft seek of the journal + chr(127) and one step back. None
// (the start of the table or another journal): the two-digit year of the
// working day + "0001". Otherwise its number with the digit run incremented
// (H_INCNRDOC, width kept). When that number exists already (order 1, in
// any journal) the proposal is blank: the user types one. There is no
// yearly restart: only an empty journal starts again from "0001".
//
// Contents: nextReceiptNumber, restToPay, customsTotalError, dueDate,
//           entryDateChangesVat, packagingUnitText, packagingQuantityText.
#pragma once

#include <string>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::stock {

// The proposal for a new receipt of `journal` on `workingDay` (6 blanks
// when taken). tran keeps its order and record.
std::string nextReceiptNumber(table::Table& tran, const std::string& journal, Date workingDay);

// TRAN_REST over the current tran record: ROUND(value - paid, 2) for a
// payable ("F" in CODL), validated receipt whose creditor (blank supplier,
// "V" customs, "C" expenses) is filled; else ROUND(0 - paid, 2).
double restToPay(table::Table& tran, double value, double paid, const std::string& creditor);

// The customs total against its parts, once all four were entered:
// "Total vama # sume partiale !" when VALVAMA differs from
// ROUND(TXVAMA + ACC + TVAVAMA, 2), else "".
std::string customsTotalError(double total, double duty, double excise, double vat);

// A due date: the stored one, else the document date plus the named
// constant "SCADENTA-F" (COFCT); empty without a document date.
Date dueDate(Runtime& rt, Date stored, Date document);

// Whether moving the entry date of receipt `number` from `from` to `to`
// changes the VAT of one of its lots kept at sale price (warehouse type
// "MA") whose item exists: the item's VAT type or rate differs at the two
// dates (GET_TVAT, GET_TVAC). False when either date is empty.
bool entryDateChangesVat(Runtime& rt, const std::string& number, Date from, Date to);

// XR_UMAMB: packaging unit + " = " + factor (10.3) + " " + unit; without a
// factor the unit and 17 blanks.
std::string packagingUnitText(const std::string& packaging, double factor, const std::string& unit);
// XR_CANTAMB: whole packages and the rest ("3 CUT + 4"), or quantity /
// factor (10.3, trimmed) for a fractional factor; "" without a factor.
std::string packagingQuantityText(double quantity, double factor, const std::string& packaging);

}  // namespace qv::stock
