// Small helpers of a business run. See run_tables.h.
//
// Layer: entity record.
#include "entity/record/run_tables.h"

#include <cmath>
#include <cstdio>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/interaction.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/shutdown.h"
#include "core/station.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "platform/value/text.h"

namespace qv::rundata {

// Answers null when the alias is not open; it never opens a table, so callers must test the result
// or call openTables first.
table::Table* area(Runtime& rt, std::string_view alias) {
  auto& areas = coreState(rt).areas;
  const int a = areas.areaOf(alias);
  return a ? areas.table(a) : nullptr;
}

// An entry marked removed does not count, but the search goes on, as a later entry may carry the
// same alias.
bool catalogued(Runtime& rt, std::string_view alias) {
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (!e.removed && e.alias == alias) return true;
  return false;
}

// Stops at the first table that will not open. Those opened before it stay open and stand in
// *opened, so the caller can hand that list to closeTables. Tables already open are not listed and
// so are not closed by mistake.
bool openTables(Runtime& rt, const std::vector<std::string>& aliases,
                std::vector<std::string>* opened) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  bool ok = true;
  for (const std::string& a : aliases) {
    if (area(rt, a)) continue;
    if (!h_UseAlias(rt, {a})) {
      ok = false;
      break;
    }
    if (opened) opened->push_back(a);
  }
  // Opening may change the selected area, so the caller's is selected again on success and on
  // failure alike.
  areas.select(caller);
  return ok;
}

// Aliases that are not open are skipped, so a list may be passed even when part of it was closed
// before.
void closeTables(Runtime& rt, const std::vector<std::string>& aliases) {
  auto& areas = coreState(rt).areas;
  const int caller = areas.current();
  for (const std::string& a : aliases)
    if (int n = areas.areaOf(a)) (void)areas.close(n);
  areas.select(caller);
}

// A field the table lacks reads as empty text; num and date likewise give 0 and an empty date. Use
// has() where missing and empty must be told apart.
std::string text(table::Table& t, std::string_view field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).str() : std::string();
}

double num(table::Table& t, std::string_view field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).num() : 0;
}

Date date(table::Table& t, std::string_view field) {
  const int p = t.fieldPos(field);
  return p ? t.get(p).date() : Date{};
}

bool has(table::Table& t, std::string_view field) {
  return t.fieldPos(field) != 0;
}

// A missing field counts as success, so one routine can serve tables with differing columns; false
// means the write itself failed.
bool put(table::Table& t, std::string_view field, const Value& v) {
  const int p = t.fieldPos(field);
  return !p || t.put(p, v).ok();
}

// The type of the value now in the field decides the conversion, not the type of v. A value of
// another kind is stored as that type's empty value: text given for a numeric field becomes 0.
// *bad is set only when the answer is false.
bool putVar(table::Table& t, const char* field, const Value& v, std::string* bad) {
  const int pos = t.fieldPos(field);
  if (!pos) return true;
  Value cur = t.get(pos);
  Value out;
  if (cur.isNum()) {
    const double d = v.isNum() ? v.num() : 0;
    // Infinity and not-a-number have no form in a numeric field, so they are refused before
    // anything is put.
    if (!std::isfinite(d)) {
      *bad = field;
      return false;
    }
    out = Value::num(d);
  } else if (cur.isDate()) {
    out = Value::date(v.isDate() ? v.date() : Date{});
  } else if (cur.isLogical()) {
    out = Value::logical(v.isLogical() && v.logical());
  } else {
    out = Value::chr(v.isText() ? v.str() : std::string());
  }
  if (!t.put(pos, out).ok()) {
    *bad = field;
    return false;
  }
  return true;
}

bool keepApplicationJournals(Runtime& rt, const std::string& given) {
  table::Table* tjur = area(rt, "tjur");
  if (!tjur) return false;
  const int aplic = tjur->fieldPos(col::APLIC);
  const Value code = rt.getVar("H_APPLCODE");
  // The given letter wins, then H_APPLCODE if it is non-empty text, then "M". The string is
  // therefore never empty, which the filter's letter[0] relies on.
  const std::string letter = !given.empty()                         ? given
                             : code.isText() && !code.str().empty() ? code.str()
                                                                    : "M";
  // The filter keeps the table pointer and copies of the rest, so it outlives this call but not
  // the table. A row passes when it is live and APLIC contains the letter; without that column,
  // being live is enough.
  tjur->setFilter(
      [tjur, aplic, letter] {
        return !tjur->deleted() &&
               (!aplic || tjur->get(aplic).str().find(letter[0]) != std::string::npos);
      },
      "'" + letter + "' $ APLIC");
  return true;
}

// `use` runs only for a live row with exactly this key, while the table stands on it. Order and
// record are put back afterwards, so `use` must take what it needs there and then. A blank key is
// never looked up.
bool lookUp(Runtime& rt, const char* alias, const std::string& key,
            const std::function<void(table::Table&)>& use) {
  table::Table* t = area(rt, alias);
  if (!t || trimBlanks(key).empty()) return false;
  const int order = t->order();
  const std::uint32_t rec = t->recNo();
  (void)t->setOrder(1);
  const bool ok =
      t->seek(Value::chr(key), table::SeekMode::Exact).ok() && t->found() && !t->deleted();
  if (ok) use(*t);
  (void)t->setOrder(order);
  (void)t->goTo(rec);
  return ok;
}

