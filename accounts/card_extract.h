// The extraction of the account cards (FACF_EXTRAGE's work, without its
// form): the customer cards from the validated invoices, their returns and
// their collections; the supplier cards from the validated receipts (one
// line per creditor: supplier, customs, expenses) and their payments. An
// opening row per card from what came before the period, a row per
// document and settlement in it, the netted opening and a totals row.
//
// Layer: accounts, over the tables by alias, the operations log and the
// partners' look-up (VF_PART) and the implied rate (CSCH_CALCUL) by name.
// fac (tran) and inc are read; only the work table is written.
//
// Guarantees:
//  1. Esc, a refused operations-log lock and a broken row sequence end the
//     extraction with the work table empty; otherwise it holds the whole
//     result. A run that wrote its opening log record writes the closing.
//  2. Every card satisfies opening + debits - credits = totals, in lei, in
//     currency and in VAT not due (cash rows of the revaluation journals
//     "MIR" under method "2" and of "MIO" left out of the sums).
//  3. The cards are the same whether the collections were read per
//     invoice (a selection present) or in one pass by date (none).
//  4. A card with no movement, no opening and no closing balance is dropped.
//  5. The collections of an invoice with returns carry the invoice's own
//     values (account, partner, due dates, VAT operation), never those of
//     its last return.
//
// Contents: Extraction, EscapePoll, Progress, extractCards, totalCards, errorListPath.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "accounts/card_rows.h"
#include "platform/formula/runtime.h"

namespace qv::accounts {

struct Extraction {
  bool done = false;
  std::string error;                // the message that ended it ("" none)
  std::vector<std::string> errors;  // the error list's lines after its heading
  bool showErrors = false;          // a line that sets the error flag was written
  std::string errorFile;            // FISAC_/FISAF_ + workstation + ".TXT"
  std::vector<CardRow> rows;        // what was written, in CHEIE order
};

// Polled between documents: true when the user pressed Esc.
using EscapePoll = std::function<bool()>;
// Told of each document read (the journal, type "/" number and date of an
// invoice, a receipt or a settlement), for the progress line.
using Progress =
    std::function<void(const std::string& journal, const std::string& document, Date day)>;

Extraction extractCards(Runtime& rt, Side side, const Selection& sel, const Levels& levels,
                        const EscapePoll& esc = {}, const Progress& progress = {});

// Steps 12 and 14 over rows sorted by CHEIE: nets every opening row, appends
// the totals row of each card, sets RS and drops the empty cards. `method`
// is the revaluation method (rows of "MIR" journals are left out of the sums
// under "2", rows of "MIO" always, on the customer side). False when a card
// does not begin with its opening row (the rows are then left as given).
bool totalCards(Runtime& rt, Side side, std::vector<CardRow>& rows, const std::string& method,
                Date end);

// The error list of the side and workstation in the temporary folder.
std::string errorListPath(Runtime& rt, Side side);

}  // namespace qv::accounts
