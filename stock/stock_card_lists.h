// The lists of the stock cards (LOTF_PRINT(n)), each over the cards in
// lotf summed card by card:
//   1     "BALA" Balanta sintetica: one line per account (needs cards per
//         account)
//   2, 3  "BALA" Balanta analitica (wide, and /A4 with the values over the
//         quantities): one line per card, totals per account, warehouse
//         and group as grouped
//   4     "INVENTAR" Lista de inventariere at a date of the period
//   10-13 "LISMS" the per-lot cards' movements and cards, with or without
//         monthly subtotals (stock_card_movements.h)
//   14    "BALAM" the per-lot cards' analytic balance, 15 "BALSM" their
//         synthetic balance per warehouse and group, 16 their inventory
//
// Layer: stock, over the print jobs of output/ and the list dialog of the
// entity template.
//
// Guarantees:
//  1. Every line satisfies opening + in - out = final, and a total is the
//     sum of the lines printed under it.
//  2. The balances leave out a card with no quantity and values within
//     DIF_NESEMNBA; the inventory one with no stock and a value within
//     DIF_NESEMN at its date.
//  3. A per-account card that does not begin with its opening row stops
//     the list ("Eroare de coerenta in Fise de magazie ! Executati
//     Extragere").
//  4. Under a filter of the browse's transfer column (with cards per
//     warehouse any filter, otherwise "D") the balances count only the
//     entries and exits it lets through and leave the quantities out.
//
// Contents: CardLine, RowFilter, cardLines, CardItem, cardItem, balanceJob,
//           inventoryJob, registerCardLists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "output/printjob.h"
#include "platform/formula/registry.h"
#include "stock/stock_card_rows.h"

namespace qv::stock {

// A card summed: opening, in, out, final (quantities and values).
struct CardLine {
  std::string cont, gest, grupa, codmat, nrtran, obs;
  double q0 = 0, v0 = 0, qi = 0, vi = 0, qe = 0, ve = 0, price0 = 0;
  double qf() const;
  double vf() const;
};

// Which entry and exit rows count (empty: all).
using RowFilter = std::function<bool(const CardRow&)>;

// The cards of rows (in CHEIE order) up to `upTo` (rows dated after it are
// left out; empty: all); perAccount cards must begin with their opening
// row, else *error is set. Per-lot cards have no opening: everything is in
// and out. Entries and exits `keep` refuses are left out.
std::vector<CardLine> cardLines(const std::vector<CardRow>& rows, bool perAccount, Date upTo,
                                std::string* error, const RowFilter& keep = {});

// An item's name and unit from nomm ("???" and found false when missing).
struct CardItem {
  std::string name, unit;
  bool found = false;
};
CardItem cardItem(Runtime& rt, const std::string& code);

enum class BalanceKind { Synthetic, Analytic, AnalyticA4, LotAnalytic, LotSynthetic };
// quantities false: the analytic balances show values only (guarantee 4).
output::JobSpec balanceJob(Runtime& rt, std::vector<CardLine> lines, BalanceKind kind,
                           const Grouping& g, const std::string& period, double tolerance,
                           bool quantities = true);
output::JobSpec inventoryJob(Runtime& rt, std::vector<CardLine> lines, const Grouping& g, Date day,
                             double tolerance);

void registerCardLists(Registry& reg);

}  // namespace qv::stock
