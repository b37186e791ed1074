// The saves of an invoice header. See invoice_records.h.
//
// Layer: invoicing.
#include "invoicing/invoice_records.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/number_text.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_numbering.h"
#include "invoicing/invoice_rules.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

table::Table* tableOf(Runtime& rt, const char* alias) {
  auto& areas = coreState(rt).areas;
  const int a = areas.areaOf(alias);
  return a ? areas.table(a) : nullptr;
}

std::string field(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? t.get(p).str() : std::string();
}

// Whether a live row other than `self` has a key beginning with `key` in
// the order; the table's order and record come back.
bool heldElsewhere(table::Table& t, int order, const std::string& key, std::uint32_t self) {
  const int was = t.order();
  const std::uint32_t at = t.eof() ? 0 : t.recNo();
  (void)t.setOrder(order);
  bool hit = false;
  for ((void)t.seek(Value::chr(key), table::SeekMode::Soft); !t.eof() && !hit; (void)t.skip(1)) {
    std::string k;
    if (!t.orderKey(&k).ok() || k.compare(0, key.size(), key) != 0) break;
    hit = t.recNo() != self && !t.deleted();
  }
  (void)t.setOrder(was);
  if (at) (void)t.goTo(at);
  return hit;
}

std::string number(Runtime& rt) {
  return padRight(bufferText(rt, col::NRFAC), 6);
}

// The uniqueness of a new header (under the file lock).
bool keyTaken(Runtime& rt, table::Table& t, std::uint32_t self) {
  return headerClash(rt, t, self) != HeaderClash::None;
}

// The delete's checks over a state, a special-regime number and the rows.
std::string refusalOf(Runtime& rt, const std::string& state, const std::string& nrrs,
                      std::uint32_t self) {
  if (hasLetter(state, 'V') || hasLetter(state, 'P')) return delete_text::kValidatedNoDelete;
  table::Table* fac = tableOf(rt, "fac");
  const std::string whole = padRight(nrrs, kSeriesWidth + kSpecialWidth);
  const std::string special = rtrimBlanks(whole.substr(kSeriesWidth));
  if (fac && !trimBlanks(special).empty()) {
    const std::string next =
        whole.substr(0, kSeriesWidth) + padRight(h_IncNrDoc(special), kSpecialWidth);
    if (heldElsewhere(*fac, 6, next, self)) return delete_text::kNotLastSpecial;
  }
  table::Table* rows = tableOf(rt, "facr");
  if (rows && heldElsewhere(*rows, 1, padRight(bufferText(rt, col::TIP), 5) + number(rt), 0))
    return delete_text::kHasRows;
  return "";
}

}  // namespace

HeaderClash headerClash(Runtime& rt, table::Table& t, std::uint32_t self) {
  const std::string journal = padRight(bufferText(rt, col::NRJUR), 5);
  if (heldElsewhere(t, 1, padRight(bufferText(rt, col::TIP), 5) + number(rt), self))
    return HeaderClash::TypeNumber;
  if (isSalesJournal(journal) && heldElsewhere(t, 5, journal + number(rt), self))
    return HeaderClash::JournalNumber;
  const std::string series = padRight(bufferText(rt, "INTRS"), kSeriesWidth);
  const std::string special = padRight(bufferText(rt, col::NRRS), kSpecialWidth);
  if (trimBlanks(series).empty()) return HeaderClash::None;
  if (trimBlanks(special).empty() && isSalesJournal(journal) && specialNumberExempt(rt))
    return HeaderClash::None;
  return heldElsewhere(t, 6, series + special, self) ? HeaderClash::Special : HeaderClash::None;
}

void addSaveRules(entity::EntityDef& d) {
  // A new document is numbered once its type's defaults are in (the browse's
  // current document may lend its series).
  d.afterInit = [init = d.afterInit](Runtime& rt) {
    table::Table* fac = tableOf(rt, "fac");
    const std::uint32_t current = fac && !fac->eof() ? fac->recNo() : 0;
    if (init) init(rt);
    proposeNumbers(rt, current);
  };
  d.lockFile = [](Runtime&, char op) { return op == 'A'; };
  d.keyTaken = keyTaken;
  // Before the delete's question, on the buffer; again under the lock.
  d.mayOpen = [](Runtime& rt, char op) { return op == 'D' ? deleteRefusal(rt) : std::string(); };
  // Under the delete's record lock: the row as it is on the disk now.
  d.prepare = [](Runtime& rt, char op) -> std::string {
    if (op != 'D') return "";
    table::Table* fac = tableOf(rt, "fac");
    if (!fac || fac->eof()) return "";
    return refusalOf(rt, field(*fac, col::STARE), field(*fac, col::NRRS), fac->recNo());
  };
  // The cash register, for invoices: a collection of this number.
  entity::DeleteGuard cash;
  cash.alias = "inc";
  cash.order = 3;
  cash.key = [](Runtime& rt) { return number(rt) + " "; };
  cash.onlyIfCatalogued = true;
  cash.verify = [](Runtime& rt, table::Table& t) {
    return padRight(bufferText(rt, col::NRJUR), 5) == "MVF  " && !t.deleted();
  };
  cash.progress = delete_text::kCashProgress;
  cash.message = delete_text::kInCash;
  d.guards = {cash};
}

entity::Result saveHeader(Runtime& rt, const entity::EntityDef& def) {
  const Value op = rt.getVar("X_OPER");
  const bool adding = op.isText() && op.str() == "A";
  entity::Result r = adding ? entity::saveAdd(rt, def) : entity::saveEdit(rt, def);
  splitSpecialNumber(rt);
  if (r.ok() && adding) {
    rt.setVar("X_OPER", Value::chr("E"));
    rt.setVar("FAC_ADDRIND", Value::logical(true));
  }
  return r;
}

std::string deleteRefusal(Runtime& rt) {
  table::Table* fac = tableOf(rt, "fac");
  return refusalOf(rt, bufferText(rt, col::STARE),
                   padRight(bufferText(rt, "INTRS"), kSeriesWidth) + bufferText(rt, col::NRRS),
                   fac && !fac->eof() ? fac->recNo() : 0);
}

entity::Result deleteHeader(Runtime& rt, const entity::EntityDef& def, const entity::Feedback& fb) {
  return entity::deleteCurrent(rt, def, fb);
}

}  // namespace qv::invoicing
