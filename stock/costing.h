// The monthly weighted-average costing of the stock cards (LOTF_CMPL): the
// book price of every exit of the month on a card costed by monthly
// average ("CMPL") becomes the card's average, on the card and on the exit
// documents.
//
// Layer: stock, over the extraction of the stock cards, the locks, the
// operations log and the journalled transaction.
//
// The run, in order: the refusals (costingRefusal); the files tran, lotm,
// fac and facr locked; the month extracted again under those locks (so a
// document validated since the user's extraction is neither missed nor
// stops the run); the cards costed from the total rows' averages (total
// PUSTOC = PUMED, an exit that is no transfer at the average, the exits'
// value summed into the total's VALE) and written to lotf (in place when
// it holds the same cards: costed_cards.h); the documents of the month
// that are validated and no transfer walked, each line of a costed card
// taking the average as PUCONT (and PULIV, PUVIN on journals
// "MVI..."), each such document its cost total as VALINR (and VALINC,
// VALLIV, VALVIN on "MVI..."). Every change to fac and facr is decided
// first and written inside JURVELTO under the log pair "Calcul C.M.P.
// lunar", the before-images journalled in batches.
//
// Guarantees:
//  1. All or nothing: a missing card total ("TSUME: ... absent din fisa !"),
//     a refused lock, a failed write or a kill leave fac and facr as they
//     were (the kill: after the next start's rollback).
//  2. Only records whose values change are written (their update counter
//     moves on): a second run over the same data changes nothing.
//  3. Transfers (beneficiary of partner type "G") keep their book price.
//
// Contents: CostingStop, costingRefusal, costingRefusalText, Costing,
//           costMonthly.
#pragma once

#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "stock/stock_card_extract.h"

namespace qv::stock {

// Why the costing will not run.
enum class CostingStop { None, Empty, Grouped, Archived, Criteria, NotAMonth };
// The refusal of the cards in lotf (the period is filled in); its text is
// costingRefusalText ("" for Grouped, which has its own window).
CostingStop costingRefusal(Runtime& rt, CardPeriod* period);
std::string costingRefusalText(CostingStop stop);

struct Costing {
  bool done = false;
  std::string error;               // the message that ended it ("" none)
  std::vector<std::string> lines;  // log lines (missing lots)
  std::size_t cards = 0, linesWritten = 0, documentsWritten = 0;
  Extraction extraction;  // the extraction made under the locks
};

// Steps 3 to 5 over the period (no window, no refusal).
Costing costMonthly(Runtime& rt, const CardPeriod& period);

}  // namespace qv::stock
