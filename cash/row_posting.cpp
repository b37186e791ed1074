// The posting step of the register. See row_posting.h.
//
// Layer: cash.
#include "cash/row_posting.h"

#include <set>
#include <vector>

#include "cash/row_formula_vars.h"
#include "cash/sheet_numbers.h"
#include "core/columns/columns.h"
#include "entity/posting_walk.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using entity::postingAccepts;
using entity::postingNote;
using rundata::date;
using rundata::text;

// Heads the progress monitor and the posting notes. postCash passes it both to open and to close
// the monitor.
constexpr const char* kTitle = "Contare incasari/plati";

// Posts one row at a time through its type's sections; the caller chooses the rows and moves inc.
class Posting : public entity::PostingSections {
 public:
  using PostingSections::PostingSections;
  // Posts the current row; false when its document is missing. `posted`
  // grows by one when its type has posting sections.
  bool post(table::Table& inc, int& posted) {
    // Journal, type and model make the key of the posting sections. The fields keep their full
    // width and a blank model still takes one place, so journal MIC, type CHIT and model A give
    // "MIC  CHIT A".
    const std::string key =
        text(inc, col::NRJUR) + text(inc, col::TIPDOC) + padRight(text(inc, col::MODEL), 1);
    // A type with neither section has nothing to post. Leaving before the document is looked up
    // means a missing invoice cannot stop the walk for such a row, and posted does not count it.
    if (!hasBlock(key, "#INCEPUT") && !hasBlock(key, "#SFIRSIT")) return true;
    // The walk in postCash skips on from this record, so inc is put back on it after the lookup
    // and after each section.
    const std::uint32_t record = inc.recNo();
    const SettledRecord doc = findSettled(rt_, inc);
    (void)inc.goTo(record);
    if (doc.missing) {
      postingNote(rt_,
                  doc.alias == "fac" ? "*** Factura INEXISTENTA !" : "*** Receptie INEXISTENTA !");
      return false;
    }
    // Opened before the variables are declared, so that they belong to this frame and one row's
    // values do not reach the next.
    Runtime::Frame frame(rt_, "INC_CONTARE");
    declareIncVars(rt_);
    loadIncVars(rt_, inc);
    const std::string centre = text(inc, col::CENTDOC);
    run(key, "#INCEPUT", "MI-I", centre);
    (void)inc.goTo(record);
    run(key, "#SFIRSIT", "MI-S", centre);
    (void)inc.goTo(record);
    ++posted;
    return true;
  }
};

// Only whether the journal is found matters, hence the empty callback; the code is padded to 5
// characters for the lookup.
bool journalExists(Runtime& rt, const std::string& journal) {
  return rundata::lookUp(rt, "tjur", padRight(journal, 5), [](table::Table&) {});
}

}  // namespace

// Rows posted before a stop are not taken back here, so false can also mean a partly posted
// period.
bool postCash(Runtime& rt, const std::string& start) {
  std::vector<std::string> opened;
  if (!rundata::openTables(rt, {"inc", "tdoc", "tjur"}, &opened)) return false;
  // These tables are opened only where catalogued, and a failure to open one does not stop the
  // step.
  for (const char* a : {"fac", "tran", "firm", "per", "gest", "sect"})
    if (rundata::catalogued(rt, a)) (void)rundata::openTables(rt, {a}, &opened);
  table::Table& inc = *rundata::area(rt, "inc");
  entity::postingMonitor(rt, "<", Value::chr(kTitle));
  postingNote(rt, "");
  postingNote(rt, kTitle);
  Posting posting(rt);
  const int order = inc.order();
  (void)inc.setOrder(5);
  int notValidated = 0, posted = 0;
  std::set<std::string> openSheets;
  bool stopped = false;
  for ((void)inc.seek(Value::chr(start), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (inc.deleted()) continue;
    // With "D" the filter ends the whole walk at the first row refused; with "" below it only
    // passes over the row.
    if (!postingAccepts(rt, "INC_FILTER", "D")) break;
    if (entity::postingEscPressed(rt)) {
      postingNote(rt, "*   ESC apasat => Abandon");
      stopped = true;
      break;
    }
    const std::string kind = text(inc, col::TIPIP), journal = text(inc, col::NRJUR);
    // Opening balances (kind "S") are left out here, as are rows whose journal is not in tjur.
    if ((kind != "I" && kind != "P") || !journalExists(rt, journal)) continue;
    if (!postingAccepts(rt, "INC_FILTER", "")) continue;
    const std::string sheet = text(inc, col::NRFILA);
    entity::postingMonitor(
        rt, "-",
        Value::array({Value::chr(journal), Value::chr(sheet), Value::chr(text(inc, col::NRDOC)),
                      Value::date(date(inc, col::DATA))}));
    // A sheet is noted once, at its first row, even if that row turns out not to be validated. The
    // journal is part of the key because two journals may use the same sheet number.
    if (!openSheets.count(journal + sheet) && !sheetClosed(inc, journal, sheet)) {
      openSheets.insert(journal + sheet);
      postingNote(rt, "*   Fila            :" + journal + "/" + sheet + " nu este inchisa");
    }
    if (text(inc, col::STARE).find('V') == std::string::npos) {
      postingNote(rt, "*   Incasarea/plata :" + journal + "/" + sheet + "/" +
                          text(inc, col::NRDOC) + " nu este validata");
      ++notValidated;
      continue;
    }
    if (!posting.post(inc, posted)) {
      stopped = true;
      break;
    }
  }
  // The totals are told only for a walk that came to its end.
  if (!stopped) {
    // Rows of a sheet not yet closed are posted as well: the count says so.
    postingNote(rt,
                "*   Inregistrari incasare/plata contate   :" + padLeft(std::to_string(posted), 4));
    postingNote(rt, "*   Inregistrari incasare/plata nevalidate:" +
                        padLeft(std::to_string(notValidated), 4));
    postingNote(rt, "*   File neinchise                        :" +
                        padLeft(std::to_string(static_cast<int>(openSheets.size())), 4));
  }
  // The loop is left by break and not by return, so a stopped walk also closes the monitor,
  // restores the order and closes the tables.
  entity::postingMonitor(rt, ">", Value::chr(kTitle));
  (void)inc.setOrder(order);
  rundata::closeTables(rt, opened);
  return !stopped;
}

}  // namespace qv::cash
