// The adds of exit lots. See invoice_line_append.h.
//
// Layer: invoicing.
#include "invoicing/invoice_line_append.h"

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/locks.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/held_lock.h"
#include "entity/record/run_tables.h"
#include "invoicing/allocation.h"
#include "invoicing/invoice_line_rules.h"
#include "invoicing/price_chain.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using entity::HeldLock;
using entity::kCurrentRecord;
using rundata::area;
using rundata::num;
using rundata::put;
using rundata::sayError;
using rundata::text;

// Adds rows to the document under fac's current record, either as given or after splitting one
// quantity over several lots. addRowAllocating decides on the split from the type's flags and the
// lots read by lotsOf, then hands its rows to appendRows, which does the writing for both paths.
// appendRows holds the header's lock while it checks the counter and state and while appendOne
// writes, so fac must stand on the right record beforehand. The outcome is the returned message
// plus *added, and only the count shows that a refused lock added nothing.
constexpr const char* kHeaderChanged = "Modificari de alt Utilizator. ADAUGARE NEPERMISA !";
constexpr const char* kOneFailed = "Modificari de alt utilizator. ADAUGARE ABANDONATA !";
constexpr const char* kAllocationStopped = "ADAUGARE ABANDONATA !";
constexpr const char* kTitle = "Loturi de iesire";

// First match by name; a missing field gives a default Value, which textOf and numOf turn into ""
// and 0.
Value fieldOf(const RowFields& row, const std::string& name) {
  for (const auto& [f, v] : row)
    if (f == name) return v;
  return Value();
}
std::string textOf(const RowFields& row, const std::string& name) {
  const Value v = fieldOf(row, name);
  return v.isText() ? v.str() : std::string();
}
double numOf(const RowFields& row, const std::string& name) {
  const Value v = fieldOf(row, name);
  return v.isNum() ? v.num() : 0;
}
// Replaces in place when the name exists, so a row copied for a split keeps one entry per field.
void setField(RowFields& row, const std::string& name, Value v) {
  for (auto& [f, old] : row)
    if (f == name) {
      old = std::move(v);
      return;
    }
  row.emplace_back(name, std::move(v));
}

// One row appended under the log; false removes it again.
bool appendOne(Runtime& rt, table::Table& rows, const std::string& type, const std::string& number,
               const RowFields& fields) {
  auto& areas = coreState(rt).areas;
  return loggedChange(
      runLog(rt), rundata::logContext(rows, "facr", kTitle, type + number, 'A'), [&] {
        // h_AddRec gets no table and works on the selected area, so facr is selected for the call
        // and the caller's area restored before the result is tested.
        const int caller = areas.current();
        areas.select(areas.areaOf("facr"));
        const bool appended = h_AddRec(rt);
        areas.select(caller);
        if (!appended) return false;
        const std::uint32_t mine = rows.recNo();
        bool ok =
            put(rows, col::TIP, Value::chr(type)) && put(rows, col::NRFAC, Value::chr(number));
        // TIP and NRFAC come from the header even when the row carries them, as a row built from
        // the buffer may. After the first failed put the remaining ones are skipped.
        for (const auto& [f, v] : fields)
          if (f != col::TIP && f != col::NRFAC) ok = ok && put(rows, f, v);
        // Written after the loop, so a new row starts at counter 0 whatever NB_UPD the fields
        // held.
        ok = ok && put(rows, col::NB_UPD, Value::num(0)) && rows.flush().ok();
        // The half-written row is deleted while its lock is still held; the unlock follows on both
        // outcomes.
        if (!ok) (void)rows.deleteRecord();
        (void)rows.unlockRecord(mine);
        return ok;
      });
}

// The lots of an item in a warehouse (lotm order 3), each with its
// receipt's state.
std::vector<AllocLot> lotsOf(Runtime& rt, const std::string& item, const std::string& gest) {
  std::vector<AllocLot> out;
  table::Table* lots = area(rt, "lotm");
  if (!lots) return out;
  const std::uint32_t here = lots->recNo();
  const int order = lots->order();
  // The key is 15 + 4 characters, "CALC01" and "01" each padded with blanks. The soft seek may
  // land past the item, so the loop compares the full key on every step and ends at the first
  // other item or warehouse.
  const std::string key = padRight(item, 15) + padRight(gest, 4);
  (void)lots->setOrder(3);
  for ((void)lots->seek(Value::chr(key), table::SeekMode::Soft);
       !lots->eof() && text(*lots, col::CODMAT) + text(*lots, col::GEST) == key;
       (void)lots->skip(1)) {
    if (lots->deleted()) continue;
    AllocLot l;
    l.nrtran = text(*lots, col::NRTRAN);
    l.gestKind = rtrimBlanks(text(*lots, col::TIPGEST));
    l.stoci = num(*lots, col::STOCI);
    l.iesiri = num(*lots, col::IESIRI);
    l.pini = num(*lots, col::PINI);
    l.pcont = num(*lots, col::PCONT);
    l.pvin = num(*lots, col::PVIN);
    (void)rundata::lookUp(rt, "tran", l.nrtran, [&](table::Table& t) {
      // Stays at the AllocLot default when the receipt is not found in tran.
      l.receiptValidated = text(t, col::STARE).find('V') != std::string::npos;
    });
    out.push_back(l);
  }
  (void)lots->setOrder(order);
  (void)lots->goTo(here);
  return out;
}

}  // namespace

