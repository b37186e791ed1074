// The saves of a receipt that another workstation may race. See
// receipt_records.h.
//
// Layer: stock.
#include "stock/receipt_records.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/buffer.h"
#include "platform/value/text.h"
#include "stock/held_lock.h"
#include "stock/receipt_data.h"
#include "stock/texts.h"

namespace qv::stock {
namespace {

// The key is captured by value, so the callback stays valid after the caller's string is gone. The
// table is held by pointer and must outlive the context. The letters used here are A for append, E
// for edit and D for delete.
OpContext contextOf(table::Table& t, const char* alias, const std::string& key, char oper) {
  OpContext ctx;
  ctx.oper = oper;
  ctx.table = &t;
  ctx.alias = alias;
  ctx.title = alias;
  ctx.key = [key] { return key; };
  return ctx;
}

// Without an open lotm the answer is no, so callers that depend on it open the table first.
bool hasLots(Runtime& rt, const std::string& number) {
  table::Table* lots = area(rt, "lotm");
  return lots && !receiptLots(*lots, number).empty();
}

// Looks for the receipt number followed by each creditor letter on order 3: receipt 240003 is
// sought as 240003F, 240003V and 240003C. One hit is enough, and a register that is not open
// counts as no hit.
bool inCash(Runtime& rt, const std::string& number) {
  table::Table* inc = area(rt, "inc");
  if (!inc) return false;
  const int order = inc->order();
  (void)inc->setOrder(3);
  bool any = false;
  for (const char* part : {"F", "V", "C"})
    if (inc->seek(Value::chr(number + part), table::SeekMode::Exact).ok() && inc->found())
      any = true;
  (void)inc->setOrder(order);
  return any;
}

using entity::nextCounter;

// Whether an exit line (facr order 2: item + warehouse + receipt) refers to
// the lot on the current lotm record; false without the invoice lines.
bool usedByExits(Runtime& rt, table::Table& lot) {
  // Leaves facr on its former order but not on its former record.
  table::Table* lines = area(rt, "facr");
  if (!lines) return false;
  const int order = lines->order();
  (void)lines->setOrder(2);
  // Joined in the order of the index key, item, warehouse, receipt; another sequence would find
  // nothing.
  const std::string key = text(lot, col::CODMAT) + text(lot, col::GEST) + text(lot, col::NRTRAN);
  bool used = false;
  for ((void)lines->seek(Value::chr(key), table::SeekMode::Soft); !lines->eof() && !used;
       (void)lines->skip(1)) {
    std::string k;
    // The soft seek may land on a greater key, and the walk may run past the group; the prefix
    // test stops both. Deleted lines inside the group are passed over, so two deleted lines
    // followed by a live one still give true.
    if (!lines->orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) break;
    used = !lines->deleted();
  }
  (void)lines->setOrder(order);
  return used;
}

// Why the receipt on t may not go ("" when it may): validated, with lots,
// or named by the cash register (lotm, and inc when catalogued, open).
std::string deleteRefusal(Runtime& rt, table::Table& t) {
  // The state is tested first because it needs no other table; the first reason found is the one
  // reported.
  const std::string number = text(t, col::NRTRAN);
  if (text(t, col::STARE).find('V') != std::string::npos) return msg::kValidatedNoDelete;
  if (hasLots(rt, number)) return msg::kHasLots;
  if (inCash(rt, number)) return msg::kInCash;
  return "";
}

}  // namespace

// Asks ahead of the delete and takes no lock, so the answer can be out of date by the time the
// user confirms; deleteReceipt makes the same checks again under its lock. An empty text also
// comes back when there is no current receipt or the tables do not open.
std::string receiptDeleteRefusal(Runtime& rt) {
  table::Table* t = area(rt, "tran");
  if (!t || t->eof()) return "";
  std::vector<std::string> opened;
  std::vector<std::string> tables = {"lotm"};
  if (catalogued(rt, "inc")) tables.push_back("inc");
  if (!openTables(rt, tables, &opened)) return "";
  const std::string message = deleteRefusal(rt, *t);
  closeTables(rt, opened);
  return message;
}

// An empty result does not mean success: it is also returned when a table or the lock is not
// obtained. Callers must look at *deleted.
std::string deleteReceipt(Runtime& rt, double formCounter, bool* deleted) {
  *deleted = false;
  std::vector<std::string> opened;
  std::vector<std::string> tables = {"lotm"};
  if (catalogued(rt, "inc")) tables.push_back("inc");
  if (!openTables(rt, tables, &opened)) return "";
  std::string message;
  {
    // The inner block ends the lock before the message is shown, so the receipt is not held while
    // the user reads it.
    HeldLock lock(rt, "tran", kCurrentRecord);
    if (!lock.ok()) {
      closeTables(rt, opened);
      return "";
    }
    table::Table& t = lock.table();
    const std::string number = text(t, col::NRTRAN);
    // The counter is compared only once the lock is held. A form loaded with NB_UPD 4 that now
    // finds 5 was overtaken by another save and is refused as stale.
    if (t.deleted() || num(t, col::NB_UPD) != formCounter)
      message = msg::kDeleteStale;
    else
      message = deleteRefusal(rt, t);
    if (message.empty())
      *deleted = loggedChange(runLog(rt), contextOf(t, "tran", number, 'D'),
                              [&] { return t.deleteRecord().ok(); });
  }
  closeTables(rt, opened);
  if (!message.empty()) sayError(rt, message);
  return message;
}

// Adds a lot under a lock on its receipt, so the receipt cannot be changed or deleted halfway. The
// row is written first and then checked for a twin. As in deleteReceipt, an empty text alone does
// not prove success; *added does.
std::string appendLot(Runtime& rt, double formCounter,
                      const std::vector<std::pair<std::string, Value>>& fields, bool* added) {
  *added = false;
  table::Table* lots = area(rt, "lotm");
  if (!lots) return "";
  std::string message;
  {
    HeldLock lock(rt, "tran", kCurrentRecord);
    if (!lock.ok()) return "";
    table::Table& t = lock.table();
    const std::string number = text(t, col::NRTRAN);
    if (t.deleted() || num(t, col::NB_UPD) != formCounter) {
      message = msg::kAddStale;
    } else {
      auto& areas = coreState(rt).areas;
      // h_AddRec works on the selected area, so lotm is selected just for that call and the
      // caller's area comes back before the result is tested, also on failure.
      const int caller = areas.current();
      *added = loggedChange(runLog(rt), contextOf(*lots, "lotm", number, 'A'), [&] {
        areas.select(areas.areaOf("lotm"));
        const bool appended = h_AddRec(rt);
        areas.select(caller);
        if (!appended) return false;
        // Remembered because the search for a twin moves lotm; the new row is needed again for the
        // delete and the unlock.
        const std::uint32_t mine = lots->recNo();
        // The number comes from the locked receipt and is written before the form's fields. After
        // the first failed put the rest are not tried.
        bool ok = put(*lots, col::NRTRAN, Value::chr(number));
        for (const auto& [f, v] : fields) ok = ok && put(*lots, f, v);
        // Flushed before the search, so that other workstations can see this row too.
        ok = ok && lots->flush().ok();
        // Another live lot with the same key: this one goes again.
        const std::string key =
            text(*lots, col::NRTRAN) + text(*lots, col::CODMAT) + text(*lots, col::GEST);
        const int order = lots->order();
        (void)lots->setOrder(1);
        bool twin = false;
        // Walks the whole group of equal receipt, item and warehouse, because the new row is
        // itself in it and deleted rows may be as well; only another live row counts as a twin.
        for ((void)lots->seek(Value::chr(key), table::SeekMode::Soft);
             !lots->eof() &&
             text(*lots, col::NRTRAN) + text(*lots, col::CODMAT) + text(*lots, col::GEST) == key;
             (void)lots->skip(1))
          if (lots->recNo() != mine && !lots->deleted()) twin = true;
        (void)lots->setOrder(order);
        (void)lots->goTo(mine);
        // A failed write takes the same way out as a twin, so no half-filled lot stays behind. The
        // false result tells loggedChange that nothing was added.
        if (twin || !ok) {
          (void)lots->deleteRecord();
          message = msg::kAddStale;
          ok = false;
        }
        (void)lots->unlockRecord(mine);
        return ok;
      });
    }
  }
  if (!message.empty()) sayError(rt, message);
  return message;
}

// With receiptCounter the receipt is locked and compared as well; without it only the lot is, and
// tran is left alone.
std::string editLot(Runtime& rt, std::optional<double> receiptCounter, double lotCounter,
                    const std::vector<std::pair<std::string, Value>>& fields, bool* saved) {
  *saved = false;
  table::Table* lots = area(rt, "lotm");
  if (!lots || lots->eof()) return "";
  std::string message;
  {
    // Declared outside the if so that the receipt's lock lasts until the lot is written. The
    // receipt is locked before the lot here, in deleteLot and in deleteAllLots; keep that order,
    // or two workstations could each hold what the other waits for.
    std::optional<HeldLock> receipt;
    if (receiptCounter) {
      receipt.emplace(rt, "tran", kCurrentRecord);
      if (!receipt->ok()) return "";
    }
    HeldLock lock(rt, "lotm", kCurrentRecord);
    if (!lock.ok()) return "";
    table::Table& lot = lock.table();
    const bool receiptChanged = receipt && (receipt->table().deleted() ||
                                            num(receipt->table(), col::NB_UPD) != *receiptCounter);
    if (receiptChanged || lot.deleted() || num(lot, col::NB_UPD) != lotCounter) {
      message = msg::kEditStale;
    } else {
      // Built before the fields are written, so the log names the lot as it was even when the edit
      // changes its item or warehouse.
      const std::string key =
          text(lot, col::NRTRAN) + text(lot, col::CODMAT) + text(lot, col::GEST);
      *saved = loggedChange(runLog(rt), contextOf(lot, "lotm", key, 'E'), [&] {
        bool ok = true;
        // A counter among the form's fields is ignored: it would be the old value, and the next
        // line derives the new one from the stored record. Other forms holding the old counter are
        // then refused.
        for (const auto& [f, v] : fields)
          if (f != col::NB_UPD) ok = ok && put(lot, f, v);
        ok = ok && put(lot, col::NB_UPD, Value::num(nextCounter(num(lot, col::NB_UPD))));
        return ok && lot.flush().ok();
      });
    }
  }
  if (!message.empty()) sayError(rt, message);
  return message;
}

std::string deleteLot(Runtime& rt, double receiptCounter, double lotCounter, bool* deleted) {
  *deleted = false;
  table::Table* lots = area(rt, "lotm");
  if (!lots || lots->eof()) return "";
  std::vector<std::string> opened;
  // A catalogued facr that does not open stops the delete, because usedByExits would otherwise
  // answer no for want of the table.
  if (catalogued(rt, "facr") && !openTables(rt, {"facr"}, &opened)) return "";
  std::string message;
  {
    HeldLock receipt(rt, "tran", kCurrentRecord);
    if (!receipt.ok()) {
      closeTables(rt, opened);
      return "";
    }
    table::Table& t = receipt.table();
    if (t.deleted() || num(t, col::NB_UPD) != receiptCounter) {
      message = msg::kDeleteNotAllowed;
    } else if (!trimBlanks(text(t, col::STARE)).empty()) {
      message = msg::kValidatedNoDelete;
    } else {
      // The lot is locked only after the receipt has passed its checks; its own counter and the
      // exit lines are then tested on the locked record.
      HeldLock lock(rt, "lotm", kCurrentRecord);
      if (!lock.ok()) {
        closeTables(rt, opened);
        return "";
      }
      table::Table& lot = lock.table();
      const std::string key =
          text(lot, col::NRTRAN) + text(lot, col::CODMAT) + text(lot, col::GEST);
      if (lot.deleted() || num(lot, col::NB_UPD) != lotCounter)
        message = msg::kDeleteStale;
      else if (usedByExits(rt, lot))
        message = msg::kLotInExits;
      else
        *deleted = loggedChange(runLog(rt), contextOf(lot, "lotm", key, 'D'),
                                [&] { return lot.deleteRecord().ok(); });
    }
  }
  closeTables(rt, opened);
  if (!message.empty()) sayError(rt, message);
  return message;
}

// Deletes the lots of a receipt all together or not at all. The locks and refusals come first,
// then the journaled deletes. *count stays 0 on a refusal, a failure or a receipt without lots,
// and the last two give no message.
std::string deleteAllLots(Runtime& rt, double receiptCounter, int* count) {
  *count = 0;
  table::Table* lots = area(rt, "lotm");
  if (!lots) return "";
  std::vector<std::string> opened;
  if (catalogued(rt, "facr") && !openTables(rt, {"facr"}, &opened)) return "";
  std::string message;
  {
    std::optional<HeldLock> exits;
    // Held on the whole of facr, so that no exit line can be added for a lot between the check and
    // the delete. It is skipped when facr is not open.
    if (area(rt, "facr")) exits.emplace(rt, "facr");
    if (exits && !exits->ok()) {
      closeTables(rt, opened);
      return "";
    }
    HeldLock receipt(rt, "tran", kCurrentRecord);
    if (!receipt.ok()) {
      closeTables(rt, opened);
      return "";
    }
    // The whole table is locked, not single records, since the delete runs over many lots.
    HeldLock lotsLock(rt, "lotm");
    if (!lotsLock.ok()) {
      closeTables(rt, opened);
      return "";
    }
    table::Table& t = receipt.table();
    const std::string number = text(t, col::NRTRAN);
    // Read after the locks are held, so the list cannot miss a lot added just before.
    const std::vector<std::uint32_t> records = receiptLots(*lots, number);
    if (t.deleted() || num(t, col::NB_UPD) != receiptCounter) {
      message = msg::kDeleteNotAllowed;
    } else if (!trimBlanks(text(t, col::STARE)).empty()) {
      message = msg::kValidatedNoDelete;
    } else {
      // One lot in use refuses the whole delete; the check ends before the first row is touched.
      for (std::uint32_t r : records)
        if (lots->goTo(r).ok() && usedByExits(rt, *lots)) message = msg::kLotInExits;
    }
    if (message.empty() && !records.empty()) {
      Journal& journal = runJournal(rt);
      std::optional<bool> begun = journal.begin();
      // No value and false are treated alike: without a journal begun there would be no way back,
      // so nothing is deleted.
      if (!begun || !*begun) {
        message = msg::kUnfinishedDelete;
      } else {
        const bool done = loggedChange(runLog(rt), contextOf(*lots, "lotm", number, 'D'), [&] {
          for (std::uint32_t r : records) {
            if (!lots->goTo(r).ok()) return false;
            // Each row is journaled before it is deleted, so a failure at the third lot leaves the
            // first two recorded for the rollback.
            journal.write(*lots, "lotm", r, 'D');
            if (!lots->deleteRecord().ok()) return false;
          }
          return lots->flush().ok();
        });
        // The journal ends only after all deletes and the flush have succeeded; ending it earlier
        // would give up the way back while rows could still fail.
        if (done) {
          journal.end();
          *count = static_cast<int>(records.size());
        } else {
          (void)journal.rollback();
        }
      }
    }
  }
  closeTables(rt, opened);
  if (!message.empty()) sayError(rt, message);
  return message;
}

}  // namespace qv::stock
