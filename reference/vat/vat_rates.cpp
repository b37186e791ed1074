// The VAT rate of a type at a date.
//
// Layer: reference. See vat_rates.h.
#include "reference/vat/vat_rates.h"

#include <cmath>

#include "core/columns/columns.h"
#include "core/textutil.h"
#include "platform/value/numfmt.h"
#include "reference/table_scope.h"

namespace qv::reference {
namespace {

// Cuts or blank-fills to exactly n characters, so "Q" with n 6 becomes "Q     ". The row loop in
// typeAtDate compares whole field texts, and an unpadded type would match no row there.
std::string padded(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

std::string dateKey(Date d) {
  char b[8];
  d.toDtos(b);
  return std::string(b, 8);
}

}  // namespace

TypeAtDate typeAtDate(Runtime& rt, Date day, const std::string& type) {
  TypeAtDate r;
  TableScope ts(rt, "icm", 1);
  table::Table* t = ts.table();
  if (!t) return r;
  const int pos = t->fieldPos(col::ICMPOZ), data = t->fieldPos(col::DATA),
            icm = t->fieldPos(col::ICM), prc = t->fieldPos(col::POZPRC);
  // Position 0 means the column is missing. Order 1 is required because the seeks below build
  // their keys as type plus date.
  if (!pos || !data || !icm || !prc || t->order() != 1) return r;
  std::string following = padded(type, 6);
  (void)t->seek(Value::chr(following), table::SeekMode::Last);
  if (!t->found()) return r;
  while (!t->eof() && t->get(pos).str() == following) {
    Date from = t->get(data).date();
    if (from <= day) {
      r.type = t->get(pos).str();
      r.rate = t->get(icm).num();
      break;
    }
    // Before this row the previous type applied: its row valid the day
    // before, or the latest one before that.
    std::string previous = padded(t->get(prc).str(), 6);
    // An exact hit on the day before is used as it is. Otherwise the soft seek stops just after
    // the wanted place and one step back gives the latest earlier row, whose type the loop then
    // tests. With B 2010 at 24 and Q 2016 at 20 after B, asking Q for 2012 seeks B at 20151231,
    // steps back to B 2010 and answers 24.
    Date before{from.day - 1};
    (void)t->seek(Value::chr(previous + dateKey(before)), table::SeekMode::Soft);
    following = previous;
    if (t->found()) continue;
    (void)t->skip(-1);
    if (t->bof()) break;
  }
  return r;
}

bool rateOfType(Runtime& rt, const std::string& type, double rate) {
  TableScope ts(rt, "icm", 1);
  table::Table* t = ts.table();
  if (!t) return false;
  const int pos = t->fieldPos(col::ICMPOZ), icm = t->fieldPos(col::ICM);
  if (!pos || !icm) return false;
  // Without its trailing blanks the key is a prefix: "ASB" also matches longer types that begin
  // so, while "AS" becomes "AS " and needs the blank.
  std::string key = rtrimBlanks(type);
  if (key.size() < 3) key = padded(type, 3);
  for ((void)t->seek(Value::chr(key), table::SeekMode::Soft);
       !t->eof() && t->get(pos).str().compare(0, key.size(), key) == 0; (void)t->skip(1))
    if (!t->deleted() && t->get(icm).num() == rate) return true;
  return false;
}

std::vector<RateGuess> guessRate(double base, double vat, const std::vector<double>& rates) {
  std::vector<RateGuess> rows;
  std::size_t best = 0;
  for (double r : rates) {
    RateGuess g;
    g.rate = r;
    // The given VAT is kept when the rate would yield more than it, and the base is worked back.
    // For base 100 and VAT 7, 9 % gives base 77.78, 22.22 away, while 5 % gives VAT 5, 2 away.
    if (std::fabs(base * r / 100) > std::fabs(vat)) {
      g.base = r != 0 ? roundDecimal(vat * 100 / r, 2) : 0;
      g.vat = vat;
      g.difference = std::fabs(g.base - base);
    } else {
      g.base = base;
      g.vat = roundDecimal(base * r / 100, 2);
      g.difference = std::fabs(g.vat - vat);
    }
    // Runs before the push, so rows.size() is the index g is about to get.
    if (!rows.empty() && g.difference < rows[best].difference) best = rows.size();
    rows.push_back(g);
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i != best) rows[i].base = rows[i].vat = rows[i].difference = 0;
  return rows;
}

}  // namespace qv::reference
