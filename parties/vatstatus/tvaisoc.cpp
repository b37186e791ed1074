// The company's own VAT-on-receipt status.
//
// Layer: parties. See tvaisoc.h.
#include "parties/vatstatus/tvaisoc.h"

#include "core/columns/columns.h"
#include "parties/alias_use.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::parties::vatstatus {
namespace {

// The answer kept for the working day's month.
struct TvaiSocRun {
  // The kept flag holds for one year and month only; asking about another month neither uses nor
  // replaces it.
  int year = 0, month = 0;
  std::string flag;
  bool kept = false;
};

Date dateOf(const Value& v) {
  return v.isDate() ? v.date() : Date();
}

// The first undeleted row in natural order that contains the date decides, even when its flag
// turns out invalid. Both ends belong to the period here.
TvaiSoc fromPeriods(Runtime& rt, Date date) {
  if (!catalogued(rt, "l_")) return {"", "Fisier Perioade inaccesibil"};
  AliasUse use(rt, "l_", col::RS);
  table::Table* t = use.table();
  if (!t) return {"", "Deschidere fisier Perioade nereusita"};
  const int order = t->order();
  (void)t->setOrder(0);
  const int startPos = t->fieldPos(col::SL_08), endPos = t->fieldPos(col::SL_081);
  const int kindPos = t->fieldPos(col::SL_000), flagsPos = t->fieldPos(col::SL_000I);
  TvaiSoc out{"", "Perioada absenta"};
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
    if (t->deleted()) continue;
    const Date start = dateOf(t->get(startPos)), end = dateOf(t->get(endPos));
    if (start.empty() || end.empty() || start > date || end < date) continue;
    const std::string kind = trimBlanks(t->get(kindPos).str());
    const std::string flags = padRight(t->get(flagsPos).str(), 3);
    int at = -1;
    if (kind == "L") at = 0;
    // In a quarter from January to March, January gives 0, March 2 and February, matching neither
    // end, 1. Padding the flags to three characters keeps each index in range.
    if (kind == "T") at = date.month() == start.month() ? 0 : date.month() == end.month() ? 2 : 1;
    const char flag = at >= 0 ? flags[static_cast<std::size_t>(at)] : '?';
    // A blank is a valid flag; any other character than "D", "N" or blank gives the message, as
    // does an unknown kind through "?".
    out = flag == 'D' || flag == 'N' || flag == ' ' ? TvaiSoc{std::string(1, flag), ""}
                                                    : TvaiSoc{"", "Perioada incorect definita"};
    break;
  }
  (void)t->setOrder(order);
  return out;
}

}  // namespace

TvaiSoc getTvaiSoc(Runtime& rt, Date date) {
  Value day = rt.getVar("DATACURENTA");
  // Year and month must both match, so the same month of another year is read afresh.
  const bool workingMonth = day.isDate() && !day.date().empty() &&
                            day.date().year() == date.year() && day.date().month() == date.month();
  TvaiSocRun& run = rt.ext<TvaiSocRun>();
  if (workingMonth && run.kept && run.year == date.year() && run.month == date.month())
    return {run.flag, ""};
  if (date < Date::fromYmd(2013, 1, 1)) return {" ", ""};
  TvaiSoc answer = fromPeriods(rt, date);
  // An answer with a message is not kept, so the next call tries the table again.
  if (workingMonth && answer.message.empty()) run = {date.year(), date.month(), answer.flag, true};
  return answer;
}

}  // namespace qv::parties::vatstatus
