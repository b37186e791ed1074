// The deletes of exit lots. See invoice_line_delete.h.
//
// Layer: invoicing.
#include "invoicing/invoice_line_delete.h"

#include <vector>

#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "invoicing/invoice_line_rules.h"
#include "platform/value/text.h"
#include "ui/toolkit/optionbox.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using entity::HeldLock;
using entity::kCurrentRecord;
using rundata::area;
using rundata::num;
using rundata::sayError;
using rundata::text;

// Deletes rows of an exit document: one row, the allocation group around it, or the whole
// document. The two registered callables ask the user, then call deleteRows or deleteAllRows,
// which lock the header first and check its counter and state under that lock before touching
// facr. A group is deleted row by row and may stop halfway, while the whole-document delete runs
// inside the journal and is rolled back on failure. deleteRows finds the header from the current
// facr row; deleteAllRows takes the current fac record as the document.
constexpr const char* kHeaderChangedNoDelete = "Modificari de alt Utilizator. STERGERE NEPERMISA !";
constexpr const char* kRowChanged = "Modificari de alt Utilizator. STERGERE ABANDONATA !";
constexpr const char* kGroupStopped = "STERGERE ABANDONATA !";
constexpr const char* kUnfinished = "Tranzactie JURVELTO neterminata ! STERGERE ABANDONATA !";
constexpr const char* kDeleteTitle = "Loturi de iesire";

// A variable that holds no number gives nullopt, which turns off the counter comparison in the
// delete functions.
std::optional<double> numVar(Runtime& rt, const char* name) {
  const Value v = rt.getVar(name);
  return v.isNum() ? std::optional<double>(v.num()) : std::nullopt;
}

// fac on the document of a row (order 1); false when it is missing.
bool headerOf(table::Table& fac, const std::string& type, const std::string& number) {
  (void)fac.setOrder(1);
  // fac is left in order 1 at the sought place whatever the result, so callers save its order and
  // record beforehand.
  return fac.seek(Value::chr(type + number), table::SeekMode::Exact).ok() && fac.found() &&
         !fac.deleted();
}

// The warehouse kind of a row's lot ("" when the lot is missing).
std::string gestKindOf(Runtime& rt, table::Table& row) {
  std::string kind;
  (void)rundata::lookUp(rt, "lotm",
                        text(row, col::NRTRAN) + text(row, col::CODMAT) + text(row, col::GEST),
                        [&](table::Table& l) { kind = text(l, col::TIPGEST); });
  return kind;
}

bool deleteLogged(Runtime& rt, table::Table& row) {
  const std::string key = text(row, col::TIP) + text(row, col::NRFAC);
  // The flush belongs to the logged change: a deletion that cannot be flushed is reported as
  // failed.
  return loggedChange(runLog(rt), rundata::logContext(row, "facr", kDeleteTitle, key, 'D'),
                      [&] { return row.deleteRecord().ok() && row.flush().ok(); });
}

// The rows of the allocation group of the current row (order 4 from it).
std::vector<std::uint32_t> groupOf(Runtime& rt, table::Table& rows) {
  const std::uint32_t here = rows.recNo();
  const int order = rows.order();
  const std::string doc = text(rows, col::TIP) + text(rows, col::NRFAC);
  std::vector<GroupRow> group;
  std::vector<std::uint32_t> recnos;
  // An index into group, not a record number. Deleted rows are skipped before either vector grows,
  // so group and recnos stay in step.
  std::size_t current = 0;
  (void)rows.setOrder(4);
  for ((void)rows.seek(Value::chr(doc), table::SeekMode::Soft);
       !rows.eof() && text(rows, col::TIP) + text(rows, col::NRFAC) == doc; (void)rows.skip(1)) {
    if (rows.deleted()) continue;
    if (rows.recNo() == here) current = group.size();
    group.push_back({text(rows, col::TIP), text(rows, col::NRFAC), text(rows, col::CODMAT),
                     text(rows, col::GEST), gestKindOf(rt, rows), num(rows, col::PUVIN)});
    recnos.push_back(rows.recNo());
  }
  (void)rows.setOrder(order);
  (void)rows.goTo(here);
  std::vector<std::uint32_t> out;
  // groupDelete answers with positions, mapped back here to records. If the live rows are records
  // 12 and 15, position 1 means record 15.
  for (std::size_t i : groupDelete(group, current)) out.push_back(recnos[i]);
  return out;
}

}  // namespace

