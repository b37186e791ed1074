// The look-ups of the reference tables.
//
// Layer: reference. See lookups.h.
#include "reference/lookups.h"

#include "core/core_state.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "platform/value/numfmt.h"

namespace qv::reference {
namespace {

// The table of an alias for one look-up: opened when the caller has not, and
// closed again; the caller's area is selected again in every case.
class LookupTable {
 public:
  LookupTable(Runtime& rt, const std::string& alias)
      : rt_(rt), caller_(coreState(rt).areas.current()), opened_(Value::array()) {
    auto& areas = coreState(rt).areas;
    callerHad_ = areas.areaOf(alias) != 0;
    if (callerHad_ || h_UseAlias(rt, {alias}, opened_.arrayRef().get())) {
      areas.select(areas.areaOf(alias));
      table_ = areas.table();
    }
  }
  ~LookupTable() {
    if (!opened_.arrayRef()->items.empty()) h_CloseAlias(rt_, nullptr, opened_.arrayRef().get());
    coreState(rt_).areas.select(caller_);
  }
  LookupTable(const LookupTable&) = delete;
  LookupTable& operator=(const LookupTable&) = delete;
  table::Table* table() const { return table_; }
  bool callerHad() const { return callerHad_; }

 private:
  Runtime& rt_;
  int caller_;
  Value opened_;
  bool callerHad_ = false;
  table::Table* table_ = nullptr;
};

std::string termKey(table::Table& t, int rub, int term, int lung) {
  std::string k = t.get(rub).str();
  k.resize(12, ' ');
  std::string v = t.get(term).str();
  int n = lung ? static_cast<int>(t.get(lung).num()) : static_cast<int>(v.size());
  if (n < 0) n = 0;
  if (static_cast<std::size_t>(n) < v.size()) v.resize(static_cast<std::size_t>(n));
  return k + v;
}

}  // namespace

DictTerm vfDict(Runtime& rt, const std::string& key) {
  DictTerm r;
  LookupTable lt(rt, "dict");
  table::Table* t = lt.table();
  if (!t) return r;
  int rub = t->fieldPos("RUB"), term = t->fieldPos("TERM"), lung = t->fieldPos("LUNG");
  int den = t->fieldPos("DEN"), upd = t->fieldPos("NB_UPD");
  if (!rub || !term) return r;
  const std::uint32_t start = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  if (!t->eof() && !t->deleted() && termKey(*t, rub, term, lung) == key) {
    r.found = true;
  } else {
    std::string rubric = key.substr(0, 12);
    rubric.resize(12, ' ');
    (void)t->setOrder(t->orderCount() >= 1 ? 1 : 0);
    if (t->order() == 1) {
      (void)t->seek(Value::chr(rubric), table::SeekMode::Soft);
    } else {
      (void)t->goTop();
    }
    for (; !t->eof(); (void)t->skip(1)) {
      std::string k = termKey(*t, rub, term, lung);
      if (t->order() == 1 && k.compare(0, 12, rubric) != 0) break;  // past the rubric
      if (k.compare(0, key.size(), key) == 0) {
        r.found = true;
        break;
      }
    }
    std::uint32_t at = r.found ? t->recNo() : start;
    (void)t->setOrder(order);
    (void)t->goTo(at);
  }
  if (r.found) {
    if (den) r.name = t->get(den);
    if (upd) r.counter = t->get(upd).num();
  } else if (den) {
    r.name = table::blankValue(t->fields()[static_cast<std::size_t>(den - 1)]);
  }
  return r;
}

RateFound vfRate(Runtime& rt, const std::string& currency, Date day, bool revaluation) {
  RateFound r;
  LookupTable lt(rt, "csch");
  table::Table* t = lt.table();
  if (!t) return r;
  int mon = t->fieldPos("MONEDA"), date = t->fieldPos("DATAC");
  int rate = t->fieldPos(revaluation ? "CURSREV" : "CURS");
  if (!mon || !date || !rate || t->orderCount() < 1) return r;
  std::string cur = currency.substr(0, 3);
  cur.resize(3, ' ');
  const std::uint32_t start = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  // Order 1 is the currency followed by the descending date: a soft seek of
  // the day reaches the currency's newest row dated on or before it.
  std::vector<Value> dtos{Value::date(day)};
  std::vector<Value> desc{rt.callFunction("DTOS", dtos)};
  std::string seekKey = cur + rt.callFunction("DESCEND", desc).str();
  (void)t->setOrder(1);
  (void)t->seek(Value::chr(seekKey), table::SeekMode::Soft);
  for (; !t->eof() && t->get(mon).str() == cur; (void)t->skip(1)) {
    double v = t->get(rate).num();
    if (v != 0) {
      r.rate = v;
      r.date = t->get(date).date();
      break;
    }
  }
  std::uint32_t at = r.rate != 0 ? t->recNo() : start;
  (void)t->setOrder(order);
  (void)t->goTo(at);
  return r;
}

double impliedRate(double currencyAmount, double lei) {
  return currencyAmount == 0 ? 0 : roundDecimal(lei / currencyAmount, 6);
}

}  // namespace qv::reference
