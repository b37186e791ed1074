// The look-ups of the reference tables.
//
// Layer: reference. See lookups.h.
#include "reference/lookups.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "platform/value/numfmt.h"
#include "reference/exact_decimal.h"
#include "reference/table_scope.h"

namespace qv::reference {
namespace {

// Answers questions about the tables dict and csch by composing fixed-width text keys from their
// fields and comparing or seeking with them. termKey builds the dictionary key that vfDict and
// rubricTerms test rows against, while rateKey builds the key that vfRate seeks with. Each table
// look-up holds a TableScope until it returns, so early returns end it too, and the single-row
// look-ups call keep() only once a row has been accepted. impliedRate uses no table and works on
// scaled integers.
std::string termKey(table::Table& t, int rub, int term, int lung) {
  std::string k = t.get(rub).str();
  k.resize(12, ' ');
  std::string v = t.get(term).str();
  // A missing LUNG field means the term counts at its full stored width. A negative length becomes
  // 0 and one beyond the text changes nothing: "GBPXYZ" with length 3 gives "GBP".
  int n = lung ? static_cast<int>(t.get(lung).num()) : static_cast<int>(v.size());
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) < v.size()) v.resize(static_cast<std::size_t>(n));
  return k + v;
}

}  // namespace

DictTerm vfDict(Runtime& rt, const std::string& key) {
  DictTerm r;
  TableScope ts(rt, "dict");
  table::Table* t = ts.table();
  if (!t) return r;
  int rub = t->fieldPos(col::RUB), term = t->fieldPos(col::TERM), lung = t->fieldPos(col::LUNG);
  int den = t->fieldPos(col::DEN), upd = t->fieldPos(col::NB_UPD), ord = t->fieldPos(col::ORD);
  r.order = "   ";
  if (!rub || !term) return r;
  // The current record is tried first and needs the whole key equal, so a caller already standing
  // on the term keeps that row without a search.
  if (!t->eof() && !t->deleted() && termKey(*t, rub, term, lung) == key) {
    r.found = true;
  } else {
    std::string rubric = key.substr(0, 12);
    rubric.resize(12, ' ');
    (void)t->setOrder(t->orderCount() >= 1 ? 1 : 0);
    // Under order 1 a rubric's rows lie together, so a soft seek reaches the first and the loop
    // can stop at the next rubric. Without that order the whole table is scanned.
    if (t->order() == 1) {
      (void)t->seek(Value::chr(rubric), table::SeekMode::Soft);
    } else {
      (void)t->goTop();
    }
    for (; !t->eof(); (void)t->skip(1)) {
      std::string k = termKey(*t, rub, term, lung);
      if (t->order() == 1 && k.compare(0, 12, rubric) != 0) break;  // past the rubric
      // A prefix test: a bare 12-character rubric matches its first row, and "Moneda      GBP"
      // matches the first key that starts so.
      if (k.compare(0, key.size(), key) == 0) {
        r.found = true;
        break;
      }
    }
  }
  if (r.found) {
    ts.keep();
    r.term = termKey(*t, rub, term, lung).substr(12);
    if (den) r.name = t->get(den);
    if (upd) r.counter = t->get(upd).num();
    if (ord) r.order = t->get(ord).str();
  } else if (den) {
    // fieldPos counts from 1 and gives 0 for an absent field, while fields() is indexed from 0.
    r.name = table::blankValue(t->fields()[static_cast<std::size_t>(den - 1)]);
  }
  return r;
}

std::vector<RubricTerm> rubricTerms(Runtime& rt, const std::string& rubric) {
  std::vector<RubricTerm> out;
  TableScope ts(rt, "dict", 1);
  table::Table* t = ts.table();
  if (!t) return out;
  int rub = t->fieldPos(col::RUB), term = t->fieldPos(col::TERM), lung = t->fieldPos(col::LUNG);
  int ord = t->fieldPos(col::ORD);
  if (!rub || !term) return out;
  std::string key = rubric.substr(0, 12);
  key.resize(12, ' ');
  if (t->order() == 1)
    (void)t->seek(Value::chr(key), table::SeekMode::Soft);
  else
    (void)t->goTop();
  for (; !t->eof(); (void)t->skip(1)) {
    std::string k = termKey(*t, rub, term, lung);
    // Rows of other rubrics end the loop only under order 1; otherwise later matches may still
    // follow.
    if (k.compare(0, 12, key) != 0) {
      if (t->order() == 1) break;
      continue;
    }
    out.push_back({k.substr(12), ord ? t->get(ord).str() : std::string("   ")});
  }
  return out;
}

std::string rateKey(Runtime& rt, const std::string& currency, Date day) {
  // Cut or padded to exactly three characters: "EU" becomes "EU " and so does not match "EUR".
  std::string cur = currency.substr(0, 3);
  cur.resize(3, ' ');
  std::vector<Value> dtos{Value::date(day)};
  std::vector<Value> desc{rt.callFunction("DTOS", dtos)};
  return cur + rt.callFunction("DESCEND", desc).str();
}

RateFound vfRate(Runtime& rt, const std::string& currency, Date day, bool revaluation) {
  RateFound r;
  TableScope ts(rt, "csch");
  table::Table* t = ts.table();
  if (!t) return r;
  int mon = t->fieldPos(col::MONEDA), date = t->fieldPos(col::DATAC);
  int rate = t->fieldPos(revaluation ? col::CURSREV : col::CURS);
  if (!mon || !date || !rate || t->orderCount() < 1) return r;
  // Order 1 is the currency followed by the descending date: a soft seek of
  // the day reaches the currency's newest row dated on or before it.
  const std::string seekKey = rateKey(rt, currency, day);
  const std::string cur = seekKey.substr(0, 3);
  (void)t->setOrder(1);
  (void)t->seek(Value::chr(seekKey), table::SeekMode::Soft);
  // Rows with a zero rate are passed over towards older dates. With EUR rows of 1 March (4.97) and
  // 4 March (0), a look-up for 4 March answers 4.97 dated 1 March.
  for (; !t->eof() && t->get(mon).str() == cur; (void)t->skip(1)) {
    double v = t->get(rate).num();
    if (v != 0) {
      r.rate = v;
      r.date = t->get(date).date();
      ts.keep();
      break;
    }
  }
  return r;
}

double impliedRate(double currencyAmount, double lei) {
  // Both amounts in millionths (none carries more decimals), the quotient
  // exact: the item form's chain, not a binary division.
  constexpr int kRateDecimals = 6;
  // For 10 in currency and 49.7 lei the units are 10000000 and 49700000; the latter times 1000000,
  // divided by the former, is 4970000, that is 4.97.
  const exact::Wide currency = exact::unitsOf(currencyAmount, kRateDecimals);
  if (currency == 0) return 0;
  return exact::valueOf(
      exact::roundedQuotient(
          exact::Wide(exact::unitsOf(lei, kRateDecimals)) * exact::tenTo(kRateDecimals), currency),
      kRateDecimals);
}

}  // namespace qv::reference
