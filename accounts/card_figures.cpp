// The figures of the card lists. See card_figures.h.
//
// Layer: accounts.
#include "accounts/card_figures.h"

#include <algorithm>

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounts {
namespace {

std::string whole(double v) {
  return trimBlanks(formatNumber(v, 12, 0));
}

}  // namespace

// An empty list passes with no cards. On a broken sequence, cards still holds those completed
// before the break, so callers must go by the result and not by the vector.
bool cardSpans(const std::vector<CardRow>& rows, std::vector<CardSpan>* cards) {
  cards->clear();
  bool inCard = false;
  CardSpan c;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CardRow& r = rows[i];
    if (!inCard) {
      if (!r.is(kOpening)) return false;
      c.first = i;
      inCard = true;
    } else if (r.is(kTotals)) {
      c.totals = i;
      cards->push_back(c);
      inCard = false;
    } else if (!r.movement()) {
      return false;
    }
  }
  return !inCard;
}

Slots accumulate(const std::vector<CardRow>& rows, const CardSpan& card, bool byInvoice) {
  Slots s;
  double vat = 0;
  // The loop takes in the totals row as well, because slots 4, 10 and 18 come from that row alone.
  // This is what lets balanced() compare two independent figures.
  for (std::size_t i = card.first; i <= card.totals; ++i) {
    const CardRow& r = rows[i];
    if (r.is(kOpening)) {
      s[1] += r.valfac - r.valpla;
      s[7] += r.dolfac - r.dolpla;
      s[11] += r.diffav;
      s[12] += r.difnef;
      s[15] += r.valtva;
      vat += r.valtva;
    } else if (r.movement()) {
      s[2] += r.valfac;
      s[3] += r.valpla;
      s[8] += r.dolfac;
      s[9] += r.dolpla;
      s[11] += r.diffav;
      s[12] += r.difnef;
      s[16] += r.valtva;
      s[17] += r.inctva;
      vat += r.valtva;
    } else if (r.is(kTotals)) {
      s[4] += r.valfac - r.valpla;
      s[10] += r.dolfac - r.dolpla;
      s[18] += r.valtva - r.inctva;
    }
    if (byInvoice && (r.is(kOpening) || r.is(kInvoice))) {
      // Each later invoice row overwrites the dates, so a card of several invoices ends with those
      // of its last one.
      s.invoiceDate = r.data;
      s.dueDate = r.datascad;
    }
  }
  // The zero test uses the rounded base so that a tiny remainder of the sums is not divided by.
  // With VAT of 190 on 700 + 300 and a closing balance of 500, slot 6 is 190 / 1000 * 500 = 95.
  const double base = roundAmount(s[1] + s[2]);
  s[6] = base == 0 ? 0 : roundAmount(vat / (s[1] + s[2]) * s[4]);
  return s;
}

bool balanced(const Slots& s) {
  return roundAmount(s[1] + s[2] - s[3]) == roundAmount(s[4]) &&
         roundDecimal(s[7] + s[8] - s[9], 3) == roundDecimal(s[10], 3);
}

std::vector<std::string> bracketHeading(const Bracket& b) {
  const std::string upper = b.open() ? "" : whole(b.upper);
  return {whole(b.lower) + " -" + (upper.empty() ? "" : " " + upper), "zile"};
}

void age(Slots& s, Date when, std::vector<Bracket>& brackets) {
  const Date due = s.dueDate.empty() ? s.invoiceDate : s.dueDate;
  if (due.empty()) return;
  const long days = static_cast<long>(when.day) - due.day;
  // A balance is not yet overdue on the due date itself; slot 5 and the brackets then stay as they
  // were.
  if (days <= 0) return;
  s[5] = s[4];
  // Both bounds are inclusive and the first match wins, so overlapping brackets never count a
  // balance twice. Slot 5 is set even when no bracket holds the days.
  for (Bracket& b : brackets)
    if (days >= b.lower && (b.open() || days <= b.upper)) {
      b.amount += s[4];
      break;
    }
}

std::vector<Penalty> penalties(const std::vector<CardRow>& rows, const CardSpan& card,
                               const PenaltyRun& run) {
  std::vector<Penalty> out;
  double remaining = 0;
  Date due;
  auto dayOf = [&](const CardRow& r) {
    const Date d = run.byDocDate ? r.datadoc : r.data;
    // Dates after the calculation date are pulled back to it, so no penalty day is counted beyond
    // it.
    return std::min(d, run.when);
  };
  for (std::size_t i = card.first; i < card.totals; ++i) {
    const CardRow& r = rows[i];
    Penalty p;
    p.row = i;
    remaining += r.valfac - r.valpla;
    p.remaining = roundAmount(remaining);
    const bool opening = r.is(kOpening) || r.is(kInvoice);
    // The due date is kept for the payment rows that follow, until another invoice replaces it.
    if (opening) due = r.datascad.empty() ? r.data : r.datascad;
    if (p.remaining != 0) {
      const Date next = i + 1 <= card.totals ? dayOf(rows[i + 1]) : run.when;
      // Counting from the day before the period start makes its first day count: an opening
      // balance due on 20 May, with a start of 1 June and the next row on 4 June, gives 4 days.
      const Date from = opening ? std::max(Date{run.start.day - 1}, due) : std::max(dayOf(r), due);
      p.days = std::max<long>(0, static_cast<long>(std::max(next, due).day) - from.day);
    }
    // The daily penalty is rounded before it is multiplied: 600 at 0.10 % is 0.60 a day, 6.00 for
    // 10 days, while a balance of 4.00 rounds to 0.00 a day and costs nothing however late it is.
    p.perDay = roundAmount(p.remaining * run.percent / 100);
    p.amount = roundAmount(static_cast<double>(p.days) * p.perDay);
    out.push_back(p);
  }
  return out;
}

}  // namespace qv::accounts