std::string appendRows(Runtime& rt, std::optional<double> headerCounter,
                       const std::vector<RowFields>& rows, int* added) {
  *added = 0;
  table::Table* facr = area(rt, "facr");
  table::Table* fac = area(rt, "fac");
  if (!facr || !fac || fac->eof()) return "";
  std::string message;
  {
    HeldLock header(rt, "fac", kCurrentRecord);
    if (!header.ok()) return "";
    table::Table& h = header.table();
    // Compared under the lock, so the header cannot change between this test and the appends.
    // Without a headerCounter the comparison is skipped and only deletion counts.
    if (h.deleted() || (headerCounter && num(h, col::NB_UPD) != *headerCounter)) {
      message = kHeaderChanged;
    } else if (std::string refusal = rowChangeRefusal(text(h, col::STARE), 'A'); !refusal.empty()) {
      message = refusal;
    } else {
      const std::string type = text(h, col::TIP), number = text(h, col::NRFAC);
      for (const RowFields& row : rows) {
        if (!appendOne(rt, *facr, type, number, row)) {
          // Rows already appended stay and are counted: if the second of three fails, *added is 1
          // and the third is not tried.
          message = rows.size() > 1 ? kAllocationStopped : kOneFailed;
          break;
        }
        ++*added;
      }
    }
  }
  // Shown after the block has ended the header's HeldLock, so the lock is not kept while the user
  // reads.
  if (!message.empty()) sayError(rt, message);
  return message;
}

std::string addRowAllocating(Runtime& rt, std::optional<double> headerCounter, const RowFields& row,
                             int* added) {
  *added = 0;
  table::Table* fac = area(rt, "fac");
  if (!fac || fac->eof()) return "";
  const std::string flags =
      flagsWithoutR(rundata::typeFlags(rt, text(*fac, col::NRJUR), text(*fac, col::TIP)));
  // The journal code is compared with its two trailing blanks. A return that names an invoice
  // keeps the lot it was given, even when its type has "S".
  const bool referencedReturn =
      text(*fac, col::NRJUR) == "MVR  " && !trimBlanks(text(*fac, col::NRSEC)).empty();
  if (flags.find('S') == std::string::npos || referencedReturn)
    return appendRows(rt, headerCounter, {row}, added);
  const std::string item = textOf(row, col::CODMAT), gest = textOf(row, col::GEST);
  // Padded to 6 so that it can equal the receipt number as lotm stores it.
  const std::string nrtran = padRight(textOf(row, col::NRTRAN), 6);
  const std::vector<AllocLot> lots = lotsOf(rt, item, gest);
  AllocRequest req;
  req.quantity = numOf(row, col::CANT);
  req.bookModel = priceModel(flags) == PriceModel::Book;
  req.delivery = numOf(row, col::PULIV);
  req.sale = numOf(row, col::PUVIN);
  req.purchase = numOf(row, col::PUINI);
  req.book = numOf(row, col::PUCONT);
  bool found = false;
  for (const AllocLot& l : lots)
    if (l.nrtran == nrtran) req.chosen = l, found = true;
  // A chosen receipt absent from the item's lots gives nothing to measure the quantity against, so
  // the row is added as typed.
  if (!found || !needsAllocation(req.quantity, req.chosen))
    return appendRows(rt, headerCounter, {row}, added);
  const Allocation a = allocate(req, lots);
  std::vector<RowFields> rows;
  for (const AllocRow& r : a.rows) {
    // Each part starts as a copy of the typed row, so item, warehouse and other fields carry over;
    // only the lot, quantity and four prices are replaced. With free stock 2, 1 and 1, a quantity
    // of 3.5 becomes rows of 2, 1 and 0.5.
    RowFields f = row;
    setField(f, col::NRTRAN, Value::chr(r.nrtran));
    setField(f, col::CANT, Value::num(r.quantity));
    setField(f, col::PUCONT, Value::num(r.book));
    setField(f, col::PUINI, Value::num(r.purchase));
    setField(f, col::PULIV, Value::num(r.delivery));
    setField(f, col::PUVIN, Value::num(r.sale));
    rows.push_back(std::move(f));
  }
  std::string message = appendRows(rt, headerCounter, rows, added);
  // When appendRows returns a message, that message is the only one shown.
  if (message.empty() && !a.warning.empty()) rundata::sayWarning(rt, a.warning, 0);
  return message;
}

void registerInvoiceLineAppend(Registry& reg) {
  reg.addCallable("FACR_APPEND", [](Runtime& rt, Args&) {
    table::Table* facr = area(rt, "facr");
    if (!facr) return Value::logical(false);
    RowFields row;
    for (const table::FieldDesc& d : facr->fields()) {
      const std::string& name = d.name;
      const std::string var = "FACR_" + name;
      // Fields without a buffer variable are left out of the row and so are not written. NB_UPD is
      // left to appendOne.
      if (name == col::NB_UPD || !rt.hasVar(var)) continue;
      row.emplace_back(name, rt.getVar(var));
    }
    const Value counter = rt.getVar("FAC_NB_UPD");
    int added = 0;
    (void)appendRows(rt, counter.isNum() ? std::optional<double>(counter.num()) : std::nullopt,
                     {row}, &added);
    // Tests the count and not the message, because a refused lock also returns "".
    return Value::logical(added == 1);
  });
}

}  // namespace qv::invoicing
