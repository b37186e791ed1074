// The posting run. See posting_run.h.
//
// Layer: accounting.
#include "accounting/posting_run.h"

#include <optional>
#include <tuple>

#include "accounting/posting_groups.h"
#include "accounting/qkald_chart.h"
#include "accounting/qkald_state.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/station.h"
#include "core/status_text.h"
#include "core/tables.h"
#include "entity/journal_kit.h"
#include "entity/record/log_pair.h"
#include "entity/record/run_tables.h"
#include "platform/os/textfile.h"
#include "platform/value/datefmt.h"
#include "platform/value/text.h"
#include "scripts/doctypes/section_runner.h"
#include "scripts/store/hooks.h"

namespace qv::accounting {
namespace {

using rundata::area;
using rundata::catalogued;
using rundata::closeTables;
using rundata::openTables;
using rundata::text;

// A value shorter than the prefix does not match, since compare then sees fewer characters; "MR
// " begins with "MR" but not with "MRX".
bool begins(const std::string& value, const std::string& prefix) {
  return prefix.empty() || value.compare(0, prefix.size(), prefix) == 0;
}

// The fields a family's filter reads: journal, type, number, date.
struct FilterFields {
  const char* journal;
  const char* type;
  const char* number;
  const char* date;
};
// An alias outside these three gives nullopt, which documentAccepted takes as "no filter" and lets
// the document pass.
std::optional<FilterFields> filterFields(const std::string& alias) {
  if (alias == "tran") return FilterFields{col::NRJUR, col::TIPDCM, col::NRTRAN, col::DATAINT};
  if (alias == "fac") return FilterFields{col::NRJUR, col::TIP, col::NRFAC, col::DATAFAC};
  if (alias == "inc") return FilterFields{col::NRJUR, col::TIPDOC, col::NRDOC, col::DATA};
  return std::nullopt;
}

// A document family: its journal family, the step that posts it, the
// tables it needs, those it takes when catalogued, and the applications
// it is not part of.
struct Family {
  const char* code;
  const char* step;
  std::vector<std::string> tables, optional;
  // One letter for each excluded application, searched with find: "AR" excludes both A and R.
  const char* notIn;
};
// The list order is the posting order, and a family that fails keeps the later ones from running.
const std::vector<Family>& families() {
  static const std::vector<Family> f = {
      {"MR", "TRAN_CONTARE", {"tran", "lotm"}, {}, "A"},
      {"MV", "FAC_CONTARE", {"fac", "facr", "tran", "lotm"}, {}, "AR"},
      {"MI", "INC_CONTARE", {"inc"}, {"tran", "fac"}, "R"}};
  return f;
}

// Falls back to "M" when the variable is not text or is empty, so the result is one character in
// either case.
std::string applicationCode(Runtime& rt) {
  const Value v = rt.getVar("H_APPLCODE");
  return v.isText() && !v.str().empty() ? v.str().substr(0, 1) : "M";
}

// Only the first two characters choose a family: "MRX" selects MR alone, while "" and "M" select
// all. The rest of the prefix is applied to the documents by documentAccepted.
bool familyPasses(const Family& f, const std::string& journal) {
  const std::string p = journal.substr(0, std::min<std::size_t>(journal.size(), 2));
  return p.empty() || p == "M" || p == f.code;
}

PostingRow readRow(table::Table& t) {
  PostingRow r;
  r.nrjur = text(t, col::NRJUR);
  r.coddcm = text(t, col::CODDCM);
  r.nrdoc = text(t, col::NRDOC);
  r.datadoc = rundata::date(t, col::DATADOC);
  r.ref = text(t, col::REF);
  r.contdb = text(t, col::CONTDB);
  r.contcr = text(t, col::CONTCR);
  r.umdb = text(t, col::UMDB);
  r.umcr = text(t, col::UMCR);
  r.titdb = text(t, col::TITDB);
  r.titcr = text(t, col::TITCR);
  r.centdb = text(t, col::CENTDB);
  r.centcr = text(t, col::CENTCR);
  r.val = rundata::num(t, col::VAL);
  return r;
}

// Year and month come from the run and not from the row, since they are blank unless the run
// covers a whole month.
Status writeRow(table::Table& t, const PostingRow& r, const std::string& year,
                const std::string& month) {
  QV_TRY(t.append());
  bool ok = true;
  // The field is written before ok is tested, so one failed field does not stop the others, yet
  // the row still ends as Invalid.
  auto put = [&](const char* field, const Value& v) { ok = rundata::put(t, field, v) && ok; };
  put(col::AN, Value::chr(year));
  put(col::LUNA, Value::chr(month));
  put(col::NRJUR, Value::chr(r.nrjur));
  put(col::CODDCM, Value::chr(r.coddcm));
  put(col::NRDOC, Value::chr(r.nrdoc));
  put(col::DATADOC, Value::date(r.datadoc));
  put(col::REF, Value::chr(r.ref));
  put(col::CONTDB, Value::chr(r.contdb));
  put(col::CONTCR, Value::chr(r.contcr));
  put(col::UMDB, Value::chr(r.umdb));
  put(col::UMCR, Value::chr(r.umcr));
  put(col::VAL, Value::num(r.val));
  put(col::TITDB, Value::chr(r.titdb));
  put(col::TITCR, Value::chr(r.titcr));
  put(col::CENTDB, Value::chr(r.centdb));
  put(col::CENTCR, Value::chr(r.centcr));
  put(col::NB_UPD, Value::num(0));
  (void)t.unlockRecord(t.recNo());
  return ok ? Status::Ok() : Status(StatusCode::Invalid, t.path());
}

// "zz/ll/aaaa"
std::string slashed(Date d) {
  return dtocFormat(d, "dd/mm/yyyy");
}

// The station's name in the file name keeps two workstations with a common temporary folder from
// using the same file.
std::string stationFile(Runtime& rt, const char* stem) {
  std::string station = h_StatId();
  return entity::tempFolder(rt) + stem + trimBlanks(station);
}

// Carries one run from start to end. It keeps references to the criteria and the escape function,
// so it must not outlive the call that made it; state_ belongs to the runtime and is shared with
// the filters.
class Run {
 public:
  Run(Runtime& rt, const PostingCriteria& c, const PostingEscape& esc)
      : rt_(rt), c_(c), esc_(esc), state_(postingRun(rt)) {}
  PostingOutcome run();

