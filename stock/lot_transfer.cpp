// The transfer of a stock lot to another warehouse. See lot_transfer.h.
//
// Layer: stock.
#include "stock/lot_transfer.h"

#include <vector>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/shutdown.h"
#include "entity/record/buffer.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/held_lock.h"
#include "stock/lot_texts.h"
#include "stock/receipt_data.h"

namespace qv::stock {
namespace {

using entity::nextCounter;

// The live lot of a key (order 1), its record number or 0; the table's
// order and record come back.
std::uint32_t findLot(table::Table& lots, const std::string& key) {
  const int order = lots.order();
  const std::uint32_t at = lots.recNo();
  (void)lots.setOrder(1);
  std::uint32_t found = 0;
  // The soft seek stops at the first record not below the key, and several records may share it.
  // Deleted ones are stepped over until a live one is found or the key changes.
  for ((void)lots.seek(Value::chr(key), table::SeekMode::Soft);
       !lots.eof() &&
       text(lots, col::NRTRAN) + text(lots, col::CODMAT) + text(lots, col::GEST) == key;
       (void)lots.skip(1))
    if (!lots.deleted()) {
      found = lots.recNo();
      break;
    }
  (void)lots.setOrder(order);
  (void)lots.goTo(at);
  return found;
}

// The financial stock account of a warehouse and group, nullopt when none
// applies; every account is taken as found when the account functions are
// not part of the program.
std::optional<std::string> stockAccount(Runtime& rt, const std::string& warehouse,
                                        const std::string& group) {
  std::vector<Value> a = {Value::chr(warehouse), Value::chr(group)};
  // The call takes eleven arguments by reference; the account comes back in the fourth, so the
  // list must be at full length before the call.
  a.resize(11);
  std::optional<Value> found = callWithRefs(rt, "CNTS_GETCONT", a);
  // Without the function both warehouses get the same empty account, so chooseTarget finds them
  // equal and the transfer may go on.
  if (!found) return std::string();
  if (!found->isLogical() || !found->logical()) return std::nullopt;
  return a[3].isText() ? a[3].str() : std::string();
}

}  // namespace

double SourceLot::stock() const {
  // Rounding to the three decimals of a quantity removes the binary residue: 0.3 - 0.1 would
  // otherwise be slightly below 0.2.
  return roundDecimal(in - out, 3);
}

std::optional<LotTransfer> LotTransfer::fromCurrent(Runtime& rt) {
  table::Table* lots = area(rt, "lotm");
  if (!lots || lots->eof() || lots->deleted()) return std::nullopt;
  LotTransfer t(rt);
  t.src_.recno = lots->recNo();
  t.src_.nrtran = text(*lots, col::NRTRAN);
  t.src_.codmat = text(*lots, col::CODMAT);
  t.src_.gest = text(*lots, col::GEST);
  t.src_.group = text(*lots, col::GRUPA);
  t.src_.in = num(*lots, col::STOCI);
  t.src_.out = num(*lots, col::IESIRI);
  // The update counter is kept so that save() can tell whether the lot was changed after it was
  // chosen.
  t.src_.counter = num(*lots, col::NB_UPD);
  return t;
}

std::string LotTransfer::chooseTarget(const std::string& warehouse) {
  Runtime& rt = *rt_;
  // Padded to the four characters of the stored code, so that it can be compared and joined into a
  // lot key as it is.
  target_ = padRight(trimBlanks(warehouse), 4);
  // What belonged to an earlier choice is cleared before the first check, so a refused warehouse
  // leaves no target lot or quantity behind.
  targetRecno_ = 0;
  targetIn_ = targetCounter_ = 0;
  qty_ = 0;
  table::Table* gest = area(rt, "gest");
  bool exists = false;
  if (gest && !trimBlanks(target_).empty()) {
    const int order = gest->order();
    (void)gest->setOrder(1);
    exists = gest->seek(Value::chr(target_), table::SeekMode::Exact).ok() && gest->found() &&
             !gest->deleted();
    (void)gest->setOrder(order);
  }
  if (!exists) return lotmsg::kNoWarehouse;
  if (target_ == padRight(src_.gest, 4)) return lotmsg::kSameWarehouse;
  const std::optional<std::string> from = stockAccount(rt, src_.gest, src_.group);
  const std::optional<std::string> to = stockAccount(rt, target_, src_.group);
  // The goods must stay on the same financial account; a warehouse without one refuses the
  // transfer just as two different accounts do.
  if (!from || !to || *from != *to) return lotmsg::kOtherAccounts;
  table::Table& lots = *area(rt, "lotm");
  // The same receipt and item in the new warehouse: record 0 means that save() will append a lot,
  // another number that it will add to that lot.
  targetRecno_ = findLot(lots, src_.nrtran + src_.codmat + target_);
  if (targetRecno_) {
    const std::uint32_t at = lots.recNo();
    (void)lots.goTo(targetRecno_);
    targetIn_ = num(lots, col::STOCI);
    targetCounter_ = num(lots, col::NB_UPD);
    (void)lots.goTo(at);
  }
  return "";
}

bool LotTransfer::exitsReferTo() const {
  table::Table* exits = area(*rt_, "facr");
  if (!exits) return false;
  const int order = exits->order();
  (void)exits->setOrder(2);
  // The exits' order begins with item and warehouse, unlike the lot key, which begins with the
  // receipt.
  const std::string key = src_.codmat + src_.gest + src_.nrtran;
  bool any = false;
  for ((void)exits->seek(Value::chr(key), table::SeekMode::Soft);
       !any && !exits->eof() &&
       text(*exits, col::CODMAT) + text(*exits, col::GEST) + text(*exits, col::NRTRAN) == key;
       (void)exits->skip(1))
    any = !exits->deleted();
  (void)exits->setOrder(order);
  return any;
}

// Called with the quantities read at the start when the user chooses, and again by save() with
// those read under the locks. An empty text means accepted.
std::string LotTransfer::quantityRefusal(double in, double out, bool checkExits) const {
  if (qty_ <= 0) return lotmsg::kBadQuantity;
  if (in == 0) return "";  // an open lot: no upper bound
  // With 10 in and 4 out, 6 are free: 6 passes and 7 is too much.
  const double free = roundDecimal(in - out, 3);
  if (qty_ > free) return lotmsg::kTooMuch;
  // The whole of a lot without exits: the lot goes, unless an exit line
  // refers to it (a quantity in of 0 would make it an open lot).
  if (qty_ == free && out == 0 && checkExits && exitsReferTo()) return lotmsg::kTooMuch;
  return "";
}

std::string LotTransfer::chooseQuantity(double quantity) {
  // Rounded before the check, so 0.0004 becomes 0 and is refused as a wrong quantity.
  qty_ = roundDecimal(quantity, 3);
  return quantityRefusal(src_.in, src_.out, true);
}

double LotTransfer::sourceInAfter() const {
  // An open lot has a quantity in of 0 and keeps it; subtracting would make it negative.
  return src_.in == 0 ? 0 : roundDecimal(src_.in - qty_, 3);
}

double LotTransfer::targetInAfter() const {
  return roundDecimal(targetIn_ + qty_, 3);
}

bool LotTransfer::save() {
  Runtime& rt = *rt_;
  table::Table* lotsP = area(rt, "lotm");
  table::Table* tranP = area(rt, "tran");
  if (!lotsP) return false;
  table::Table& lots = *lotsP;
  // Puts the lot table back on the source before giving up, as the checks below may have moved it.
  auto refuse = [&](const std::string& message) {
    sayError(rt, message);
    (void)lots.goTo(src_.recno);
    return false;
  };
  // 4. The receipt, record-locked; the lot file locked.
  std::uint32_t tranRecno = 0;
  if (tranP) {
    const int order = tranP->order();
    (void)tranP->setOrder(1);
    if (tranP->seek(Value::chr(src_.nrtran), table::SeekMode::Exact).ok() && tranP->found() &&
        !tranP->deleted())
      tranRecno = tranP->recNo();
    (void)tranP->setOrder(order);
  }
  if (!tranRecno) return refuse(src_.nrtran + lotmsg::kNoReceiptSuffix);
  // The locks are local objects held until save() returns, so the checks, the writes and a
  // rollback all happen under them.
  HeldLock receipt(rt, "tran", tranRecno);
  if (!receipt.ok()) return false;
  HeldLock lotFile(rt, "lotm");
  if (!lotFile.ok()) return false;
  (void)tranP->goTo(tranRecno);
  // The receipt was found before it was locked and could have been deleted in between.
  if (tranP->deleted()) return refuse(src_.nrtran + lotmsg::kNoReceiptSuffix);
  // Read again under the locks: the source as it was, the target as chosen.
  (void)lots.goTo(src_.recno);
  // The counter shows an edit of the lot; the key is compared too, since the record number alone
  // does not prove it is still the same lot.
  if (lots.eof() || lots.deleted() || num(lots, col::NB_UPD) != src_.counter ||
      text(lots, col::NRTRAN) + text(lots, col::CODMAT) + text(lots, col::GEST) !=
          src_.nrtran + src_.codmat + src_.gest)
    return refuse(lotmsg::kTransferStale);
  const double in = num(lots, col::STOCI), out = num(lots, col::IESIRI);
  // With 10 in, none out and 10 moved the source record goes. With 10 in, 4 out and 6 moved it
  // stays with a quantity in of 4, which its exits need.
  const bool whole = in != 0 && out == 0 && roundDecimal(in - qty_, 3) == 0;
  // The exit lines stay as they are while a whole lot goes.
  std::optional<HeldLock> exitsFile;
  if (whole && area(rt, "facr")) {
    exitsFile.emplace(rt, "facr");
    if (!exitsFile->ok()) return false;
  }
  // This check follows the lock on the exits, so that no line can be added between the search for
  // one and the deletion of the lot.
  if (std::string why = quantityRefusal(in, out, true); !why.empty()) return refuse(why);
  const std::uint32_t now = findLot(lots, src_.nrtran + src_.codmat + target_);
  // Covers a target lot that appeared since the choice (0 before, a number now) as well as one
  // that went away or was replaced.
  if (now != targetRecno_) return refuse(lotmsg::kTransferStale);
  if (now) {
    (void)lots.goTo(now);
    const bool same = num(lots, col::NB_UPD) == targetCounter_;
    (void)lots.goTo(src_.recno);
    if (!same) return refuse(lotmsg::kTransferStale);
  }
  // The log's opening record before the transaction begins.
  OpLog& log = runLog(rt);
  OpContext ctx;
  ctx.oper = targetRecno_ ? 'E' : 'A';
  ctx.table = &lots;
  ctx.alias = "lotm";
  ctx.title = "Loturi de intrare/stoc";
  const std::string key = src_.nrtran + src_.codmat + src_.gest;
  ctx.key = [key] { return key; };
  // The log is locked just for the writing of a record and released before the transaction, then
  // locked again for the closing one.
  if (!log.lock(ctx)) return refuse(lotmsg::kTransferLogRefused);
  const bool opened = log.log('<', ctx, std::nullopt, lotmsg::kLogTransfer);
  log.unlock();
  if (!opened) return refuse(lotmsg::kTransferLogRefused);
  auto closeLog = [&] {
    if (log.lock(ctx, true)) {
      (void)log.log('>', ctx);
      log.unlock();
    }
  };
  // 5. The transaction.
  Journal& journal = runJournal(rt);
  std::optional<bool> begun = journal.begin();
  // No value and false are treated alike. Nothing has been written to the tables yet, so it is
  // enough to close the log entry.
  if (!begun || !*begun) {
    closeLog();
    return refuse(lotmsg::kTransferUnfinished);
  }
  auto rollback = [&] {
    // A failed rollback leaves the tables in an unknown state, so they are closed and the program
    // ends instead of going on with them.
    std::optional<bool> undone = journal.rollback();
    if (undone && *undone) return;
    closeTables(rt, {"tran", "lotm", "facr"});
    h_End(rt, 1, std::string(lotmsg::kRestoreFailed));
  };
  auto fails = [&](std::string_view step) { return fail_ && fail_(step); };
  // Stops with false at the first write that fails and undoes nothing itself: the code after it
  // ends the journal or rolls back.
  auto apply = [&]() -> bool {
    // 6. The receipt's warehouse: its lots now lie in several.
    table::Table& tran = *tranP;
    (void)tran.goTo(tranRecno);
    if (!trimBlanks(text(tran, col::GEST)).empty()) {
      // The journal gets the record before the first put, while it still holds the values a
      // rollback must restore.
      journal.write(tran, "tran", tranRecno, 'E');
      if (fails("receipt") || !put(tran, col::GEST, Value::chr("")) ||
          !put(tran, col::NB_UPD, Value::num(nextCounter(num(tran, col::NB_UPD)))) ||
          !tran.flush().ok())
        return false;
    }
    // 7. The source lot.
    (void)lots.goTo(src_.recno);
    // The fields are copied before the source is changed or deleted. A new target lot starts from
    // this copy, because appending moves the table off the source.
    std::vector<Value> copy;
    for (int i = 1; i <= lots.fieldCount(); ++i) copy.push_back(lots.get(i));
    if (fails("source")) return false;
    if (whole) {
      journal.write(lots, "lotm", src_.recno, 'D');
      if (!lots.deleteRecord().ok() || !lots.flush().ok()) return false;
    } else {
      journal.write(lots, "lotm", src_.recno, 'E');
      if (!put(lots, col::STOCI, Value::num(in == 0 ? 0 : roundDecimal(in - qty_, 3))) ||
          !put(lots, col::NB_UPD, Value::num(nextCounter(num(lots, col::NB_UPD)))) ||
          !lots.flush().ok())
        return false;
    }
    // 8. The target lot.
    if (fails("target")) return false;
    if (targetRecno_) {
      (void)lots.goTo(targetRecno_);
      journal.write(lots, "lotm", targetRecno_, 'E');
      // Adds to the quantity stored now, which the counter check above has shown to be unchanged
      // since the choice.
      return put(lots, col::STOCI, Value::num(roundDecimal(num(lots, col::STOCI) + qty_, 3))) &&
             put(lots, col::NB_UPD, Value::num(nextCounter(num(lots, col::NB_UPD)))) &&
             lots.flush().ok();
    }
    if (!journal.appendRecord(lots, "lotm").ok()) return false;
    bool ok = true;
    for (int i = 1; i <= lots.fieldCount() && ok; ++i) ok = lots.put(i, copy[i - 1]).ok();
    // The copy carried the source's own values, so the warehouse, the quantity, the exits, CIST
    // and the counter are replaced to give the new lot a fresh start.
    return ok && put(lots, col::GEST, Value::chr(target_)) &&
           put(lots, col::STOCI, Value::num(qty_)) && put(lots, col::IESIRI, Value::num(0)) &&
           put(lots, col::CIST, Value::num(0)) && put(lots, col::NB_UPD, Value::num(0)) &&
           lots.flush().ok();
  };
  bool done = false;
  try {
    done = apply();
  } catch (...) {
    // An exception is undone like a failed write and the log entry closed, before it is passed on
    // to the caller.
    rollback();
    closeLog();
    throw;
  }
  if (done)
    journal.end();
  else
    rollback();
  // 9. The closing record; the locks go back as the save ends.
  closeLog();
  // After a whole transfer the source record is deleted, so the table is left on the lot that
  // received it; otherwise it stays on the source.
  const std::uint32_t onto = findLot(lots, src_.nrtran + src_.codmat + target_);
  (void)lots.goTo(whole ? onto : src_.recno);
  if (!done) return refuse(lotmsg::kTransferWriteFailed);
  return true;
}

}  // namespace qv::stock
