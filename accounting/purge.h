// The purge of old documents (DELVELTOM's work, without its windows):
// receipts (tran), stock lots (lotm), outgoing documents (fac), their exit
// lots (facr) and cash and bank rows (inc) dated before a cut-off go, in
// five stages, only when everything that refers to them goes too, they are
// settled and every related document is older than the cut-off.
//
// Layer: accounting, over the tables by alias, the operations log, the
// journalled transaction and the documents' rests to pay and to collect
// (TRAN_REST, FAC_REST) reached by registry name.
//
// Stages, in order, each only when confirmed:
//   1 exit lots of outgoing documents never validated (the document stays,
//     marked "X"); documents with collected amounts are left alone;
//   2 stock lots exhausted, unissued lots of unvalidated receipts, and the
//     lots of the C and MA options, with their exit lots (checkExitLots);
//   3 receipts settled and without lots, with their payments (checkPayments);
//   4 outgoing documents settled and without exit lots (not returns), with
//     their collections and their return invoices;
//   5 cash rows not validated, settling nothing, or sheet balances.
//
// Guarantees:
//  1. The five tables are held exclusively for the whole purge; a table
//     in use elsewhere, or an operations log that cannot be locked, ends it
//     before any change.
//  2. Each document's deletion set (the document, its lots or exit lots,
//     its cash rows, its returns, the marks of the documents that lost
//     lines) is one journalled transaction: a kill leaves it whole or gone.
//  3. A document is dated strictly before the cut-off to go; a related
//     document dated on or after it keeps the whole set.
//  4. A receipt's payments of every creditor part are all checked before
//     any of them goes: the receipt and its payments go or stay together.
//  5. A return blocks its invoice while it is dated on or after the
//     cut-off or still has exit lots.
//
// Contents: setX, isX, PurgeOptions, PurgeCounts, PurgeUi, PurgeResult,
//           stageTitle, runPurge, kPurgeSteps, refusePurgeStep.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::accounting {

// SETX: a state holding "X" stays; else its first blank becomes "X".
std::string setX(const std::string& state);
// ISX: whether a state is so marked.
bool isX(const std::string& state);

struct PurgeOptions {
  Date cutoff;  // documents dated before it (exclusive)
  bool expenseLots = false, retailLots = false;
  // How long to wait for a table held elsewhere (nullopt: the system's
  // retry-or-abandon rule; 0: give up at once).
  std::optional<double> openWait;
};

// The deleted records by kind: 1 receipts, 2 lots, 3 outgoing documents,
// 4 exit lots, 5 cash rows.
struct PurgeCounts {
  int n[6] = {0, 0, 0, 0, 0, 0};
  int& operator[](int kind) { return n[kind]; }
  int operator[](int kind) const { return n[kind]; }
};

struct PurgeUi {
  std::function<bool(int stage)> confirm;  // "Stergeti ? [D,N] :"; none: every stage
  std::function<void(int kind, const std::string& text)> current;  // "" clears the line
  std::function<void(const PurgeCounts&)> counters;
  std::function<void(const std::string&)> error;  // a coherence message
};

struct PurgeResult {
  bool started = false;  // the tables were had and the log opened
  std::string error;     // what ended it before any change
  PurgeCounts counts;
};

// "ETAPA 1. - Lot iesire      " ... "ETAPA 5. - Incasari/plati  ".
const char* stageTitle(int stage);

PurgeResult runPurge(Runtime& rt, const PurgeOptions& o, const PurgeUi& ui);

inline constexpr const char* kPurgeTitle = "Stergeri documente";

// The purge's inner steps by name: the stages, FACR_VERST, INC_VERST (its
// five-argument form) and the progress lines AFINR, DELINR, AFDEL. They work
// on the tables, cut-off and counters only a running purge holds, and the
// purge evaluates no formula while it runs; called from a formula, a step
// shows "<NAME>() -se executa numai in cadrul stergerii documentelor !"
// (waiting for a key), changes nothing (not even a variable given by
// reference) and answers false.
inline constexpr const char* kPurgeSteps[] = {"ETAPA1", "ETAPA2",     "ETAPA3",    "ETAPA4",
                                              "ETAPA5", "FACR_VERST", "INC_VERST", "AFINR",
                                              "DELINR", "AFDEL"};
bool refusePurgeStep(Runtime& rt, const std::string& name);
inline constexpr const char* kExitLotWithoutDocument =
    "Eroare coerenta: lot de iesire fara factura";

}  // namespace qv::accounting