 private:
  // Returns false so that a failing step can be written as "return fail(...)" or "step ||
  // fail(...)". A later message replaces an earlier one.
  bool fail(const std::string& message) {
    out_.error = message;
    return false;
  }
  bool makeWorkTable();
  void dropWorkTable();
  bool postFamilies();
  bool total();
  void writeLog();
  void note(const std::string& line) { state_.log.push_back(line); }
  void monitor(const char* phase, const char* what) {
    (void)callByName(rt_, "CEXP_MONITOR", {Value::chr(phase), Value::chr(what)});
  }

  Runtime& rt_;
  const PostingCriteria& c_;
  const PostingEscape& esc_;
  PostingRun& state_;
  PostingOutcome out_;
  std::string year_, month_;
  std::string work_;  // the work table's path without extension
  int workArea_ = 0;
};

bool Run::makeWorkTable() {
  // Set before anything can fail, so that dropWorkTable knows which files to remove.
  work_ = workTablePath(rt_);
  Env& env = runEnv(rt_);
  // Files left by an earlier run have to go first; one that cannot be removed ends the run.
  for (const char* ext : {".DBF", ".NTX"})
    if (env.exists(work_ + ext) && !env.remove(work_ + ext).ok()) return fail(kWorkCopyFailed);
  table::Table* cexp = area(rt_, "cexp");
  // Taking the fields from cexp itself lets readRow and writeRow use the same column names on both
  // tables.
  if (!table::Table::create(env, work_ + ".DBF", cexp->fields()).ok() ||
      !env.exists(work_ + ".DBF"))
    return fail(kWorkCopyFailed);
  auto& areas = coreState(rt_).areas;
  // The work table is opened in a free area and the caller's area is selected again afterwards, on
  // failure too.
  const int caller = areas.current();
  workArea_ = areas.firstFree();
  areas.select(workArea_);
  bool ok = areas.use(work_ + ".DBF", "cexp1", {true, false}).ok();
  // The key has the same fields as sameGroup, which brings equal rows together for totalling. DTOS
  // turns the date into year-month-day text, so dates sort in calendar order inside a journal.
  if (ok)
    ok = areas.table()
             ->createIndex(work_ + ".NTX",
                           "NRJUR+DTOS(DATADOC)+REF+CODDCM+NRDOC+CONTDB+CONTCR+UMCR+UMDB+"
                           "CENTCR+CENTDB")
             .ok();
  areas.select(caller);
  if (!ok) {
    dropWorkTable();
    return fail(kWorkCopyFailed);
  }
  return true;
}

// Closes the table before removing its files. It can be called twice, as happens when
// makeWorkTable fails and run() cleans up again: the area is then 0 and missing files are passed
// over.
void Run::dropWorkTable() {
  if (workArea_) (void)coreState(rt_).areas.close(workArea_);
  workArea_ = 0;
  if (work_.empty()) return;
  Env& env = runEnv(rt_);
  for (const char* ext : {".DBF", ".NTX"})
    if (env.exists(work_ + ext)) (void)env.remove(work_ + ext);
}

bool Run::postFamilies() {
  const std::string app = applicationCode(rt_);
  const std::string start = dtos(c_.start);
  for (const Family& f : families()) {
    if (!familyPasses(f, c_.journal) || std::string(f.notIn).find(app) != std::string::npos)
      continue;
    // Tables the family can do without are added only when catalogued. The separate list filled by
    // openTables is what gets closed at the end.
    std::vector<std::string> tables = f.tables, opened;
    for (const std::string& a : f.optional)
      if (catalogued(rt_, a)) tables.push_back(a);
    bool ok = openTables(rt_, tables, &opened);
    std::vector<table::Table*> locked;
    if (ok && c_.lock)
      for (const std::string& a : tables) {
        table::Table* t = area(rt_, a);
        // A table locked beforehand is not added to locked, so its lock outlasts this family.
        if (t->fileLocked()) continue;
        if (!t->lockFile().ok()) {
          ok = fail("Fisier blocat de alta statie: " + a);
          break;
        }
        locked.push_back(t);
      }
    if (ok) {
      // The step receives the start date as text, such as "20240601". Only a logical true lets the
      // run go on; any other answer ends it.
      const Value done = callByNameRequired(rt_, f.step, {Value::chr(start)});
      ok = done.isLogical() && done.logical();
    }
    // Reached on failure as well, so the locks taken before a refused one are released, and before
    // the tables are closed.
    for (table::Table* t : locked) (void)t->unlockAll();
    closeTables(rt_, opened);
    if (!ok) return false;
  }
  return true;
}

// Reads the raw rows in index order, passes them through PostingTotals and writes each group it
// hands back to cexp.
bool Run::total() {
  monitor("<", "Totalizare");
  doctypes::runAcexp(rt_, std::string(scripts::kHookCexp2));
  auto& areas = coreState(rt_).areas;
  table::Table& rows = *areas.table(workArea_);
  table::Table& cexp = *area(rt_, "cexp");
  // Quantities are kept only when the accounting product has been checked and its chart records
  // units; otherwise rows with a unit are counted and left out.
  PostingTotals totals(qkaldRun(rt_).checked && xInregUm(rt_));
  // An empty optional means that no group is ready for writing, which is not a failure.
  auto keep = [&](const std::optional<PostingRow>& g) {
    if (!g) return true;
    if (Status st = writeRow(cexp, *g, year_, month_); !st.ok())
      return fail(diskFullOr(st, "Eroare la scrierea in " + cexp.path()));
    ++out_.written;
    for (auto [account, title] : {std::pair{g->contdb, g->titdb}, std::pair{g->contcr, g->titcr}})
      if (!isBlank(title))
        (void)callByName(rt_, "CONT_ADDIMPEX", {Value::chr(account), Value::chr(title)});
    (void)callByName(
        rt_, "CEXP_MONITOR",
        {Value::chr("-"), Value::array({Value::chr(g->nrjur), Value::chr(g->coddcm),
                                        Value::chr(g->nrdoc), Value::date(g->datadoc)})});
    return true;
  };
  (void)rows.setOrder(1);
  // Index order makes equal rows adjacent: 500 and 300 on 371=401 leave as one entry of 800.
  for ((void)rows.goTop(); !rows.eof(); (void)rows.skip(1)) {
    if (rows.deleted()) continue;
    // Polled before the row is used. Entries already written need no undoing here, because run()
    // empties cexp after a false result.
    if (esc_ && esc_()) {
      note(kEscAbandon);
      return fail(kEscAbandon);
    }
    if (!keep(totals.add(readRow(rows)))) return false;
  }
  // No further row closes the last group, so it is fetched here. The counters are read only
  // afterwards, since judging that group may still raise them.
  if (!keep(totals.finish())) return false;
  out_.erroneous = totals.erroneous();
  out_.quantities = totals.quantities();
  auto count = [](int n) { return padLeft(std::to_string(n), 3); };
  // writeLog recognises errors by the leading "***"; the single star of the next note leaves
  // logHasErrors false.
  if (out_.erroneous) note("*** Inregistrari contabile eronate:" + count(out_.erroneous));
  if (out_.quantities) note("*   Inregistrari cantitative eliminate:" + count(out_.quantities));
  (void)cexp.setOrder(2);
  (void)cexp.goTop();
  // Order and position are set both before and after this hook, so cexp ends at its first entry in
  // order 2 wherever the hook moved it.
  doctypes::runAcexp(rt_, std::string(scripts::kHookCexp3));
  (void)cexp.setOrder(2);
  (void)cexp.goTop();
  monitor(">", "Totalizare");
  return true;
}

void Run::writeLog() {
  std::string all;
  bool errors = false;
  for (const std::string& l : state_.log) {
    all += l + "\r\n";
    errors = errors || l.compare(0, 3, "***") == 0;
  }
  (void)writeWholeFile(runEnv(rt_), out_.log, all);
  // Both sides count two bytes for each line end, so a log with nothing after its header compares
  // equal and gives false.
  out_.logHasMore = all.size() > state_.headerLength;
  out_.logHasErrors = errors;
}

// The order matters: cexp is emptied before the work table is made, the header is measured before
// the families add notes, and the log is written once totalling has added its own. Failures pass
// through ok instead of returning early, so the cleanup at the end still runs.
PostingOutcome Run::run() {
  table::Table* cexp = area(rt_, "cexp");
  out_.log = postingLogPath(rt_);
  if (!cexp) {
    out_.error = "Fisierul cexp nu este deschis exclusiv !";
    return out_;
  }
  // The drawing function was set by the window before the run, so it is carried over the reset of
  // the state.
  auto monitor = std::move(state_.monitor);
  state_ = PostingRun{};
  state_.monitor = std::move(monitor);
  state_.running = true;
  state_.c = c_;
  // Trims the shared copy that the filters read; the caller's criteria stay unchanged.
  for (std::string* p : {&state_.c.journal, &state_.c.type, &state_.c.number}) *p = trimBlanks(*p);
  std::tie(year_, month_) = periodYearMonth(state_.c);
  doctypes::forgetPostingHooks(rt_);
  std::vector<std::string> opened, tables = {"firm", "gest"};
  for (const char* a : {"nomm", "grm", "csch", "cnts", "cf", "funi", "icm"})
    if (catalogued(rt_, a)) tables.emplace_back(a);
  (void)openTables(rt_, tables, &opened);
  bool ok = true;
  {
    // The surrounding block ends the pair's life before the log file is written and the tables
    // closed, but after a failed run has emptied cexp.
    rundata::LogPair pair(rt_, cexp, "cexp", "Inregistrari contabile", 'O', kPostingTitle);
    ok = pair.opened() || fail("Jurnalul operatiilor nu poate fi blocat !");
    if (ok) ok = cexp->zap().ok() || fail("Fisierul cexp nu poate fi golit !");
    if (ok) ok = makeWorkTable();
    if (ok) {
      state_.log = {"",
                    "Contare automata perioada: " + slashed(c_.start) + " - " + slashed(c_.end)};
      if (!state_.c.journal.empty()) state_.log.push_back("Jurnal: " + state_.c.journal);
      if (!state_.c.type.empty()) state_.log.push_back("Tip document: " + state_.c.type);
      if (!state_.c.number.empty()) state_.log.push_back("Nr.document: " + state_.c.number);
      state_.log.push_back(std::string("Blocare actualizare in timpul contarii: ") +
                           (c_.lock ? "D" : "N"));
      state_.log.emplace_back();
      // Counted when the header is complete and before any note: each line's length plus 2 for its
      // line end.
      for (const std::string& l : state_.log) state_.headerLength += l.size() + 2;
      rt_.setVar("X_FVIDLEN", Value::num(static_cast<double>(state_.headerLength)));
      const bool filtered = rundata::keepApplicationJournals(rt_);
      doctypes::runAcexp(rt_, std::string(scripts::kHookCexp0));
      // Totalling is skipped when a family fails, so no partial set of rows is summed.
      ok = postFamilies() && total();
      if (filtered) rundata::keepApplicationJournals(rt_, "C");
    }
    if (!ok) (void)cexp->zap();
  }
  writeLog();
  dropWorkTable();
  closeTables(rt_, opened);
  // From here on documentAccepted lets every document pass again.
  state_.running = false;
  out_.done = ok;
  return out_;
}

}  // namespace

// One object for each runtime, so the run, the filters and the log's readers see the same state.
PostingRun& postingRun(Runtime& rt) {
  return rt.ext<PostingRun>();
}

// The end is a month's last day when the next day number gives no valid date: 30 June leads to 31
// June, which is empty, while 29 June leads to a real date and fails.
bool wholeMonth(Date start, Date end) {
  return !start.empty() && start.dayOfMonth() == 1 && start.year() == end.year() &&
         start.month() == end.month() &&
         Date::fromYmd(end.year(), end.month(), end.dayOfMonth() + 1).empty();
}

// June 2024 with "" or "MR" gives "24" and "06"; "MRX", a type or a number selects only part of
// the month's documents, and both stay blank.
std::pair<std::string, std::string> periodYearMonth(const PostingCriteria& c) {
  const std::string journal = trimBlanks(c.journal);
  if (!wholeMonth(c.start, c.end) || journal.size() > 2 || !isBlank(c.type) || !isBlank(c.number))
    return {"  ", "  "};
  char y[8], m[8];
  std::snprintf(y, sizeof y, "%02d", c.start.year() % 100);
  std::snprintf(m, sizeof m, "%02d", c.start.month());
  return {y, m};
}

bool documentAccepted(Runtime& rt, const std::string& alias, const std::string& mode) {
  const PostingRun& s = postingRun(rt);
  const std::optional<FilterFields> f = filterFields(alias);
  table::Table* t = area(rt, alias);
  if (!s.running || !f || !t) return true;
  // Both ends of the period count as inside.
  if (mode == "D") {
    const Date d = rundata::date(*t, f->date);
    return d >= s.c.start && d <= s.c.end;
  }
  return begins(text(*t, f->journal), s.c.journal) && begins(text(*t, f->type), s.c.type) &&
         begins(text(*t, f->number), s.c.number);
}

PostingOutcome runPosting(Runtime& rt, const PostingCriteria& c, const PostingEscape& esc) {
  return Run(rt, c, esc).run();
}

std::string postingLogPath(Runtime& rt) {
  return stationFile(rt, "CEXP_") + ".TXT";
}

std::string workTablePath(Runtime& rt) {
  return stationFile(rt, "EXPMAN");
}

// A log that cannot be read counts as empty. The header length comes from X_FVIDLEN when that
// holds a number, otherwise from the last run's state.
bool logEmpty(Runtime& rt, const std::string& file) {
  std::string all;
  if (!readWholeFile(runEnv(rt), file, &all).ok()) return true;
  const Value v = rt.hasVar("X_FVIDLEN") ? rt.getVar("X_FVIDLEN") : Value();
  const std::size_t header =
      v.isNum() ? static_cast<std::size_t>(v.num()) : postingRun(rt).headerLength;
  return all.size() <= header;
}

}  // namespace qv::accounting
