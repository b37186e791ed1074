// The purchase VAT journal (TRAN_PRJUR): the validated receipts of a month
// or a quarter whose CODL holds the list code, in date order, one line per
// creditor document (supplier, customs, expenses), each document's amounts
// split by VAT rate (TRAN_COTECALC).
//
// Layer: stock, over tran, lotm, nomm and icm (read only), the parameter
// section JURNAL_CUMPARARI of S_PARAM (created with its defaults when
// missing) and the print jobs of output/.
//
// The split of one line (splitLine):
//   1. VAT 0: the base is exempt.
//   2. The standard rate takes the line when its VAT fits the base within
//      the tolerance DIF_NESEMN and at least as well as the reduced rate.
//   3. Without lots (or an expenses line): "-" in CODL puts VAT x 100 / AS
//      in the standard base and the rest in the exempt column; else the
//      reduced rate when it fits, else an error and the standard columns.
//   4. With lots: their values by the VAT type of their items (exempt "C",
//      reduced "AR", standard "AS"); the base (supplier line) or the VAT
//      (customs line) is split in their proportion.
//   5. "a" in CODL moves the taxed columns aside (not printed).
//
// Guarantees:
//  1. Every division is safe: a zero divisor gives 0 and the rounding rest
//     goes to a column, so base and VAT columns add up to the document's.
//  2. Inconsistencies never stop the journal: the line is printed with the
//     fallback split and the error recorded (message, or the error file
//     "ERRJC" + station + ".txt" with LISTA_ERR "D", erased at the end).
//  3. tran comes back on its order and record.
//
// Contents: JournalLine, LotValue, SplitInput, splitLine, JournalSettings,
//           journalSettings, JournalPeriod, journalPeriod, JournalRun,
//           purchaseJournal, registerPurchaseJournal.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "entity/journal_kit.h"
#include "platform/formula/registry.h"
#include "stock/receipt_lists.h"

namespace qv::stock {

// The journal line variables X_VAL ... X_TVAA.
struct JournalLine {
  double total = 0, exempt = 0;              // X_VAL, X_VAL0
  double standardBase = 0, standardVat = 0;  // X_VALS, X_TVAS
  double reducedBase = 0, reducedVat = 0;    // X_VALR, X_TVAR
  double asideBase = 0, asideVat = 0;        // X_VALA, X_TVAA
};

// A lot of the receipt: ROUND(STOCI x unit price, 2) and its item's VAT
// type (empty when the item is missing).
struct LotValue {
  std::string item, vatType;
  double value = 0;
};

struct SplitInput {
  int kind = 1;  // 1 supplier, 2 customs, 3 expenses
  std::string receipt, codl;
  double total = 0, base = 0, vat = 0;
  double standardRate = 0, reducedRate = 0, tolerance = 100;
  bool importOnCustoms = false;  // FAC_EXT beginning "N"
  bool hasLots = false;
  std::vector<LotValue> lots;
};

// TRAN_COTECALC; `errors` receives the texts of the inconsistencies.
JournalLine splitLine(const SplitInput& in, std::vector<std::string>& errors);

struct JournalSettings : entity::JournalSettings {
  JournalSettings() { tolerance = 100; }
  std::string ext = "NU";  // FAC_EXT
};
// The section JURNAL_CUMPARARI, written with its defaults when missing.
JournalSettings journalSettings(Runtime& rt);

using entity::JournalPeriod;
// The working month, or its quarter for PERIOADA "T".
using entity::journalPeriod;

// One run of the journal: its list code, how its error list is asked for.
struct JournalRun {
  std::string list = "1";
  std::function<bool(const std::string& question)> ask;  // default: the message box
};
// TRAN_PRJUR over the context's tran; false when nothing was printed.
bool purchaseJournal(ListContext& c, const JournalRun& run);

void registerPurchaseJournal(Registry& reg);

}  // namespace qv::stock
