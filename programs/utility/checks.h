// The seven checks of the database and the global check that runs them in
// a row into the report COER.LST. Each check reads shared tables, takes no
// lock and changes nothing; alone (the menu's) it has its own frame and
// writes on the screen; within the global check it writes into the report.
//
// Layer: programs.
//
// Contents:
//   VER_COERU   duplicate keys of 25 tables (uniqueRows, checkUniqueRow)
//   VER_STOC    stock lots against their validated output lines; the
//               bounded wait on another workstation's transaction
//   VER_IES     output lines against their invoices and lots
//   VER_INCPL   cash records in themselves and against their documents
//   VER_PLA     receipts' paid totals against their payments
//   VER_INC     invoices' collected totals, the fiscal-receipt rules
//   VER_COERN   references to codes that do not exist (partnerExists)
//   VER_COER    the global check; LST_COER prints its report
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"

namespace qv::utility {

// ---- phase 1 ------------------------------------------------------------------
struct UniqueRow {
  std::string alias, label;
  int order = 1;
  std::function<std::string(table::Table&)> key;
  std::function<bool(table::Table&)> only;  // none: every record
};
const std::vector<UniqueRow>& uniqueRows();
// VER_UNI: the duplicate keys of one table; false when interrupted.
bool checkUniqueRow(Runtime& rt, const UniqueRow& row);
// The message of a duplicate key.
std::string duplicateText(const std::string& label, const std::string& key);
bool checkUniqueCodes(Runtime& rt, bool alone = true);

// ---- phases 2 and 3 -------------------------------------------------------------
// How long VER_STOC waits for another workstation's transaction before it
// interrupts the check (seconds).
inline constexpr double kStockWait = 10;
bool checkStockLots(Runtime& rt, bool alone = true);
bool checkOutputLines(Runtime& rt, bool alone = true);

// ---- phase 4 --------------------------------------------------------------------
bool checkCashRecords(Runtime& rt, bool alone = true);

// ---- phases 5 and 6 ---------------------------------------------------------------
struct PaidTotals {
  std::string key;  // number + kind letter (" " invoice; "F", "V", "C" receipt)
  double paidCur = 0;
  std::string currency;
  double paidLei = 0, reval = 0, vatOnReceipt = 0;
  double valueCur = 0, valueLei = 0, vatTotal = 0;
  std::string vatOp;
  bool hasValues = false;  // the last four were given
};
// INC_VERST: one document's payments against its stored totals (inc and,
// for an invoice, fac open); false when interrupted.
bool checkDocumentPayments(Runtime& rt, const PaidTotals& d);
bool checkReceiptPayments(Runtime& rt, bool alone = true);
bool checkInvoiceCollections(Runtime& rt, bool alone = true);

// ---- phase 7 ----------------------------------------------------------------------
// VF_PARTU: F firm, P person (5), G store (4), S section (4); the code after
// an optional "-".
bool partnerExists(Runtime& rt, const std::string& partner);
bool checkReferences(Runtime& rt, bool alone = true);

// ---- the global check ---------------------------------------------------------------
// VER_COER: every check in turn, its findings into the report COER.LST; with
// ask, the introduction and the question first. False when interrupted.
bool runGlobalCheck(Runtime& rt, bool ask = true);
// LST_COER: the report COER.LST printed; false when there is none.
bool printGlobalCheckReport(Runtime& rt);

}  // namespace qv::utility