std::string deleteRows(Runtime& rt, std::optional<double> headerCounter,
                       std::optional<double> rowCounter, int* count) {
  *count = 0;
  table::Table* rows = area(rt, "facr");
  table::Table* fac = area(rt, "fac");
  if (!rows || !fac || rows->eof() || rows->deleted()) return "";
  // Kept because groupOf and the look-ups work on shared tables; both branches below return to
  // this record before they act.
  const std::uint32_t row = rows->recNo();
  const std::string type = text(*rows, col::TIP), number = text(*rows, col::NRFAC);
  const std::uint32_t facHere = fac->recNo();
  const int facOrder = fac->order();
  std::string message;
  // This first check also puts fac on the row's document, which the lock on kCurrentRecord below
  // relies on.
  if (!headerOf(*fac, type, number)) {
    message = kHeaderChangedNoDelete;
  } else if (std::string refusal = rowChangeRefusal(text(*fac, col::STARE), 'D');
             !refusal.empty()) {
    message = refusal;
  } else {
    HeldLock header(rt, "fac", kCurrentRecord);
    if (!header.ok()) return "";
    table::Table& h = header.table();
    const std::string flags = rundata::typeFlags(rt, text(h, col::NRJUR), text(h, col::TIP));
    // Counter and state are tested again now that the lock is held, since another user may have
    // changed the header after the first look.
    if (h.deleted() || (headerCounter && num(h, col::NB_UPD) != *headerCounter)) {
      message = kHeaderChangedNoDelete;
    } else if (std::string refusal = rowChangeRefusal(text(h, col::STARE), 'D'); !refusal.empty()) {
      message = refusal;
    } else if (flags.find('S') != std::string::npos) {
      (void)rows->goTo(row);
      // The group's record numbers are collected before the first deletion, so the deletes cannot
      // disturb the walk that finds them.
      for (std::uint32_t r : groupOf(rt, *rows)) {
        HeldLock lock(rt, "facr", r);
        // The row is positioned and tested for deletion after its lock is obtained, as it may have
        // gone since the group was read. The first failure ends the loop: rows already deleted
        // stay deleted and are in *count.
        if (!lock.ok() || !rows->goTo(r).ok() || rows->deleted() || !deleteLogged(rt, *rows)) {
          message = kGroupStopped;
          break;
        }
        ++*count;
      }
    } else {
      (void)rows->goTo(row);
      HeldLock lock(rt, "facr", kCurrentRecord);
      if (!lock.ok()) return "";
      // The row's own counter is compared under its lock, so an edit saved since the form read the
      // row stops the deletion.
      if (rows->deleted() || (rowCounter && num(*rows, col::NB_UPD) != *rowCounter))
        message = kRowChanged;
      else if (deleteLogged(rt, *rows))
        *count = 1;
      else
        message = kRowChanged;
    }
  }
  (void)fac->setOrder(facOrder);
  (void)fac->goTo(facHere);
  // The header's HeldLock has ended with its branch by now, so the message does not keep others
  // waiting.
  if (!message.empty()) sayError(rt, message);
  return message;
}

