// The formula variables of a receipt (prefix XR_): the header loader
// (TRAN_INCEPUT), the line loader (TRAN_RIND), the closing step
// (TRAN_SFIRSIT), the report loader (XR_VARIABILE) and the names a
// validation, a print or a posting run declares private.
//
// Layer: stock, over the work areas tran, lotm, nomm and the partners'
// tables (read when catalogued).
//
// Guarantees:
//  1. Every value a loader computes is rounded to its decimals (values of a
//     line: ROUND(quantity x unit price, 2)); nothing divides by zero.
//  2. The loaders read the current records of tran and lotm and leave every
//     work area on the record and order it was on.
//
// Contents: declareReceiptVars, loadHeader, loadLine, endHeader,
//           loadForReport, impliedRate, findPartner, itemVatRate.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::stock {

// The XR_ names of the header, the line and the posting targets, declared
// private in the current frame (initial NIL).
void declareReceiptVars(Runtime& rt);

// TRAN_INCEPUT: the header variables from the current tran record. While a
// validation runs (validating), the creditor accounts come from the partner
// records.
void loadHeader(Runtime& rt, table::Table& tran, bool validating);
// TRAN_RIND: the line variables from the current lotm record; `item` is
// nomm positioned on the lot's item, or null when the item is missing.
void loadLine(Runtime& rt, table::Table& lot, table::Table* item);
// TRAN_SFIRSIT: XR_GEST takes the header's warehouse again.
void endHeader(Runtime& rt, table::Table& tran);
// XR_VARIABILE: the header (and on lotm the line) of the selected table.
bool loadForReport(Runtime& rt);

// The implied rate of a currency document: ROUND(lei / currency, 6), 0 for a
// zero currency value.
double impliedRate(double lei, double currency);

// A partner of a typed code ("F" firm, "P" person, "G" warehouse, "S"
// section): its name, fiscal code and supplier account; found false when
// the table is not catalogued or the code is unknown.
struct Partner {
  bool found = false;
  std::string name, fiscalCode, account, firmType;
};
Partner findPartner(Runtime& rt, const std::string& type, const std::string& code);

// The VAT rate of an item for a lot: for warehouse type "MA" the rate of
// the item's VAT type at `day` (VAT-type table icm), else the item's own.
double itemVatRate(Runtime& rt, table::Table& item, const std::string& warehouseType, Date day);

}  // namespace qv::stock
