// The saves of a receipt that another workstation may race. See
// receipt_records.h.
//
// Layer: stock.
#include "stock/receipt_records.h"

#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"
#include "stock/texts.h"

namespace qv::stock {
namespace {

// The receipt's record lock, taken with the waiting rule and given back
// unless the caller held it already; the selected area comes back.
class ReceiptLock {
 public:
  explicit ReceiptLock(Runtime& rt) : rt_(rt) {
    auto& areas = coreState(rt).areas;
    const int caller = areas.current();
    tran_ = area(rt, "tran");
    if (tran_ && !tran_->eof()) {
      recno_ = tran_->recNo();
      had_ = tran_->isLocked(recno_) || tran_->fileLocked();
      areas.select(areas.areaOf("tran"));
      ok_ = had_ || h_RecLock(rt);
      areas.select(caller);
      (void)tran_->goTo(recno_);  // read again under the lock
    }
  }
  ~ReceiptLock() {
    if (ok_ && !had_) {
      (void)tran_->flush();
      (void)tran_->unlockRecord(recno_);
    }
  }
  bool ok() const { return ok_; }
  table::Table& tran() { return *tran_; }

 private:
  Runtime& rt_;
  table::Table* tran_ = nullptr;
  std::uint32_t recno_ = 0;
  bool had_ = false, ok_ = false;
};

OpContext contextOf(table::Table& t, const char* alias, const std::string& key, char oper) {
  OpContext ctx;
  ctx.oper = oper;
  ctx.table = &t;
  ctx.alias = alias;
  ctx.title = alias;
  ctx.key = [key] { return key; };
  return ctx;
}

bool hasLots(Runtime& rt, const std::string& number) {
  table::Table* lots = area(rt, "lotm");
  if (!lots) return false;
  const int order = lots->order();
  (void)lots->setOrder(4);
  bool any = false;
  for ((void)lots->seek(Value::chr(number), table::SeekMode::Soft);
       !lots->eof() && text(*lots, "NRTRAN") == number; (void)lots->skip(1))
    if (!lots->deleted()) any = true;
  (void)lots->setOrder(order);
  return any;
}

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

}  // namespace

std::string deleteReceipt(Runtime& rt, double formCounter, bool* deleted) {
  *deleted = false;
  std::vector<std::string> opened;
  std::vector<std::string> tables = {"lotm"};
  if (catalogued(rt, "inc")) tables.push_back("inc");
  if (!openTables(rt, tables, &opened)) return "";
  std::string message;
  {
    ReceiptLock lock(rt);
    if (!lock.ok()) {
      closeTables(rt, opened);
      return "";
    }
    table::Table& t = lock.tran();
    const std::string number = text(t, "NRTRAN");
    if (t.deleted() || num(t, "NB_UPD") != formCounter)
      message = msg::kDeleteStale;
    else if (text(t, "STARE").find('V') != std::string::npos)
      message = msg::kValidatedNoDelete;
    else if (hasLots(rt, number))
      message = msg::kHasLots;
    else if (inCash(rt, number))
      message = msg::kInCash;
    else
      *deleted = loggedChange(runLog(rt), contextOf(t, "tran", number, 'D'),
                              [&] { return t.deleteRecord().ok(); });
  }
  closeTables(rt, opened);
  if (!message.empty()) sayError(rt, message);
  return message;
}

std::string appendLot(Runtime& rt, double formCounter,
                      const std::vector<std::pair<std::string, Value>>& fields, bool* added) {
  *added = false;
  table::Table* lots = area(rt, "lotm");
  if (!lots) return "";
  std::string message;
  {
    ReceiptLock lock(rt);
    if (!lock.ok()) return "";
    table::Table& t = lock.tran();
    const std::string number = text(t, "NRTRAN");
    if (t.deleted() || num(t, "NB_UPD") != formCounter) {
      message = msg::kAddStale;
    } else {
      auto& areas = coreState(rt).areas;
      const int caller = areas.current();
      *added = loggedChange(runLog(rt), contextOf(*lots, "lotm", number, 'A'), [&] {
        areas.select(areas.areaOf("lotm"));
        const bool appended = h_AddRec(rt);
        areas.select(caller);
        if (!appended) return false;
        const std::uint32_t mine = lots->recNo();
        bool ok = put(*lots, "NRTRAN", Value::chr(number));
        for (const auto& [f, v] : fields) ok = ok && put(*lots, f, v);
        ok = ok && lots->flush().ok();
        // Another live lot with the same key: this one goes again.
        const std::string key = text(*lots, "NRTRAN") + text(*lots, "CODMAT") + text(*lots, "GEST");
        const int order = lots->order();
        (void)lots->setOrder(1);
        bool twin = false;
        for ((void)lots->seek(Value::chr(key), table::SeekMode::Soft);
             !lots->eof() &&
             text(*lots, "NRTRAN") + text(*lots, "CODMAT") + text(*lots, "GEST") == key;
             (void)lots->skip(1))
          if (lots->recNo() != mine && !lots->deleted()) twin = true;
        (void)lots->setOrder(order);
        (void)lots->goTo(mine);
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

}  // namespace qv::stock
