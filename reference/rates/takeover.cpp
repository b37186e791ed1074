// The take-over of the bank's rates into csch.
//
// Layer: reference. See takeover.h.
#include "reference/rates/takeover.h"

#include <algorithm>
#include <memory>
#include <set>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/paths.h"
#include "core/register_records.h"
#include "core/station.h"
#include "entity/record/buffer.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/lookups.h"
#include "reference/rates/rate_feed.h"

namespace qv::reference {
namespace {

// Copies the bank's rates from the loaded cache into csch and logs what it does. Both public
// take-overs supply a body to runTakeover, which opens the log, takes the locks, runs the body and
// gives the locks back. Inside the body, Rates finds, corrects and adds rows, each change
// bracketed in the operations log. The period checks read the same cache, so the year must be
// loaded before the admitted-period checks and the take-overs run. The currency list functions
// work without the cache.
constexpr char kTakeoverMoneyRubric[] = "Moneda      ";
const std::string kDashes(90, '-');

std::string rate96(double v) {
  return formatNumber(v, 9, 6);
}

bool differs(double a, double b) {
  return roundDecimal(a, 6) != roundDecimal(b, 6);
}

// The date holds a running day number, so the sum crosses month and year ends without calendar
// work: 31 March plus 1 is 1 April.
Date plusDays(Date d, int n) {
  return Date{d.day + n};
}

// The log file, written line by line (CR LF).
class LogFile {
 public:
  Status open(Env& env, const std::string& path) { return createFresh(env, path, &file_); }
  void line(const std::string& text) {
    std::string l = text + "\r\n";
    // The position moves only after a successful write, so a line that failed leaves no gap and
    // the next one takes its place. Without an open file nothing is written.
    if (file_ && file_->writeAt(at_, l.data(), l.size()).ok()) at_ += l.size();
  }
  void close() {
    if (file_) (void)file_->sync();
    file_.reset();
  }

 private:
  std::unique_ptr<File> file_;
  std::uint64_t at_ = 0;
};

// csch as the take-over sees it: the table, its fields, the log.
struct Rates {
  Runtime& rt;
  table::Table& t;
  std::string title;
  // Looked up once per run. A position of 0 for ord or upd means the table lacks that column, and
  // the writes below then leave it out.
  int mon, datac, ord, curs, cursrev, upd;

  Rates(Runtime& r, table::Table& table, std::string logTitle)
      : rt(r),
        t(table),
        title(std::move(logTitle)),
        mon(t.fieldPos(col::MONEDA)),
        datac(t.fieldPos(col::DATAC)),
        ord(t.fieldPos(col::ORD)),
        curs(t.fieldPos(col::CURS)),
        cursrev(t.fieldPos(col::CURSREV)),
        upd(t.fieldPos(col::NB_UPD)) {}

  // The row of exactly that currency and day (0 when none).
  std::uint32_t row(const std::string& cur, Date day) {
    (void)t.setOrder(1);
    std::string key = rateKey(rt, cur, day);
    (void)t.seek(Value::chr(key), table::SeekMode::Exact);
    // The seek lands on the currency's rows and the walk stays within its three-letter code. It
    // gives up at the first older date, which relies on order 1 listing a currency's dates from
    // newest to oldest. On a match the table stays on that row, and callers read its fields
    // straight away.
    for (; t.found() && !t.eof() && t.get(mon).str() == key.substr(0, 3); (void)t.skip(1)) {
      if (t.get(datac).date() == day && !t.deleted()) return t.recNo();
      if (t.get(datac).date() < day) break;
    }
    return 0;
  }

  OpContext context(char oper) {
    OpContext c = logContext(rt);
    c.oper = oper;
    return c;
  }

  // One change inside its log brackets.
  bool logged(char oper, const std::string& text, const std::function<bool()>& change) {
    OpLog& log = runLog(rt);
    OpContext c = context(oper);
    // Without an opening bracket the change is not attempted, so no change goes unlogged.
    if (!log.log('<', c, std::nullopt, text)) return false;
    // The closing bracket follows even when the change fails; only the change's own result is
    // returned.
    bool ok = change();
    (void)log.log('>', c);
    return ok;
  }

