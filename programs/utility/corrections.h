// The corrections and recodings of the maintenance utility, without their
// windows: the accounting price or group copied from each stock lot into its
// exit lots (COR_IES), the equivalence codes of the item catalogue numbered
// again (COR_CODECH), an item code replaced by another throughout the
// database (TRA_NOMM) and the exit lots of a receipt moved, from a date, to
// another receipt number (TRA_NRTRAN).
//
// Layer: maintenance utility (programs/utility), over the tables by alias,
// the record locks, the operations log and the journalled transaction.
//
// Guarantees:
//  1. The exit-lot correction works shared: one record lock per changed
//     line, taken with the waiting rule; a refused lock ends it, the lines
//     already written stay. A changed line gets its update counter moved on.
//  2. The renumbering, the recoding and the receipt move hold their tables
//     exclusively; a table in use elsewhere ends them before any change.
//  3. The renumbering is one journalled transaction, planned from a list of
//     (record, old code) read first: a code that moves forward in its order
//     is never met again. A kill leaves the old or the new numbering.
//  4. Each recoded item is one journalled transaction over its stock lots,
//     exit lots, stock cards, supplier and customer item lists and its
//     catalogue row: a kill leaves the item wholly old or wholly new.
//  5. Each moved lot is one journalled transaction (its exit lots, its
//     IESIRI and the new receipt's lot).
//  6. A recoding to an existing code merges the two items: the old catalogue
//     row goes; a supplier or customer row the new code already has for the
//     same partner and group is dropped instead of doubled.
//
// Contents: ExitField, exitFieldOf, CorrectionUi, CorrectionResult,
//           correctExitLots, equivalenceNumbers, renumberEquivalences,
//           RecodeCheck, checkRecoding, cardsKeyed, emptyCards, recodeItem,
//           ReceiptMove, moveReceipt.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/table/table.h"
#include "platform/value/date.h"

namespace qv::utility {

// What COR_IES copies from the lot into its exit lots.
enum class ExitField { BookPrice, Group };
// "PUCONT" / "GRUPA" (any other text: nullopt, nothing to do).
std::optional<ExitField> exitFieldOf(const std::string& what);

struct CorrectionUi {
  // A coherence error (as the checks report them); false interrupts.
  std::function<bool(const std::string& text)> error;
  // The progress: percentage of the record number over the record count.
  std::function<void(double percent)> progress;
  // The message line ("" clears it).
  std::function<void(const std::string& text)> message;
  // How long to wait for a table held elsewhere (nullopt: the system's
  // retry-or-abandon rule; 0: give up at once).
  std::optional<double> openWait;
};

struct CorrectionResult {
  bool started = false;   // the tables were had and the work began
  bool finished = false;  // it ran to its end
  std::string error;      // what ended it
  int changed = 0;        // records written
};

// COR_IES's work: every exit lot (facr, natural order) whose lot (lotm
// order 3) differs in PUCONT (lots other than "CMPL") or GRUPA gets the
// lot's value. A line without its lot is reported
// "Lotul de iesire: <NRFAC> <CODMAT> <GEST> <NRTRAN> --> lipseste intarea".
CorrectionResult correctExitLots(Runtime& rt, ExitField what, const CorrectionUi& ui);

// The new equivalence codes of codes given in their order (COD_ECH order):
// blank codes stay, and from the first code not below "0" written in the
// field's width each run of equal codes takes the next number 1, 2, 3, ...
// right-aligned in the width.
std::vector<std::string> equivalenceNumbers(const std::vector<std::string>& codes, int width);

// COR_COD_ECH's work over nomm, held exclusively.
CorrectionResult renumberEquivalences(Runtime& rt, const CorrectionUi& ui);

// The cross-check of a recoding: "" when old -> new may go, else its
// message ("Codul nou nu este completat !", "Codurile sint aceleasi !",
// "Articol INEXISTENT !", "Cele 2 coduri exista in aceeasi receptie si
// gestiune !"). Needs nomm and lotm open.
std::string checkRecoding(Runtime& rt, const std::string& oldCode, const std::string& newCode);

// Whether the stock cards are in the keyed layout (their first index key
// begins with "CHEIE" and there is no second index): they cannot be
// recoded, only emptied.
bool cardsKeyed(table::Table& lotf);

// The tables of a recoding, held exclusively (nomm, lotm, facr, furn, clie,
// lotf); false when one is in use elsewhere (none is kept then).
bool holdRecodingTables(Runtime& rt, std::optional<double> wait);
void releaseRecodingTables(Runtime& rt);

// TRA_NOMM's change of one item, in one transaction, over the held tables:
// every lotm, facr, furn and clie row (and lotf row unless `cards` is
// false) of oldCode takes newCode; then the old catalogue row goes when
// newCode exists, else it takes the new code.
CorrectionResult recodeItem(Runtime& rt, const std::string& oldCode, const std::string& newCode,
                            bool cards, const CorrectionUi& ui);

struct ReceiptMove {
  Date from;          // invoices dated on or after it
  std::string items;  // an item code, or a prefix ending in "*"
  std::string oldNumber, newNumber;
};

// TRA_NRTRAN's work: for every lot of the old receipt whose item matches,
// its exit lots of invoices dated from `from` move to the new receipt (one
// transaction per lot); the new receipt must exist ("Receptie INEXISTENTA
// !"). `line` shows each moved exit lot; false interrupts.
CorrectionResult moveReceipt(Runtime& rt, const ReceiptMove& m, const CorrectionUi& ui,
                             const std::function<bool(const std::string&)>& line = {});

inline constexpr const char* kSameCodes = "Codurile sint aceleasi !";
inline constexpr const char* kSharedLot = "Cele 2 coduri exista in aceeasi receptie si gestiune !";
inline constexpr const char* kNoNewCode = "Codul nou nu este completat !";
inline constexpr const char* kNoItem = "Articol INEXISTENT !";
inline constexpr const char* kNoReceipt = "Receptie INEXISTENTA !";

}  // namespace qv::utility
