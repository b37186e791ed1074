// The VAT journals' shared pieces. See journal_kit.h.
//
// Layer: entity.
#include "entity/journal_kit.h"

#include <cstdio>
#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "core/register_records.h"
#include "core/rounding.h"
#include "core/xparam_edit.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::entity {
namespace {

// Gathers what a VAT journal needs around its own rows: the months of its period, the rates valid
// at its end, its settings and the printing of its error file. Months travel as "yyyy.mm" text,
// and journalRates cuts the year and month back out by position, so journalPeriod must keep that
// fixed form. Settings are read in two steps: the section is first added if it is missing, then
// read with the values already in the structure as defaults.
bool hasSection(const std::string& text, const std::string& name) {
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    // The line is put in upper case but `name` is not, so the name must be given in upper case to
    // match. The comment is cut first, so a header followed by one still counts.
    std::string line = upperAscii(trimBlanks(paramCutComment(text.substr(from, end - from))));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trimBlanks(line) == "[" + name + "]") return true;
    // On the last line `end` is the text's size, so `from` passes it and the loop stops, even
    // without a closing newline.
    from = end + 1;
  }
  return false;
}

}  // namespace

JournalPeriod journalPeriod(Date month, bool quarter) {
  JournalPeriod p;
  if (month.empty()) return p;
  const int y = month.year(), m = month.month();
  // Whole division finds the quarter's first month: for May, (5 - 1) / 3 * 3 + 1 = 4, and the last
  // is 6. For a single month both are the same.
  const int first = quarter ? (m - 1) / 3 * 3 + 1 : m, last = quarter ? first + 2 : m;
  char b[16];
  std::snprintf(b, sizeof b, "%04d.%02d", y, first);
  p.first = b;
  std::snprintf(b, sizeof b, "%04d.%02d", y, last);
  p.last = b;
  const Date d1 = Date::fromYmd(y, first, 1), d2 = Date::fromYmd(y, last, 1);
  p.text = quarter ? "trimestrul: " + h_Dtoc(d1, "l..l") + "-" + h_Dtoc(d2, "l..l aaaa")
                   : "luna: " + h_Dtoc(d1, "l..l aaaa");
  return p;
}

std::string periodMonth(Date day) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d.%02d", day.year(), day.month());
  return b;
}

std::optional<double> vatRateOn(Runtime& rt, const std::string& type, Date day) {
  table::Table* icm = rundata::area(rt, "icm");
  if (!icm) return std::nullopt;
  const int order = icm->order();
  // 0 marks a table standing past its end; there is then no row to go back to.
  const std::uint32_t at = icm->eof() ? 0 : icm->recNo();
  (void)icm->setOrder(1);
  std::optional<double> rate;
  const std::string key = padRight(type, 6);
  // The soft seek may land on another type's row, so the key test ends the loop at once when the
  // type has none. Each live row dated up to `day` overwrites the rate: with rows of 1 January and
  // 1 July, 31 March gets January's. The result is the latest rate only while order 1 keeps a
  // type's rows by ascending date.
  for (Status s = icm->seek(Value::chr(key), table::SeekMode::Soft);
       s.ok() && !icm->eof() && rundata::text(*icm, col::ICMPOZ) == key; s = icm->skip(1))
    if (!icm->deleted() && rundata::date(*icm, col::DATA).day <= day.day)
      rate = rundata::num(*icm, col::ICM);
  (void)icm->setOrder(order);
  if (at) (void)icm->goTo(at);
  return rate;
}

std::optional<JournalRates> journalRates(Runtime& rt, const JournalPeriod& period) {
  // Needs a filled period, since an empty `last` has no characters at these positions. "2024.06"
  // is read as year 2024 and month 06, and the rates are looked up for 30 June.
  const Date end = h_Ldom(
      Date::fromYmd(std::stoi(period.last.substr(0, 4)), std::stoi(period.last.substr(5, 2)), 1));
  const std::optional<double> as = vatRateOn(rt, "AS", end), ar = vatRateOn(rt, "AR", end);
  if (!as || !ar) return std::nullopt;
  return JournalRates{*as, *ar};
}

