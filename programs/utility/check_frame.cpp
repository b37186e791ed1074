// What every check of the database shares (see check_frame.h).
#include "programs/utility/check_frame.h"

#include <cstdio>
#include <optional>

#include "core/core_state.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/tables.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "programs/utility/check_output.h"
#include "programs/utility/utility_menu.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::utility {
namespace {

// APELBAT missing or not logical counts as not batch; hasVar comes first so that a missing
// variable is not read.
bool attended(Runtime& rt) {
  const bool batch =
      rt.hasVar("APELBAT") && rt.getVar("APELBAT").isLogical() && rt.getVar("APELBAT").logical();
  return !batch && ui::uiOf(rt) != nullptr;
}

OpContext checkContext() {
  OpContext ctx;
  ctx.oper = 'V';
  ctx.key = [] { return std::string(); };
  return ctx;
}

bool tableFileThere(Runtime& rt, const std::string& alias) {
  CoreState& s = coreState(rt);
  for (const CatalogueEntry& e : s.registry)
    if (!e.removed && e.alias == alias)
      return runEnv(rt).exists(table::tableFileName(s.areas.settings(), e.file, ".DBF"));
  return false;
}

}  // namespace

CheckTables::~CheckTables() {
  rundata::closeTables(rt_, opened_);
}

// Opens the aliases in order and stops at the first that fails. One already open is skipped and
// not noted in opened_, so the destructor leaves it open; those opened before a failure are noted
// and still get closed.
bool CheckTables::open(const std::vector<std::string>& aliases) {
  auto& areas = coreState(rt_).areas;
  const int caller = areas.current();
  // Unattended, a table held elsewhere is given up at once.
  const bool batch = !attended(rt_);
  bool ok = true;
  for (const std::string& a : aliases) {
    if (rundata::area(rt_, a)) continue;
    // A missing file interrupts the check (the core's opening would end
    // the run with its own message instead).
    if (!rundata::catalogued(rt_, a) || !tableFileThere(rt_, a) ||
        !h_UseAlias(rt_, {a}, nullptr, "RS", batch ? std::optional<double>(0) : std::nullopt)) {
      ok = false;
      break;
    }
    opened_.push_back(a);
  }
  areas.select(caller);
  return ok;
}

table::Table& CheckTables::operator[](const std::string& alias) {
  return *rundata::area(rt_, alias);
}

// The cache compares addresses, not letters, which suits column constants; the same name at
// another address only adds a second entry. A 0 for a missing field is kept too, and the readers
// below turn it into an empty or zero result.
int Fields::pos(const char* name) {
  for (const auto& [n, p] : cache_)
    if (n == name) return p;
  const int p = t_.fieldPos(name);
  cache_.emplace_back(name, p);
  return p;
}

std::string Fields::text(const char* name) {
  const int p = pos(name);
  return p ? t_.get(p).str() : std::string();
}

double Fields::num(const char* name) {
  const int p = pos(name);
  return p ? t_.get(p).num() : 0;
}

Value Fields::value(const char* name) {
  const int p = pos(name);
  return p ? t_.get(p) : Value();
}

bool runCheck(Runtime& rt, bool alone, const CheckTexts& texts, const std::function<bool()>& body) {
  OpContext ctx = checkContext();
  OpLog& log = runLog(rt);
  // The stop flag is raised before the message, so an enclosing check sees the interruption as
  // well.
  auto interrupted = [&] {
    stopCheck(rt);
    (void)checkReportsInterruption(rt, texts.interrupted);
    return false;
  };
  std::optional<ConsoleScope> console;
  if (alone) {
    checkStarts(rt);
    console.emplace(rt);
    for (const std::string& l : texts.intro) checkSays(rt, l);
    if (ui::Toolkit* tk = ui::uiOf(rt); tk && attended(rt) && !executati(*tk)) return interrupted();
    if (!log.lock(ctx)) return interrupted();
    const bool opened = log.log('<', ctx, std::nullopt, texts.log);
    // Unlocked before the result is tested, so a failed write does not leave the log locked.
    log.unlock();
    if (!opened) return interrupted();
  }
  if (!body() || stopped(rt)) return interrupted();
  if (!alone) return true;
  (void)checkSaysAndWaits(rt, texts.end);
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  if (ui::Toolkit* tk = ui::uiOf(rt)) tk->term().clearKeys();
  return true;
}

Progress::Progress(Runtime& rt, table::Table& t, std::string where)
    : rt_(rt), t_(t), where_(std::move(where)), count_(t.lastRec()) {}

// Record 50 of 200 shows 25.0%. Only when the rounded text changes does checkShowsWhere run and
// look for Esc; in between just the stop flag is asked. An empty table counts as 100%.
bool Progress::step() {
  char buf[32];
  const double pct = count_ ? 100.0 * t_.recNo() / count_ : 100.0;
  std::snprintf(buf, sizeof buf, "%7.1f%%", pct);
  if (shown_ == buf) return !stopped(rt_);
  shown_ = buf;
  return checkShowsWhere(rt_, shown_, where_);
}

// Deleted records count as read and move the progress, but are not handed to the callback. The
// callback must leave t on its record, because skip(1) continues from where the table stands.
bool eachRecord(Runtime& rt, table::Table& t, const std::function<bool()>& each,
                const std::string& where) {
  (void)t.setOrder(0);
  Progress progress(rt, t, where);
  long& read = checkOutput(rt).recordsRead;
  for (Status st = t.goTop(); st.ok() && !t.eof(); st = t.skip(1)) {
    ++read;
    if (!progress.step()) return false;
    if (t.deleted()) continue;
    if (!each()) return false;
  }
  return !stopped(rt);
}

// A soft seek may land on a later key, so the prefix is compared at every step. For key "12" with
// "12A" deleted and "12B" live it stays on "12B"; reaching "13" answers false.
bool seekLive(table::Table& t, int order, const std::string& key) {
  if (t.order() != order) (void)t.setOrder(order);
  if (!t.seek(Value::chr(key), table::SeekMode::Soft).ok()) return false;
  for (; !t.eof(); (void)t.skip(1)) {
    std::string k;
    if (!t.orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) return false;
    if (!t.deleted()) return true;
  }
  return false;
}

// No match is a success: true, with the callback not called. The loop starts where seekLive left
// the table, so the callback must not move t.
bool eachWithKey(table::Table& t, int order, const std::string& key,
                 const std::function<bool()>& each) {
  if (!seekLive(t, order, key)) return true;
  for (; !t.eof(); (void)t.skip(1)) {
    std::string k;
    if (!t.orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) break;
    if (t.deleted()) continue;
    if (!each()) return false;
  }
  return true;
}

bool holds(const std::string& text, const char* letters) {
  return text.find_first_of(letters) != std::string::npos;
}

std::string amount(double v, int width, int decimals) {
  return formatNumber(v, width, decimals);
}

}  // namespace qv::utility
