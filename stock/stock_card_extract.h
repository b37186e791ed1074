// The extractions of the stock cards into lotf (LOTF_INC's work, without
// its windows):
//   per account  cards per account, warehouse, item group and item (or item
//                and price, or item and lot) over a period: an opening row
//                from everything before it, a row per entry and exit in it,
//                a total row; the log "LOTFEX" + workstation + ".TXT";
//   per lot      one card per lot chosen: its entry and the exit lines that
//                refer to it.
//
// Layer: stock, over the tables by alias, the locks and the operations
// log. The receipts (tran), lots (lotm) and validated exits (fac, facr) are
// read; the per-account extraction writes a lot's METSTOC under the lot
// file lock.
//
// Guarantees:
//  1. A missing receipt or exit document, a refused open or lock, or Esc
//     end the extraction with lotf empty; otherwise lotf holds the whole
//     result (stock_card_rows.h, guarantee 1).
//  2. Every card satisfies opening + in - out = total: the total row holds
//     the sums of the card's other rows.
//  3. A card left with no quantity and a value within DIF_NESEMN is dropped
//     (with a log line when the value is not 0).
//  4. The operations log holds the pair "Extragere fise de magazie".
//
// Contents: CardCriteria, Extraction, ExtractTo, extractByAccount, LotCardCode,
//           extractByLot, cardLogPath, periodOfCards, periodText.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"
#include "stock/stock_card_rows.h"

namespace qv::stock {

// The form "EXTRAGERE": the period, the selection prefixes (empty = all)
// and the grouping.
struct CardCriteria {
  Date start, end;
  std::string account, warehouse, group;
  Grouping grouping;
  bool noCriteria() const;
};

struct Extraction {
  bool done = false;
  std::string error;               // the message that ended it ("" none)
  std::vector<std::string> lines;  // the log's lines after its heading
  bool showLog = false;            // a mismatch, failure or valued deletion
  std::string log;                 // the log file ("" none)
  std::vector<CardRow> rows;       // what was written to lotf
};

// Polled between lots and lines: true when the user pressed Esc.
using EscapePoll = std::function<bool()>;

// Where an extraction's rows go: into lotf, or only into Extraction::rows
// (the costing writes lotf once, costed).
enum class ExtractTo { Cards, Memory };

// The per-account extraction.
Extraction extractByAccount(Runtime& rt, const CardCriteria& c, const EscapePoll& esc = {},
                            ExtractTo to = ExtractTo::Cards);

// The per-lot grouping codes: letter 1 "G" keeps the warehouse, letter 2
// "G" the item's group and "C" the lot's account (in GRUPA), letter 3 "L"
// the receipt (else the card is per price).
struct LotCardCode {
  const char* code;
  const char* label;
  bool needsGroupField;
};
const std::vector<LotCardCode>& lotCardCodes();
// The per-lot extraction over the lots given (lotm record numbers, in order).
Extraction extractByLot(Runtime& rt, const std::string& code,
                        const std::vector<std::uint32_t>& lots, const EscapePoll& esc = {});

// The extraction log "LOTFEX" + workstation + ".TXT" in the temporary directory.
std::string cardLogPath(Runtime& rt);

// The period of the cards in lotf: the day after the opening rows' date and
// the total rows' date; empty dates when lotf is empty.
struct CardPeriod {
  Date start, end;
  std::string letters;      // the grouping letters of the first row
  bool noCriteria = false;  // the first row's key ends "X"
};
CardPeriod periodOfCards(Runtime& rt);
// LOTF_PER's text: one month "martie 2024"; whole months of one year
// "ianuarie-martie 2024"; else the two dates. *oneMonth tells the first case.
std::string periodText(Date start, Date end, bool* oneMonth = nullptr);

}  // namespace qv::stock