void ensureParamSection(Runtime& rt, const std::string& section, const std::string& defaults) {
  std::optional<std::string> memo = xparam_Sgm(rt, kParamSubMemo);
  // A parameter text that cannot be read is left alone, as is one that has the section already.
  if (!memo || hasSection(*memo, section)) return;
  const CatalogueEntry* stat = nullptr;
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "stat") stat = &e;
  if (!stat) return;
  ParamEditHost h;
  h.env = &runEnv(rt);
  h.statPath = table::tableFileName(runTableSettings(rt), stat->file, ".DBF");
  h.log = &runLog(rt);
  ParamDraft d;
  if (!paramDraftRead(h, std::string(kParamSubMemo), &d)) return;
  // Without a line end before it, the header would join the last line of the text, and hasSection
  // would not find it on the next run.
  if (!d.text.empty() && d.text.back() != '\n') d.text += "\r\n";
  d.text += "[" + section + "]\r\n" + defaults;
  (void)paramDraftSave(h, std::string(kParamSubMemo), d);
}

void readJournalSettings(Runtime& rt, const std::string& section, const std::string& defaults,
                         JournalSettings& s, ParamPairs& own) {
  ParamPairs pairs = {{"PERIOADA", Value::chr(s.period)},
                      {"LATIME_A4", Value::chr(s.a4)},
                      {"DIF_NESEMN", Value::num(s.tolerance)},
                      {"LISTA_ERR", Value::chr(s.errors)}};
  // The journal's own pairs follow the shared ones so that one reading fills both. On return `own`
  // holds the four shared pairs too.
  pairs.insert(pairs.end(), own.begin(), own.end());
  ensureParamSection(rt, section, defaults);
  (void)xparam_Sct(rt, kParamSubMemo, section, pairs);
  s.period = settingText(pairs, "PERIOADA", s.period);
  s.a4 = settingText(pairs, "LATIME_A4", s.a4);
  s.errors = settingText(pairs, "LISTA_ERR", s.errors);
  Value v;
  // A tolerance that is not given as a number leaves the one already in `s`.
  if (xparam_Gv(pairs, "DIF_NESEMN", &v) && v.isNum()) s.tolerance = v.num();
  own = std::move(pairs);
}

std::string settingText(const ParamPairs& pairs, const char* name, const std::string& dflt) {
  Value v;
  return xparam_Gv(pairs, name, &v) && v.isText() ? trimBlanks(v.str()) : dflt;
}

std::string errorAmount(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%13.2f", roundDecimal(v, 2));
  return trimBlanks(b);
}

// An entry with an empty folder stays empty, as a lone "/" would point at the root; without an
// entry the result is empty too.
std::string tempFolder(Runtime& rt) {
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == "tmp")
      return e.dir.empty() || e.dir.back() == '/' ? e.dir : e.dir + "/";
  return "";
}

void offerErrorList(Runtime& rt, const ErrorList& list,
                    const std::function<bool(const std::string&)>& ask, const PrintFn& print) {
  // The parameter `ask` hides the function of that name, hence the qualified call when no callback
  // is given.
  const bool yes = ask ? ask(list.question) : entity::ask(rt, list.question, "N");
  if (!yes) return;
  std::string all;
  (void)readWholeFile(runEnv(rt), list.file, &all);
  auto lines = std::make_shared<std::vector<std::string>>();
  for (std::size_t from = 0; from < all.size();) {
    std::size_t end = all.find('\n', from);
    if (end == std::string::npos) end = all.size();
    std::string l = all.substr(from, end - from);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines->push_back(l);
    from = end + 1;
  }
  // One position shared by the three functions below, so the step made by skip is seen by the
  // column and by the end test.
  auto at = std::make_shared<std::size_t>(0);
  output::JobSpec spec;
  spec.code = list.code;
  spec.name = list.name;
  spec.header = {spec.name};
  spec.leftOdd = spec.leftEven = 10;
  for (const std::string& t : list.titles)
    spec.titles.push_back([t] { return std::optional<std::string>(t); });
  // The heading of 80 blanks sets the column's width without showing a caption. Longer lines are
  // cut: one of 95 characters loses its last 15.
  spec.columns.push_back(output::newColumn(std::string(80, ' '), [lines, at] {
    return Value::chr(padRight((*lines)[*at].substr(0, 80), 80));
  }));
  spec.skip = [at](output::PrintJob&) { ++*at; };
  // Keeps the column function from indexing past the last line; with no lines it is false from the
  // start.
  spec.whileFn = [lines, at](output::PrintJob&) { return *at < lines->size(); };
  output::PrintJob job = output::newPrint(std::move(spec));
  (void)print(job);
}

}  // namespace qv::entity
