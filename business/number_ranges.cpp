// Document-number ranges over x2.
//
// Layer: business. See number_ranges.h.
#include "business/number_ranges.h"

#include "core/core_state.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/tables.h"
#include "entity/record/buffer.h"
#include "platform/table/kept_place.h"
#include "platform/value/text.h"

#include <functional>

#include "core/columns/columns.h"

namespace qv::business {
namespace {

std::string field(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isText() ? trimBlanks(v.str()) : std::string();
}

Date date(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isDate() ? v.date() : Date();
}

// x2, opened shared when the caller has not opened it (it stays open for the
// caller, who reads the range found); the caller's work area comes back.
table::Table* rangesTable(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  if (!areas.areaOf("x2")) {
    if (slotOf(rt, "x2") <= 0) return nullptr;
    entity::AreaScope back(rt, areas.current());
    if (!h_UseAlias(rt, {"x2"})) return nullptr;
  }
  return areas.table(areas.areaOf("x2"));
}

bool between(const std::string& low, const std::string& n, const std::string& high) {
  return low <= n && n <= high;
}

// What the next range of the current one is, in one order of x2.
struct NextRange {
  int order;
  const char* first;  // its first-number field
  // Whether a following record is still the current range (skipped).
  std::function<bool(table::Table&)> same;
  // Whether a following record is a range the current one runs up to.
  std::function<bool(table::Table&)> related;
};

// The first number of the next range; x2's order and record come back.
std::optional<std::string> nextFirst(table::Table& t, const NextRange& n) {
  table::KeptPlace keep(t);
  const std::uint32_t at = t.recNo();
  (void)t.setOrder(n.order);
  if (!t.goTo(at).ok()) return std::nullopt;
  for (Status s = t.skip(1); s.ok() && !t.eof(); s = t.skip(1)) {
    if (t.deleted() || n.same(t)) continue;
    if (!n.related(t)) return std::nullopt;
    return field(t, n.first);
  }
  return std::nullopt;
}

// The highest number of the current range: its last, else up to the next
// range's first, else the nines of its first.
MaxNumber highest(table::Table& t, const char* firstField, const char* lastField,
                  const NextRange& n) {
  const std::string first = field(t, firstField), last = field(t, lastField);
  if (!last.empty()) return {last, ""};
  const std::string nines = h_MaxNrDoc(first);
  std::optional<std::string> next = nextFirst(t, n);
  if (!next || nines < *next) return {nines, ""};
  // A next range starting where this one starts leaves it no number (its
  // first minus one does not even exist for "F000"): the ranges overlap.
  const std::string below = x_DecrNrDoc(*next);
  if (first >= *next || below.empty()) return {"", text::kRangesOverlap};
  return {below, ""};
}

}  // namespace

MaxNumber maxSpecialNumber(Runtime& rt) {
  table::Table* t = rangesTable(rt);
  if (!t || t->eof()) return {};
  const std::string journal = field(*t, col::SX2B1), series = field(*t, col::SX2D0);
  return highest(*t, col::SX2D1, col::SX2D2,
                 {3, col::SX2D1, [](table::Table&) { return false; },
                  [&](table::Table& r) {
                    return field(r, col::SX2B1) == journal && field(r, col::SX2D0) == series;
                  }});
}

MaxNumber maxInvoiceNumber(Runtime& rt) {
  table::Table* t = rangesTable(rt);
  if (!t || t->eof()) return {};
  const std::string journal = field(*t, col::SX2B1), first = field(*t, col::SX2E1),
                    marker = field(*t, col::SX2EPI);
  // The records of the same sub-range (first number and marker) come first.
  return highest(*t, col::SX2E1, col::SX2E2,
                 {4, col::SX2E1,
                  [&](table::Table& r) {
                    return field(r, col::SX2B1) == journal && field(r, col::SX2E1) == first &&
                           field(r, col::SX2EPI) == marker;
                  },
                  [&](table::Table& r) { return field(r, col::SX2B1) == journal; }});
}

RangeResult findRange(Runtime& rt, const RangeQuery& q) {
  RangeResult out;
  table::Table* t = rangesTable(rt);
  if (!t || q.date.empty()) return out;
  auto flag = [&](char c) {
    if (out.flags.find(c) == std::string::npos) out.flags += c;
  };
  const std::string journal = padRight(q.journal, 4).substr(0, 4);
  const int year = q.date.year();
  (void)t->setOrder(1);
  // In the order of the file's key (journal + year); the key's own text is
  // the definition's, so the ranges are picked by their fields.
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
    if (t->deleted() || field(*t, col::SX2B1) != rtrimBlanks(journal) ||
        date(*t, col::SX2A1).year() != year)
      continue;
    const std::string series = padRight(field(*t, col::SX2D0), q.series.size());
    if (series.compare(0, q.series.size(), q.series) != 0) continue;
    flag('s');
    const Date to = date(*t, col::SX2A2);
    if (!(date(*t, col::SX2A1) <= q.date && (to.empty() || q.date <= to))) continue;
    flag('d');
    if (!q.kind) {
      out.found = true;
      return out;
    }
    const std::string kind = field(*t, col::SX2C0);
    bool fits = kind == "FA" || kind == "FB";
    if (!fits) {
      MaxNumber m = maxSpecialNumber(rt);
      if (!m.message.empty()) out.message = m.message;
      fits = !m.number.empty() &&
             between(field(*t, col::SX2D1), trimBlanks(q.special.value_or("")), m.number);
    }
    if (!fits) continue;
    flag('r');
    MaxNumber m = maxInvoiceNumber(rt);
    if (!m.message.empty()) out.message = m.message;
    if (!m.number.empty() &&
        between(field(*t, col::SX2E1), trimBlanks(q.invoice.value_or("")), m.number)) {
      out.found = true;
      return out;
    }
  }
  return out;
}

std::string rangeRefusal(const std::string& flags, Date when, const std::string& series) {
  auto has = [&](char c) { return flags.find(c) != std::string::npos; };
  if (has('s') && has('d') && has('r')) return "Nr.fac.in afara intervalului!";
  if (has('s') && has('d')) return "Nr.regim sp.in afara intervalului!";
  return "Nu exista interval declarat pt.nr.serie regim sp. " + series + "/" +
         h_Dtoc(when, "zz.ll.aaaa") + "!";
}

}  // namespace qv::business
