// What a partner still has to be paid on receipts. See receipt_unpaid.h.
//
// Layer: stock.
#include "stock/receipt_unpaid.h"

#include <cstdio>

#include "core/columns/columns.h"
#include "core/dates.h"
#include "entity/record/table_scope.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/receipt_rules.h"

namespace qv::stock {
namespace {

// An empty date gives ten blanks, as wide as a printed date, so the columns after it in a list
// line keep their place.
std::string dotted(Date d) {
  if (d.empty()) return std::string(10, ' ');
  char b[16];
  std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// 1234567.8 as "    1.234.567,80" (16 wide).
std::string amountText(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", roundDecimal(v, 2));
  std::string s = b, sign;
  // The sign is set aside so that the grouping counts digits only; left in, -123456 would come out
  // as "-.123.456".
  if (!s.empty() && s[0] == '-') sign = "-", s.erase(0, 1);
  const std::size_t dot = s.find('.');
  std::string whole = s.substr(0, dot), grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A dot goes in when the digits still to come are a multiple of three: 1234567 gets one at i =
    // 1 and at i = 4. Testing i first keeps 123456 from starting with a dot.
    if (i && (whole.size() - i) % 3 == 0) grouped += '.';
    grouped += whole[i];
  }
  return padLeft(sign + grouped + "," + s.substr(dot + 1), 16);
}

}  // namespace

std::string partnerKey(const std::string& typed) {
  std::string t = trimBlanks(typed);
  // Taking substr(1) of an empty string would throw; the empty key returned here makes unpaidParts
  // answer with an empty list.
  if (t.empty()) return "";
  std::string code = t.substr(1);
  if (!code.empty() && code[0] == '-') code.erase(0, 1);
  // "F-0001" and "F0001" both become "F0001" plus three blanks, the same shape as the creditor
  // keys that unpaidParts compares with plain equality.
  return t.substr(0, 1) + padRight(code, 7);
}

std::vector<UnpaidPart> unpaidParts(Runtime& rt, const std::string& partner, Date from, int limit) {
  std::vector<UnpaidPart> out;
  entity::TableScope scope(rt, "tran", 2);
  table::Table* t = scope.table();
  if (!t || partner.empty()) return out;
  // The filter is kept as both function and text, because setFilter at the end needs the two to
  // put it back.
  const std::function<bool()> filter = t->filter();
  const std::string filterText = t->filterText();
  t->clearFilter();
  if (from.empty()) {
    (void)t->goBottom();
  } else {
    // The soft seek looks for the day after, and one step back gives the last receipt up to the
    // day asked: for 15 March it seeks "20240316". Running off the end means nothing is later, so
    // the walk starts at the bottom.
    char key[9] = {};
    Date{from.day + 1}.toDtos(key);
    (void)t->seek(Value::chr(std::string(key, 8)), table::SeekMode::Soft);
    if (t->eof())
      (void)t->goBottom();
    else
      (void)t->skip(-1);
  }
  int receipts = 0;
  for (; !t->bof() && !t->eof() && t->recNo(); (void)t->skip(-1)) {
    if (!t->deleted() && !from.empty() && date(*t, col::DATAINT).day > from.day) continue;
    if (t->deleted() || text(*t, col::STARE).find('V') == std::string::npos ||
        text(*t, col::CODL).find('F') == std::string::npos)
      continue;
    struct Part {
      char kind;
      std::string who;
      const char *value, *paid, *document, *date, *due;
    };
    // Customs and expenses creditors are stored without a type letter, so "F" is put in front. One
    // partner can own several parts of a receipt, and each gives its own entry.
    const Part parts[] = {
        {'F', text(*t, col::TIPFURN) + padRight(text(*t, col::FURNIZOR), 7), col::VAL, col::PLA,
         col::NRDOC, col::DATADOC, col::FDSCAD},
        {'V', "F" + padRight(text(*t, col::FURVAMA), 7), "VALVAMA", "PLAVAMA", "NRVAMA", "DATAVAMA",
         "VDSCAD"},
        {'C', "F" + padRight(text(*t, col::FURCHEL), 7), "VALCHEL", "PLACHEL", "NRCHEL", "DATACHEL",
         "CDSCAD"},
    };
    bool ofPartner = false;
    for (const Part& p : parts) {
      if (p.who != partner) continue;
      ofPartner = true;
      const double rest = restToPay(*t, num(*t, p.value), num(*t, p.paid),
                                    p.kind == 'F' ? "" : std::string(1, p.kind));
      // Only an exact zero is dropped; a negative rest stays in the list and lowers the totals.
      if (rest == 0) continue;
      UnpaidPart u;
      u.kind = p.kind;
      u.number = text(*t, col::NRTRAN);
      u.document = text(*t, p.document);
      u.date = date(*t, p.date);
      u.due = date(*t, p.due);
      u.rest = rest;
      out.push_back(u);
    }
    // A receipt counts once towards the limit, however many parts matched and even when they are
    // all paid. A limit of 0 or less lets the walk run to the first record.
    if (ofPartner && limit > 0 && ++receipts >= limit) break;
  }
  if (filter) t->setFilter(filter, filterText);
  return out;
}

Overdue overdueOf(const std::vector<UnpaidPart>& parts, Date today, Date from) {
  Overdue o;
  for (const UnpaidPart& p : parts) {
    o.total = roundDecimal(o.total + p.rest, 2);
    const Date due = p.due.empty() ? p.date : p.due;
    const Date limit = p.kind == 'C' ? from : today;
    // A part without a usable date stays in the total only, and one due on the limit day itself is
    // not yet overdue. With today on the 15th, 2000 due on the 5th and 100 due on the 31st give
    // total 2100, amount 2000 and 10 days.
    if (due.empty() || limit.empty() || due.day >= limit.day) continue;
    o.amount = roundDecimal(o.amount + p.rest, 2);
    o.days = std::max(o.days, static_cast<int>(today.day - due.day));
  }
  return o;
}

std::vector<std::string> unpaidLines(const std::vector<UnpaidPart>& parts, Date today) {
  double total = 0;
  for (const UnpaidPart& p : parts) total = roundDecimal(total + p.rest, 2);
  std::vector<std::string> lines{padRight("TOTAL NEPLATIT:" + amountText(total), 74)};
  for (const UnpaidPart& p : parts) {
    const Date due = p.due.empty() ? p.date : p.due;
    const int days = !due.empty() && due.day < today.day ? today.day - due.day : 0;
    // The widths 7, 13, 18, 10, 16 and 10 add up to the 74 of the heading. The document is cut to
    // 17 so that a blank remains before the date.
    std::string line = padRight("  " + std::string(1, p.kind), 7) + padRight(p.number, 13) +
                       padRight(trimBlanks(p.document).substr(0, 17), 18) +
                       padRight(dotted(p.date), 10) + amountText(p.rest) +
                       padLeft(days ? std::to_string(days) : std::string(), 10);
    lines.push_back(padRight(line, 74));
  }
  return lines;
}

}  // namespace qv::stock