std::optional<Value> callWithRefs(Runtime& rt, std::string_view name, std::vector<Value>& args) {
  const Registry::Entry* e = rt.registry().find(name);
  if (!e) return std::nullopt;
  // The references point into args itself, so what the callee writes to a by-reference argument is
  // found there after the call. An empty result means the name is not registered.
  std::vector<Value*> refs;
  for (Value& v : args) refs.push_back(&v);
  Args a(args.data(), refs.data(), static_cast<int>(args.size()));
  return e->call(rt, a);
}

std::string typeFlags(Runtime& rt, const std::string& journal, const std::string& type) {
  // Journal and type are padded to five characters each: "V1" and "FA" give "V1   FA   A".
  const std::string key = padRight(journal, 5) + padRight(type, 5) + "A";
  if (!openTables(rt, {"tdoc", "tjur"})) return "";
  // SR_TDOC is expected to leave tdoc on the row it found, as the description is read from the
  // current record just below.
  if (!callByNameRequired(rt, "SR_TDOC", {Value::chr(key)}).logical()) return "";
  table::Table* tdoc = area(rt, "tdoc");
  return tdoc ? subMemoGet(text(*tdoc, col::DESCR), "MACHETA").value_or("") : "";
}

// The soft seek may stop on a following key when there is no exact one, and no result is returned,
// so callers must look at the row themselves. The order is restored, but the position is kept on
// purpose.
void standOnType(Runtime& rt, const std::string& journal, const std::string& type,
                 const std::string& model) {
  table::Table* tdoc = area(rt, "tdoc");
  if (!tdoc) return;
  const int order = tdoc->order();
  (void)tdoc->setOrder(1);
  (void)tdoc->seek(Value::chr(padRight(journal, 5) + padRight(type, 5) + model),
                   table::SeekMode::Soft);
  (void)tdoc->setOrder(order);
}

std::string auditId(Runtime& rt, char kind, const std::string& journal, const std::string& number) {
  int y = 0, m = 0, d = 0;
  runEnv(rt).today(&y, &m, &d);
  // The date takes eleven characters and the closing zero, as in "2024.03.05-", which fits the
  // sixteen.
  char day[16];
  std::snprintf(day, sizeof day, "%04d.%02d.%02d-", y, m, d);
  const std::string time = callByNameRequired(rt, "TIME").str();
  std::string station = h_StatId();
  // Makes the station exactly two characters, padding or cutting, so that the parts after it keep
  // their place.
  station.resize(2, ' ');
  return std::string(1, kind) + "     -" + day + time + "-" + station + "-" + journal + "-" +
         number + "-";
}

// The order of the tests matters: a blank state is a cancellation, and a C wins over a V, so "CV"
// gives "Calcul". Without either letter it is a proforma validation; a V alone keeps the first
// text.
std::string validationLogText(const std::string& finalState, bool queried) {
  std::string text = "Validare finala";
  if (trimBlanks(finalState).empty())
    text = "Anulare";
  else if (finalState.find('C') != std::string::npos)
    text = "Calcul";
  else if (finalState.find('V') == std::string::npos)
    text = "Validare proforma";
  // The suffix goes on the two validation texts only, never on "Anulare" or "Calcul".
  if (queried && text.starts_with("Validare")) text += " -cu consultare stare pe ANAF";
  return text;
}

OpContext logContext(table::Table& t, const std::string& alias, const std::string& title,
                     const std::string& key, char oper) {
  OpContext ctx;
  ctx.oper = oper;
  ctx.table = &t;
  ctx.alias = alias;
  ctx.title = title;
  // The key is copied into the function, so the context stays usable after the caller's string is
  // gone.
  ctx.key = [key] { return key; };
  return ctx;
}

// Writes the opening record and gives the log lock back at once, so the log is not held while the
// validation runs; logValidationClose locks it again for the closing record. False means the lock
// or the record was not had.
bool logValidationOpen(Runtime& rt, table::Table& t, const std::string& alias,
                       const std::string& title, const std::string& key, const std::string& text) {
  OpLog& log = runLog(rt);
  const OpContext ctx = logContext(t, alias, title, key);
  if (!log.lock(ctx)) return false;
  const bool opened = log.log('<', ctx, std::nullopt, text);
  log.unlock();
  return opened;
}

void logValidationClose(Runtime& rt, table::Table& t, const std::string& alias,
                        const std::string& title, const std::string& key) {
  OpLog& log = runLog(rt);
  const OpContext ctx = logContext(t, alias, title, key);
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
}

// Returns only when the rollback reports true. An empty answer and a false one are treated alike:
// the tables are closed, the error is shown if there is one, and h_End is called with code 1.
void rollbackOrEnd(Runtime& rt, const std::string& error, const std::vector<std::string>& tables,
                   const std::string& restoreFailed) {
  std::optional<bool> undone = runJournal(rt).rollback();
  if (undone && *undone) return;
  // The before-images could not be put back: nothing may go on.
  closeTables(rt, tables);
  if (!error.empty()) sayError(rt, error);
  h_End(rt, 1, restoreFailed);
}

// The H_MESERR routine is tried by name first; if that call yields nothing, the core message is
// shown instead, without the duration.
void sayError(Runtime& rt, const std::string& text, double seconds) {
  if (!callByName(rt, "H_MESERR", {Value::chr(text), Value::num(seconds)}))
    showCoreMessage(rt, text);
}

void sayWarning(Runtime& rt, const std::string& text, double seconds) {
  if (!callByName(rt, "H_MESWAR", {Value::chr(text), Value::num(seconds)}))
    showCoreMessage(rt, text);
}

}  // namespace qv::rundata