  // Writes rates into row rec, the counter moved on.
  bool rewrite(std::uint32_t rec, std::optional<double> op, std::optional<double> rev,
               const std::string& text) {
    return logged('E', text, [&] {
      if (!t.goTo(rec).ok()) return false;
      // An absent rate leaves its column as stored. A present 0 is written, which is how a
      // revaluation rate is cleared.
      if (op && !t.put(curs, Value::num(*op, 12, 6)).ok()) return false;
      if (rev && !t.put(cursrev, Value::num(*rev, 12, 6)).ok()) return false;
      if (upd && !t.put(upd, Value::num(entity::nextCounter(t.get(upd).num()), 3, 0)).ok())
        return false;
      return t.flush().ok();
    });
  }

  bool add(const std::string& cur, Date day, double op, double rev) {
    std::uint32_t rec = 0;
    bool ok = logged('A', title, [&] {
      if (!t.append().ok()) return false;
      rec = t.recNo();
      // The sort text comes from the currency's dictionary entry, whose key is the padded rubric
      // followed by the code.
      std::string order = vfDict(rt, kTakeoverMoneyRubric + cur).order;
      return t.put(mon, Value::chr(cur)).ok() && t.put(datac, Value::date(day)).ok() &&
             (!ord || t.put(ord, Value::chr(order)).ok()) &&
             t.put(curs, Value::num(op, 12, 6)).ok() &&
             t.put(cursrev, Value::num(rev, 12, 6)).ok() &&
             (!upd || t.put(upd, Value::num(0, 3, 0)).ok()) && t.flush().ok();
    });
    // The append may have succeeded before a later write failed, so the half-filled row is
    // deleted. If the log refused the bracket, rec is still 0 and no row is touched.
    if (!ok && rec && t.goTo(rec).ok()) {
      (void)t.deleteRecord();
      (void)t.flush();
    }
    return ok;
  }
};

// Steps 1 and 2 of a run: the log with its header, the locks.
struct Session {
  LogFile log;
  bool locked = false;
};

std::string dataBaseName(Runtime& rt) {
  std::string dir = h_CutSl(coreState(rt).dataDir);
  // With no data directory set, the current directory supplies the name shown in the log header.
  if (dir.empty()) dir = runEnv(rt).currentDir();
  return upperAscii(h_FileName(dir));
}

bool openLog(Runtime& rt, const std::string& name, LogFile& log, std::string* logPath,
             std::string* error) {
  *logPath = tempDirectory(rt) + name + h_StatId() + ".TXT";
  if (!log.open(runEnv(rt), *logPath).ok()) {
    *error = "Nu pot deschide " + *logPath;
    return false;
  }
  return true;
}

void header(Runtime& rt, LogFile& log, const TakeoverRun& run, const std::string& period,
            const std::string& firstLine, const std::string& lastLine) {
  Date today;
  std::string time;
  h_DateTime(today, time);
  log.line(run.title);
  log.line(kDashes);
  log.line("        Data:" + dmy(today) + " " + time);
  log.line("      Statia:" + h_StatId());
  log.line("Baza de date:" + dataBaseName(rt));
  log.line("");
  log.line("    Perioada:" + period);
  log.line("      Monede:" + run.listText);
  log.line("");
  log.line(firstLine);
  log.line(lastLine);
  log.line(kDashes);
}

// The locks of the whole run: csch's file, then the operations log.
bool lockAll(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  // Makes csch the current area, because the file lock and the table() call below name no area.
  entity::AreaScope scope(rt, areas.areaOf("csch"));
  if (!h_FilLock(rt)) return false;
  OpContext c = logContext(rt);
  // A refused second lock gives back the first, so a failed call leaves csch unlocked.
  if (!runLog(rt).lock(c)) {
    (void)areas.table()->unlockAll();
    return false;
  }
  return true;
}

void unlockAll(Runtime& rt, table::Table& t) {
  runLog(rt).unlock();
  (void)t.unlockAll();
  (void)coreState(rt).areas.commitAll(false);
}

void totals(LogFile& log, const TakeoverCounts& n) {
  log.line(kDashes);
  // A run with neither errors nor warnings ends at the dashes, with no totals line.
  if (n.errors || n.warnings)
    log.line("Numar erori:" + formatNumber(n.errors, 5, 0) +
             ", numar atentionari:" + formatNumber(n.warnings, 5, 0));
  log.close();
}

table::Table* cschTable(Runtime& rt) {
  auto& areas = coreState(rt).areas;
  return areas.table(areas.areaOf("csch"));
}

}  // namespace

std::string monthOf(Date d) {
  return h_Dtoc(d, "aaaa.ll");
}

std::vector<std::string> currencyList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  // The bound includes the end of the text, so the piece after a last comma is also visited; being
  // empty, it is dropped. "eur, USD,,EUR," gives EUR and USD.
  while (at <= text.size()) {
    std::size_t comma = text.find(',', at);
    std::string c = upperAscii(
        trimBlanks(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
    if (!c.empty() && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return out;
}

std::optional<std::string> typedCurrencyList(const std::string& typed) {
  std::string slots;
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < typed.size()) {
    const std::size_t end = typed.find_first_of(", ", at);
    const std::string code =
        upperAscii(typed.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (!code.empty()) {
      // Duplicates count towards the ten, since they are not removed here. A code of the wrong
      // length refuses the whole list.
      if (code.size() != 3 || ++count > 10) return std::nullopt;
      slots += code + ",";
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  // Pads with blanks to ten slots of four characters: "eur usd" becomes "EUR,USD," and 32 blanks.
  slots.resize(40, ' ');
  return slots;
}

std::string validCurrencyList(Runtime& rt, const std::string& text) {
  std::string bare = text;
  bare.erase(std::remove(bare.begin(), bare.end(), ','), bare.end());
  if (trimBlanks(bare).empty()) return text::kBadList;
  // Slots start at 0, 4, 8 and so on, so the codes must sit at fixed places. "EUR,   ,USD," passes
  // over its blank slot, while "EU,USD" is refused because its first slot, "EU,", contains a
  // comma.
  for (std::size_t at = 0; at < text.size(); at += 4) {
    std::string slot = text.substr(at, 3);
    if (trimBlanks(slot).empty()) continue;
    slot.resize(3, ' ');
    if (slot.find(',') != std::string::npos || !vfDict(rt, kTakeoverMoneyRubric + slot).found)
      return text::kBadList;
  }
  return "";
}

std::vector<std::string> defaultCurrencies(Runtime& rt) {
  std::vector<std::string> out;
  table::Table* t = cschTable(rt);
  if (!t || t->orderCount() < 2) return out;
  // The record and the order are remembered because the scan below moves both, and other code may
  // be using the same open table.
  const std::uint32_t keep = t->eof() ? 0 : t->recNo();
  const int order = t->order();
  int mon = t->fieldPos(col::MONEDA), datac = t->fieldPos(col::DATAC);
  (void)t->setOrder(2);
  (void)t->goBottom();
  Date newest = t->eof() ? Date() : t->get(datac).date();
  for (; !t->eof() && !t->bof() && out.size() < 10; (void)t->skip(-1)) {
    // Rows come newest first, so the first one more than 60 days older than the newest ends the
    // scan. A row exactly 60 days older still counts.
    if (t->get(datac).date().day < newest.day - 60) break;
    std::string c = trimBlanks(t->get(mon).str());
    if (!c.empty() && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  (void)t->setOrder(order);
  (void)t->goTo(keep);
  return out;
}

std::string checkOperationPeriod(Date from, Date to) {
  if (from > to) return "Data inceput > Data sfarsit!";
  if (from.year() != to.year()) return "Date din ani diferiti !";
  return "";
}

std::string checkRevaluationPeriod(const std::string& from, const std::string& to) {
  // Periods are compared as text, which follows time because the year comes first and the month
  // has two digits: "2024.09" is before "2024.10".
  if (from > to) return "Perioada inceput > Perioada sfarsit!";
  if (from.substr(0, 4) != to.substr(0, 4)) return "Perioade din ani diferiti !";
  return "";
}

std::string checkOperationAdmitted(const RateCache& cache, Date from, Date to) {
  const Date pub = cache.lastPublication();
  if (from < cache.firstDay()) return dmy(from) + " < prima zi admisa:" + dmy(cache.firstDay());
  // The day after the last publication is still admitted: with a last publication on 28 March, a
  // period may end on 29 March but not on 30 March.
  if (to > plusDays(pub, 1))
    return dmy(to) + " > ultima zi admisa:" + dmy(plusDays(pub, 1)) + " ultima zi bancara (" +
           dmy(pub) + ")";
  return "";
}

namespace {
// The month before the one of the last publication: a last publication on 28 March 2024 gives
// "2024.02".
std::string lastAdmittedMonth(const RateCache& cache) {
  return h_AddPerioada(monthOf(cache.lastPublication()), -1);
}
}  // namespace

std::string checkRevaluationAdmitted(const RateCache& cache, const std::string& from,
                                     const std::string& to) {
  const std::string first = monthOf(cache.firstDay());
  if (from < first) return from + " < prima luna admisa:" + first;
  const std::string last = lastAdmittedMonth(cache);
  if (to > last)
    return to + " > ultima luna admisa:" + last + " ultima zi bancara (" +
           dmy(cache.lastPublication()) + ")";
  return "";
}

namespace {

// A run's frame (see the header's steps): the log and its header, the locks,
// the body over csch, the locks given back, the totals.
using TakeoverBody = std::function<void(Rates&, LogFile&, TakeoverCounts&)>;
bool runTakeover(Runtime& rt, const TakeoverRun& run, const char* name, const std::string& period,
                 const std::string& first, const std::string& last, std::string* logPath,
                 std::string* error, TakeoverCounts* counts, const TakeoverBody& body) {
  *counts = {};
  table::Table* t = cschTable(rt);
  LogFile log;
  if (!t || !openLog(rt, name, log, logPath, error)) return false;
  header(rt, log, run, period, first, last);
  // A refused lock still returns true: the log exists and holds the reason, and both counts stay
  // at 0.
  if (!lockAll(rt)) {
    log.line(text::kLockFailed);
    log.close();
    return true;
  }
  entity::AreaScope scope(rt, coreState(rt).areas.areaOf("csch"));
  Rates rates(rt, *t, run.title);
  // Searching for rows switches the table to order 1, so the caller's order is kept and set again
  // after the body.
  const int order = t->order();
  body(rates, log, *counts);
  (void)t->setOrder(order);
  unlockAll(rt, *t);
  totals(log, *counts);
  return true;
}

}  // namespace

bool takeOverOperation(Runtime& rt, const TakeoverRun& run, Date from, Date to,
                       std::string* logPath, std::string* error, TakeoverCounts* counts) {
  const RateCache& cache = rateCache(rt);
  const Date pub = cache.lastPublication();
  return runTakeover(
      rt, run, "BNROPE", dmy(from) + "-" + dmy(to), " Prima zi admisa:" + dmy(cache.firstDay()),
      "Ultima zi admisa:" + dmy(plusDays(pub, 1)) + " ultima zi bancara (" + dmy(pub) + ")",
      logPath, error, counts, [&](Rates& rates, LogFile& log, TakeoverCounts& n) {
        table::Table* t = &rates.t;
        TakeoverCounts* counts = &n;
        for (const std::string& cur : run.currencies) {
          // The rate csch already gives at the start is the first one compared. If it is 4.97 and
          // the bank has 4.97, 4.97 and 4.98 for three days without rows, only the third day gets
          // a row.
          double previous = vfRate(rt, cur, from, false).rate;
          for (Date day = from; day <= to; day = plusDays(day, 1)) {
            const std::string at = cur + "/" + dmy(day);
            if (run.progress) run.progress(at);
            RateAnswer bank = cache.operationRate(day, cur);
            if (!bank.ok()) {
              log.line("*** " + at + ":" + bank.error);
              ++counts->errors;
              // Skips the update of previous, so the next day with a rate is compared with the
              // last one known before the gap.
              continue;
            }
            if (std::uint32_t rec = rates.row(cur, day)) {
              double old = t->get(rates.curs).num();
              if (differs(old, bank.rate)) {
                log.line("*   " + at + ":Modificare curs de operatie    din " + rate96(old) +
                         " in " + rate96(bank.rate));
                // Counted before the write, so a correction that fails adds to both the warnings
                // and the errors.
                ++counts->warnings;
                if (!rates.rewrite(rec, bank.rate, std::nullopt, run.title)) {
                  log.line("*** " + at + ":Modificare nereusita");
                  ++counts->errors;
                }
              }
            } else if (differs(bank.rate, previous)) {
              if (rates.add(cur, day, bank.rate, 0)) {
                log.line("    " + at + ":Adaugare curs de operatie " + rate96(bank.rate));
              } else {
                log.line("*** " + at + ":Adaugare nereusita");
                ++counts->errors;
              }
            }
            previous = bank.rate;
          }
        }
      });
}

bool takeOverRevaluation(Runtime& rt, const TakeoverRun& run, const std::string& from,
                         const std::string& to, std::string* logPath, std::string* error,
                         TakeoverCounts* counts) {
  const RateCache& cache = rateCache(rt);
  return runTakeover(
      rt, run, "BNRREV", from + "-" + to, " Prima luna admisa:" + monthOf(cache.firstDay()),
      "Ultima luna admisa:" + lastAdmittedMonth(cache) + " ultima zi bancara (" +
          dmy(cache.lastPublication()) + ")",
      logPath, error, counts, [&](Rates& rates, LogFile& log, TakeoverCounts& n) {
        table::Table* t = &rates.t;
        TakeoverCounts* counts = &n;
        for (const std::string& cur : run.currencies) {
          // An empty month must end the loop explicitly, since empty text sorts before any period
          // and would pass the second test.
          for (std::string month = from; !month.empty() && month <= to;
               month = h_AddPerioada(month, 1)) {
            if (run.progress) run.progress(cur + "/" + month);
            RateAnswer rev = cache.revaluationRate(month, cur);
            // A month needs both rates, the operation rate being taken for the day the revaluation
            // rate belongs to. When the first is refused its answer is carried over, so one test
            // covers both errors.
            RateAnswer ope = rev.ok() ? cache.operationRate(rev.day, cur) : rev;
            if (!ope.ok()) {
              log.line("*** " + cur + "/" + month + "   :" + ope.error);
              ++counts->errors;
              continue;
            }
            const Date p = rev.day;
            const Date first = h_Ctod(month + ".01", "aaaa.ll.zz");
            // The other rows of the month, from its last day back.
            for (Date day = h_Ldom(first); day >= first; day = plusDays(day, -1)) {
              // The day that carries the revaluation rate is handled after this loop.
              if (day == p) continue;
              std::uint32_t rec = rates.row(cur, day);
              // These days are only corrected, never added.
              if (!rec) continue;
              const std::string at = cur + "/" + dmy(day);
              RateAnswer bank = cache.operationRate(day, cur);
              double oldOp = t->get(rates.curs).num(), oldRev = t->get(rates.cursrev).num();
              std::optional<double> op, rv;
              if (oldRev != 0) {
                log.line("*   " + at + ":Modificare curs de reevaluare din " + rate96(oldRev) +
                         " in " + rate96(0));
                ++counts->warnings;
                // Sets a present value of 0, not an absent one; the test before the rewrite asks
                // whether a value is there. Clearing the other rows leaves the month's revaluation
                // rate on day p alone.
                rv = 0;
              }
              // A day without a bank rate keeps its stored operation rate, though its revaluation
              // rate may still be cleared.
              if (bank.ok() && differs(oldOp, bank.rate)) {
                log.line("*   " + at + ":Modificare curs de operatie   din " + rate96(oldOp) +
                         " in " + rate96(bank.rate));
                ++counts->warnings;
                op = bank.rate;
              }
              if ((op || rv) && !rates.rewrite(rec, op, rv, run.title + "-mod.0")) {
                log.line("*** " + at + ":Modificare nereusita");
                ++counts->errors;
              }
            }
            const std::string at = cur + "/" + dmy(p);
            if (std::uint32_t rec = rates.row(cur, p)) {
              double oldOp = t->get(rates.curs).num(), oldRev = t->get(rates.cursrev).num();
              // Either difference rewrites both rates, but only a changed operation rate counts as
              // a warning; filling in or changing the revaluation rate on its own day is the
              // normal work of this run.
              if (differs(oldRev, rev.rate) || differs(oldOp, ope.rate)) {
                log.line("    " + at + ":Modificare curs de reevaluare din " + rate96(oldRev) +
                         " in " + rate96(rev.rate));
                if (differs(oldOp, ope.rate)) {
                  log.line("*   " + at + ":Modificare curs de operatie   din " + rate96(oldOp) +
                           " in " + rate96(ope.rate));
                  ++counts->warnings;
                }
                if (!rates.rewrite(rec, ope.rate, rev.rate, run.title)) {
                  log.line("*** " + at + ":Modificare nereusita");
                  ++counts->errors;
                }
              }
            } else if (rates.add(cur, p, ope.rate, rev.rate)) {
              log.line("    " + at + ":Adaugare   curs de reevaluare " + rate96(rev.rate) +
                       ", curs de operatie " + rate96(ope.rate));
            } else {
              log.line("*** " + at + ":Adaugare nereusita");
              ++counts->errors;
            }
          }
        }
      });
}

}  // namespace qv::reference