std::string deleteAllRows(Runtime& rt, std::optional<double> headerCounter, int* count) {
  *count = 0;
  table::Table* rows = area(rt, "facr");
  table::Table* fac = area(rt, "fac");
  if (!rows || !fac || fac->eof()) return "";
  std::string message;
  {
    HeldLock header(rt, "fac", kCurrentRecord);
    if (!header.ok()) return "";
    // Taken without a record number, after the header's lock. It is held through the walk, the
    // journal and the deletes, and a refusal returns "" with *count 0.
    HeldLock rowsLock(rt, "facr");
    if (!rowsLock.ok()) return "";
    table::Table& h = header.table();
    const std::string doc = text(h, col::TIP) + text(h, col::NRFAC);
    if (h.deleted() || (headerCounter && num(h, col::NB_UPD) != *headerCounter)) {
      // The same test as for a single row, but rowChangeRefusal is called with a lower-case 'd'
      // for the whole-document delete.
      message = kHeaderChangedNoDelete;
    } else if (std::string refusal = rowChangeRefusal(text(h, col::STARE), 'd'); !refusal.empty()) {
      message = refusal;
    } else {
      // Live records are gathered first, so the journal is opened only when there is something to
      // delete. A document without rows ends with *count 0 and no message.
      std::vector<std::uint32_t> records;
      const int order = rows->order();
      (void)rows->setOrder(1);
      for ((void)rows->seek(Value::chr(doc), table::SeekMode::Soft);
           !rows->eof() && text(*rows, col::TIP) + text(*rows, col::NRFAC) == doc;
           (void)rows->skip(1))
        if (!rows->deleted()) records.push_back(rows->recNo());
      (void)rows->setOrder(order);
      if (!records.empty()) {
        Journal& journal = runJournal(rt);
        std::optional<bool> begun = journal.begin();
        // No answer and a false answer both stop here, before any row is touched.
        if (!begun || !*begun) {
          message = kUnfinished;
        } else {
          const bool done = loggedChange(
              runLog(rt), rundata::logContext(*rows, "facr", kDeleteTitle, doc, 'D'), [&] {
                for (std::uint32_t r : records) {
                  if (!rows->goTo(r).ok()) return false;
                  // Each record goes to the journal before it is deleted, so that a rollback has
                  // it even when the deletion itself fails.
                  journal.write(*rows, "facr", r, 'D');
                  if (!rows->deleteRecord().ok()) return false;
                }
                // One flush for the whole batch; if it fails, the batch counts as failed and is
                // rolled back.
                return rows->flush().ok();
              });
          if (done) {
            // The journal is closed only after the flush succeeded. On the other path *count stays
            // 0, since the rows are meant to go together or not at all.
            journal.end();
            *count = static_cast<int>(records.size());
          } else {
            (void)journal.rollback();
            message = kRowChanged;
          }
        }
      }
    }
  }
  if (!message.empty()) sayError(rt, message);
  return message;
}

void registerInvoiceLineDeletes(Registry& reg) {
  reg.addCallable("FACR_DELETE", [](Runtime& rt, Args&) {
    table::Table* rows = area(rt, "facr");
    table::Table* fac = area(rt, "fac");
    if (!rows || !fac || rows->eof()) return Value::num(0);
    // A frozen document is refused before anything is asked.
    {
      // headerOf moves fac, so its place is restored before the question. The answer can take a
      // while, which is why deleteRows repeats the state check under the lock.
      const std::uint32_t here = fac->recNo();
      const int order = fac->order();
      std::string refusal;
      if (headerOf(*fac, text(*rows, col::TIP), text(*rows, col::NRFAC)))
        refusal = rowChangeRefusal(text(*fac, col::STARE), 'D');
      (void)fac->setOrder(order);
      (void)fac->goTo(here);
      if (!refusal.empty()) {
        sayError(rt, refusal);
        return Value::num(0);
      }
    }
    std::vector<Value> q = {Value::chr("Stergeti ? [D/N] : "), Value::chr("DN"), Value::chr("")};
    std::optional<Value> asked = rundata::callWithRefs(rt, "H_MESQRY", q);
    // The answer comes back through the third argument, q[2]. It is trimmed and upper-cased, so
    // "d" counts as "D"; a failed call, a non-logical or false result, or another letter deletes
    // nothing.
    if (!asked || !asked->isLogical() || !asked->logical() || upperTrimmed(q[2].str()) != "D")
      return Value::num(0);
    int count = 0;
    (void)deleteRows(rt, numVar(rt, "FAC_NB_UPD"), numVar(rt, "FACR_NB_UPD"), &count);
    // May exceed 1 when the type has flag "S" and a group went; 0 covers refusals and failures
    // before the first deletion.
    return Value::num(count);
  });
  reg.addCallable("FACR_DELETEA", [](Runtime& rt, Args&) {
    ui::Toolkit* tk = ui::uiOf(rt);
    if (!tk || !area(rt, "fac")) return Value::num(0);
    ui::WindowRef q =
        ui::newOptions(*tk, "OE", std::nullopt, std::nullopt, "Stergere toate", Value::chr("ERROR"),
                       {"Stergeti toate randurile documentului de iesire ?"},
                       {" Stergere toate ", " Abandon "}, 2);
    const Value chosen = tk->popupWindow(q);
    // Only a confirmed window with choice 1 goes on; closing it otherwise returns 0 before any
    // lock is taken.
    if (!chosen.isLogical() || !chosen.logical() || ui::optionsChoice(*q) != 1)
      return Value::num(0);
    int count = 0;
    (void)deleteAllRows(rt, numVar(rt, "FAC_NB_UPD"), &count);
    return Value::num(count);
  });
}

}  // namespace qv::invoicing
