// The figures the card lists compute over the rows of the last extraction:
// the walk card by card with its structure check, the card accumulator of
// the balance and age lists (18 slots), the age brackets and the
// late-payment penalties row by row.
//
// Layer: accounts; pure (no tables, no run).
//
// Guarantees:
//  1. cardSpans accepts only the sequence an extraction writes: a card
//     begins with "B3+", "C1" rows follow "B3+" or "C1" rows, "D2 " follows
//     them and ends the card; anything else is a structure error.
//  2. accumulate's slots satisfy slot 1 + slot 2 - slot 3 = slot 4 (lei, to
//     2 decimals) and 7 + 8 - 9 = 10 (currency, to 3) for a card the
//     extraction wrote; balanced() tells a card that does not.
//  3. An empty due date counts as the card's invoice date (slot 13), both
//     for the age of a balance and for the penalty days.
//
// Contents: kStructureError, CardSpan, cardSpans, Slots, accumulate,
//           balanced, Bracket, bracketHeading, age, Penalty, PenaltyRun,
//           penalties.
#pragma once

#include <string>
#include <vector>

#include "accounts/card_rows.h"

namespace qv::accounts {

inline constexpr const char* kStructureError = "Eroare structura fisier fise. Reluati extragerea !";

// A card: its rows [first, totals), its "D2 " row at totals.
struct CardSpan {
  std::size_t first = 0, totals = 0;
};
// The cards of rows in CHEIE order; false on a broken sequence (guarantee 1).
bool cardSpans(const std::vector<CardRow>& rows, std::vector<CardSpan>* cards);

// The card accumulator: slots 1 to 18 (index 0 unused); 13 and 14 are dates.
struct Slots {
  double s[19] = {};
  Date invoiceDate, dueDate;  // slots 13 and 14
  double& operator[](int i) { return s[i]; }
  double operator[](int i) const { return s[i]; }
};
// Slots of a card (with its VAT share in slot 6); `byInvoice` when the last
// level is "F" (slots 13 and 14 from the "B3+" and "C1+" rows).
Slots accumulate(const std::vector<CardRow>& rows, const CardSpan& card, bool byInvoice);
// Guarantee 2.
bool balanced(const Slots& s);

// An age bracket of "INT-NEINC" ("INT-NEPLA"): days from lower to upper
// (99999 or more: open), and the balances that fell in it.
struct Bracket {
  double lower = 0, upper = 0;
  double amount = 0;
  bool open() const { return upper >= 99999; }
};
// The bracket's heading: lower, " -", upper (blank when open), "zile".
std::vector<std::string> bracketHeading(const Bracket& b);
// The age of a card's closing balance at `when`: when overdue, slot 5 takes
// the closing balance and the bracket holding the days overdue adds it.
void age(Slots& s, Date when, std::vector<Bracket>& brackets);

// A printed row of the penalty list.
struct Penalty {
  std::size_t row = 0;  // index in the rows
  double remaining = 0, perDay = 0, amount = 0;
  long days = 0;
};
struct PenaltyRun {
  double percent = 0;  // per day
  Date start, when;    // the period start, the calculation date
  bool byDocDate = false;
};
// The penalty lines of a card (every row but its totals).
std::vector<Penalty> penalties(const std::vector<CardRow>& rows, const CardSpan& card,
                               const PenaltyRun& run);

}  // namespace qv::accounts
